#!/usr/bin/env python3
"""Command-line behaviour of the interpreter: exit statuses, option errors,
unreadable scripts, --stop-on-error, the /run form, the security switch.

    cli_tests.py BUILD/vakusu
"""
import os
import subprocess
import sys
import tempfile

VAKUSU = os.path.abspath(sys.argv[1])
results = []


def run(args, stdin=b"", env_extra=None, cwd=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=HOME, XDG_DATA_HOME=os.path.join(HOME, "data"), XDG_CONFIG_HOME=os.path.join(HOME, "config"),
               TMPDIR=os.path.join(HOME, "tmp"), VAKUSU_POWER="fake")
    env.update(env_extra or {})
    p = subprocess.run([VAKUSU] + args, input=stdin, capture_output=True, env=env, cwd=cwd or HOME, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def check(name, condition, detail=""):
    results.append(condition)
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"))


def script(name, text):
    path = os.path.join(HOME, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


with tempfile.TemporaryDirectory(prefix="vks-cli-") as HOME:
    os.makedirs(os.path.join(HOME, "tmp"))

    rc, out, err = run(["--console", "missing.vks"])
    check("a script that cannot be read: status 2 and one line naming it",
          rc == 2 and out == "" and err.count("\n") == 1 and "missing.vks" in err, (rc, out, err))

    rc, out, err = run(["--no-such-option", "x.vks"])
    check("an unknown option: status 2", rc == 2 and "--no-such-option" in err, (rc, err))

    rc, out, err = run(["--help"])
    check("--help: status 0 and the usage", rc == 0 and "vakusu" in out, (rc, out))

    bad = script("bad.vks", "「前」を表示\nほげ\n「後」を表示\n")
    rc, out, err = run(["--console", bad])
    check("an error report goes to stderr and the script goes on",
          rc == 0 and out == "前\n後\n" and "［2行目　エラー番号1］" in err, (rc, out, err))
    rc, out, err = run(["--console", "--stop-on-error", bad])
    check("--stop-on-error stops at the report with status 1", rc == 1 and out == "前\n", (rc, out, err))

    rc, out, err = run(["--console", "/RUN", bad])
    check("the /run form runs the file", rc == 0 and out == "前\n後\n", (rc, out, err))

    rc, out, err = run(["--console", "bad.vks"], cwd=HOME)
    check("a relative path is found from the current folder", rc == 0 and out == "前\n後\n", (rc, out, err))

    rc, out, err = run(["--console"], stdin=(bad + "\n").encode())
    check("without a script the name is asked for", rc == 0 and out.endswith("前\n後\n"), (rc, out, err))

    ask = script("ask.vks", "「続けますか」をはいといいえで表示\n「次」を表示\n")
    rc, out, err = run(["--console", ask], stdin=b"n\n")
    check("a box with buttons reads its answer from stdin", rc == 0 and out == "続けますか\n次\n", (rc, out, err))

    # The security setting applies to runs marked --safe.
    risky = script("risky.vks", "「libc.so.6のabs」で呼び出せ\n「後」を表示\n")
    rc, out, err = run(["--security=off"])
    check("--security=off stores the setting", rc == 0, (rc, out, err))
    rc, out, err = run(["--console", "--safe", risky])
    check("with the setting off a gated command is refused and named",
          rc == 0 and out == "後\n" and "セキュリティが有効です" in err and "「libc.so.6のabs」で呼び出せ" in err and "\x03" not in err,
          (rc, out, err))
    plugin = script("plugin.vks", "「CPU：」＆ＣＰＵの数を表示\n拡張オブジェクト1を作る\n"
                              "拡張オブジェクト1のプログラムは　「VKSExtra.InfoMemory」\n「後」を表示\n")
    rc, out, err = run(["--console", "--safe", plugin])
    check("with the setting off no plug-in is made, and each use asks again",
          rc == 0 and out == "CPU：\n後\n" and err.count("セキュリティが有効です") == 2, (rc, out, err))
    rc, out, err = run(["--security=on"])

    # A run with windows opens the window front end, which a run in the terminal never loads.
    os.makedirs(os.path.join(HOME, "run"), mode=0o700, exist_ok=True)
    window = script("window.vks", "ウィンドウを作る\nボタン1を作る\nボタン1の内容は　「押す」\n"
                                  "ボタン1の内容を「button.txt」へ保存\nウィンドウを閉じる\n")
    rc, out, err = run(["--gui", window], env_extra={"QT_QPA_PLATFORM": "offscreen",
                                                     "XDG_RUNTIME_DIR": os.path.join(HOME, "run")})
    saved = os.path.join(HOME, "button.txt")
    check("--gui runs with real widgets",
          rc == 0 and "ウィンドウを使えません" not in err and os.path.exists(saved) and open(saved, "rb").read() == b"\x89\x9f\x82\xb7",
          (rc, out, err))

    # In a terminal without a display, a window that is shown says once why nothing appears.
    import pty
    shown = script("shown.vks", "ウィンドウ2を作る\nウィンドウ3を作る\nウィンドウ2を表示\n「続き」を表示\n")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=HOME, XDG_CONFIG_HOME=os.path.join(HOME, "config"), TMPDIR=os.path.join(HOME, "tmp"))
    leader, follower = pty.openpty()
    p = subprocess.run([VAKUSU, shown], stdout=subprocess.PIPE, stderr=follower, env=env, cwd=HOME, timeout=60)
    os.close(follower)
    note = b""
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:
            break
        if not chunk:
            break
        note += chunk
    os.close(leader)
    note = note.decode("utf-8", "replace")
    check("a window shown in a terminal: one note on the terminal, the run goes on",
          p.returncode == 0 and p.stdout == "続き\n".encode() and note.count("ウィンドウは表示されません") == 1, (p, note))
    rc, out, err = run([shown])
    check("the note is not written into a captured error output", rc == 0 and err == "", (rc, err))

passed = sum(results)
failed = len(results) - passed
print(f"{passed} passed, {failed} failed")
sys.exit(0 if failed == 0 else 1)
