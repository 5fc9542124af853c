#!/usr/bin/env bash
# Runs the binary the way a player or a level designer would and checks what it says and returns.
set -u
bin="$1"
. "$(dirname "$0")/checks.sh"

"$bin" --help >"$work/help" 2>&1
check "help exits 0" test $? -eq 0
for opt in --headless --save-dir --log --remote-config --assets --scenario --autoplay \
           --screenshot --frames --describe --version; do
  check "help names $opt" grep -q -- "$opt" "$work/help"
done

"$bin" --bogus >/dev/null 2>"$work/err"; status=$?
check "unknown option exits 2" test $status -eq 2
check "unknown option says so" grep -q 'unknown option "--bogus"' "$work/err"

# Progress survives between two runs with the same save directory.
printf 'set int TotalEarning 300\nlaunch\nframes 1\nexpect int TotalEarning 300\n' >"$work/write.scn"
printf 'launch\nexpect int TotalEarning 300\n' >"$work/read.scn"
"$bin" --scenario "$work/write.scn" --save-dir "$work/save"
check "first run passes" test $? -eq 0
"$bin" --scenario "$work/read.scn" --save-dir "$work/save"
check "second run sees the write" test $? -eq 0
"$bin" --scenario "$work/read.scn" 2>"$work/err"; status=$?
check "a scenario starts as a fresh install" test $status -eq 1
check "a false expectation names FILE:LINE" \
  grep -qx "$work/read.scn:2: expected int TotalEarning 300, got 0" "$work/err"

# A broken scene file: exit non-zero with FILE: PATH: message.
mkdir -p "$work/assets/scenes"
echo '{"objects": [{"name": "x", "components": [{"type": "Nope"}]}]}' >"$work/assets/scenes/MainMenu.json"
"$bin" --headless --frames 1 --assets "$work/assets" --save-dir "$work/s2" 2>"$work/err"; status=$?
check "broken scene exits non-zero" test $status -ne 0
check "broken scene names file and place" \
  grep -qx 'MainMenu.json: objects\[0\].components\[0\]: unknown component type "Nope"' "$work/err"

"$bin" --headless --frames 30 --save-dir "$work/s3"
check "headless frames exit 0" test $? -eq 0

"$bin" --describe >"$work/describe"
check "describe exits 0" test $? -eq 0
"$bin" --describe NoSuchType >/dev/null 2>&1
check "describe of an unknown type fails" test $? -ne 0

# Without a display the game says so in one line that names --headless, and fails.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin" --save-dir "$work/s4" 2>"$work/err"
status=$?
check "no display exits non-zero" test $status -ne 0
check "no display is one line naming --headless" \
  test "$(grep -c . "$work/err")" -eq 1 -a "$(grep -c -- '--headless' "$work/err")" -eq 1

echo "$fails failed"
test $fails -eq 0
