#!/usr/bin/env bash
# Runs the binary where things are not as they should be: a run stopped by a signal, a save whose
# last mode was forest, named pipes where the configuration files are, a broken scene, level or
# train file.
set -u
bin="$1"
assets="$(cd "$2" && pwd)"
. "$(dirname "$0")/checks.sh"

# A scenario or the autopilot without --save-dir plays in a temporary folder, which goes with the
# run however it is stopped.
mkdir -p "$work/tmp"
printf 'launch\nwait 86400\n' >"$work/long.scn"
for sig in TERM HUP INT; do
  for run in "--autoplay" "--scenario $work/long.scn"; do
    TMPDIR="$work/tmp" "$bin" $run >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 50); do [ -n "$(ls -A "$work/tmp")" ] && break; sleep 0.02; done
    sleep 0.3
    kill -s "$sig" "$pid"
    wait "$pid" 2>/dev/null
    status=$?
    check "$run stopped by $sig ends by it" test $status -ne 0
    check "$run stopped by $sig leaves no temporary folder" test -z "$(ls -A "$work/tmp")"
  done
done

# The selection opens on the grid of the mode last chosen; the autopilot goes back from it.
for mode in ForestMode CityMode; do
  printf 'set int %s 1\nlaunch\nframes 2\n' "$mode" >"$work/mode.scn"
  "$bin" --scenario "$work/mode.scn" --save-dir "$work/$mode"
  "$bin" --autoplay --save-dir "$work/$mode" >"$work/out" 2>"$work/err"
  check "autoplay on a save last in $mode exits 0" test $? -eq 0
  check "autoplay on a save last in $mode plays 20 levels" \
    test "$(grep -c LevelComplete "$work/out")" -eq 20
done

# A named pipe as a configuration file is refused in one line; nothing waits for a writer.
for file in ads.json analytics.json; do
  rm -rf "$work/assets"
  mkdir -p "$work/assets/config"
  for entry in "$assets"/*; do
    [ "$(basename "$entry")" = config ] || ln -s "$entry" "$work/assets/"
  done
  cp "$assets"/config/* "$work/assets/config/"
  rm "$work/assets/config/$file"
  mkfifo "$work/assets/config/$file"
  timeout 20 "$bin" --headless --frames 30 --assets "$work/assets" --save-dir "$work/s-$file" \
    2>"$work/err"
  check "config/$file as a pipe: the game runs its frames" test $? -eq 0
  check "config/$file as a pipe: one line says so" \
    test "$(grep -c "$file (a named pipe" "$work/err")" -eq 1
done

# A broken scene, level or train file: the screen says so, with a way back to the main menu,
# instead of the cut-scene or the loading overlay for ever.
farm() {  # farm FILE: the assets, linked, with FILE (relative to them) broken
  rm -rf "$work/assets"
  mkdir -p "$work/assets"
  local dir
  dir="$(dirname "$1")"
  for entry in "$assets"/*; do
    [ "$(basename "$entry")" = "$dir" ] || ln -s "$entry" "$work/assets/"
  done
  mkdir "$work/assets/$dir"
  for entry in "$assets/$dir"/*; do ln -s "$entry" "$work/assets/$dir/"; done
  rm "$work/assets/$1"
  echo '{"objects": [{"name": "x", "components": [{"type": "Nope"}]}' >"$work/assets/$1"
}
fault="line 2, column 1: bad JSON: parse error at line 2, column 1: syntax error while parsing \
array - unexpected end of input; expected ']'"
# FILE, the level played, and how the fault names the file.
for broken in "scenes/GamePlay.json 1 GamePlay.json" "levels/city02.json 2 levels/city02.json" \
              "prefabs/train_steam.json 1 prefabs/train_steam.json"; do
  set -- $broken
  farm "$1"
  cat >"$work/broken.scn" <<SCN
set int CityMode 1
set int CityLevel $2
set int UnlockedCityLevel $2
load TrainSelection
frames 1
press TrainSelection.NextBtn
until scene LoadFailure within 60
expect text LoadFailureScreen.title "\"GamePlay\" could not be loaded"
expect log 1 "$3: $fault"
expect pressable LoadFailureScreen.BackToMenu true
press LoadFailureScreen.BackToMenu
until scene MainMenu within 1
SCN
  "$bin" --scenario "$work/broken.scn" --assets "$work/assets" 2>"$work/err"
  status=$?
  check "broken $1 (level $2): a screen says so and leads back to the menu" test $status -eq 0
  [ $status -eq 0 ] || cat "$work/err"
done

echo "$fails failed"
test $fails -eq 0
