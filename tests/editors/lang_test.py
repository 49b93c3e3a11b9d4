#!/usr/bin/env python3
"""The GtkSourceView language file: it validates against the schema GtkSourceView
ships (xmllint), and GtkSourceView 4 and 5 load it and colours samples.vks as
sample_cases.json says (the cases the TextMate grammar test checks too).

    lang_test.py        exit 0 passed, 1 failed, 77 skipped (neither check possible)
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LANG_DIR = os.path.join(ROOT, "editors", "gtksourceview")
LANG_FILE = os.path.join(LANG_DIR, "vakusu.lang")

# Each kind of colour is a set of the file's style ids.
KINDS = {
    "particle": {"particle"}, "string": {"string"}, "comment": {"comment"}, "number": {"number", "hex"},
    "keyword": {"keyword"}, "comparison": {"operator"}, "operator": {"operator"}, "procedure": {"procedure"},
    "parameter": {"parameter"}, "embedded": {"embedded"}, "label": {"label"}, "builtin": {"builtin"},
    "command": {"command"}, "function": {"command"},
}


def load_gtksource(version):
    import gi
    gi.require_version("GtkSource", version)
    from gi.repository import GtkSource
    if hasattr(GtkSource, "init"):
        GtkSource.init()
    return GtkSource


def python_with_gi():
    """This interpreter, or the system's one when only that has the GObject
    bindings (python3-gi); None when neither has them."""
    candidates = [sys.executable, "/usr/bin/python3"]
    for python in candidates:
        if os.path.exists(python) and subprocess.run([python, "-c", "import gi"], capture_output=True).returncode == 0:
            return python
    return None


def validate():
    """True/False, or None when xmllint or the schema is missing."""
    schemas = sorted(glob.glob("/usr/share/gtksourceview-*/language-specs/language2.rng"))
    if not shutil.which("xmllint") or not schemas:
        print("skip schema check: xmllint or language2.rng missing")
        return None
    p = subprocess.run(["xmllint", "--noout", "--relaxng", schemas[-1], LANG_FILE], capture_output=True, text=True)
    ok = p.returncode == 0
    print(("ok   " if ok else "FAIL ") + f"validates against {schemas[-1]}" + ("" if ok else "\n" + p.stderr))
    return ok


def highlight(GtkSource):
    manager = GtkSource.LanguageManager()
    # The system folders hold the schema that loading checks against.
    manager.set_search_path([LANG_DIR] + manager.get_search_path())
    lang = manager.get_language("vakusu")
    if lang is None:
        print("FAIL GtkSourceView does not load vakusu.lang")
        return False
    styles = lang.get_style_ids()
    # A scheme that gives every style of the file its own colour, so that a
    # character's colour tells which style it got.
    colours = {sid.split(":", 1)[1]: "#%06x" % (i + 1) for i, sid in enumerate(styles)}
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "probe.xml"), "w", encoding="utf-8") as f:
            f.write('<style-scheme id="probe" name="probe" version="1.0">\n')
            for sid, colour in colours.items():
                f.write(f'  <style name="vakusu:{sid}" foreground="{colour}"/>\n')
            f.write("</style-scheme>\n")
        schemes = GtkSource.StyleSchemeManager()
        schemes.set_search_path([tmp])
        scheme = schemes.get_scheme("probe")
    by_colour = {int(c[1:], 16): sid for sid, c in colours.items()}

    with open(os.path.join(HERE, "samples.vks"), encoding="utf-8") as f:
        text = f.read()
    lines = text.split("\n")
    buffer = GtkSource.Buffer.new_with_language(lang)
    buffer.set_style_scheme(scheme)
    buffer.set_text(text)
    buffer.ensure_highlight(buffer.get_start_iter(), buffer.get_end_iter())

    def styles_at(line_no, index):
        it = buffer.get_iter_at_line_offset(line_no - 1, index)
        if isinstance(it, tuple):  # GTK 4 answers (found, iter)
            it = it[1]
        found = set()
        for tag in it.get_tags():
            if tag.props.foreground_set:
                rgba = tag.props.foreground_rgba
                value = (round(rgba.red * 255) << 16) | (round(rgba.green * 255) << 8) | round(rgba.blue * 255)
                if value in by_colour:
                    found.add(by_colour[value])
        return found

    with open(os.path.join(HERE, "sample_cases.json"), encoding="utf-8") as f:
        cases = json.load(f)
    failures = 0
    for line_no, piece, nth, expected, *_ in cases:
        line = lines[line_no - 1]
        at = -1
        for _ in range(nth + 1):
            at = line.find(piece, at + 1)
            if at < 0:
                break
        label = f"line {line_no} {piece!r}#{nth} {expected}"
        if at < 0:
            print(f"FAIL {label}: not in {line!r}")
            failures += 1
            continue
        negate = expected.startswith("!")
        wanted = KINDS[expected.lstrip("!")]
        bad = []
        for i in range(at, at + len(piece)):
            got = styles_at(line_no, i)
            if bool(got & wanted) == negate:
                bad.append(f"{line[i]}: {sorted(got)}")
        if bad:
            print(f"FAIL {label}\n     " + "\n     ".join(bad))
            failures += 1
        else:
            print(f"ok   {label}")
    print(f"{len(cases) - failures} passed, {failures} failed")
    return failures == 0


def main():
    results = []
    valid = validate()
    if valid is not None:
        results.append(valid)
    python = python_with_gi()
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONHOME", "PYTHONPATH")}
    for version in ("4", "5"):
        if python is None:
            print(f"skip GtkSourceView {version}: no GObject bindings (python3-gi)")
            continue
        sys.stdout.flush()
        code = subprocess.run([python, os.path.abspath(__file__), "--highlight", version], env=env).returncode
        if code != 77:
            results.append(code == 0)
    if not results:
        return 77
    return 0 if all(results) else 1


if __name__ == "__main__":
    if "--highlight" in sys.argv:
        version = sys.argv[sys.argv.index("--highlight") + 1]
        try:
            module = load_gtksource(version)
        except (ImportError, ValueError):
            print(f"skip GtkSourceView {version}: not installed (gir1.2-gtksource-{version})")
            sys.exit(77)
        print(f"GtkSourceView {version}:")
        sys.exit(0 if highlight(module) else 1)
    sys.exit(main())
