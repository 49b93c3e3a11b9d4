#!/usr/bin/env bash
# Installs the dependencies when missing, configures once, builds incrementally.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="${VAKUSU_BUILD_DIR:-$here/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
fi
(cd "$build" && ninja --quiet) | { grep -v "^ninja: no work to do" || true; }
test -x "$build/vakusu"
