# Shared by the cli tests: a work folder removed at exit, and check NAME CONDITION..., which
# prints ok or FAIL and counts the failures in $fails.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fails=0
check() {  # check NAME CONDITION...
  local name="$1"; shift
  if "$@"; then echo "ok   $name"; else echo "FAIL $name"; fails=$((fails + 1)); fi
}
