#!/usr/bin/env python3
"""Sound as it comes out: scripts play into WAV files (VAKUSU_AUDIO_OUT=wav:DIR)
and the files are measured: length, level, silence, and the pitch of each note
at its time (the strongest of the keyboard's frequencies in each note's window).

    sound_render_test.py BUILD/vakusu
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

RATE = 22050


def write_tone(path, freq, seconds):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(12000 * math.sin(2 * math.pi * freq * i / RATE)))
                               for i in range(int(RATE * seconds))))


def write_midi(path, notes, ms_each=500):
    """A one-track file at 120 beats a minute (a quarter is 500 ms), flute."""
    def vlq(v):
        out = [v & 0x7F]
        v >>= 7
        while v:
            out.insert(0, (v & 0x7F) | 0x80)
            v >>= 7
        return bytes(out)
    ticks = 480 * ms_each // 500
    track = vlq(0) + b"\xff\x51\x03\x07\xa1\x20" + vlq(0) + b"\xc0\x49"
    for n in notes:
        track += vlq(0) + bytes([0x90, n, 110]) + vlq(ticks) + bytes([0x80, n, 0])
    track += vlq(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)


def read_sides(path):
    """Left and right samples as floats in -1..1, the rate and the channels."""
    with wave.open(path, "rb") as w:
        rate, channels, n = w.getframerate(), w.getnchannels(), w.getnframes()
        data = w.readframes(n)
    samples = [s / 32768.0 for s in struct.unpack("<%dh" % (len(data) // 2), data)]
    return samples[0::channels], samples[channels - 1::channels], rate, channels


def read_ppm(path):
    """Width, height and the RGB triples of a binary PPM picture."""
    with open(path, "rb") as f:
        data = f.read()
    magic, w, h, top, rest = data.split(maxsplit=4)
    assert magic == b"P6" and top == b"255", path
    w, h = int(w), int(h)
    return w, h, [tuple(rest[i:i + 3]) for i in range(0, w * h * 3, 3)]


def make_video(path, pattern, seconds):
    """A small AVI (64 x 48, 10 frames a second) of one colour, made by GStreamer's own tools."""
    subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "pattern=" + pattern, "num-buffers=%d" % (seconds * 10),
                    "!", "video/x-raw,width=64,height=48,framerate=10/1", "!", "jpegenc", "!", "avimux", "!",
                    "filesink", "location=" + path], check=True, timeout=60)


def read_mono(path):
    """Samples as floats in -1..1 (left channel), and the rate."""
    with wave.open(path, "rb") as w:
        rate, channels, n = w.getframerate(), w.getnchannels(), w.getnframes()
        assert w.getsampwidth() == 2, path
        data = w.readframes(n)
    samples = struct.unpack("<%dh" % (len(data) // 2), data)[::channels]
    return [s / 32768.0 for s in samples], rate


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / max(1, len(samples)))


def goertzel(samples, rate, freq):
    k = 2 * math.cos(2 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return s1 * s1 + s2 * s2 - k * s1 * s2


def strongest_note(samples, rate):
    """The MIDI note (36..96) whose frequency is strongest; samples thinned to 11 kHz."""
    step = max(1, rate // 11025)
    thin = samples[::step]
    r = rate / step
    return max(range(36, 97), key=lambda n: goertzel(thin, r, 440 * 2 ** ((n - 69) / 12)))


def onset(samples, rate, level=0.01):
    """Seconds to the first sample above the level; None when all is silent."""
    for i, s in enumerate(samples):
        if abs(s) > level:
            return i / rate
    return None


def sounding_seconds(samples, rate, level=0.01):
    start = onset(samples, rate, level)
    if start is None:
        return 0
    last = max(i for i, s in enumerate(samples) if abs(s) > level)
    return last / rate - start


def run(vakusu, work, script, out_dir, extra_env=None, stderr=None):
    """Runs a script with sound into WAV files in out_dir: the files made and the time taken.
    A list given as `stderr` receives what the run said there; without one it must say nothing."""
    path = os.path.join(work, "t.vks")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    env = dict(os.environ, VAKUSU_AUDIO_OUT="wav:" + out_dir, LANG="C.UTF-8", **(extra_env or {}))
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(k, None)
    started = time.monotonic()
    p = subprocess.run([vakusu, "--console", path], cwd=work, env=env, capture_output=True, timeout=60)
    took = time.monotonic() - started
    if p.returncode != 0 or (p.stderr and stderr is None):
        raise AssertionError("script failed: %r %r" % (p.returncode, p.stderr.decode()))
    if stderr is not None:
        stderr.append(p.stderr.decode())
    os.makedirs(out_dir, exist_ok=True)
    return sorted(os.listdir(out_dir)), took


failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def main():
    vakusu = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="vks-sound-") as tmp:
        write_tone(os.path.join(tmp, "a440.wav"), 440, 0.4)
        write_tone(os.path.join(tmp, "long.wav"), 660, 3.0)
        write_midi(os.path.join(tmp, "ceg.mid"), [60, 64, 67])

        # A sound file comes out whole: its length, its pitch, its level.
        out = os.path.join(tmp, "out1")
        files, _ = run(vakusu, tmp, "「a440.wav」を再生\n待て　0.8\n", out)
        check(files == ["001-sound.wav"], "one file for one sound: %s" % files)
        samples, rate = read_mono(os.path.join(out, files[0]))
        check(abs(len(samples) / rate - 0.4) < 0.05, "sound lasts 0.4 s: %.3f" % (len(samples) / rate))
        check(strongest_note(samples, rate) == 69, "sound is A4 (440 Hz)")
        check(rms(samples) > 0.2, "sound has its level: rms %.3f" % rms(samples))

        # 停止 cuts a sound at once, and the file it leaves is complete.
        out = os.path.join(tmp, "out2")
        files, _ = run(vakusu, tmp, "「long.wav」を再生\n待て　0.5\n停止\n待て　0.5\n", out)
        samples, rate = read_mono(os.path.join(out, files[0]))
        check(0.3 < len(samples) / rate < 0.8, "停止 after 0.5 s of a 3 s sound: %.3f s" % (len(samples) / rate))

        # Music from notes: each note at its time, at its pitch, then silence.
        out = os.path.join(tmp, "out3")
        files, took = run(vakusu, tmp, "音色は　73\nテンポは　120\n「ド レ ミ 休み4 ソ」を演奏\n", out)
        check(files == ["001-notes.wav"], "one file for the music: %s" % files)
        check(2.4 < took < 6, "演奏 returns when the music has ended: %.2f s" % took)
        samples, rate = read_mono(os.path.join(out, files[0]))
        start = onset(samples, rate)
        check(start is not None and start < 0.5, "music starts at once: %s" % start)
        start = start or 0
        for i, (note, at) in enumerate([(60, 0.0), (62, 0.51), (64, 1.02), (67, 2.04)]):
            window = samples[int((start + at + 0.1) * rate):int((start + at + 0.4) * rate)]
            got = strongest_note(window, rate)
            check(got == note, "note %d is %d (got %d)" % (i + 1, note, got))
        rest = samples[int((start + 1.75) * rate):int((start + 1.95) * rate)]
        check(rms(rest) < 0.01, "the rest is silent: rms %.4f" % rms(rest))

        # A MIDI file: its notes at their times and pitches.
        out = os.path.join(tmp, "out4")
        files, took = run(vakusu, tmp, "「ceg.mid」を再生\n", out)
        check(files == ["001-midi.wav"], "one file for the MIDI file: %s" % files)
        check(1.4 < took < 5, "a script ending while MIDI plays lets it finish: %.2f s" % took)
        samples, rate = read_mono(os.path.join(out, files[0]))
        start = onset(samples, rate) or 0
        for i, (note, at) in enumerate([(60, 0.0), (64, 0.5), (67, 1.0)]):
            window = samples[int((start + at + 0.1) * rate):int((start + at + 0.4) * rate)]
            got = strongest_note(window, rate)
            check(got == note, "MIDI note %d is %d (got %d)" % (i + 1, note, got))
        check(1.3 < sounding_seconds(samples, rate) < 2.5,
              "MIDI sounds about 1.5 s: %.2f" % sounding_seconds(samples, rate))

        # MIDI sought while paused goes on from there: only the last note comes out.
        out = os.path.join(tmp, "out5")
        files, _ = run(vakusu, tmp, "「ceg.mid」を再生\nMIDIを一時停止\nMIDIの位置は　10\nMIDIを一時停止\n待て　1\n", out)
        samples, rate = read_mono(os.path.join(out, files[0]))
        check(strongest_note(samples, rate) == 67, "after the seek the note heard is G4")
        check(sounding_seconds(samples, rate) < 1.2, "after the seek half a second is left: %.2f"
              % sounding_seconds(samples, rate))

        check_mp3_settings(vakusu, tmp)
        check_video_picture(vakusu, tmp)
        check_event_sounds(vakusu, tmp)

    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


def check_mp3_settings(vakusu, tmp):
    """An MP3 file (1 s of A5, 880 Hz, mono) played on one side, faster, higher, at another rate."""
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "scripts", "sound_playback.d", "tone.mp3"), tmp)
    opened = "MP3のファイル名は　「tone.mp3」\n"
    played = "MP3を一時停止\n待て　1.5\n"
    cases = [  # setting, (channels, rate, seconds, note), right side silent
        ("", (2, 22050, 1.0, 81), False),
        ("MP3のボリューム右は　0\n", (2, 22050, 1.0, 81), True),
        ("MP3の再生速度は　200\n", (2, 22050, 0.5, 81), False),
        ("MP3のピッチは　200\n", (2, 22050, 1.0, 93), False),
        ("MP3のレートは　11025\n", (2, 11025, 1.0, 81), False),
    ]
    for n, (setting, (channels, rate, seconds, note), right_silent) in enumerate(cases):
        out = os.path.join(tmp, "mp3-%d" % n)
        files, _ = run(vakusu, tmp, opened + setting + played, out)
        what = setting.strip() or "as it is"
        # A new pitch or rate starts the output afresh: the sound is in the last file.
        left, right, got_rate, got_channels = read_sides(os.path.join(out, files[-1]))
        length = len(left) / got_rate
        check((got_channels, got_rate) == (channels, rate), "%s: %d channels at %d Hz" % (what, got_channels, got_rate))
        check(abs(length - seconds) < 0.12, "%s: lasts %.2f s (%.2f)" % (what, length, seconds))
        window = left[int(0.1 * got_rate):int(0.4 * got_rate)]
        check(strongest_note(window, got_rate) == note, "%s: note %d" % (what, strongest_note(window, got_rate)))
        check(rms(left) > 0.2, "%s: left side sounds (rms %.3f)" % (what, rms(left)))
        if right_silent:
            check(rms(right) < 0.03 * rms(left), "%s: right side silent (rms %.4f)" % (what, rms(right)))
        else:
            check(abs(rms(right) - rms(left)) < 0.02, "%s: both sides alike" % what)


def check_video_picture(vakusu, tmp):
    """Without windows a video is still decoded and timed; the picture shown last is kept beside its sound."""
    make_video(os.path.join(tmp, "red.avi"), "red", 2)
    out = os.path.join(tmp, "video")
    files, took = run(vakusu, tmp, "「red.avi」を再生\n「長さ ［動画の長さ］」を表示\n待て　0.5\n停止\n", out)
    check(files == ["001-video.ppm"], "a picture for the video: %s" % files)
    w, h, pixels = read_ppm(os.path.join(out, files[0]))
    reds = sum(1 for r, g, b in pixels if r > 200 and g < 60 and b < 60)
    check((w, h) == (64, 48) and reds == w * h, "the picture is the video's, 64 x 48 and red: %dx%d, %d red" % (w, h, reds))
    check(took < 5, "停止 ends the video at once: %.2f s" % took)


def check_event_sounds(vakusu, tmp):
    """System events play the sound theme's sounds, found through the data folders, with the
    theme's more general names where it lacks the first; without a theme, a note says so once."""
    theme = os.path.join(tmp, "share")
    stereo = os.path.join(theme, "sounds", "freedesktop", "stereo")
    os.makedirs(stereo)
    write_tone(os.path.join(stereo, "service-login.wav"), 440, 0.3)
    write_tone(os.path.join(stereo, "dialog-warning.wav"), 660, 0.3)
    script = "「SystemStart_win」を再生\n待て　0.5\n「SystemHand_win」を再生\n待て　0.5\n「NoSuchEvent_win」を再生\n"
    places = {"XDG_DATA_DIRS": theme, "XDG_DATA_HOME": os.path.join(tmp, "nowhere")}
    out = os.path.join(tmp, "events")
    files, _ = run(vakusu, tmp, script, out, places)
    check(files == ["001-sound.wav", "002-sound.wav"], "a sound for each known event: %s" % files)
    for name, note in zip(files, (69, 76)):
        samples, rate = read_mono(os.path.join(out, name))
        check(strongest_note(samples, rate) == note, "%s is note %d" % (name, note))
    said = []
    out = os.path.join(tmp, "events-none")
    files, _ = run(vakusu, tmp, script, out, {"XDG_DATA_DIRS": os.path.join(tmp, "nowhere"),
                                             "XDG_DATA_HOME": os.path.join(tmp, "nowhere")}, said)
    check(files == [], "without a theme nothing plays: %s" % files)
    check(said[0].count("サウンドテーマ") == 1, "without a theme one note says so: %r" % said[0])


if __name__ == "__main__":
    sys.exit(main())
