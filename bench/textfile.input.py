# Writes data.txt for the textfile workload: N lines, UTF-8, CR LF, unique first columns.
import sys

n = int(sys.argv[1])
with open("data.txt", "w", encoding="utf-8", newline="") as f:
    for i in range(1, n + 1):
        f.write(f"{(i * 7919) % n:07d},品物{i},{i * 37 % 1000}円\r\n")
