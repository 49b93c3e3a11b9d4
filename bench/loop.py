N = 1000000
# a counted loop adding to a variable


def main():
    total = 0
    for i in range(1, N + 1):
        total = total + i
    print(total)


main()
