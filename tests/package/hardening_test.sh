#!/usr/bin/env bash
# Each binary is built as Debian hardens its programs: the stack protector
# and fortified library calls in it, full RELRO (its relocations read-only,
# every symbol bound at start-up) and position-independent, as readelf shows.
# Usage: hardening_test.sh BINARY...
set -euo pipefail
[[ $# -gt 0 ]] || { echo "usage: hardening_test.sh BINARY..." >&2; exit 2; }
status=0
# expect BINARY WHAT TEXT PATTERN: readelf's TEXT shows WHAT where it matches.
expect() {
  grep -Eq -- "$4" <<<"$3" && return
  echo "FAILED: $(basename "$1") lacks $2" >&2
  status=1
}
for binary in "$@"; do
  symbols=$(readelf --dyn-syms --wide "$binary")
  dynamic=$(readelf --dynamic --wide "$binary")
  file_header=$(readelf --file-header --wide "$binary")
  segments=$(readelf --program-headers --wide "$binary")
  expect "$binary" "the stack protector (__stack_chk_fail)" "$symbols" ' __stack_chk_fail(@|$)'
  expect "$binary" "fortified calls (__*_chk)" "$symbols" ' __[a-z0-9_]+_chk(@|$)'
  expect "$binary" "a read-only segment after relocation (GNU_RELRO)" "$segments" '^ *GNU_RELRO '
  expect "$binary" "binding at start-up (BIND_NOW)" "$dynamic" '\(FLAGS\) .*BIND_NOW|\(BIND_NOW\)'
  expect "$binary" "binding at start-up (FLAGS_1 NOW)" "$dynamic" '\(FLAGS_1\) .* NOW( |$)'
  expect "$binary" "position independence (type DYN)" "$file_header" '^ *Type: +DYN '
  expect "$binary" "position independence (FLAGS_1 PIE)" "$dynamic" '\(FLAGS_1\) .* PIE( |$)'
done
[[ $status -ne 0 ]] || echo "hardened: $*"
exit $status
