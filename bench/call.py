N = 100000
# a procedure with one parameter that returns a value


def double(x):
    return x * 2


def main():
    total = 0
    for i in range(1, N + 1):
        total = total + double(i)
    print(total)


main()
