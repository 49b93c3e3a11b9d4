#!/usr/bin/env python3
"""Packaged programs: `vakusu --package` attaches a script and files to a copy
of the interpreter; the copy runs from anywhere, unpacks into a private
temporary folder and leaves nothing behind; hostile tails are refused.

    packaging_test.py BUILD/vakusu
"""
import os
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import time

VAKUSU = os.path.abspath(sys.argv[1])
results = []


def check(name, condition, detail=""):
    results.append(condition)
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"))


def environment(tmp):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=HOME, XDG_DATA_HOME=os.path.join(HOME, "data"), XDG_CONFIG_HOME=os.path.join(HOME, "config"),
               TMPDIR=tmp, VAKUSU_POWER="fake", LANG="C.UTF-8")
    return env


def run(program, args=(), tmp=None, cwd=None):
    tmp = tmp or fresh_tmp()
    p = subprocess.run([program] + list(args), capture_output=True, env=environment(tmp), cwd=cwd or HOME, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace"), tmp


_tmp_count = [0]


def fresh_tmp():
    _tmp_count[0] += 1
    path = os.path.join(HOME, f"tmp{_tmp_count[0]}")
    os.makedirs(path)
    return path


def bmp(width, height, rgb):
    """A 24-bit bitmap of one colour."""
    row = bytes([rgb[2], rgb[1], rgb[0]]) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def write(path, data):
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


with tempfile.TemporaryDirectory(prefix="vks-package-") as HOME:
    src = os.path.join(HOME, "src")
    os.makedirs(src)
    script = write(os.path.join(src, "main.vks"),
                   "「実行形式：」＆実行形式を表示\n"
                   "「引数：」＆コマンドラインを表示\n"
                   "Ｔは　テンポラリフォルダ\n"
                   "「読んだ：」＆開け（Ｔ＆「note.txt」）を表示\n"
                   "ピクチャー1を作る\n"
                   "ピクチャー1の絵は　Ｔ＆「red.bmp」\n"
                   "場所は　ピクチャー1\n"
                   "「色：」＆色（2，2）を表示\n"
                   "「一覧：」＆ファイル一覧（Ｔ）を表示\n"
                   "ほげほげ\n"
                   "「終わり」を表示\n")
    note = write(os.path.join(src, "note.txt"), "添付の文書")
    picture = write(os.path.join(src, "red.bmp"), bmp(4, 4, (255, 0, 0)))
    built = os.path.join(HOME, "built", "prog")
    os.makedirs(os.path.dirname(built))

    p = subprocess.run([VAKUSU, "--package", script, note, picture, "-o", built], capture_output=True,
                       env=environment(fresh_tmp()), timeout=60)
    mode = os.stat(built).st_mode if os.path.exists(built) else 0
    check("--package writes an executable program", p.returncode == 0 and mode & 0o777 == 0o755, (p, oct(mode)))

    # Run from another folder, as someone who received the program would.
    elsewhere = os.path.join(HOME, "elsewhere")
    os.makedirs(elsewhere)
    prog = shutil.copy(built, os.path.join(elsewhere, "プログラム"))
    shutil.rmtree(src)
    rc, out, err, tmp = run(prog, ["一", "二"], cwd=HOME)
    expected = ("実行形式：実行ファイル\n引数：一 二\n読んだ：添付の文書\n色：&hFF0000\n"
                "一覧：note.txt,red.bmp\n終わり\n")
    check("the packaged program runs its script with its attached files", rc == 0 and out == expected, (rc, out, err))
    check("an error in the packaged script is reported and the run goes on", "ほげほげ" in err, err)
    check("nothing is left in the temporary folder after the run", os.listdir(tmp) == [], os.listdir(tmp))

    # A stop and a signal leave nothing either.
    def package(text, files=(), name="p"):
        s = write(os.path.join(HOME, name + ".vks"), text)
        out_path = os.path.join(HOME, name)
        subprocess.run([VAKUSU, "--package", s] + list(files) + ["-o", out_path], check=True,
                       env=environment(fresh_tmp()), timeout=60)
        return out_path

    extra = write(os.path.join(HOME, "extra.txt"), "x")
    stop = package("「前」を表示\n終了\n「後」を表示\n", [extra], "stop")
    rc, out, err, tmp = run(stop)
    check("終了 ends the packaged program and its files go", rc == 0 and out == "前\n" and os.listdir(tmp) == [],
          (rc, out, err, os.listdir(tmp)))

    slow = package("「始め」を表示\n10を待て\n「後」を表示\n", [extra], "slow")
    for sig in (signal.SIGTERM, signal.SIGINT):
        tmp = fresh_tmp()
        proc = subprocess.Popen([slow], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment(tmp), cwd=HOME)
        first = proc.stdout.readline()
        unpacked = [os.listdir(os.path.join(tmp, d)) for d in os.listdir(tmp)]
        proc.send_signal(sig)
        proc.wait(timeout=30)
        for _ in range(100):
            if not os.listdir(tmp):
                break
            time.sleep(0.05)
        check(f"signal {sig.name}: the unpacked files were there and are gone",
              first == "始め\n".encode() and unpacked == [["extra.txt"]] and os.listdir(tmp) == [],
              (first, unpacked, os.listdir(tmp)))

    # The unpacking folder is private and fresh: a planted link in TMPDIR is not followed.
    victim = write(os.path.join(HOME, "victim.txt"), "keep")
    tmp = fresh_tmp()
    os.symlink(victim, os.path.join(tmp, "extra.txt"))
    seen = package("Ｔは　テンポラリフォルダ\n「フォルダ：」＆Ｔを表示\n", [extra], "seen")
    rc, out, err, _ = run(seen, tmp=tmp)
    folder = out.strip().split("：", 1)[-1]
    check("the files go into a fresh private folder, not onto a planted link",
          rc == 0 and open(victim).read() == "keep" and folder.startswith(tmp + "/vakusu-program-")
          and os.listdir(tmp) == ["extra.txt"], (out, err, os.listdir(tmp)))

    # Hostile tails: the program refuses them, runs nothing and writes nothing outside.
    with open(package("「走った：」＆ファイル一覧（テンポラリフォルダ）を表示\n"
                       "「中身：」＆開け（テンポラリフォルダ＆「a.txt」）を表示\n", (), "base"), "rb") as f:
        data = f.read()
    image = data[:data.rfind(b"INFO:VKX1")]
    payload = data[len(image):]
    cases = [
        ("a name that climbs out", payload + b"//FILE:../escape.txt,3/\\abc/END/"),
        ("an absolute name", payload + b"//FILE:" + os.path.join(HOME, "abs.txt").encode() + b",3/\\abc/END/"),
        ("a name that is ..", payload + b"//FILE:sub\\..,3/\\abc/END/"),
        ("an empty name", payload + b"//FILE:,3/\\abc/END/"),
        ("a size past the end of the file", payload + b"//FILE:a.txt,99999/\\abc/END/"),
        ("a size that is no number", payload + b"//FILE:a.txt,-3/\\abc/END/"),
        ("a file without its end mark", payload + b"//FILE:a.txt,3/\\abc"),
        ("a header cut short", payload + b"//FILE:a.txt,3"),
        ("a script that is not in the scrambled form", b"INFO:plain text\0\0"),
    ]
    for name, tail in cases:
        bad = write(os.path.join(HOME, "bad"), image + tail)
        os.chmod(bad, 0o755)
        rc, out, err, tmp = run(bad)
        check(f"hostile tail, {name}: refused, nothing run or left",
              rc == 2 and out == "" and ("展開できません" in err or "読めません" in err)
              and os.listdir(tmp) == [] and not os.path.exists(os.path.join(HOME, "escape.txt"))
              and not os.path.exists(os.path.join(HOME, "abs.txt")), (rc, out, err))

    # A name given with a folder in the Windows form lands as its last part; filler is skipped.
    good = write(os.path.join(HOME, "good"), image + payload + b"//FILE:sub\\a.txt,3/\\abc\0\0\0/END/")
    os.chmod(good, 0o755)
    rc, out, err, tmp = run(good)
    check("a name with a folder part and filler bytes are read as the format says",
          rc == 0 and out == "走った：a.txt\n中身：abc\n", (rc, out, err))

    p = subprocess.run([VAKUSU, "--package", os.path.join(HOME, "missing.vks"), "-o", os.path.join(HOME, "x")],
                       capture_output=True, env=environment(fresh_tmp()), timeout=60)
    check("packaging a missing script fails with status 2 and writes nothing",
          p.returncode == 2 and not os.path.exists(os.path.join(HOME, "x")), p)

passed = sum(results)
failed = len(results) - passed
print(f"{passed} passed, {failed} failed")
sys.exit(0 if failed == 0 else 1)
