# Writes the folder the archives workload packs: N small text files and one
# 50 MB file, half random bytes and half repeated text.
import os
import random
import sys

n = int(sys.argv[1])
os.makedirs("data/small", exist_ok=True)
rng = random.Random(1)
for i in range(n):
    with open(f"data/small/{i:05d}.txt", "w", encoding="utf-8", newline="") as f:
        f.write(f"ファイル{i}\r\n" * rng.randint(10, 100))
with open("data/big.bin", "wb") as f:
    f.write(rng.randbytes(25 << 20))
    f.write(b"line of text 0123456789\r\n" * ((25 << 20) // 25))
