#!/usr/bin/env python3
"""Printing in a run without windows (--console): the print helper writes the
PDF printer's files, which are read back with poppler's tools (pdfinfo,
pdftotext, pdftoppm). The dialogs are answered on stdin.

    print_console_test.py BUILD/vakusu
"""
import os
import subprocess
import sys
import tempfile


def run(vakusu, folder, script, answers):
    with open(os.path.join(folder, "t.vks"), "w", encoding="utf-8") as f:
        f.write(script)
    env = dict(os.environ)
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(k, None)
    return subprocess.run([vakusu, "--console", "t.vks"], cwd=folder, input=answers.encode(), env=env,
                          capture_output=True, timeout=120)


def tool(*args):
    return subprocess.run(list(args), capture_output=True, timeout=60).stdout.decode()


def info(pdf, field):
    for line in tool("pdfinfo", pdf).splitlines():
        if line.startswith(field + ":"):
            return line.split(":", 1)[1].strip()
    return ""


def pixel(folder, pdf, x, y):
    """The colour of a point of page 1 at 72 dots an inch (a dot is a point)."""
    ppm = subprocess.run(["pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-x", str(x), "-y", str(y), "-W", "1", "-H", "1",
                          pdf], capture_output=True, timeout=60).stdout
    return tuple(ppm[-3:])


TEXTS = """「いちまいめ」を次ページに印刷
「にまいめ」を次ページに印刷
「［プリンタの現在ページ］ページ目」を表示
「」を印刷
「あとから」を印刷
「おわり」を表示
"""

DRAWING = """ピクチャー1を作る
ピクチャー1の大きさは　40，30
ピクチャー1の背景は　緑
場所は　プリンタ
色は　赤
10，10から100，50で塗りつぶして四角形
色は　青
太さは　4
位置は　300，400
前へ 100
色は　黒
「かきくけこ」を50，600へ書く
「さしすせそ」を書く
「」を印刷
ピクチャー1の画像を印刷
’ Left open: the run's end finishes it.
「のこり」を次ページに印刷
"""


def main():
    vakusu = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        # Two documents: three pages with 次ページ, then one page; each asks its file.
        p = run(vakusu, folder, TEXTS, "ふたつ.pdf\n\n\nひとつ.pdf\n")
        out = p.stdout.decode()
        two, one = os.path.join(folder, "ふたつ.pdf"), os.path.join(folder, "ひとつ.pdf")
        if p.returncode != 0 or "3ページ目" not in out or "おわり" not in out or p.stderr:
            failures.append(f"texts: {p.returncode} {out!r} {p.stderr.decode()!r}")
        elif info(two, "Pages") != "3" or "A4" not in info(two, "Page size"):
            failures.append(f"three pages on A4: {info(two, 'Pages')} {info(two, 'Page size')}")
        else:
            pages = tool("pdftotext", two, "-").split("\f")
            if "いちまいめ" in pages[0] or "いちまいめ" not in pages[1] or "にまいめ" not in pages[2]:
                failures.append(f"pages: {pages!r}")
            if "あとから" not in tool("pdftotext", one, "-") or info(one, "Pages") != "1":
                failures.append("the second document")

        # Drawing on the printer, a picture box, and a document the run's end finishes.
        p = run(vakusu, folder, DRAWING, "え.pdf\n\n\nえ2.pdf\nえ3.pdf\n")
        pdf, pdf2, pdf3 = (os.path.join(folder, n) for n in ("え.pdf", "え2.pdf", "え3.pdf"))
        if p.returncode != 0 or p.stderr or not os.path.exists(pdf):
            failures.append(f"drawing: {p.returncode} {p.stderr.decode()!r} {p.stdout.decode()!r}")
        else:
            text = tool("pdftotext", pdf, "-")
            if "かきくけこ" not in text or "さしすせそ" not in text:
                failures.append(f"text drawn on the printer: {text!r}")
            # Shapes, not a picture of them.
            if len(tool("pdfimages", "-list", pdf).splitlines()) != 2:
                failures.append("the drawing became a picture")
            for (x, y), want in (((50, 30), (255, 0, 0)), ((5, 5), (255, 255, 255)), ((300, 350), (0, 0, 255)),
                                 ((300, 250), (255, 255, 255))):
                if pixel(folder, pdf, x, y) != want:
                    failures.append(f"pixel {x},{y}: {pixel(folder, pdf, x, y)} not {want}")
            # The picture may be stored compressed with loss: near enough.
            green = pixel(folder, pdf2, 10, 10) if os.path.exists(pdf2) else ()
            if info(pdf2, "Pages") != "1" or len(green) != 3 or max(abs(a - b) for a, b in zip(green, (0, 128, 0))) > 6:
                failures.append(f"the picture box printed as {pixel(folder, pdf2, 10, 10)}")
            if not os.path.exists(pdf3) or info(pdf3, "Pages") != "2" or "のこり" not in tool("pdftotext", pdf3, "-"):
                failures.append("the document left open was not finished at the run's end")

        # A file that cannot be written: the Part's message, and the run goes on.
        p = run(vakusu, folder, "「x」を印刷\n「つづき」を表示\n", "\n/nonexistent-folder/x.pdf\n")
        err = p.stderr.decode()
        if "プリンタへ印刷できません。" not in err or "x.pdf" not in err or "つづき" not in p.stdout.decode():
            failures.append(f"unwritable file: {err!r}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
