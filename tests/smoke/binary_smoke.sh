#!/usr/bin/env bash
# The real binary in a window: 120 frames of the main menu, a screenshot, an orderly exit.
set -u
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$bin" --save-dir "$work/save" --screenshot "$work/menu.png" --frames 120 2>"$work/err"
status=$?
[ $status -eq 0 ] || { echo "exit status $status"; cat "$work/err"; exit 1; }
[ -s "$work/menu.png" ] || { echo "no screenshot"; exit 1; }
[ -s "$work/save/save.db" ] || { echo "no save written"; exit 1; }
echo "ok: $(stat -c %s "$work/menu.png") bytes"
