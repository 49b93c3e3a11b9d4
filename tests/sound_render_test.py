#!/usr/bin/env python3
"""Sound as it comes out: scripts play into WAV files (VAKUSU_AUDIO_OUT=wav:DIR)
and the files are measured: length, level, silence, and the pitch of each note
at its time (the strongest of the keyboard's frequencies in each note's window).

    sound_render_test.py BUILD/vakusu
"""
import math
import os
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


def run(vakusu, work, script, out_dir):
    path = os.path.join(work, "t.vks")
    with open(path, "w", encoding="utf-8") as f:
        f.write(script)
    env = dict(os.environ, VAKUSU_AUDIO_OUT="wav:" + out_dir, LANG="C.UTF-8")
    for k in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(k, None)
    started = time.monotonic()
    p = subprocess.run([vakusu, "--console", path], cwd=work, env=env, capture_output=True, timeout=60)
    took = time.monotonic() - started
    if p.returncode != 0 or p.stderr:
        raise AssertionError("script failed: %r %r" % (p.returncode, p.stderr.decode()))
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

    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
