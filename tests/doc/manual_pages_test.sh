#!/usr/bin/env bash
# The manual pages as written: man shows each without a warning, with the
# sections a sysop looks for.
# Usage: manual_pages_test.sh DOC-DIR
set -euo pipefail
doc=$1
status=0
check() {
  local page=$1
  shift
  local text
  text=$(MANWIDTH=80 man --warnings -l "$doc/$page" 2>"$scratch/err") || {
    echo "FAILED: man cannot show $page" >&2
    status=1
    return
  }
  if [[ -s $scratch/err ]]; then
    echo "FAILED: man warns about $page:" >&2
    cat "$scratch/err" >&2
    status=1
  fi
  for section in "$@"; do
    grep -q "^$section\$" <<<"$text" || {
      echo "FAILED: $page has no section $section" >&2
      status=1
    }
  done
}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
check areaforge.1 NAME SYNOPSIS DESCRIPTION COMMANDS "THE MAIN MENU" ENVIRONMENT FILES "EXIT STATUS" EXAMPLES
check areaforge-makeboard.1 NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES
exit $status
