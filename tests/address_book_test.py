#!/usr/bin/env python3
"""The address-book example (examples/address_book.vks) in the console: its data
side fills the list view, the grid and the status bar, and the user's clicks
(played from an events file) pick a group, add and delete contacts and sort
them. A copy of the example is run with lines after its 待機 that print what
the controls hold once the window is closed.

    address_book_test.py BUILD/vakusu
"""
import os
import shutil
import subprocess
import sys
import tempfile

VAKUSU = os.path.abspath(sys.argv[1])
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.normpath(os.path.join(HERE, "..", "examples"))
results = []


def check(name, condition, detail=""):
    results.append(bool(condition))
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"), flush=True)


EVENTS = """\
item ツリービュー1 2
item リストビュー1 1
button ツールバー1 1
item リストビュー1 1
button ツールバー1 2
column リストビュー1 1
button ツールバー1 5
close ウィンドウ0
"""

# The state is printed at the start, and by a fifth button clicked last.
BUTTON = ("リストビュー1の一覧を表示\n表1の全一覧を表示\nステータスバー1の1番目の内容を表示\n"
          "「確認」をツールバー1に追加\n")
CHECK = ("\n手順は　ツールバー1の5番目のボタンをクリック\n　「--」を表示\n　リストビュー1の一覧を表示\n"
         "　表1の一覧を表示\n　ステータスバー1の1番目の内容を表示\n"
         "　「==」を表示\n　拡張テキスト1の内容を表示\n　拡張テキスト1の選択スタートは　0\n"
         "　拡張テキスト1の選択長さは　2\n　拡張テキスト1の選択太字を表示\n"
         "　拡張テキスト1の選択フォントサイズを表示\n　ブラウザ1のタイトルを表示\n終わり\n")


def main():
    with tempfile.TemporaryDirectory(prefix="vks-book-") as tmp:
        shutil.copytree(os.path.join(EXAMPLES, "icons"), os.path.join(tmp, "icons"))
        shutil.copy(os.path.join(EXAMPLES, "address_book.html"), tmp)
        with open(os.path.join(EXAMPLES, "address_book.vks"), encoding="utf-8") as f:
            script = f.read()
        path = os.path.join(tmp, "address_book.vks")
        with open(path, "w", encoding="utf-8") as f:
            head, wait, rest = script.rpartition("待機")
            f.write(head + BUTTON + wait + rest.rstrip("\n") + "\n" + CHECK)
        with open(os.path.join(tmp, "events.txt"), "w", encoding="utf-8") as f:
            f.write(EVENTS)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(HOME=tmp, LANG="C.UTF-8", VAKUSU_POWER="fake")
        p = subprocess.run([VAKUSU, "--console", "--events=events.txt", path], cwd=tmp, env=env,
                           capture_output=True, timeout=60)
    out = p.stdout.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")
    # Without a display the browser says once that it shows no pages: that note is expected.
    err = "".join(line for line in p.stderr.decode("utf-8", "replace").splitlines(True)
                  if "ブラウザはページを表示しません" not in line)
    check("runs without errors", p.returncode == 0 and err == "", f"status {p.returncode}\n{err}")
    try:
        cut = out.index("--")
    except ValueError:
        check("prints the state after the window closed", False, "\n".join(out))
        return
    start, end = out[:cut], out[cut + 1:]
    memo = end[end.index("==") + 1:] if "==" in end else []
    end = end[:end.index("==")] if "==" in end else end
    # At the start: five contacts, in the list view (four columns) and the grid.
    check("the list view holds every contact",
          start[:5] == ["花子,家族,090-1111-2222,hanako@example.jp", "太郎,友人,080-3333-4444,taro@example.jp",
                        "次郎,仕事,03-5555-6666,jiro@example.jp", "桜,友人,070-7777-8888,sakura@example.jp",
                        "健,仕事,06-1234-5678,ken@example.jp"], "\n".join(start))
    check("the grid has its header row and the contacts",
          start[5] == ",名前,電話,メール,グループ" and start[6] == ",花子,090-1111-2222,hanako@example.jp,家族",
          "\n".join(start))
    check("the status bar counts them", start[-2:] == ["すべて：5件", ""] or "すべて：5件" in start, "\n".join(start))
    # After the clicks: 家族 chosen, a contact added and the first one deleted
    # (both show all contacts again), then sorted by name.
    listed = [line.split(",")[0] for line in end[:5]]
    check("the added contact is there and the deleted one is gone",
          "新人6" in listed and "花子" not in listed and len(set(listed)) == 5, "\n".join(end))
    check("the contacts are sorted by name", listed == sorted(listed), "\n".join(end))
    check("the grid shows the same contacts", [line.split(",")[0] for line in end[5:10]] == listed, "\n".join(end))
    # The last contact clicked (花子, before she was deleted) is in the note, her name
    # in large bold type; the browser has the page's title.
    check("the note shows the chosen contact, name in bold",
          memo[:3] == ["花子", "電話：090-1111-2222", "メール：hanako@example.jp"] and memo[3:6] == ["1", "16", "住所録の使い方"],
          "\n".join(memo))
    check("the status bar tells the group and count", any(line.startswith("すべて：") for line in end), "\n".join(end))


main()
sys.exit(0 if results and all(results) else 1)
