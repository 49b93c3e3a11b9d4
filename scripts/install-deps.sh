#!/usr/bin/env bash
# Installs every Debian package the project builds, runs and tests with.
# Quick when everything is already there: it only asks dpkg.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # core and widgets
  qt6-base-dev qt6-base-dev-tools libqt6svg6
  # more picture formats for the スージー plug-in (TGA, TIFF, WebP ...)
  qt6-image-formats-plugins
  # text on drawings
  libfreetype-dev libfontconfig-dev
  # text
  libpcre2-dev
  # archives
  libarchive-dev libgcab-dev libglib2.0-dev
  # network
  libcurl4-openssl-dev ca-certificates
  # declared library routines
  libffi-dev
  # power requests through the system message bus (opened when first used)
  libdbus-1-dev
  # sound and video
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  # pitch without speed (its soundtouch element); the system's event sounds
  gstreamer1.0-plugins-bad sound-theme-freedesktop
  # music
  libfluidsynth-dev fluid-soundfont-gm
  # readings of kanji
  libmecab-dev mecab mecab-ipadic-utf8
  # Japanese text on screen, a display for screenshots
  fonts-noto-cjk xvfb xauth x11-apps
  # a window manager on the virtual display: windows framed as on a desktop (tests)
  openbox
  # keys and activation for other programs on X11 (opened when first used)
  libx11-6 libxtst6
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev python3 hyperfine
  # the benchmarks compare with Lua 5.4 as well
  lua5.4
  # local FTP server for the network tests
  python3-pyftpdlib
  # a stand-in login manager on a private message bus (power test)
  python3-dbus dbus-daemon
  # other readers of the LZH and CAB archives the program writes (tests)
  lhasa cabextract
  # the drawing benchmark compares with Pillow
  python3-pil
  # printed PDF files read back in tests
  poppler-utils
  # the web browser control (opened when a script makes its first browser)
  qt6-webengine-dev
  # the editor language file: its schema, GtkSourceView 4 and 5 to load it (tests)
  libxml2-utils gir1.2-gtksource-4 gir1.2-gtksource-5 python3-gi
)
# Node.js runs the editor grammar test; a Node.js installed another way is kept.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

# One dpkg query for all packages; a package that is not installed prints
# nothing or a status other than "install ok installed".
missing=()
status="$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)"
for p in "${PACKAGES[@]}"; do
  if ! grep -q "^$p install ok installed$" <<<"$status"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# npm modules of the editor tests (only where Node.js is present)
"$(dirname "$0")/install-node-tools.sh"
