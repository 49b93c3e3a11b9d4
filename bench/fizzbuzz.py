N = 300000
# a FizzBuzz-like branch, counting instead of printing


def main():
    a = b = c = d = 0
    for i in range(1, N + 1):
        if i % 15 == 0:
            a = a + 1
        elif i % 3 == 0:
            b = b + 1
        elif i % 5 == 0:
            c = c + 1
        else:
            d = d + 1
    print(f"{a},{b},{c},{d}")


main()
