#!/usr/bin/env python3
"""The image effects as the plug-in library VKSExtra does them:

- an interpreter that finds no VKSExtra library (a copy of it outside its build
  folder, with empty plug-in folders) reports the missing library once for each
  of the two effect classes, leaves the pictures as they were under the filters
  and transitions (色反転 too), still turns and flips them itself, and goes on;
- a transition ends at once when the run is stopped from an event meanwhile.

    effects_plugin_test.py BUILD/vakusu
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

VAKUSU = os.path.abspath(sys.argv[1])
results = []


def check(name, condition, detail=""):
    results.append(condition)
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"))


def run(program, text, home):
    path = os.path.join(home, "t.vks")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
               TMPDIR=os.path.join(home, "tmp"), VAKUSU_POWER="fake")
    start = time.monotonic()
    p = subprocess.run([program, "--console", path], capture_output=True, env=env, cwd=home, timeout=60)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace"), time.monotonic() - start


PICTURE = """ピクチャー1を作る
ピクチャー1の大きさは　8，4
ピクチャー1の背景は　白
場所は　ピクチャー1
色は　赤
0，0から8，4で塗りつぶして四角形
緑で0，0へ点
"""

WITHOUT = PICTURE + """ピクチャー1を白黒
ピクチャー1を4でモザイク
ピクチャー1を色反転
ピクチャー1を9で回転
ピクチャー1を10でフェードアウト
ピクチャー1をスライドイン
「フィルターの後：」＆色（0，0）＆「 」＆色（7，3）を表示
ピクチャー1を左右回転
「左右回転：」＆色（0，0）＆「 」＆色（7，0）を表示
ピクチャー1をぼかし
「終わり」を表示
"""

STOPPED = PICTURE + """ピクチャー2を作る
ピクチャー2の大きさは　8，4
タイマー1の時間は　200
ピクチャー1をピクチャー2へ1でフェードイン
「フェードの後」を表示
手順は　タイマー1が時間になった
　「止める」を表示
　終了
終わり
"""

with tempfile.TemporaryDirectory(prefix="vks-effects-") as tmp:
    home = os.path.join(tmp, "home")
    for d in ("tmp", "data", "config"):
        os.makedirs(os.path.join(home, d))

    # A copy away from the build folder sees only the (empty) plug-in folders.
    installed = [d for d in ("/usr/lib/vakusu/plugins", "/usr/local/lib/vakusu/plugins")
                 if os.path.exists(os.path.join(d, "VKSExtra.so"))]
    if installed:
        print("skip the missing-library case: VKSExtra.so is installed in " + installed[0])
    else:
        solo = os.path.join(tmp, "bin", "vakusu")
        os.makedirs(os.path.dirname(solo))
        shutil.copy(VAKUSU, solo)
        rc, out, err, _ = run(solo, WITHOUT, home)
        check("without the library the filters and transitions leave the picture as it was",
              "フィルターの後：&h008000 &hFF0000\n" in out, (rc, out, err))
        check("without the library the turns and flips still work",
              "左右回転：&hFF0000 &h008000\n" in out, (rc, out, err))
        check("the run goes on to its end", rc == 0 and out.endswith("終わり\n"), (rc, out, err))
        check("the missing library is reported once for each effect class",
              err.count("プラグイン「VKSExtra.so」が見つかりません。") == 2 and err.count("エラー番号606") == 2, err)

    rc, out, err, took = run(VAKUSU, STOPPED, home)
    check("a fade of three seconds ends at once when an event ends the run",
          rc == 0 and out == "止める\n" and took < 2.0, (rc, out, err, took))

print(f"{results.count(True)} of {len(results)} passed")
sys.exit(0 if all(results) else 1)
