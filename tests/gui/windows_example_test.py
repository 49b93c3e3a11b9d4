#!/usr/bin/env python3
"""The example window (examples/window.vks) as a user meets it.

    windows_example_test.py --headless BUILD/vakusu
        runs it in the console front end with scripted clicks and typing;
    windows_example_test.py --display BUILD/vakusu
        runs it with the window front end on the X display in $DISPLAY (a
        virtual one from on_display.py), takes screenshots with xwd, checks that
        every control and its Japanese text is drawn, and clicks and types
        through the X server's test extension (XTEST), as a user would.

With VAKUSU_SCREENSHOT_DIR set, the screenshots are kept there as PPM files.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time

MODE, VAKUSU = sys.argv[1], os.path.abspath(sys.argv[2])
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLE = os.path.normpath(os.path.join(HERE, "..", "..", "examples", "window.vks"))
results = []


def check(name, condition, detail=""):
    results.append(bool(condition))
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"), flush=True)


def environment(home, display):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"), TMPDIR=home, VAKUSU_POWER="fake")
    os.makedirs(os.path.join(home, "run"), mode=0o700, exist_ok=True)
    if display:
        env.update(DISPLAY=os.environ["DISPLAY"], QT_QPA_PLATFORM="xcb")
    return env


# ---------------------------------------------------------------- headless

def headless(home):
    events = os.path.join(home, "events.txt")
    with open(events, "w", encoding="utf-8") as f:
        f.write("type テキスト1 Taro\n"
                "click ボタン1\n"
                "select リスト1 1\n"      # みかん: the list's click copies it into the text box
                "click ボタン1\n"
                "click ボタン2\n")        # 終わる ends the run
    p = subprocess.run([VAKUSU, "--console", "--events=" + events, EXAMPLE], capture_output=True,
                       env=environment(home, False), cwd=home, timeout=60)
    out = p.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
    check("headless: typing and clicks run the example's procedures",
          out == "こんにちは、Taroさん！\nこんにちは、みかんさん！\n", repr(out))
    check("headless: the button that ends the run ends it", p.returncode == 0 and not p.stderr,
          f"status {p.returncode}, stderr {p.stderr!r}")


# ---------------------------------------------------------------- screenshots

from xscreen import Shot, screenshot  # noqa: E402,F401


# ---------------------------------------------------------------- input through XTEST

from xscreen import Input  # noqa: E402,F401


def wait_for(what, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        value = what()
        if value:
            return value
        time.sleep(0.25)
    return None


# Where the example puts its controls, inside the window's inner area.
CONTROLS = {
    "ラベル1": (16, 14, 180, 16),
    "テキスト1": (16, 34, 200, 26),
    "ボタン1": (228, 33, 116, 28),
    "リスト1": (16, 74, 200, 140),
    "ラベル2": (228, 80, 110, 16),
    "ボタン2": (228, 186, 116, 28),
}


def inside(area, margin):
    x, y, w, h = area
    return x + margin, y + margin, w - 2 * margin, h - 2 * margin


def display(home):
    # Keys typed while no window has the keyboard are lost; so keys that arrive
    # show that the window was brought to the front.
    proc = subprocess.Popen([VAKUSU, EXAMPLE], env=environment(home, True), cwd=home,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        # The window: everything on the black root that is not black, 360 x 230 inside.
        def window_shown():
            shot = screenshot()
            found = shot.box()
            return (shot, found) if found and found[2] >= 300 and found[3] >= 200 else None
        # The first start on a new machine may build font caches first.
        shown = wait_for(window_shown, 45)
        check("display: the window appears", shown is not None)
        if not shown:
            return
        time.sleep(1.0)   # fonts and the first timer tick
        shot = screenshot("window")
        left, top, width, height = shot.box()
        check("display: the window has the inner size the script gave it", (width, height) == (360, 230),
              f"{width} x {height}")
        for name, area in CONTROLS.items():
            x, y, w, h = inside(area, 5)
            n = shot.dark(left + x, top + y, w, h)
            if name == "テキスト1":
                check("display: the empty text box shows no text", n < 30, f"{n} dark pixels")
            else:
                check(f"display: {name} shows its text", n >= 40, f"{n} dark pixels")

        io = Input()
        tx, ty, tw, th = CONTROLS["テキスト1"]
        io.click(left + tx + tw // 2, top + ty + th // 2)
        io.type("Taro")
        typed = wait_for(lambda: screenshot().dark(*[a + b for a, b in zip((left, top, 0, 0),
                                                                              inside(CONTROLS["テキスト1"], 4))]) >= 40)
        check("display: typed keys appear in the text box", typed)

        # Another program (a second run, in the console) brings the window
        # back to the front by its title and types into it.
        t = inside(CONTROLS["テキスト1"], 4)
        taro = screenshot().dark(left + t[0], top + t[1], t[2], t[3])
        io.unfocus()
        sender = os.path.join(home, "sender.vks")
        with open(sender, "w", encoding="utf-8") as f:
            f.write("「xyz」を「はじめてのウィンドウ」に入力\n")
        p = subprocess.run([VAKUSU, "--console", sender], env=environment(home, True), cwd=home,
                           capture_output=True, timeout=60)
        check("display: keys for another program's window are sent", p.returncode == 0 and not p.stderr,
              f"status {p.returncode}, stderr {p.stderr!r}")
        more = wait_for(lambda: screenshot().dark(left + t[0], top + t[1], t[2], t[3]) >= taro + 15, 5)
        check("display: the other program's keys reach the text box", more)
        before = screenshot("typed")

        # The greeting box: something new on the screen, then Enter closes it.
        bx, by, bw, bh = CONTROLS["ボタン1"]
        io.click(left + bx + bw // 2, top + by + bh // 2)

        def points(shot):
            return sum(1 for _ in differing(before, shot, MOVING, (left, top)))
        # A new window of some size: far more than a focus frame changes.
        boxed = wait_for(lambda: points(screenshot()) > 300, 10)
        check("display: a click on あいさつ shows the greeting box", boxed)
        if boxed:
            shot = screenshot("greeting")
            region = difference(before, shot, MOVING, (left, top))
            io.click(region[0] + region[2] // 2, region[1] + 8)
            io.key("Return")
            closed = wait_for(lambda: points(screenshot()) < 100, 10)
            check("display: Enter closes the greeting box", closed, f"{points(screenshot('closed'))} points differ")

        # Choosing a list entry copies it into the text box (りんご, then みかん with the down key).
        lx, ly, lw, lh = CONTROLS["リスト1"]
        io.click(left + lx + 40, top + ly + 10)
        io.key("Down")
        after_list = screenshot("list")
        t = inside(CONTROLS["テキスト1"], 4)
        # More than a blinking cursor's worth of pixels differ from "Taro".
        differ = sum(before.rgb(left + t[0] + i, top + t[1] + j) != after_list.rgb(left + t[0] + i, top + t[1] + j)
                     for i in range(t[2]) for j in range(t[3]))
        check("display: choosing a list entry changes the text box", differ > 40, f"{differ} pixels differ")

        # 終わる ends the run.
        ex, ey, ew, eh = CONTROLS["ボタン2"]
        io.click(left + ex + ew // 2, top + ey + eh // 2)
        io.close()
        try:
            code = proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            code = None
        check("display: a click on 終わる ends the run", code == 0, f"status {code}")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        err = proc.stderr.read().decode("utf-8", "replace")
        if err.strip():
            print("stderr of the run:\n" + err)


# Areas that change by themselves: the clock and the text box's blinking cursor.
MOVING = [(220, 74, 140, 28), (12, 30, 208, 34)]


def differing(a, b, ignore, origin):
    """The points (every third pixel) where two screenshots differ, outside the areas to ignore."""
    skips = [(origin[0] + x, origin[1] + y, w, h) for x, y, w, h in ignore]
    for y in range(0, a.height, 3):
        for x in range(0, a.width, 3):
            if any(sx <= x < sx + sw and sy <= y < sy + sh for sx, sy, sw, sh in skips):
                continue
            if a.rgb(x, y) != b.rgb(x, y):
                yield x, y


def changed(a, b, ignore, origin):
    return next(differing(a, b, ignore, origin), None) is not None


def difference(a, b, ignore, origin):
    """The bounding box of what differs between two screenshots."""
    xs, ys = [], []
    for x, y in differing(a, b, ignore, origin):
        xs.append(x)
        ys.append(y)
    if not xs:
        return None
    return min(xs), min(ys), max(xs) - min(xs), max(ys) - min(ys)


with tempfile.TemporaryDirectory(prefix="vks-window-") as home:
    if MODE == "--headless":
        headless(home)
    else:
        display(home)

sys.exit(0 if results and all(results) else 1)
