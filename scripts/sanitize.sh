#!/usr/bin/env bash
# Builds with AddressSanitizer and UBSan (float-cast-overflow included) into a
# build folder of its own and runs the script tests on that build. Findings are
# written to the logs folder inside it and listed at the end; the exit status is
# non-zero when a test failed or a sanitizer reported something.
#
#   scripts/sanitize.sh [tests/scripts/NAME.vks ...]     (all script tests by default)
#
# VAKUSU_SANITIZE_DIR chooses the build folder (default: build-sanitize).
# Slow (a full build, then every script at a few times its usual time): not part of ctest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="${VAKUSU_SANITIZE_DIR:-$here/build-sanitize}"
flags="-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVAKUSU_EMBED_QT_MODULE=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" > /dev/null
fi
(cd "$build" && ninja --quiet vakusu VKSExtra vks_test_native vks_test_plugin vks_old_plugin) | { grep -v "^ninja: no work to do" || true; }

logs="$build/logs"
rm -rf "$logs"
mkdir -p "$logs"
# Leaks at exit are not looked for: the toolkit keeps objects until the process ends.
export ASAN_OPTIONS="log_path=$logs/asan:detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="log_path=$logs/ubsan:print_stacktrace=1"
if [ $# -eq 0 ]; then set -- "$here/tests/scripts"; fi
status=0
python3 "$here/tests/run_script_tests.py" --vakusu "$build/vakusu" \
  --extra "$build/tests/native_lib.so" --extra "$build/tests/VKSTest.so" \
  --extra "$build/tests/VKSOld.so" "$@" | grep -v ": ok$" || status=$?
# (the runner's summary line always passes the filter: the status is the runner's)
found=$(find "$logs" -type f | sort)
if [ -n "$found" ]; then
  echo "Sanitizer reports:"
  for f in $found; do
    echo "== $f"
    grep -m 3 -E "runtime error|ERROR: AddressSanitizer|SUMMARY" "$f" || head -n 5 "$f"
  done
  exit 1
fi
echo "No sanitizer reports."
exit $status
