#!/bin/sh
# scripts/run builds what it starts (the program users run, and with it the library it loads), not the
# tests, and starts it with the arguments it was given. A stand-in cmake notes what it is asked and,
# asked to build, leaves a program that says how it was started.
#   run_script_test.sh <source folder>
set -eu
source="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "$*" >&2; exit 1; }

mkdir "$root/bin"
cat >"$root/bin/cmake" <<STAND_IN
#!/bin/sh
printf '%s\n' "\$*" >>"$root/cmake.log"
case " \$* " in
  *" --build "*)
    mkdir -p "$root/build/src"
    printf '#!/bin/sh\necho started "\$@"\n' >"$root/build/src/quendrel"
    chmod +x "$root/build/src/quendrel" ;;
esac
STAND_IN
chmod +x "$root/bin/cmake"

started="$(BUILD_DIR="$root/build" PATH="$root/bin:$PATH" "$source/scripts/run" --activate "My Game" Fast)"
[ "$started" = "started --activate My Game Fast" ] || fail "scripts/run started: $started"
grep -q -- '-DQUENDREL_TEST_HOOKS=OFF' "$root/cmake.log" || fail "not configured as users get it: $(cat "$root/cmake.log")"
builds="$(grep -c -- '--build' "$root/cmake.log")"
[ "$builds" -eq 1 ] || fail "built $builds times: $(cat "$root/cmake.log")"
grep -- '--build' "$root/cmake.log" | grep -q -- '--target quendrel$' ||
  fail "built more than the program: $(cat "$root/cmake.log")"
echo "scripts/run builds and starts only the program"
