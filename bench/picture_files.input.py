"""Writes input.png: N x N pixels, the left half white with a black frame
around it (a large area to flood-fill), the right half a colour gradient."""
import struct
import sys
import zlib

n = int(sys.argv[1])
rows = []
for y in range(n):
    row = bytearray(b"\x00")
    for x in range(n):
        if x < n // 2:
            edge = x in (0, n // 2 - 1) or y in (0, n - 1)
            row += b"\x00\x00\x00" if edge else b"\xff\xff\xff"
        else:
            row += bytes((x * 255 // n, y * 255 // n, (x + y) * 127 // n))
    rows.append(bytes(row))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
with open("input.png", "wb") as f:
    f.write(png)
