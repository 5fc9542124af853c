#!/usr/bin/env bash
# One cell of the contact sheet: the first city level at the High tier in the 640x360 window. The
# shot must have the window's size, the sheet one cell and its gutters, and the labels name both.
set -u
bin="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A PNG's width and height: the IHDR's two big-endian words at bytes 16..23.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }
"$bin" "$work/look.png" --rows City1 --tiers 3 --sizes 640x360 --cell 320x180 >"$work/out" 2>&1 ||
  { echo "look_sheet failed"; cat "$work/out"; exit 1; }
shot="$work/look-shots/City1-High-640x360.png"
[ -s "$shot" ] || { echo "no shot at $shot"; cat "$work/out"; exit 1; }
[ "$(png_size "$shot")" = 640x360 ] || { echo "the shot is $(png_size "$shot"), not 640x360"; exit 1; }
[ "$(png_size "$work/look.png")" = 324x184 ] ||
  { echo "the sheet is $(png_size "$work/look.png"), not 324x184"; exit 1; }
grep -q "1=High@640x360" "$work/look.txt" && grep -q "1=City1" "$work/look.txt" ||
  { echo "the labels miss the cell:"; cat "$work/look.txt"; exit 1; }
echo "ok: $(stat -c %s "$work/look.png") bytes"
