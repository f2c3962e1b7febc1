#!/bin/sh
# A second start of the game while the first still runs for the same user: the second says the
# game is already running and ends by itself at once, without touching the first, which goes on
# and ends cleanly when the session ends it (SIGTERM).
#   second_instance.sh <velmora> <seconds the first is given to start>
set -u
game="$1"
seconds="$2"
work="$(mktemp -d)"
first=""
trap '[ -n "$first" ] && kill "$first" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
  echo "second_instance: $1"
  for log in "$work/first.log" "$work/second.log"; do
    [ -f "$log" ] && { echo "--- $log"; cat "$log"; }
  done
  exit 1
}
"$game" >"$work/first.log" 2>&1 &
first=$!
sleep "$seconds"
kill -0 "$first" 2>/dev/null || fail "the first start ended before the second began"
"$game" >"$work/second.log" 2>&1 &
second=$!
i=0
while kill -0 "$second" 2>/dev/null; do
  i=$((i + 1))
  [ "$i" -le 300 ] || { kill "$second"; fail "the second start still runs after 30 s"; }
  sleep 0.1
done
wait "$second"
status=$?
[ "$status" -eq 0 ] || fail "the second start ended with status $status"
grep -q "^\[message box\] .*is already running for this user" "$work/second.log" ||
  fail "the second start did not tell the player the game is already running"
kill -0 "$first" 2>/dev/null || fail "the first start ended when the second began"
# The first is still the game a player sees: it goes on, and ends cleanly.
sleep 1
kill -TERM "$first"
wait "$first"
status=$?
first=""
[ "$status" -eq 0 ] || fail "the first start ended with status $status after SIGTERM"
if grep -q "message box" "$work/first.log"; then
  fail "the first start showed a message box"
fi
echo "second_instance: ok"
