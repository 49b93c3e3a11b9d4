N = 10000
# a CSV-like text split into a table, one column summed


def main():
    data = ""
    for i in range(1, N + 1):
        data += str(i) + ";品物" + str(i) + ";" + str(i * 7 % 100) + "\r\n"
    table = [line.split(";") for line in data.split("\r\n")]
    total = 0
    for i in range(N):
        total = total + int(table[i][2])
    print(f"{len(table)}行，合計{total}")


main()
