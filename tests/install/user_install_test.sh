#!/bin/sh
# A user installs a build that root made and that he cannot write into his own prefix, as the README
# says (`cmake --install build --prefix ~/.local`): everything is installed, the desktop entry too, and
# the install ends well. Needs root to play the user (nobody); skipped otherwise.
#   user_install_test.sh <build folder>
set -eu
build="$1"
skip() { echo "skipped: $*"; exit 77; }
fail() { echo "$*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || skip "playing another user needs root"
as_user() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
as_user test -r "$build/cmake_install.cmake" || skip "nobody cannot read $build"
! as_user test -w "$build" || skip "nobody can write $build, which an install by him should not need"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
chown 65534:65534 "$home"
prefix="$home/.local"

code=0
as_user env HOME="$home" cmake --install "$build" --prefix "$prefix" >"$home/install.txt" 2>&1 || code=$?
[ "$code" -eq 0 ] || fail "the install as nobody exited with $code: $(cat "$home/install.txt")"

entry="$prefix/share/applications/quendrel.desktop"
[ -f "$entry" ] || fail "no desktop entry at $entry: $(cat "$home/install.txt")"
[ "$(stat -c '%u %a' "$entry")" = "65534 644" ] || fail "the entry is not nobody's, readable by all: $(stat -c '%U %a' "$entry")"
grep -qxF "Exec=\"$prefix/bin/quendrel\"" "$entry" || fail "the entry does not start $prefix/bin/quendrel: $(cat "$entry")"
# The program he installed runs for him: a usage error prints the usage, exit 2.
code=0
as_user env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" "$prefix/bin/quendrel" --bogus 2>"$home/usage.txt" || code=$?
[ "$code" -eq 2 ] || fail "the program installed by nobody exited with $code: $(cat "$home/usage.txt")"
grep -q -- '--activate' "$home/usage.txt" || fail "no usage text: $(cat "$home/usage.txt")"
echo "installed by nobody from $build into $prefix"
