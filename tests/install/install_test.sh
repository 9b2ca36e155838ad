#!/bin/sh
# Installs the build into a temporary prefix and checks what the desktop's application menu needs:
# the program in bin/ with the library it loads, a valid desktop entry that starts it, and its icon in the icon theme's sizes.
#   install_test.sh <build folder> [desktop-file-validate, when installed]
set -eu
build="$1"
validate="${2:-}"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
# A prefix whose path the desktop entry must quote and escape.
prefix="$root/it's my \$apps"
fail() { echo "$*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

program="$prefix/bin/quendrel"
[ -x "$program" ] || fail "no program at $program"
# The installed program runs on its own: without a display a usage error prints the usage, exit 2.
code=0
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$prefix" "$program" --bogus 2>"$prefix/usage.txt" || code=$?
[ "$code" -eq 2 ] || fail "the installed program exited with $code on a usage error"
grep -q -- '--activate' "$prefix/usage.txt" || fail "no usage text: $(cat "$prefix/usage.txt")"
# The tray start loads the display library from the installed library folder: without a display it
# then fails for that reason alone, exit 1.
mkdir -m 700 "$prefix/run"
tray_start_fails_saying() { # text
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY HOME="$prefix" XDG_CONFIG_HOME="$prefix/config" XDG_RUNTIME_DIR="$prefix/run" \
    LANGUAGE=en "$program" 2>"$prefix/tray.txt" || code=$?
  [ "$code" -eq 1 ] || fail "the installed tray start exited with $code: $(cat "$prefix/tray.txt")"
  grep -qF "$1" "$prefix/tray.txt" || fail "the tray start did not say \"$1\": $(cat "$prefix/tray.txt")"
}
tray_start_fails_saying 'cannot start in the tray: no display can be reached'

entry="$prefix/share/applications/quendrel.desktop"
[ -f "$entry" ] || fail "no desktop entry at $entry"
if [ -n "$validate" ]; then "$validate" "$entry" || fail "the desktop entry is not valid"; fi
# Launched as the desktop launches it, from a session whose PATH lacks the folder the program went to
# (a fresh login without ~/.local/bin on it): the entry names the installed program by its path. The
# program runs without a display and says so on stderr, which the launcher hands on to it.
command -v gio >/dev/null || fail "gio (libglib2.0-bin) is needed to launch the entry as a desktop does"
env -u DISPLAY -u WAYLAND_DISPLAY PATH=/usr/bin:/bin HOME="$prefix" XDG_CONFIG_HOME="$prefix/config" \
  XDG_RUNTIME_DIR="$prefix/run" gio launch "$entry" 2>"$prefix/launched.txt" ||
  fail "the entry cannot be launched: $(cat "$prefix/launched.txt")"
for _ in $(seq 100); do
  grep -q 'cannot start in the tray' "$prefix/launched.txt" && break
  sleep 0.2
done
grep -q 'cannot start in the tray' "$prefix/launched.txt" ||
  fail "the entry did not start the installed program: $(cat "$prefix/launched.txt")"
grep -qx 'Icon=quendrel' "$entry" || fail "the entry does not name the icon quendrel"

# The Exec line names the program where it will run from: without the DESTDIR a package is staged
# in, and by an absolute path when the prefix was given relative to the folder the install ran in.
DESTDIR="$root/package" cmake --install "$build" --prefix /usr >/dev/null
grep -qx 'Exec="/usr/bin/quendrel"' "$root/package/usr/share/applications/quendrel.desktop" ||
  fail "the staged entry does not start /usr/bin/quendrel: $(cat "$root/package/usr/share/applications/quendrel.desktop")"
(cd "$root" && cmake --install "$build" --prefix relative >/dev/null)
grep -qxF "Exec=\"$root/relative/bin/quendrel\"" "$root/relative/share/applications/quendrel.desktop" ||
  fail "the entry of a relative prefix: $(cat "$root/relative/share/applications/quendrel.desktop")"

for size in 16 24 32 48 64 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/quendrel.png"
  [ -f "$icon" ] || fail "no icon at $icon"
  # Width and height from the PNG header must match the folder's size.
  dimensions="$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')"
  [ "$dimensions" = "${size}x${size}" ] || fail "$icon is $dimensions"
done
# Without its display library the tray start says which: a missing file is missing, a file that is
# there is one the loader refused, in its words.
library="$prefix/lib/quendrel/libquendrel_display.so"
rm "$library"
tray_start_fails_saying "The display library is missing: "
[ "$(grep -c 'damaged' "$prefix/tray.txt")" -eq 0 ] || fail "a missing library was called damaged: $(cat "$prefix/tray.txt")"
printf 'not a library' >"$library"
tray_start_fails_saying "The display library cannot be loaded: "
grep -qF 'libquendrel_display.so: file too short' "$prefix/tray.txt" || fail "not the loader's words: $(cat "$prefix/tray.txt")"
echo "installed and checked under $prefix"
