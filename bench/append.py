N = 100000
# a text built by appending a short text, then its length


def main():
    text = ""
    for _ in range(N):
        text = text + "あいう"
    print(len(text))


main()
