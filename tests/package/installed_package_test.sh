#!/usr/bin/env bash
# The Debian packages as a sysop gets them: made by CPack from the build
# under test, checked by lintian, their control fields and dependencies met
# on this machine; areaforge installed alone with dpkg into a scratch root,
# run from there and its manual page read, then areaforge-demo beside it and
# the program run on a board the generator wrote; both removed again without
# a trace.
# Usage: installed_package_test.sh CPACK-CONFIG VERSION
# Needs root (dpkg's --root) and lintian; ends with 77, "skipped", without root.
set -euo pipefail
config=$1
version=$2

if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: installing into a scratch root needs root"
  exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}
command -v lintian >/dev/null || fail "lintian is missing (scripts/setup --package installs it)"

# CPack's work and the packages stay in the scratch directory.
cpack --config "$config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  fail "CPack made no package"
}
one_deb() {
  local debs=("$scratch"/out/"$1"_*.deb)
  [[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one $1_*.deb, found: ${debs[*]}"
  echo "${debs[0]}"
}
program=$(one_deb areaforge)
demo=$(one_deb areaforge-demo)
[[ $(find "$scratch/out" -maxdepth 1 -name '*.deb' | wc -l) -eq 2 ]] \
  || fail "more packages than two: $(ls "$scratch/out")"

# lintian passes both without an error or a warning.
lintian --fail-on error,warning "$program" "$demo" >"$scratch/lintian.log" 2>&1 || {
  cat "$scratch/lintian.log" >&2
  fail "lintian finds errors or warnings"
}

field() { dpkg-deb --field "$1" "$2"; }
for deb in "$program" "$demo"; do
  name=$(basename "${deb%%_*}")
  [[ $(field "$deb" Package) == "$name" ]] || fail "Package: $(field "$deb" Package) in $deb"
  [[ $(field "$deb" Version) == "$version"-* ]] \
    || fail "$name: Version $(field "$deb" Version) is not the project's $version"
  [[ $(field "$deb" Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "$name: Maintainer is not 'Name <address>'"
  [[ -n $(field "$deb" Description) ]] || fail "$name: no Description"
  depends=$(field "$deb" Depends)
  for library in libc6 libstdc++6; do
    [[ $depends == *"$library "* ]] || fail "$name: Depends lacks $library, which the binary links: $depends"
  done
  # What the binary needs, as dpkg-shlibdeps computed it, is there on this machine.
  dpkg-checkbuilddeps -d "$depends" /dev/null || fail "$name: Depends cannot be met here: $depends"
done
[[ $(field "$program" Depends) == *"libncursesw6 "* ]] || fail "areaforge: Depends lacks libncursesw6"
[[ $(field "$demo" Recommends) == areaforge ]] || fail "areaforge-demo does not recommend areaforge"

root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root's own database knows none of the libraries (they were
# checked against this machine's above), hence --force-depends.
install_deb() {
  dpkg --root="$root" --force-depends --install "$1" >"$scratch/dpkg.log" 2>&1 || {
    cat "$scratch/dpkg.log" >&2
    fail "dpkg could not install $(basename "$1")"
  }
}
expect_files() {
  for file in "$@"; do
    [[ -e $root/$file ]] || fail "the packages install no /$file"
  done
}
read_page() {
  local text
  text=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$1.1.gz" 2>"$scratch/man.err") \
    || fail "man -l could not show $1(1)"
  [[ ! -s $scratch/man.err ]] || fail "man -l warns about $1(1): $(cat "$scratch/man.err")"
  grep -q "^NAME" <<<"$text" || fail "$1(1) shows no NAME section"
  grep -q "^ *$1 " <<<"$text" || fail "$1(1) does not name $1"
}

# The program alone: a sysop's machine needs no generator of test boards.
install_deb "$program"
expect_files usr/bin/areaforge usr/share/man/man1/areaforge.1.gz usr/share/doc/areaforge/README.md \
             usr/share/doc/areaforge/copyright usr/share/doc/areaforge/changelog.Debian.gz \
             usr/share/bash-completion/completions/areaforge
[[ ! -e $root/usr/bin/areaforge-makeboard ]] || fail "areaforge installs the board generator"
# The installed README speaks to a user of the installed program, who has
# no source tree to run scripts or builds from.
if grep -nE 'scripts/|build/' "$root/usr/share/doc/areaforge/README.md" >"$scratch/readme.err"; then
  fail "the installed README names files of the source tree: $(cat "$scratch/readme.err")"
fi
"$(dirname "$0")/hardening_test.sh" "$root/usr/bin/areaforge" >/dev/null \
  || fail "the installed areaforge is not hardened"

out=$("$root/usr/bin/areaforge" --version </dev/null 2>"$scratch/stderr") || fail "areaforge --version failed"
[[ $out == "AreaForge $version" ]] || fail "areaforge --version printed '$out', not 'AreaForge $version'"
[[ ! -s $scratch/stderr ]] || fail "areaforge --version wrote to standard error: $(cat "$scratch/stderr")"
read_page areaforge

# The installed completion, with the installed program on the path.
completion=$root/usr/share/bash-completion/completions/areaforge
got=$(PATH="$root/usr/bin:$PATH" bash -c 'source "$1"; COMP_WORDS=(areaforge li); COMP_CWORD=1; _areaforge
  echo "${COMPREPLY[*]}"' _ "$completion") || fail "the installed completion cannot be sourced"
[[ $got == list ]] || fail "the installed completion completes 'areaforge li' to '$got', not 'list'"

# The generator beside it, and the program on the board it writes.
install_deb "$demo"
expect_files usr/bin/areaforge-makeboard usr/share/man/man1/areaforge-makeboard.1.gz \
             usr/share/doc/areaforge-demo/copyright usr/share/doc/areaforge-demo/changelog.Debian.gz
"$(dirname "$0")/hardening_test.sh" "$root/usr/bin/areaforge-makeboard" >/dev/null \
  || fail "the installed areaforge-makeboard is not hardened"
read_page areaforge-makeboard
board=$scratch/board
"$root/usr/bin/areaforge-makeboard" "$board" --quiet --area-file 20 --index 24 || fail "areaforge-makeboard failed"
out=$(cd "$board" && AREAFORGE_SOURCE=$board AREAFORGE_BOARD=$board "$root/usr/bin/areaforge" check </dev/null 2>&1) \
  || fail "areaforge check on the generated board failed: $out"
[[ $out == "The board is whole." ]] || fail "areaforge check on the generated board said: $out"

dpkg --root="$root" --remove areaforge-demo areaforge >"$scratch/dpkg.log" 2>&1 || {
  cat "$scratch/dpkg.log" >&2
  fail "dpkg could not remove the packages"
}
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[[ -z $left ]] || fail "removing the packages left: $left"
echo "lintian passes $(basename "$program") and $(basename "$demo"); installed, ran, read their pages, removed them"
