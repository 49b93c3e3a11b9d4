#!/usr/bin/env python3
"""Starts 1,000 short sounds in a row, one after the other ended, and reports
the time a start takes (the script's own clock around each 再生), the
interpreter's CPU use while sounds play, and whether its memory grows.
Sound goes nowhere (VAKUSU_AUDIO_OUT=null) at the pace of real playback.

    bench/sound_starts.py [--vakusu build/vakusu] [--count 1000]
"""
import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile
import time
import wave

HERE = os.path.dirname(os.path.abspath(__file__))

SCRIPT = """Ｎ＝{count}
合計＝０
最大＝０
Ｉに１からＮまで繰り返す
　Ｔ＝タイマー
　「click.wav」を再生
　Ｄ＝タイマー－Ｔ
　合計＝合計＋Ｄ
　もし　Ｄ＞最大　なら　最大＝Ｄ
　待て　0.03
繰り返し終わり
「［合計］ ［最大］」を表示
"""


def write_click(path):
    rate = 22050
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 1000 * i / rate)))
                               for i in range(int(rate * 0.02))))


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        return None


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vakusu", default=os.path.join(os.path.dirname(HERE), "build", "vakusu"))
    ap.add_argument("--count", type=int, default=1000)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="vks-sound-bench-") as tmp:
        write_click(os.path.join(tmp, "click.wav"))
        script = os.path.join(tmp, "starts.vks")
        with open(script, "w", encoding="utf-8") as f:
            f.write(SCRIPT.format(count=args.count))
        env = dict(os.environ, VAKUSU_AUDIO_OUT="null")
        started = time.monotonic()
        p = subprocess.Popen([os.path.abspath(args.vakusu), "--console", script], cwd=tmp, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        samples = []  # (seconds, rss KiB, cpu seconds)
        while p.poll() is None:
            rss, cpu = rss_kib(p.pid), cpu_seconds(p.pid)
            if rss is not None and cpu is not None:
                samples.append((time.monotonic() - started, rss, cpu))
            time.sleep(0.25)
        out, err = p.communicate()
        wall = time.monotonic() - started
    if p.returncode != 0 or err:
        print("failed:", p.returncode, err.decode(), file=sys.stderr)
        return 1
    total, worst = (float(x) for x in out.decode().split())
    n = args.count
    print("sounds started:         %d in %.1f s" % (n, wall))
    print("start, mean:            %.1f ms (the script's clock has about 8 ms steps)" % (1000 * total / n))
    print("start, slowest:         %.1f ms" % (1000 * worst))
    if len(samples) >= 8:
        t0, rss0, cpu0 = samples[len(samples) // 10]
        t1, rss1, cpu1 = samples[-1]
        print("CPU while playing:      %.1f %% of one core" % (100 * (cpu1 - cpu0) / max(1e-9, t1 - t0)))
        print("memory at 10 %%, at end: %.1f MiB, %.1f MiB" % (rss0 / 1024, rss1 / 1024))
    return 0


if __name__ == "__main__":
    sys.exit(main())
