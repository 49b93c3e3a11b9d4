#!/usr/bin/env python3
"""起動中プログラム一覧 on an X display (run under on_display.py): the titles of the
top-level windows that the window manager lists, the one in front first.
There is no window manager on the virtual display, so the test publishes the
list on the root window itself, as a window manager does.

    desktop_titles_test.py BUILD/vakusu
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

VAKUSU = os.path.abspath(sys.argv[1])
if not (shutil.which("xwininfo") and shutil.which("xprop")) or not os.environ.get("DISPLAY"):
    print("skipped: xwininfo, xprop and a display are needed")
    sys.exit(77)

SCRIPT = ("ウィンドウ2を作る\nウィンドウ2の名前は　「一覧の窓」\nウィンドウ2を表示\n"
          "ウィンドウ3を作る\nウィンドウ3の名前は　「二つ目」\nウィンドウ3を表示\n"
          "3を待て\n起動中プログラム一覧を「titles.txt」へ保存\n終了\n")


def window_id(title):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, check=True).stdout.decode("utf-8", "replace")
    for line in tree.splitlines():
        if f'"{title}"' in line:
            return line.split()[0]
    return None


with tempfile.TemporaryDirectory(prefix="vks-titles-") as home:
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=home, TMPDIR=home,
               QT_QPA_PLATFORM="xcb")
    with open(os.path.join(home, "list.vks"), "w", encoding="utf-8") as f:
        f.write(SCRIPT)
    proc = subprocess.Popen([VAKUSU, "--gui", "list.vks"], cwd=home, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    ids = (None, None)
    end = time.time() + 15
    while time.time() < end and None in ids:
        time.sleep(0.2)
        ids = (window_id("一覧の窓"), window_id("二つ目"))
    ok = None not in ids
    if ok:
        # Bottom first: 二つ目 is in front.
        subprocess.run(["xprop", "-root", "-f", "_NET_CLIENT_LIST_STACKING", "32c", "-set",
                        "_NET_CLIENT_LIST_STACKING", ",".join(ids)], check=True)
    proc.wait(timeout=60)
    path = os.path.join(home, "titles.txt")
    got = open(path, "rb").read().decode("cp932") if os.path.exists(path) else None
    if ok and got == "二つ目,一覧の窓":
        print("ok   the desktop's window titles, front first")
        sys.exit(0)
    print(f"FAIL the desktop's window titles: windows {ids}, got {got!r}")
    sys.exit(1)
