#!/usr/bin/env python3
"""Runs script tests: each NAME.vks is run in the console front end in a fresh
folder with its own home, and its stdout, stderr and exit status are compared
with NAME.out, NAME.err (empty when absent) and NAME.code (0 when absent).
NAME.env holds extra environment variables, one KEY=VALUE a line (a fixed
clock or random seed, for example).

    run_script_tests.py --vakusu BUILD/vakusu tests/scripts/a.vks [...]
    run_script_tests.py --vakusu BUILD/vakusu tests/scripts        (all)
"""
import argparse
import difflib
import os
import shutil
import subprocess
import sys
import tempfile


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def write_expected(base, out, err, code):
    """Records what a run printed as the expected output (review it before committing)."""
    with open(base + ".out", "wb") as f:
        f.write(out)
    for suffix, data, empty in ((".err", err, b""), (".code", f"{code}\n".encode(), b"0\n")):
        if data != empty:
            with open(base + suffix, "wb") as f:
                f.write(data)
        elif os.path.exists(base + suffix):
            os.remove(base + suffix)


def run_one(vakusu, script, update=False, extras=()):
    base = script[:-4]
    name = os.path.basename(base)
    expected_out = read(base + ".out", b"")
    expected_err = read(base + ".err", b"")
    expected_code = int((read(base + ".code", b"0") or b"0").strip() or 0)
    stdin = read(base + ".in", b"")
    extra = [l for l in (read(base + ".args", b"") or b"").decode("utf-8").splitlines() if l.strip()]
    options = [a for a in extra if a.startswith("--")]
    arguments = [a for a in extra if not a.startswith("--")]
    extra_env = dict(l.split("=", 1) for l in (read(base + ".env", b"") or b"").decode("utf-8").splitlines()
                     if "=" in l)

    with tempfile.TemporaryDirectory(prefix="vks-test-") as tmp:
        work = os.path.join(tmp, "work")
        os.makedirs(work)
        shutil.copy(script, os.path.join(work, os.path.basename(script)))
        for extra in extras:
            shutil.copy(extra, work)
        fixtures = base + ".d"
        if os.path.isdir(fixtures):
            shutil.copytree(fixtures, work, dirs_exist_ok=True)
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        env.update({
            "HOME": os.path.join(tmp, "home"),
            "XDG_DATA_HOME": os.path.join(tmp, "home", "data"),
            "XDG_CONFIG_HOME": os.path.join(tmp, "home", "config"),
            "XDG_CACHE_HOME": os.path.join(tmp, "home", "cache"),
            "TMPDIR": os.path.join(tmp, "tmp"),
            "LANG": "C.UTF-8",
            # Requests to end the session or the computer are only recorded.
            "VAKUSU_POWER": "fake",
        })
        env.update({k: v for k, v in extra_env.items() if k != "VAKUSU_POWER"})
        for d in ("home", "tmp"):
            os.makedirs(os.path.join(tmp, d), exist_ok=True)
        cmd = [vakusu, "--console"] + options + [os.path.join(work, os.path.basename(script))] + arguments
        try:
            p = subprocess.run(cmd, input=stdin, capture_output=True, cwd=work, env=env, timeout=60)
        except subprocess.TimeoutExpired:
            return False, f"{name}: timed out after 60 s"
        out = p.stdout.replace(tmp.encode(), b"$TMP")
        err = p.stderr.replace(tmp.encode(), b"$TMP")

    if update:
        write_expected(base, out, err, p.returncode)
        return True, f"{name}: recorded"
    problems = []
    for label, got, want in (("stdout", out, expected_out), ("stderr", err, expected_err)):
        if got != want:
            diff = difflib.unified_diff(want.decode("utf-8", "replace").splitlines(),
                                        got.decode("utf-8", "replace").splitlines(),
                                        f"expected {label}", f"actual {label}", lineterm="")
            problems.append("\n".join(diff))
    if p.returncode != expected_code:
        problems.append(f"exit status {p.returncode}, expected {expected_code}")
    if problems:
        return False, f"{name}: FAILED\n" + "\n".join(problems)
    return True, f"{name}: ok"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vakusu", required=True)
    ap.add_argument("--extra", action="append", default=[],
                    help="a file to copy beside every script (e.g. a test library)")
    ap.add_argument("--update", action="store_true",
                    help="record the actual output as the expected one (review the diff)")
    ap.add_argument("paths", nargs="+")
    a = ap.parse_args()
    scripts = []
    for path in a.paths:
        if os.path.isdir(path):
            scripts += sorted(os.path.join(path, f) for f in os.listdir(path) if f.endswith(".vks"))
        else:
            scripts.append(path)
    passed = failed = 0
    for s in scripts:
        ok, message = run_one(os.path.abspath(a.vakusu), os.path.abspath(s), a.update, [os.path.abspath(x) for x in a.extra])
        print(message)
        if ok:
            passed += 1
        else:
            failed += 1
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
