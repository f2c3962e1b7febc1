#!/bin/sh
# Runs the game for a few seconds on the sample data beside it, ends it the way a desktop
# session ends (SIGTERM), and checks that it ran without an error message, stopped cleanly and
# kept its settings and its texts.
#   run_velmora.sh <velmora> <seconds>
set -u
game="$1"
seconds="$2"
settings="$XDG_DATA_HOME/Quorvane/Velmora - Stillreach 1.0/settings.dat"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
rm -f "$settings"

"$game" >"$log" 2>&1 &
pid=$!
sleep "$seconds"
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "the game ended by itself (exit $?) before it was asked to"
  cat "$log"
  exit 1
fi
kill -TERM "$pid"
wait "$pid"
rc=$?
cat "$log"
if [ "$rc" -ne 0 ]; then
  echo "exit code $rc after SIGTERM"
  exit 1
fi
if grep -q "message box" "$log"; then
  echo "the game showed a message box"
  exit 1
fi
if grep -q "not loaded" "$log"; then
  echo "the game ran without its texts"
  exit 1
fi
for key in WideScreen Stretch Gamma Environment Sound Music; do
  if ! grep -aq "$key" "$settings" 2>/dev/null; then
    echo "setting $key not written to $settings"
    exit 1
  fi
done
echo "run_velmora: ok"
