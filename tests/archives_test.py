#!/usr/bin/env python3
"""圧縮 and 解凍 as a user meets them: round trips through every writable
format with Japanese names, archives of the formats that are only read,
hostile archives made here with zipfile and tarfile, archive bombs, damaged
and missing archives.

    archives_test.py BUILD/vakusu
"""
import hashlib
import io
import os
import shutil
import stat
import struct
import subprocess
import sys
import tarfile
import tempfile
import zipfile

VAKUSU = os.path.abspath(sys.argv[1])
results = []


def check(name, condition, detail=""):
    results.append(bool(condition))
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"))


def run(work, text, args=()):
    path = os.path.join(work, "t.vks")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=HOME, XDG_DATA_HOME=os.path.join(HOME, "data"), XDG_CONFIG_HOME=os.path.join(HOME, "config"),
               TMPDIR=os.path.join(HOME, "tmp"), VAKUSU_POWER="fake", LANG="C.UTF-8")
    p = subprocess.run([VAKUSU, "--console", *args, path], capture_output=True, env=env, cwd=work, timeout=120)
    os.remove(path)
    return p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def tree(root):
    """Relative path -> digest of every file, or "dir" for folders (links as "link:target")."""
    found = {}
    for folder, dirs, files in os.walk(root):
        for d in dirs:
            p = os.path.join(folder, d)
            found[os.path.relpath(p, root)] = "link:" + os.readlink(p) if os.path.islink(p) else "dir"
        for f in files:
            p = os.path.join(folder, f)
            rel = os.path.relpath(p, root)
            if os.path.islink(p):
                found[rel] = "link:" + os.readlink(p)
            else:
                with open(p, "rb") as fh:
                    found[rel] = hashlib.sha256(fh.read()).hexdigest()
    return found


def make_source(root):
    os.makedirs(os.path.join(root, "サブ", "深い"))
    os.makedirs(os.path.join(root, "空"))
    with open(os.path.join(root, "日本語.txt"), "w", encoding="utf-8") as f:
        f.write("こんにちは\r\n")
    with open(os.path.join(root, "サブ", "深い", "全バイト.bin"), "wb") as f:
        f.write(bytes(range(256)) * 3)
    open(os.path.join(root, "zero.txt"), "wb").close()


def native_name(name):
    """A name another tool wrote: UTF-8, or the CP932 bytes the archive stored."""
    raw = name.encode("utf-8", "surrogateescape")
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp932")


def rar4_stored(name, data):
    """A RAR 4 archive of one stored member (method 0x30) with an ASCII name."""
    import zlib

    def block(body):
        return struct.pack("<H", zlib.crc32(body) & 0xFFFF) + body
    main = block(struct.pack("<BHHHI", 0x73, 0, 13, 0, 0))
    fields = struct.pack("<BHHIIBIIBBHI", 0x74, 0x8000, 32 + len(name), len(data), len(data), 2,
                         zlib.crc32(data), 0x5A210000, 20, 0x30, len(name), 0x20)
    return b"Rar!\x1a\x07\x00" + main + block(fields + name) + data + bytes.fromhex("c43d7b00400700")


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lzh_stored(entries):
    """A level-0 LZH archive of stored (-lh0-) members: (raw name bytes, data)."""
    out = b""
    for name, data in entries:
        body = (b"-lh0-" + struct.pack("<IIIBB", len(data), len(data), 0x5A210000, 0x20, 0)
                + bytes([len(name)]) + name + struct.pack("<H", crc16(data)))
        out += bytes([len(body), sum(body) & 0xFF]) + body + data
    return out + b"\0"


with tempfile.TemporaryDirectory(prefix="vks-archives-") as HOME:
    os.makedirs(os.path.join(HOME, "tmp"))
    work = os.path.join(HOME, "work")
    os.makedirs(work)
    make_source(os.path.join(work, "src"))
    expected = tree(os.path.join(work, "src"))

    # Round trips: a folder with Japanese names packed and unpacked in every writable format.
    for ext in ("zip", "tar", "tar.gz", "tgz", "tar.bz2", "tar.xz", "lzh", "cab"):
        out, err = run(work, f"「src\\」を「out.{ext}」に圧縮\n「out.{ext}」を「back_{ext}」に解凍\n")
        got = tree(os.path.join(work, f"back_{ext}", "src"))
        # A cabinet holds files only: the empty folder is not in it.
        want = {k: v for k, v in expected.items() if ext != "cab" or k != "空"}
        check(f"round trip .{ext}", not err and got == want, f"err={err!r}\n     got={got}")

    # The LZH writer's own compression over many blocks: long runs, text, and bytes that do not compress.
    big = os.path.join(HOME, "big")
    os.makedirs(big)
    rng = __import__("random").Random(5)
    with open(os.path.join(big, "mixed.bin"), "wb") as f:
        f.write(bytes(100000) + rng.randbytes(200000) + b"".join(
            f"行{rng.randint(0, 999)},値{rng.randint(0, 99)}\r\n".encode("cp932") for _ in range(60000)))
    with open(os.path.join(big, "skewed.bin"), "wb") as f:  # code lengths near the 16-bit limit
        f.write(b"".join(bytes([i]) * max(1, int(1.6 ** (i % 30))) for i in range(60)))
    run(big, "「*.bin」を「big.lzh」に圧縮\n「big.lzh」を「back」に解凍\n")
    readers = [tree(os.path.join(big, "back"))]
    if shutil.which("lha"):
        subprocess.run(["lha", "xqw=other", "big.lzh"], cwd=big)
        readers.append(tree(os.path.join(big, "other")))
    want = {k: v for k, v in tree(big).items() if k in ("mixed.bin", "skewed.bin")}
    check("LZH compression over many blocks unpacks byte for byte",
          all(r == want for r in readers) and os.path.getsize(os.path.join(big, "big.lzh")) < 0.8 * sum(
              os.path.getsize(os.path.join(big, n)) for n in want), readers)

    # Other readers unpack what was written: lhasa for LZH, cabextract for CAB.
    for tool, ext, args in (("lha", "lzh", ["xqw=other_lzh"]), ("cabextract", "cab", ["-q", "-d", "other_cab"])):
        if not shutil.which(tool):
            print(f"skip {tool}: not installed (scripts/install-deps.sh installs it)")
            continue
        p = subprocess.run([tool, *args, f"out.{ext}"], cwd=work, capture_output=True,
                           env={**os.environ, "LANG": "C.UTF-8"})
        names = {k: v for k, v in tree(os.path.join(work, f"other_{ext}")).items() if v != "dir"}
        want = {"src/" + k: v for k, v in expected.items() if v != "dir"}
        names = {native_name(k): v for k, v in names.items()}
        check(f"{tool} reads what was written", p.returncode == 0 and names == want, f"{p.stderr!r} {names}")
    with zipfile.ZipFile(os.path.join(work, "out.zip")) as z:
        names = {i.filename: i for i in z.infolist()}
        info = names.get("src/日本語.txt")
        check("zip names are UTF-8 with the flag, read by zipfile", info is not None and info.flag_bits & 0x800,
              sorted(names))
        check("zip members are compressed", names["src/サブ/深い/全バイト.bin"].compress_type == zipfile.ZIP_DEFLATED)
    with tarfile.open(os.path.join(work, "out.tar.xz")) as t:
        check("tar.xz read by tarfile", "src/サブ/深い/全バイト.bin" in t.getnames(), t.getnames())

    # The names below the folder given, the common folder of several files, a pattern, "から".
    src = os.path.join(work, "src")
    with open(os.path.join(work, "a.txt"), "w") as f:
        f.write("a")
    out, err = run(work, f"「{src}/」を「abs.zip」に圧縮\n"
                         "「src\\日本語.txt,src\\サブ\\深い」を「list.zip」に圧縮\n"
                         "「src\\*.txt」を「pattern.zip」に圧縮\n"
                         "「日本語.txt」を「from.zip」に「src」から圧縮\n"
                         "「src\サブ\深い\全バイト.bin,a.txt」を「apart.zip」に圧縮\n")
    listing = {n: sorted(zipfile.ZipFile(os.path.join(work, n)).namelist())
               for n in ("abs.zip", "list.zip", "pattern.zip", "from.zip", "apart.zip")}
    check("names below the folder, common folder, pattern, base folder",
          not err and "日本語.txt" in listing["abs.zip"] and "サブ/深い/全バイト.bin" in listing["abs.zip"]
          and listing["list.zip"] == ["サブ/深い/", "サブ/深い/全バイト.bin", "日本語.txt"]
          and listing["pattern.zip"] == ["src/zero.txt", "src/日本語.txt"]
          and listing["from.zip"] == ["日本語.txt"]
          # files in different branches keep their paths below the folder they share
          and listing["apart.zip"] == ["a.txt", "src/サブ/深い/全バイト.bin"], f"{listing} {err}")
    listfiles = [n for n in os.listdir(work) if n.endswith(".tmp")]
    check("no list file beside the archive", not listfiles, listfiles)

    # Adding to a ZIP or LZH archive keeps what it held; a file of the same name is replaced.
    for ext in ("zip", "lzh"):
        with open(os.path.join(work, "a.txt"), "w") as f:
            f.write("old")
        run(work, f"「a.txt」を「add.{ext}」に圧縮\n「サブ」を「add.{ext}」に「src」から圧縮\n")
        with open(os.path.join(work, "a.txt"), "w") as f:
            f.write("new")
        out, err = run(work, f"「a.txt」を「add.{ext}」に圧縮\n「add.{ext}」を「added_{ext}」に解凍\n")
        got = tree(os.path.join(work, f"added_{ext}"))
        check(f"adding to a {ext} archive", not err and got == {
            "a.txt": hashlib.sha256(b"new").hexdigest(), "サブ": "dir", "サブ/深い": "dir",
            "サブ/深い/全バイト.bin": expected["サブ/深い/全バイト.bin"]}, f"{got} {err}")

    # Reading names of older archives: CP932 in ZIP without the UTF-8 flag, and in LZH.
    name = "日本語.txt".encode("cp932")
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w") as z:
        z.writestr("X" * len(name), b"sjis")
    with open(os.path.join(work, "old.zip"), "wb") as f:
        f.write(buf.getvalue().replace(b"X" * len(name), name))
    with open(os.path.join(work, "old.lzh"), "wb") as f:
        f.write(lzh_stored([(name, b"lzh data"), ("フォルダ\\中.txt".encode("cp932"), b"inner")]))
    out, err = run(work, "「old.zip」を「old_zip」に解凍\n「old.lzh」を「old_lzh」に解凍\n")
    check("CP932 names in an old zip", tree(os.path.join(work, "old_zip")) == {
        "日本語.txt": hashlib.sha256(b"sjis").hexdigest()}, f"{tree(os.path.join(work, 'old_zip'))} {err}")
    got = tree(os.path.join(work, "old_lzh"))
    check("CP932 names in LZH", got.get("日本語.txt") == hashlib.sha256(b"lzh data").hexdigest()
          and got.get("フォルダ/中.txt") == hashlib.sha256(b"inner").hexdigest(), f"{got} {err}")

    with open(os.path.join(work, "stored.rar"), "wb") as f:
        f.write(rar4_stored(b"rar.txt", b"from a rar archive\r\n"))
    out, err = run(work, "「stored.rar」を「rar」に解凍\n")
    check("RAR is read", tree(os.path.join(work, "rar")) == {
        "rar.txt": hashlib.sha256(b"from a rar archive\r\n").hexdigest()}, f"{tree(os.path.join(work, 'rar'))} {err}")

    # CAB, made here with the cabinet library when Python can reach it.
    maker = ("import gi,sys\ngi.require_version('GCab','1.0')\nfrom gi.repository import GCab,Gio\n"
             "c=GCab.Cabinet.new();f=GCab.Folder.new(GCab.Compression.MSZIP)\n"
             "f.add_file(GCab.File.new_with_file('キャブ.txt',Gio.File.new_for_path(sys.argv[2])),False)\n"
             "c.add_folder(f);c.write_simple(Gio.File.new_for_path(sys.argv[1]).replace(None,False,0,None),None,None,None)\n")
    with open(os.path.join(work, "cab-src.txt"), "wb") as f:
        f.write(b"cabinet " * 100)
    made = subprocess.run(["/usr/bin/python3", "-c", maker, os.path.join(work, "in.cab"),
                           os.path.join(work, "cab-src.txt")], capture_output=True)
    if made.returncode == 0:
        out, err = run(work, "「in.cab」を「cab」に解凍\n")
        check("CAB is read", tree(os.path.join(work, "cab")).get("キャブ.txt") ==
              hashlib.sha256(b"cabinet " * 100).hexdigest(), f"{tree(os.path.join(work, 'cab'))} {err}")
    else:
        print("skip CAB reading: the cabinet library is not reachable from Python")

    # Hostile archives: nothing may appear outside the target folder.
    hostile = os.path.join(HOME, "hostile")
    os.makedirs(hostile)
    with zipfile.ZipFile(os.path.join(hostile, "slip.zip"), "w") as z:
        for n in ("../evil1.txt", "/tmp/vks-evil2.txt", "..\\evil3.txt", "C:\\evil4.txt", "a/../../evil5.txt",
                  "ok.txt"):
            zi = zipfile.ZipInfo("placeholder")
            zi.filename = n  # kept exactly as written, also with "\\"
            z.writestr(zi, b"x")
    with tarfile.open(os.path.join(hostile, "slip.tar"), "w") as t:
        def add(info, data=b""):
            info.size = len(data)
            t.addfile(info, io.BytesIO(data))
        link = tarfile.TarInfo("l")
        link.type, link.linkname = tarfile.SYMTYPE, ".."
        add(link)
        add(tarfile.TarInfo("l/evil6.txt"), b"x")
        abslink = tarfile.TarInfo("abs")
        abslink.type, abslink.linkname = tarfile.SYMTYPE, "/etc"
        add(abslink)
        hard = tarfile.TarInfo("hard")
        hard.type, hard.linkname = tarfile.LNKTYPE, "../outside.txt"
        add(hard)
        dev = tarfile.TarInfo("dev")
        dev.type, dev.devmajor, dev.devminor = tarfile.CHRTYPE, 1, 3
        add(dev)
        fifo = tarfile.TarInfo("fifo")
        fifo.type = tarfile.FIFOTYPE
        add(fifo)
        inside = tarfile.TarInfo("in/link")
        inside.type, inside.linkname = tarfile.SYMTYPE, "../ok2.txt"
        add(inside)
        add(tarfile.TarInfo("ok2.txt"), b"fine")
    with open(os.path.join(HOME, "outside.txt"), "w") as f:
        f.write("keep")
    def outside():
        return {p for p in tree(HOME) if not p.startswith(("hostile/t1", "hostile/t2"))}
    before = outside()
    out, err = run(hostile, "「slip.zip」を「t1」に解凍\n「slip.tar」を「t2」に解凍\n")
    after = outside()
    check("hostile names write nothing outside", after == before and not os.path.exists("/tmp/vks-evil2.txt")
          and not os.path.exists(os.path.join(HOME, "evil6.txt")), after ^ before)
    check("hostile zip: the safe member is there", tree(os.path.join(hostile, "t1")) == {
        "ok.txt": hashlib.sha256(b"x").hexdigest()}, tree(os.path.join(hostile, "t1")))
    t2 = tree(os.path.join(hostile, "t2"))
    # The refused link "l" is not there, so "l/evil6.txt" lands in a plain folder inside.
    check("hostile tar: only the safe members", t2 == {
        "ok2.txt": hashlib.sha256(b"fine").hexdigest(), "in": "dir", "in/link": "link:../ok2.txt", "l": "dir",
        "l/evil6.txt": hashlib.sha256(b"x").hexdigest()}, t2)
    check("hostile archives are reported", err.count("解凍時にエラーが発生しました") == 2 and "evil1" in err
          and "l（" in err and "abs（" in err and "hard（" in err and "dev（" in err and "fifo（" in err, err)

    # An archive bomb is stopped with a clear report and leaves no partial file.
    with zipfile.ZipFile(os.path.join(hostile, "bomb.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("zeros.bin", bytes(64 << 20))
    out, err = run(hostile, "「bomb.zip」を「b」に解凍\n")
    check("archive bomb stopped", "圧縮率" in err and os.listdir(os.path.join(hostile, "b")) == [],
          f"{err} {os.listdir(os.path.join(hostile, 'b'))}")

    # A damaged archive never leaves a half-written file in place of the old one.
    data = os.urandom(300000)
    buf = io.BytesIO()
    with tarfile.open(fileobj=buf, mode="w:gz") as t:
        info = tarfile.TarInfo("a.bin")
        info.size = len(data)
        t.addfile(info, io.BytesIO(data))
    with open(os.path.join(hostile, "cut.tar.gz"), "wb") as f:
        f.write(buf.getvalue()[:150000])
    os.makedirs(os.path.join(hostile, "c"))
    with open(os.path.join(hostile, "c", "a.bin"), "wb") as f:
        f.write(b"old content")
    with open(os.path.join(hostile, "bad.zip"), "wb") as f:
        f.write(b"PK\3\4 this is not an archive")
    out, err = run(hostile, "「cut.tar.gz」を「c」に解凍\n「bad.zip」を「d」に解凍\n「none.zip」を「e」に解凍\n")
    with open(os.path.join(hostile, "c", "a.bin"), "rb") as f:
        kept = f.read()
    check("cut archive keeps the old file", kept == b"old content" and os.listdir(os.path.join(hostile, "c")) == ["a.bin"],
          os.listdir(os.path.join(hostile, "c")))
    check("damaged and missing archives are errors", err.count("解凍時にエラーが発生しました") == 3 and "none.zip" in err, err)

    # Formats this system does not write or read, and unknown extensions.
    out, err = run(work, "「src」を「x.rar」に圧縮\n「src」を「x.gca」に圧縮\n「src」を「x.7z」に圧縮\n"
                         "「x.7z」を「y」に解凍\n「x.gca」を「y」に解凍\n「missing」を「m.zip」に圧縮\n")
    check("formats: 205 with the kind, 206, GCA not supported, missing source",
          "RAR形式の圧縮はできません" in err and "GCA形式の圧縮はできません" in err
          and err.count("圧縮形式が不明です") == 2 and "GCA形式の展開には対応していません" in err
          and "missing" in err and "圧縮時にエラーが発生しました" in err and not os.path.exists(os.path.join(work, "m.zip")),
          err)

print(f"{results.count(True)} passed, {results.count(False)} failed")
sys.exit(0 if all(results) else 1)
