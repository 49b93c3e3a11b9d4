#!/usr/bin/env python3
"""A window's size and place are those of its frame, under a real window
manager (openbox on a virtual X display, run under on_display.py): a window, a fixed
window and a window sized after it was shown come out with their frames exactly
where and as large as the script asked, and the script reads back what it set.

    window_frame_test.py BUILD/vakusu
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

VAKUSU = os.path.abspath(sys.argv[1])
if not (shutil.which("openbox") and shutil.which("xwininfo")) or not os.environ.get("DISPLAY"):
    print("skipped: openbox, xwininfo and a display are needed")
    sys.exit(77)

# Each window: kind, title, then the place and size the script gives it; the
# third is given its size only after it shows.
WINDOWS = [("ウィンドウ", "普通の窓", (100, 100, 300, 200), False),
           ("固定ウィンドウ", "固定の窓", (450, 120, 260, 180), False),
           ("ウィンドウ", "後から決める窓", (120, 400, 340, 220), True)]


def script():
    lines = []
    for n, (kind, title, (x, y, w, h), later) in enumerate(WINDOWS, start=2):
        name = f"{kind}{n}"
        lines += [f"{name}を作る", f"{name}の名前は　「{title}」"]
        if later:
            lines += [f"{name}を表示", "1を待て"]
        lines += [f"{name}の位置は　{x},{y}", f"{name}の幅は　{w}", f"{name}の高さは　{h}"]
        if not later:
            lines += [f"{name}を表示"]
    lines += ["2を待て", "Ｒ＝「」"]
    for n, (kind, _, _, _) in enumerate(WINDOWS, start=2):
        name = f"{kind}{n}"
        lines += [f"Ｒ＝Ｒ＆{name}の横＆「,」＆{name}の縦＆「,」＆{name}の幅＆「,」＆{name}の高さ＆「;」"]
    lines += ["Ｒを「sizes.txt」へ保存", "3を待て", "終了"]
    return "\n".join(lines) + "\n"


def frame_of(title):
    """The outer rectangle (x, y, w, h) of the window manager's frame around a titled window."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True).stdout.decode("utf-8", "replace")
    lines = tree.splitlines()
    for i, line in enumerate(lines):
        if f'"{title}"' in line:
            # The frame is the nearest line above with less indentation (the parent).
            depth = len(line) - len(line.lstrip())
            for parent in reversed(lines[:i]):
                if parent.strip() and len(parent) - len(parent.lstrip()) < depth and re.search(r"\d+x\d+\+", parent):
                    m = re.search(r"(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)", parent)
                    if m:
                        w, h, x, y = map(int, m.groups())
                        return (x, y, w, h)
            return None
    return None


with tempfile.TemporaryDirectory(prefix="vks-frame-") as home:
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=home, TMPDIR=home,
               QT_QPA_PLATFORM="xcb")
    wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1.5)
        with open(os.path.join(home, "frames.vks"), "w", encoding="utf-8") as f:
            f.write(script())
        proc = subprocess.Popen([VAKUSU, "--gui", "frames.vks"], cwd=home, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        path = os.path.join(home, "sizes.txt")
        end = time.time() + 30
        while time.time() < end and not os.path.exists(path):
            time.sleep(0.2)
        time.sleep(0.3)
        frames = [frame_of(title) for _, title, _, _ in WINDOWS]
        proc.wait(timeout=60)
    finally:
        wm.terminate()
        wm.wait(timeout=10)
    read = open(path, "rb").read().decode("cp932") if os.path.exists(path) else ""
    read_back = [tuple(int(v) for v in part.split(",")) for part in read.split(";") if part]

failed = 0
for i, (_, title, asked, _) in enumerate(WINDOWS):
    got_frame = frames[i]
    got_read = read_back[i] if i < len(read_back) else None
    ok = got_frame == asked and got_read == asked
    failed += not ok
    print(f"{'ok  ' if ok else 'FAIL'} {title}: asked {asked}, frame on screen {got_frame}, read back {got_read}")
sys.exit(1 if failed else 0)
