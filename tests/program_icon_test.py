#!/usr/bin/env python3
"""Icons taken out of program files (.exe, .dll): a small PE file with icon
resources is built here, and scripts give its icons to picture boxes and the
turtle and read the pixels back. Damaged files (cut short, offsets and sizes
pointing anywhere) are refused with the message of a missing picture; none
may crash the run.

    program_icon_test.py BUILD/vakusu
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def png(size, rgb):
    """A square PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(rgb) * size for _ in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def resource_section(groups, va):
    """The .rsrc section: groups is a list of (group id, [(icon id, size, image bytes)])."""
    icons = [icon for _, members in groups for icon in members]
    blobs = []   # data of every resource, in order: the icons, then the groups

    def group_dir(members):
        out = struct.pack("<HHH", 0, 1, len(members))
        for icon_id, size, data in members:
            out += struct.pack("<BBBBHHIH", size % 256, size % 256, 0, 0, 1, 32, len(data), icon_id)
        return out
    for icon_id, size, data in icons:
        blobs.append(data)
    for _, members in groups:
        blobs.append(group_dir(members))
    # Layout: root dir, type dirs, name dirs, language dirs, data entries, data.
    types = [(3, [(i[0], k) for k, i in enumerate(icons)]),
             (14, [(g[0], len(icons) + k) for k, g in enumerate(groups)])]

    def dir_size(n):
        return 16 + 8 * n
    root = dir_size(2)
    type_dirs, offset = [], root
    for _, names in types:
        type_dirs.append(offset)
        offset += dir_size(len(names))
    lang_dirs = {}
    for _, names in types:
        for _, blob in names:
            lang_dirs[blob] = offset
            offset += dir_size(1)
    entries = {}
    for blob in range(len(blobs)):
        entries[blob] = offset
        offset += 16
    data_at = {}
    for blob, data in enumerate(blobs):
        offset = (offset + 3) & ~3
        data_at[blob] = offset
        offset += len(data)
    out = bytearray(offset)

    def put_dir(at, children):
        out[at:at + 16] = struct.pack("<IIHHHH", 0, 0, 0, 0, 0, len(children))
        for k, (ident, target) in enumerate(children):
            out[at + 16 + 8 * k:at + 24 + 8 * k] = struct.pack("<II", ident, target)
    put_dir(0, [(t, 0x80000000 | type_dirs[k]) for k, (t, _) in enumerate(types)])
    for k, (_, names) in enumerate(types):
        put_dir(type_dirs[k], [(ident, 0x80000000 | lang_dirs[blob]) for ident, blob in names])
    for blob, at in lang_dirs.items():
        put_dir(at, [(0x411, entries[blob])])
    for blob, at in entries.items():
        out[at:at + 16] = struct.pack("<IIII", va + data_at[blob], len(blobs[blob]), 0, 0)
    for blob, data in enumerate(blobs):
        out[data_at[blob]:data_at[blob] + len(data)] = data
    return bytes(out)


def pe_file(groups):
    """A PE32+ image with one section, .rsrc, holding the icon resources."""
    va, raw_at = 0x1000, 0x200
    rsrc = resource_section(groups, va)
    rsrc += b"\0" * ((-len(rsrc)) % 0x200)
    dos = bytearray(0x40)
    dos[0:2] = b"MZ"
    dos[0x3C:0x40] = struct.pack("<I", 0x40)
    coff = b"PE\0\0" + struct.pack("<HHIIIHH", 0x8664, 1, 0, 0, 0, 240, 0x22)
    opt = bytearray(240)
    opt[0:2] = struct.pack("<H", 0x20B)
    opt[108:112] = struct.pack("<I", 16)
    opt[112 + 16:112 + 24] = struct.pack("<II", va, len(rsrc))
    section = b".rsrc\0\0\0" + struct.pack("<IIIIIIHHI", len(rsrc), va, len(rsrc), raw_at, 0, 0, 0, 0, 0x40000040)
    head = bytes(dos) + coff + bytes(opt) + section
    return head + b"\0" * (raw_at - len(head)) + rsrc


RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)
GOOD = pe_file([(101, [(1, 32, png(32, RED)), (2, 16, png(16, GREEN))]),
                (102, [(3, 48, png(48, BLUE))])])


def damaged():
    """Files cut short and with offsets, counts and sizes pointing anywhere."""
    out = [GOOD[:n] for n in (0, 2, 0x40, 0x100, 0x200, 0x210, 0x260, len(GOOD) - 100)]
    rsrc = 0x200
    for at, value in ((0x3C, 0xFFFFFFF0), (0x46, 0xFFFF), (0x40 + 24 + 112 + 16, 0x7FFFFFF0),
                      (rsrc + 14, 0xFFFF), (rsrc + 20, 0xFFFFFFFF), (rsrc + 20, 0x7FFFFFF8)):
        bad = bytearray(GOOD)
        size = 2 if value <= 0xFFFF and at in (0x46, rsrc + 14) else 4
        bad[at:at + size] = value.to_bytes(size, "little")
        out.append(bytes(bad))
    # Every data entry of the section made to point past the file or to be huge.
    bad = bytearray(GOOD)
    for at in range(rsrc, len(GOOD) - 16, 4):
        if struct.unpack_from("<I", GOOD, at)[0] >= 0x1000 and struct.unpack_from("<I", GOOD, at)[0] < 0x2000:
            struct.pack_into("<II", bad, at, 0x1000, 0xFFFFFFF0)
    out.append(bytes(bad))
    # A directory that points at itself.
    bad = bytearray(GOOD)
    struct.pack_into("<I", bad, rsrc + 20, 0x80000000)
    out.append(bytes(bad))
    return out


SCRIPT = """ピクチャー1を作る
ピクチャー1の大きさは　60，60
ピクチャー1の背景は　白
場所は　ピクチャー1
ピクチャー1の絵は　「app.exe，0」
「大：」＆色（5，5）＆「,」＆色（31，31）＆「,」＆色（40，40）を表示
ピクチャー1の絵は　「app.exe，0，小」
「小：」＆色（5，5）＆「,」＆色（15，15）＆「,」＆色（20，20）を表示
ピクチャー1の絵は　「app.dll，1」
「二番目：」＆色（5，5）を表示
形は　「app.exe，0」
スタンプ
「スタンプ：」＆色（5，5）＆「,」＆色（30，30）を表示
形は　「app.exe，7」
「ない番号：おわり」を表示
"""


def run(vakusu, folder, script):
    with open(os.path.join(folder, "t.vks"), "w", encoding="utf-8") as f:
        f.write(script)
    return subprocess.run([vakusu, "--console", "t.vks"], cwd=folder, capture_output=True, timeout=120)


def main():
    vakusu = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name in ("app.exe", "app.dll"):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(GOOD)
        p = run(vakusu, folder, SCRIPT)
        out = p.stdout.decode()
        expected = ["大：&hFF0000,&hFF0000,&hFFFFFF", "小：&h00FF00,&h00FF00,&hFFFFFF", "二番目：&h0000FF",
                    "スタンプ：&hFF0000,&h0000FF", "ない番号：おわり"]
        if out.split() != expected or p.returncode != 0:
            failures.append(f"icons: {out!r} {p.stderr.decode()!r} (expected {expected})")
        bad = damaged()
        lines = []
        for k, data in enumerate(bad):
            with open(os.path.join(folder, f"bad{k}.exe"), "wb") as f:
                f.write(data)
            lines.append(f"ピクチャー1の絵は　「bad{k}.exe，0」")
            lines.append(f"形は　「bad{k}.exe，1」")
            lines.append(f"「{k}」を表示")
        p = run(vakusu, folder, "ピクチャー1を作る\n場所は　ピクチャー1\n" + "\n".join(lines) + "\n")
        # Each file that gives no icon says so as a missing picture.
        if (p.returncode != 0 or p.stdout.decode().split() != [str(k) for k in range(len(bad))]
                or "bad1.exeが見つかりません。" not in p.stderr.decode()):
            failures.append(f"damaged files: status {p.returncode}, {p.stdout.decode()!r} {p.stderr.decode()[-400:]!r}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
