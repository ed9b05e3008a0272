#!/bin/sh
# Usage: kbuild_check.sh SOURCE_DIR WORK_DIR
# Builds pinbank.ko with kbuild against the installed Debian amd64 headers
# (found by name, not by the running kernel), fails on any compiler
# warning, and checks the module information.
set -eu
src=$1
work=$2

kdir=$(ls -d /usr/src/linux-headers-*-amd64 2>/dev/null | sort -V | tail -n 1)
if [ -z "$kdir" ]; then
  echo "no /usr/src/linux-headers-*-amd64 (package linux-headers-amd64)"
  exit 1
fi

rm -rf "$work"
mkdir -p "$work"
cp "$src"/Kbuild "$src"/pinbank.h "$src"/pinbank_core.c "$src"/pinbank_main.c "$work"/

checker=
if command -v sparse >/dev/null 2>&1; then
  checker=C=1
fi
if ! make -C "$kdir" M="$work" W=1 $checker modules >"$work"/build.log 2>&1; then
  cat "$work"/build.log
  exit 1
fi
if grep -E "warning:|error:" "$work"/build.log; then
  echo "kbuild reported the diagnostics above"
  exit 1
fi

ko=$work/pinbank.ko
fail=0
check() {
  actual=$(modinfo -F "$1" "$ko")
  if [ "$actual" != "$2" ]; then
    echo "modinfo $1: got"
    echo "$actual"
    echo "expected"
    echo "$2"
    fail=1
  fi
}
check description "NM10 GPIO driver"
check license "GPL"
aliases=
for id in 27BC 1C44 1C46 1C47 1C49 1C4A 1C4B 1C4C 1C4D 1C4E 1C4F 1C50 1C52 \
          1C54 1C56 1C5C 1E49 1E53 1E4A 1E5E 1E5D 1E59 1E57 1E42 1E5F 1E48 \
          1E47 1E55 1E56 1E43 1E58 1E46 1E44; do
  aliases="${aliases}pci:v00008086d0000${id}sv*sd*bc*sc*i*
"
done
aliases=${aliases%
}
# modpost writes the aliases in table order; the compiler emits them into
# .modinfo last first, so modinfo's list is compared as a set.
generated=$(sed -n 's/^MODULE_ALIAS("\(.*\)");$/\1/p' "$work"/pinbank.mod.c)
if [ "$generated" != "$aliases" ]; then
  echo "generated aliases: got"
  echo "$generated"
  fail=1
fi
listed=$(modinfo -F alias "$ko" | LC_ALL=C sort)
if [ "$listed" != "$(printf '%s\n' "$aliases" | LC_ALL=C sort)" ]; then
  echo "modinfo alias: got"
  echo "$listed"
  fail=1
fi
exit $fail
