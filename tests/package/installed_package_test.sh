#!/usr/bin/env bash
# The Debian package as a sysop gets it: made by CPack from the build under
# test, its control fields, its dependencies met on this machine, installed
# with dpkg into a scratch root, run from there, its manual pages read, and
# removed again without a trace.
# Usage: installed_package_test.sh CPACK-CONFIG VERSION
# Needs root (dpkg's --root); ends with 77, "skipped", without it.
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

# CPack's work and the package stay in the scratch directory.
cpack --config "$config" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
  cat "$scratch/cpack.log" >&2
  fail "CPack made no package"
}
debs=("$scratch"/out/areaforge_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one areaforge_*.deb, found: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == areaforge ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version"-* ]] || fail "Version $(field Version) is not the project's $version"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is not 'Name <address>': $(field Maintainer)"
[[ -n $(field Description) ]] || fail "no Description"
depends=$(field Depends)
for library in libc6 libncursesw6 libstdc++6; do
  [[ $depends == *"$library "* ]] || fail "Depends lacks $library, which the binary links: $depends"
done
# What the binary needs, as dpkg-shlibdeps computed it, is there on this machine.
dpkg-checkbuilddeps -d "$depends" /dev/null || fail "Depends cannot be met here: $depends"

root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The scratch root's own database knows none of the libraries (they were
# checked against this machine's above), hence --force-depends.
dpkg --root="$root" --force-depends --install "$deb" >"$scratch/dpkg.log" 2>&1 || {
  cat "$scratch/dpkg.log" >&2
  fail "dpkg could not install the package"
}
for file in usr/bin/areaforge usr/bin/areaforge-makeboard usr/share/man/man1/areaforge.1 \
            usr/share/man/man1/areaforge-makeboard.1 usr/share/doc/areaforge/README.md \
            usr/share/bash-completion/completions/areaforge; do
  [[ -e $root/$file ]] || fail "the package installs no /$file"
done

out=$("$root/usr/bin/areaforge" --version </dev/null 2>"$scratch/stderr") || fail "areaforge --version failed"
[[ $out == "AreaForge $version" ]] || fail "areaforge --version printed '$out', not 'AreaForge $version'"
[[ ! -s $scratch/stderr ]] || fail "areaforge --version wrote to standard error: $(cat "$scratch/stderr")"

for page in areaforge areaforge-makeboard; do
  text=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1" 2>"$scratch/man.err") \
    || fail "man -l could not show $page(1)"
  [[ ! -s $scratch/man.err ]] || fail "man -l warns about $page(1): $(cat "$scratch/man.err")"
  grep -q "^NAME" <<<"$text" || fail "$page(1) shows no NAME section"
  grep -q "^ *$page " <<<"$text" || fail "$page(1) does not name $page"
done

# The installed completion, with the installed program on the path.
completion=$root/usr/share/bash-completion/completions/areaforge
got=$(PATH="$root/usr/bin:$PATH" bash -c 'source "$1"; COMP_WORDS=(areaforge li); COMP_CWORD=1; _areaforge
  echo "${COMPREPLY[*]}"' _ "$completion") || fail "the installed completion cannot be sourced"
[[ $got == list ]] || fail "the installed completion completes 'areaforge li' to '$got', not 'list'"

"$root/usr/bin/areaforge-makeboard" "$scratch/board" --quiet || fail "areaforge-makeboard failed"
[[ -s $scratch/board/SOURCE.CFG && -s $scratch/board/BOARD.CFG ]] || fail "areaforge-makeboard wrote no board"

dpkg --root="$root" --remove areaforge >"$scratch/dpkg.log" 2>&1 || {
  cat "$scratch/dpkg.log" >&2
  fail "dpkg could not remove the package"
}
left=$(find "$root" -path "$root/var" -prune -o ! -type d -print)
[[ -z $left ]] || fail "removing the package left: $left"
echo "installed $(basename "$deb") into a scratch root, ran it, read its pages, removed it"
