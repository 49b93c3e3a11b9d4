#!/usr/bin/env python3
"""The Debian package: built with CPack, it holds the interpreter, the
plug-ins, the plug-in header, a desktop entry that opens .vks files and a MIME
type with its icon; the libraries the program opens late are declared.
Skipped (status 77) where dpkg-deb is missing.

    debian_package_test.py BUILD_DIR
"""
import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

BUILD = os.path.abspath(sys.argv[1])
results = []


def check(name, condition, detail=""):
    results.append(condition)
    print(("ok   " if condition else "FAIL ") + name + ("" if condition else f"\n     {detail}"))


if not shutil.which("dpkg-deb") or not shutil.which("cpack"):
    print("dpkg-deb or cpack is missing: skipped")
    sys.exit(77)

with tempfile.TemporaryDirectory(prefix="vks-deb-") as tmp:
    p = subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", tmp],
                       capture_output=True, text=True, timeout=600)
    debs = [f for f in os.listdir(tmp) if f.endswith(".deb")]
    check("cpack makes one .deb", p.returncode == 0 and len(debs) == 1, (p.stdout[-2000:], p.stderr[-2000:]))
    if len(debs) != 1:
        sys.exit(1)
    deb = os.path.join(tmp, debs[0])
    listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True, check=True).stdout
    files = {line.split()[-1].lstrip(".") for line in listing.splitlines() if not line.startswith("d")}
    modes = {line.split()[-1].lstrip("."): line.split()[0] for line in listing.splitlines()}
    wanted = ["/usr/bin/vakusu", "/usr/lib/vakusu/plugins/VKSExtra.so", "/usr/include/vakusu_plugin.h",
              "/usr/share/applications/vakusu.desktop", "/usr/share/mime/packages/vakusu.xml",
              "/usr/share/icons/hicolor/scalable/apps/vakusu.svg",
              "/usr/share/icons/hicolor/scalable/mimetypes/text-x-vakusu.svg",
              "/usr/share/gtksourceview-4/language-specs/vakusu.lang",
              "/usr/share/gtksourceview-5/language-specs/vakusu.lang"]
    check("the package holds the program, the plug-ins, the header, the desktop entry, the MIME type, icons "
          "and the editor language file",
          all(f in files for f in wanted), sorted(files))
    check("the program is executable", modes.get("/usr/bin/vakusu", "").startswith("-rwx"), modes.get("/usr/bin/vakusu"))
    check("nothing lands outside /usr", all(f.startswith("/usr/") for f in files), sorted(files))

    depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True, text=True, check=True).stdout
    check("the libraries opened late (windows, network, sound) are declared",
          all(d in depends for d in ("libqt6widgets6", "qt6-qpa-plugins", "libcurl4", "libgstreamer1.0-0",
                                     "libfluidsynth3")), depends)

    root = os.path.join(tmp, "root")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(os.path.join(root, "usr/share/applications/vakusu.desktop"), encoding="utf-8")
    desktop = entry["Desktop Entry"]
    mime = ET.parse(os.path.join(root, "usr/share/mime/packages/vakusu.xml")).getroot()
    ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
    types = {t.get("type"): t for t in mime.findall(ns + "mime-type")}
    vks_type = types.get("text/x-vakusu")
    check("the desktop entry runs the double-clicked file with vakusu",
          desktop.get("Exec") == "vakusu %f" and desktop.get("Type") == "Application"
          and "text/x-vakusu" in desktop.get("MimeType", "").split(";"), dict(desktop))
    check("the MIME type claims *.vks and names an icon the package installs",
          vks_type is not None and "*.vks" in [g.get("pattern") for g in vks_type.findall(ns + "glob")]
          and vks_type.find(ns + "icon").get("name") == "text-x-vakusu", ET.tostring(mime))

    # The stripped program from the package runs a script and makes a packaged program.
    program = os.path.join(root, "usr/bin/vakusu")
    script = os.path.join(tmp, "hello.vks")
    with open(script, "w", encoding="utf-8") as f:
        f.write("「こんにちは」を表示\n")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(HOME=tmp, XDG_DATA_HOME=os.path.join(tmp, "data"), XDG_CONFIG_HOME=os.path.join(tmp, "config"), TMPDIR=tmp)
    run = subprocess.run([program, "--console", script], capture_output=True, env=env, timeout=60)
    made = subprocess.run([program, "--package", script, "-o", os.path.join(tmp, "hello")], capture_output=True,
                          env=env, timeout=60)
    packaged = subprocess.run([os.path.join(tmp, "hello")], capture_output=True, env=env, timeout=60) \
        if made.returncode == 0 else made
    check("the installed program runs a script and packages it",
          run.stdout == "こんにちは\n".encode() and packaged.stdout == "こんにちは\n".encode(), (run, made, packaged))

    if shutil.which("update-mime-database"):
        mime_dir = os.path.join(root, "usr/share/mime")
        subprocess.run(["update-mime-database", mime_dir], capture_output=True, check=True)
        with open(os.path.join(mime_dir, "globs2"), encoding="utf-8") as f:
            globs = f.read()
        check("the MIME database built from the package maps *.vks to the type",
              ":text/x-vakusu:*.vks" in globs, globs)

passed = sum(results)
failed = len(results) - passed
print(f"{passed} passed, {failed} failed")
sys.exit(0 if failed == 0 else 1)
