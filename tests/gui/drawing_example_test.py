#!/usr/bin/env python3
"""The drawing example as a user sees it: run in the console it saves its
picture as PNG and JPEG; run on a virtual X display (on_display.py) the same
drawing shows in the window, pixel for pixel, and its saved PNG has the same
pixels as the console's. With VAKUSU_SCREENSHOT_DIR set, the screenshot is kept.

    drawing_example_test.py VAKUSU
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLE = os.path.join(ROOT, "examples", "drawing.vks")


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG without interlacing."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat = 8, b""
    while at < len(data):
        n = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            w, h = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            depth, colour, interlace = body[8], body[9], body[12]
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def run_example(folder, display):
    shutil.copy(EXAMPLE, folder)
    script = os.path.join(folder, "drawing.vks")
    if not display:
        # The user closes the window the example waits on.
        events = os.path.join(folder, "events.txt")
        with open(events, "w", encoding="utf-8") as f:
            f.write("close ウィンドウ0\n")
        p = subprocess.run([VAKUSU, "--console", "--events=" + events, script], capture_output=True, timeout=60, cwd=folder)
        assert p.returncode == 0 and not p.stderr, (p.returncode, p.stdout, p.stderr)
        return None
    proc = subprocess.Popen([VAKUSU, script], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.time() + 60
    while not os.path.exists(os.path.join(folder, "drawing.jpg")) and time.time() < deadline:
        time.sleep(0.2)
    time.sleep(1.0)
    return proc


def main():
    from xscreen import screenshot
    with tempfile.TemporaryDirectory() as console, tempfile.TemporaryDirectory() as shown:
        run_example(console, False)
        for name in ("drawing.png", "drawing.jpg"):
            assert os.path.getsize(os.path.join(console, name)) > 1000, name
        w, h, headless = read_png(os.path.join(console, "drawing.png"))
        proc = run_example(shown, True)
        try:
            shot = screenshot("drawing_example")
        finally:
            proc.terminate()
            proc.wait(timeout=30)
        sw, sh, saved = read_png(os.path.join(shown, "drawing.png"))
        # The same drawing, whatever the size of the window's inner area.
        cw, ch = min(w, sw), min(h, sh)
        diff = [(x, y) for y in range(ch) for x in range(cw) if headless[y][x] != saved[y][x]]
        assert not diff, f"saved pictures differ at {diff[:5]}"
        # On the screen: find the yellow wall of the house and compare the whole drawing around it.
        yellow = [(x, y) for y in range(0, shot.height) for x in range(shot.width) if shot.rgb(x, y) == (255, 255, 0)]
        assert yellow, "no house on the screen"
        sx, sy = min(p[0] for p in yellow), min(p[1] for p in yellow)
        px = min(x for x in range(cw) for y in range(ch) if headless[y][x] == (255, 255, 0))
        py = min(y for y in range(ch) for x in range(cw) if headless[y][x] == (255, 255, 0))
        ox, oy = sx - px, sy - py
        # The live turtle stands over its stamp (x 254..286, y 149..181); the rest must be equal.
        bad = [(x, y) for y in range(ch) for x in range(cw)
               if not (250 <= x < 290 and 145 <= y < 185) and shot.rgb(ox + x, oy + y) != headless[y][x]]
        assert len(bad) == 0, f"{len(bad)} pixels of the window differ from the drawing, first {bad[:5]}"
    print("drawing example: console and screen show the same pixels")


VAKUSU = os.path.abspath(sys.argv[1])
main()
