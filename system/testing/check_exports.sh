#!/bin/sh
# Usage: check_exports.sh LIBRARY EXPECTED
# Fails unless the dynamic symbols LIBRARY defines (demangled, sorted) are
# exactly the lines of EXPECTED.
set -eu
actual=$(nm -D --defined-only -C "$1" | sed 's/^[0-9a-f]* [A-Za-z] //' | LC_ALL=C sort -u)
expected=$(LC_ALL=C sort -u "$2")
if [ "$actual" != "$expected" ]; then
  echo "exports of $1 differ from $2:"
  printf '%s\n' "$actual" > /tmp/check_exports.$$
  printf '%s\n' "$expected" | diff - /tmp/check_exports.$$ || true
  rm -f /tmp/check_exports.$$
  exit 1
fi
