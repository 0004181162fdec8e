#!/usr/bin/env bash
# The README's pictures show the screens as the program draws them now:
# made again from the program under test, they must match doc/ to the byte.
# Usage: pictures_test.sh SCREENSHOTS-TOOL AREAFORGE MAKEBOARD DOC-DIR
set -euo pipefail
tool=$1 areaforge=$2 makeboard=$3 doc=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$tool" "$areaforge" "$makeboard" "$scratch"
status=0
for picture in "$scratch"/*.svg; do
  name=$(basename "$picture")
  if ! cmp -s "$picture" "$doc/$name"; then
    echo "FAILED: doc/$name no longer shows the screen; run scripts/screenshots and commit doc/." >&2
    diff "$doc/$name" "$picture" | head -20 >&2 || true
    status=1
  fi
done
exit $status
