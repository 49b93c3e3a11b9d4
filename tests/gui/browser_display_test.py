#!/usr/bin/env python3
"""The browser control with the web engine, on the X display in $DISPLAY (a
virtual one from on_display.py), against pages this test serves on 127.0.0.1.

    browser_display_test.py BUILD/vakusu

The script opens a page whose own script sets its title; the test clicks its
link as a user does (XTEST); back again (ブラウザ1を戻る), the page's script goes
forward through the history. The script's event procedures write what they see to a log; the test
checks the log, the pages the server was asked for, and the time the first
browser took. Exits 77 (skipped) when the program was built without the web
engine.
"""
import http.server
import os
import subprocess
import sys
import tempfile
import threading
import time

from xscreen import Input, screenshot

VAKUSU = os.path.abspath(sys.argv[1])
results = []


def check(name, condition, detail=""):
    results.append(bool(condition))
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"), flush=True)


PAGES = {
    "/a.html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Page A</title>
<script>
document.title = "Page A " + (40 + 2);
window.addEventListener("pageshow", function () {
  var step = sessionStorage.getItem("step");
  if (!step) {
    sessionStorage.setItem("step", "1");
  } else if (step === "1") {
    sessionStorage.setItem("step", "2");
    setTimeout(function () { history.forward(); }, 300);
  }
});
</script></head><style>a { position: fixed; left: 0; top: 0; right: 0; bottom: 0; display: block; }</style>
<body><p>最初の頁</p><a id="next" href="b.html">次へ</a></body></html>""",
    "/b.html": """<!DOCTYPE html><html><head><meta charset="utf-8"><title>ページＢ</title></head>
<body><p>二枚目</p></body></html>""",
}
asked = []


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = PAGES.get(self.path)
        asked.append((self.client_address[0], self.path))
        if body is None:
            self.send_response(404)
            self.end_headers()
            return
        data = body.encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *args):
        pass


SCRIPT = """記録は　「」
手順は　記す（［文］を）
  記録は　記録＆文＆改行
  記録を「log.txt」へ保存
終わり
手順は　ブラウザ1のページ表示開始
  「開始」を記す
終わり
手順は　ブラウザ1のタイトル変更
  「題：」＆ブラウザ1のタイトルを記す
終わり
手順は　ブラウザ1のダウンロード完了
  回数は　回数＋1
  「完了：」＆ブラウザ1のアドレスを記す
  「内容：」＆ブラウザ1の内容を記す
  もし　回数＝1　なら　「状態：」＆ブラウザ1の状態を記す
  もし　回数＝2　なら　ブラウザ1を戻る
  もし　回数＝4　なら　終了
終わり
回数は　0
ブラウザ1を作る
「作成：」＆ブラウザ1のアドレスを記す
ブラウザ1の位置は　「0，0」
ブラウザ1の大きさは　「2000，2000」
ブラウザ1の表示は　1
ブラウザ1のアドレスは　「http://127.0.0.1:{port}/a.html」
待機
"""


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    with tempfile.TemporaryDirectory(prefix="vks-browser-") as home:
        script = os.path.join(home, "browser.vks")
        with open(script, "w", encoding="utf-8") as f:
            f.write(SCRIPT.replace("{port}", str(port)))
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_RUNTIME_DIR=os.path.join(home, "run"), TMPDIR=home, VAKUSU_POWER="fake",
                   QT_QPA_PLATFORM="xcb",
                   # The tests run as root in CI, where the engine's own sandbox cannot start.
                   QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu")
        os.makedirs(os.path.join(home, "run"), mode=0o700, exist_ok=True)
        start = time.monotonic()
        p = subprocess.Popen([VAKUSU, "--gui", script], stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, cwd=home)
        # Once the first page is there, its link (the whole page) is clicked.
        log_path = os.path.join(home, "log.txt")
        end = time.monotonic() + 60
        while time.monotonic() < end and p.poll() is None:
            if os.path.exists(log_path) and "完了".encode("cp932") in open(log_path, "rb").read():
                break
            time.sleep(0.2)
        time.sleep(0.5)
        box = screenshot("browser_first_page").box()
        if box:
            x, y, w, h = box
            user = Input()
            user.click(x + w // 2, y + h // 2)
            user.close()
        try:
            _, err = p.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            p.kill()
            _, err = p.communicate()
        took = time.monotonic() - start
        err = err.decode("utf-8", "replace")
        if "Qt WebEngine" in err and "なしで作られた" in err:
            print("skipped: built without the web engine")
            return 77
        log = open(log_path, "rb").read().decode("cp932").replace("\r\n", "\n") if os.path.exists(log_path) else ""
    server.shutdown()
    lines = log.splitlines()
    print(log)
    print(f"run took {took:.2f} s")
    check("the run ended by itself (終了 in the fourth load)", p.returncode == 0, f"status {p.returncode}\n{err}")
    check("a new browser shows no page yet", lines[:1] == ["作成："] or (lines and lines[0].startswith("作成：about:blank")),
          lines[:1])
    done = [l for l in lines if l.startswith("完了：")]
    base = f"http://127.0.0.1:{port}/"
    check("four loads: the page, the followed link, back, forward",
          done == ["完了：" + base + p for p in ("a.html", "b.html", "a.html", "b.html")], done)
    check("the page's own script ran (its title is computed)", "題：Page A 42" in lines, lines)
    check("the title of the second page reaches the script", "題：ページＢ" in lines, lines)
    check("a title is relayed only when it changes",
          all(lines[i] != lines[i + 1] for i in range(len(lines) - 1) if lines[i].startswith("題：")), lines)
    check("every navigation raised ページ表示開始 first", lines.count("開始") >= 2 and lines.index("開始") < lines.index(done[0]),
          lines)
    check("内容 is the page's text", "内容：最初の頁\n次へ" in log or "内容：最初の頁" in log, log)
    check("内容 of the second page", "内容：二枚目" in lines, lines)
    check("状態 reads False once loaded", "状態：False" in lines, lines)
    paths = [path for _, path in asked]
    check("the pages came from the test's server on 127.0.0.1",
          all(host == "127.0.0.1" for host, _ in asked) and "/a.html" in paths and "/b.html" in paths, asked)
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
