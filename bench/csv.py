N = 10000
# a CSV-like text split into a table, one column summed


def main():
    data = ""
    for i in range(1, N + 1):
        data += str(i) + ";品物" + str(i) + ";" + str(i * 7 % 100) + "\r\n"
    table = [line.split(";") for line in data.split("\r\n")]
    total = sum(int(row[2]) for row in table if len(row) > 2)
    print(f"{len(table)}行，合計{total}")


main()
