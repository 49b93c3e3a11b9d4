#!/usr/bin/env python3
"""Videos on the screen (run under on_display.py): a video played with "で" shows its
pictures inside that picture box, at the box's inner top left and at the video's
own size; one played without "で" shows in a window of its own.

    video_display_test.py BUILD/vakusu
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xscreen import screenshot  # noqa: E402

IN_BOX = """ピクチャー1を作る
ピクチャー1の位置は　20，30
ピクチャー1の大きさは　200，150
ピクチャー1の背景は　青
ピクチャー1で「red.avi」をリピート再生
待て　20
"""
# Only one video plays at a time: the window of its own is a run of its own.
OWN_WINDOW = """「green.mpg」をリピート再生
待て　20
"""


def make_video(path, pattern, mux):
    subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "pattern=" + pattern, "num-buffers=30", "!",
                    "video/x-raw,width=64,height=48,framerate=10/1", "!", "jpegenc", "!", mux, "!",
                    "filesink", "location=" + path], check=True, timeout=60)


def block(shot, test):
    """The bounding box and the number of the pixels that pass `test`."""
    found = [(x, y) for y in range(shot.height) for x in range(shot.width) if test(*shot.rgb(x, y))]
    if not found:
        return None, 0
    xs, ys = [p[0] for p in found], [p[1] for p in found]
    return (min(xs), min(ys), max(xs) + 1 - min(xs), max(ys) + 1 - min(ys)), len(found)


def main():
    vakusu = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="vks-video-") as tmp:
        make_video(os.path.join(tmp, "red.avi"), "red", "avimux")
        # An ending the player knows only as a video: the same pictures in a Matroska file.
        make_video(os.path.join(tmp, "green.mpg"), "green", "matroskamux")
        runtime = os.path.join(tmp, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, VAKUSU_AUDIO_OUT="null", XDG_RUNTIME_DIR=runtime)

        def shown(script, name):
            with open(os.path.join(tmp, "v.vks"), "w", encoding="utf-8") as f:
                f.write(script)
            proc = subprocess.Popen([vakusu, "v.vks"], cwd=tmp, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            try:
                time.sleep(2.5)
                return screenshot(name)
            finally:
                proc.terminate()
                said = proc.communicate(timeout=30)[1].decode().strip()
                if said:
                    problems.append("the run said: %r" % said)

        problems = []
        shot = shown(IN_BOX, "video_in_box")
        own = shown(OWN_WINDOW, "video_own_window")
    red, reds = block(shot, lambda r, g, b: r > 200 and g < 60 and b < 60)
    blue, _ = block(shot, lambda r, g, b: r < 30 and g < 30 and b > 220)
    green, greens = block(own, lambda r, g, b: g > 200 and r < 60 and b < 60)
    if not red or red[2:] != (64, 48) or reds != 64 * 48:
        problems.append("the picture box does not show the red video at 64 x 48: %s, %d pixels" % (red, reds))
    elif not blue or not (0 <= red[0] - blue[0] <= 3 and 0 <= red[1] - blue[1] <= 3):
        problems.append("the red video is not at the box's inner top left: video %s, box %s" % (red, blue))
    elif not (blue[2] >= 190 and blue[3] >= 140):
        problems.append("the box is not shown beside the video: %s" % (blue,))
    if not green or green[2:] != (64, 48) or greens != 64 * 48:
        problems.append("no window of its own shows the green video: %s, %d pixels" % (green, greens))
    if problems:
        print("\n".join(problems))
        return 1
    print("videos shown in the picture box and in a window of their own")
    return 0


sys.exit(main())
