N = 10000
# a list view filled with N rows by 追加 and another by one list text, a grid
# filled with the same table, a tree of N nodes in 100 groups; all read back


def main():
    rows = []
    for i in range(1, N + 1):
        rows.append([f"行{i}", str(i), "x"])
    table = "\r\n".join(",".join(r) for r in rows)
    rows2 = [line.split(",") for line in table.split("\r\n")]
    grid = [line.split(",") for line in table.split("\r\n")]
    groups, order = {}, []
    for i in range(1, N + 1):
        g = f"g{i % 100}"
        if g not in groups:
            groups[g] = []
            order.append(g)
        groups[g].append(f"n{i}")
        order.append(f"n{i}")
    print(len("\r\n".join(",".join(r) for r in rows2)))
    print(len("\r\n".join(",".join(r) for r in grid)))
    print(len(",".join(order)))
    print(rows[N - 1][0])


main()
