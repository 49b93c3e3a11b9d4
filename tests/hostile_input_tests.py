#!/usr/bin/env python3
"""Scripts that once crashed, hung or ran for minutes: brackets in quoted text,
runaway recursion, blocks without their end, deep nesting, very long lines,
huge or missing loop counts. Each case is a (script, expected stdout, expected
stderr) row; the long scripts are generated here. Where it matters a case also
runs inside a loop body and inside a procedure, whose compiled forms take other
paths through the engine.

    hostile_input_tests.py BUILD/vakusu
"""
import os
import re
import subprocess
import sys
import tempfile
import time

VAKUSU = os.path.abspath(sys.argv[1])
MISSING_IF_END = "「もし終わり」がありません。または正しく「もし」が処理できませんでした。"
MISSING_LOOP_END = "「繰り返し終わり」がありません。"
NO_COUNTER = ("繰り返しの変数が正しくありません。\n"
              "「から」「まで」で繰り返すときは、数える変数を「に」の前に書いてください。\n")
TOO_DEEP = "入れ子が深すぎます。"
results = []


def report(text, line, number=0):
    return f"{text}\n［{line}行目　エラー番号{number}］\n"


def run(text, timeout):
    with tempfile.TemporaryDirectory(prefix="vks-hostile-") as home:
        path = os.path.join(home, "t.vks")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                   VAKUSU_POWER="fake", LANG="C.UTF-8")
        started = time.monotonic()
        try:
            p = subprocess.run([VAKUSU, "--console", path], capture_output=True, env=env, cwd=home, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, "", f"timed out after {timeout} s", timeout
        return (p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace"),
                time.monotonic() - started)


# Where a snippet runs: at the top, in a loop body, in a procedure body; the
# number of lines the wrapper puts in front of it (error reports name lines).
WRAPPERS = {
    "top": (lambda s: s, 0),
    "loop": (lambda s: "1回繰り返す\n" + s + "繰り返し終わり\n", 1),
    "procedure": (lambda s: "手順Ｔ\n終了\n手順は　手順Ｔ\n" + s + "終わり\n", 3),
}


def check(name, text, out, err, where=("top",), timeout=20):
    """`err`: the expected stderr, or a function of it that answers whether it is right."""
    for w in where:
        wrap, offset = WRAPPERS[w]
        rc, got_out, got_err, took = run(wrap(text), timeout)
        # Line numbers as the snippet counts them.
        got_err = re.sub(r"［(\d+)行目", lambda m: f"［{int(m.group(1)) - offset}行目", got_err)
        err_ok = err(got_err) if callable(err) else got_err == err
        ok = rc is not None and rc >= 0 and got_out == out and err_ok
        results.append(ok)
        label = f"{name} ({w}, {took:.1f} s)"
        print(("ok   " if ok else "FAIL ") + label)
        if not ok:
            print(f"     status {rc}\n     stdout {got_out[:400]!r}\n     stderr {got_err[:400]!r}")


def nested(opener, body, closer, depth):
    return opener * depth + body + closer * depth


EVERYWHERE = ("top", "loop", "procedure")

# ---- brackets inside quoted text are text; a bracket left open is reported
check("a bracket inside 「」 in arithmetic",
      "Ｘ＝文字数（「（」）＋1\nＸを表示\nＹ＝文字数（「）」）＋1\nＹを表示\n"
      "Ｚ＝文字数（「a＋（b」）＊2\nＺを表示\n「x（」＆文字数（「（（」）を表示\n",
      "2\n2\n8\nx（2\n", "", EVERYWHERE)
check("a call bracket left open", "Ａ＝「1,2」\nＡ（3＋Ａ（1）を表示\n「後」を表示\n",
      "0\n後\n", report('"）"がありません。', 2, 23), EVERYWHERE)
check("a quote left open in arithmetic", "Ｘ＝文字数（「ab）＋1\nＸを表示\n",
      "0\n", report('"「」"がありません。', 1, 22), EVERYWHERE)

# ---- a call nested too deeply ends the run, reported once
check("runaway recursion in a value",
      "「前」を表示\nＦ（1）を表示\n「後」を表示\n手順は　Ｆ（［Ａ］）\nＸ＝Ｆ（Ａ）＋Ｆ（Ａ）\n終わり\n",
      "前\n", lambda e: e.count("エラー番号1001］") == 1 and e.count("\n") < 10, timeout=30)
check("runaway recursion in a statement",
      "Ｇ\n「後」を表示\n手順は　Ｇ\nＧ\nＧ\n終わり\n",
      "", lambda e: e.count("エラー番号1001］") == 1 and e.count("\n") < 10, timeout=30)

# ---- blocks without their end: every line runs once, every block is reported
open_blocks = 30
check("blocks left open at the end of the program",
      "もし　1＝1　なら\n" * open_blocks + "「深い」を表示\n",
      "深い\n", "".join(report(MISSING_IF_END, k) for k in range(open_blocks, 0, -1)))
check("blocks left open at the end of a procedure",
      "Ｐ\n「後」を表示\n終了\n手順は　Ｐ\n" + "もし　1＝1　なら\n" * 3 + "「深い」を表示\n終わり\n",
      "深い\n後\n", "".join(report(MISSING_IF_END, k) for k in (7, 6, 5)))

# ---- deep nesting: quick when it fits, a report when it does not
for depth in (10000,):
    check(f"{depth} nested もし blocks",
          nested("もし　1＝1　なら\n", "「底」を表示\n", "もし終わり\n", depth) + "「後」を表示\n",
          "底\n後\n", "", ("top", "procedure"), timeout=10)
    check(f"{depth} nested 1回繰り返す",
          nested("1回繰り返す\n", "「底」を表示\n", "繰り返し終わり\n", depth) + "「後」を表示\n",
          "底\n後\n", "", ("top", "procedure"), timeout=10)
    check(f"{depth} nested もし blocks in a loop that runs twice",
          "2回繰り返す\n" + nested("もし　1＝1　なら\n", "「底」を表示\n", "もし終わり\n", depth) + "繰り返し終わり\n",
          "底\n底\n", "", timeout=10)
too_deep = 400000
for kind, opener, closer in (("もし", "もし　1＝1　なら\n", "もし終わり\n"),
                             ("分岐", "Ａに分岐\n1の場合\n", "分岐終わり\n"),
                             ("繰り返す", "1回繰り返す\n", "繰り返し終わり\n")):
    check(f"{kind} nested {too_deep} deep",
          "Ａ＝1\n" + nested(opener, "「底」を表示\n", closer, too_deep),
          "", lambda e: e.count(TOO_DEEP) == 1 and "エラー番号1003］" in e, timeout=60)

# ---- a long line of ＆
terms = 40000
check(f"{terms} texts joined on one line",
      "Ａ＝" + "＆".join(["「ab」"] * terms) + "\n文字数（Ａ）を表示\n",
      f"{2 * terms}\n", "", EVERYWHERE, timeout=10)
check(f"{terms} statements chained on one line",
      "Ａ＝0\n" + "。".join(["Ａ＝Ａ＋1"] * terms) + "\nＡを表示\n",
      f"{terms}\n", "", EVERYWHERE, timeout=10)
check("chains: brackets counted in the text still to cut, なら keeps its statements",
      "「a。」を表示。（「b」を表示\nもし　1＝2　なら　「c」を表示。「d」を表示\n「e」を表示。Ｘ＝1。Ｘを表示\n",
      "a。\n（「b」\ne\n1\n", "")
check("joins whose brackets balance only in the rest",
      "（a＆（b＆c）を表示\n「a」＆（「b＆c」）＆「d」を表示\n",
      "（ab＆c\na「b＆c」d\n", "")

# ---- loop counts beyond range, ranges without a counter
check("a count beyond the largest whole number runs until it is left",
      "Ｎ＝0\n99999999999999999999回繰り返す\nＮ＝Ｎ＋1\nもし　Ｎ＝3　なら　繰り返しから抜ける\n繰り返し終わり\nＮを表示\n"
      "－99999999999999999999回繰り返す\n「負」を表示\n繰り返し終わり\n",
      "3\n", "", EVERYWHERE)
check("a range without a counter is reported and its body passed over",
      "に1から3まで繰り返す\n「中」を表示\n繰り返し終わり\n「後」を表示\n",
      "後\n", report(NO_COUNTER + "に1から3まで繰り返す", 1), EVERYWHERE)
check("a range whose counter cannot be stored",
      "Ａ（－1）に1から3まで繰り返す\n「中」を表示\n繰り返し終わり\n「後」を表示\n",
      "後\n", lambda e: NO_COUNTER + "Ａ（－1）" in e, EVERYWHERE)
check("a loop without its end sets nothing before the report",
      "Ｉに1から3まで繰り返す\nＰ\n繰り返し終わり\n「終」を表示\n終了\n手順は　Ｐ\nＩに１から５まで繰り返す\n「x」を表示\n終わり\n",
      "終\n", report(MISSING_LOOP_END, 7) * 3)

failed = results.count(False)
print(f"{len(results) - failed} passed, {failed} failed")
sys.exit(1 if failed else 0)
