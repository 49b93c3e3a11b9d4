N = 50000
# a text file read, each line rewritten with a regular expression, sorted by
# its first column and written back
import re


def main():
    with open("data.txt", encoding="utf-8", newline="") as f:
        text = f.read()
    pattern = re.compile(r"品物(\d+)", re.IGNORECASE)
    lines = []
    for line in text.split("\r\n"):
        if line == "":
            break
        lines.append(pattern.sub(r"商品-\1", line, count=1))
    lines.sort(key=lambda line: line.split(",")[0])
    result = "\r\n".join(lines)
    with open("out.txt", "w", encoding="cp932", newline="") as f:
        f.write(result)
    print(f"{len(lines)}行: {lines[0]} … {lines[-1]}")


main()
