#!/bin/sh
# The web links of a game installed with its shortcut files beside it, played by the walk driver
# (tests/game/web-links.txt) from a folder of its own: the main menu's link to more games goes to
# the desktop's web browser, and leaving the game opens the survey page; without a browser the
# menu tells the player, and leaving still ends the game cleanly.
#   web_links.sh <playdriver> <walk file> <work folder>
# The driver is copied beside its data ("main.pak" and "Video" from its own folder) and the two
# shortcuts; the browser is a stand-in on PATH that notes what it was asked to open.
set -u
driver="$1"
walk="$2"
work="$3"
rm -rf "$work"
mkdir -p "$work/game" "$work/home" "$work/run" "$work/browser" || exit 1
chmod 700 "$work/run"
export XDG_DATA_HOME="$work/home" XDG_RUNTIME_DIR="$work/run" ORVO_HEADLESS=1
fail() {
  echo "web_links: $1"
  exit 1
}
cp "$driver" "$work/game/playdriver" || exit 1
cp "$(dirname "$driver")/main.pak" "$work/game/" || exit 1
cp -r "$(dirname "$driver")/Video" "$work/game/Video" || exit 1
printf '[InternetShortcut]\r\nURL=https://velmora.example/more-games\r\n' >"$work/game/more.url"
printf '[InternetShortcut]\r\nURL=https://velmora.example/survey\r\n' >"$work/game/survey.url"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened"\n' "$work" >"$work/browser/xdg-open"
chmod +x "$work/browser/xdg-open"
start() {
  "$work/game/playdriver" "$walk" "$work/out" --run "$1" >"$work/run$1.log" 2>&1 || {
    cat "$work/run$1.log"
    fail "start $1 of the walk failed"
  }
}
PATH="$work/browser:$PATH" start 1
opened="$(cat "$work/opened" 2>/dev/null)"
expected="$(printf 'https://velmora.example/more-games\nhttps://velmora.example/survey')"
[ "$opened" = "$expected" ] || fail "the browser was asked to open \"$opened\", not the link and then the survey"
rm -f "$work/opened"
# No browser anywhere on PATH: the stand-in is gone, and the system has none.
if command -v xdg-open >/dev/null 2>&1; then
  printf '#!/bin/sh\nexit 3\n' >"$work/browser/xdg-open"
  PATH="$work/browser:$PATH" start 2
else
  rm -f "$work/browser/xdg-open"
  start 2
fi
[ ! -e "$work/opened" ] || fail "a browser was asked to open a page in the start without one"
grep -q "Could not open https://velmora.example/more-games" "$work/run2.log" ||
  fail "the failed link was not logged"
echo "web_links: ok"
