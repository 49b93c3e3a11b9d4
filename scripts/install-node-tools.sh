#!/usr/bin/env bash
# Installs the npm modules of the editor tests (tests/editors: the TextMate tokenizer
# and its regular-expression engine) from the committed package-lock.json.
# Does nothing where Node.js or npm is missing (the test then skips), and nothing
# when the same lock file was installed before. A failed download only warns.
set -uo pipefail

DIR="$(cd "$(dirname "$0")/.." && pwd)/tests/editors"
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || exit 0

STAMP="$DIR/node_modules/.installed-package-lock.json"
if [ -f "$STAMP" ] && cmp -s "$STAMP" "$DIR/package-lock.json"; then
  exit 0
fi

echo "Installing the npm modules of the editor tests (tests/editors)" >&2
if (cd "$DIR" && npm ci --no-audit --no-fund --prefer-offline --fetch-retries=1 --fetch-timeout=30000 --loglevel=error >&2); then
  cp "$DIR/package-lock.json" "$STAMP"
else
  echo "warning: npm ci failed in $DIR; the editor grammar test will be skipped" >&2
fi
exit 0
