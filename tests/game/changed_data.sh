#!/bin/sh
# The game started in its own folder beside a "main.pak" packed from the sample data with one
# file changed, as an installation may hold it: a picture cut short or damaged, a picture saved
# in another format or with a comment, the resource list saved by an editor as UTF-16 or with a
# byte-order mark. A picture the game cannot read stops it with a message naming the file and
# the reason; anything it can read, it plays with as usual.
#   changed_data.sh <velmora> <pak tool> <sample data folder> <seconds>
set -u
game="$1"
pak="$2"
data="$3"
seconds="$4"
work="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/game" || exit 1
cp "$game" "$work/game/velmora" || exit 1
failures=0
particles=Data/images/particles

# change <case> <file> <how>[,<how>...]: the file of the data copy changed in these ways, in turn.
change() {
  python3 - "$work/data" "$2" "$3" <<'PYTHON'
import codecs, os, struct, sys, zlib
root, name, hows = sys.argv[1], sys.argv[2], sys.argv[3]
path = os.path.join(root, name)
def read(p):
    with open(p, "rb") as f:
        return f.read()
def write(p, b):
    with open(p, "wb") as f:
        f.write(b)
for how in hows.split(","):
    if how == "cut":
        # Cut inside the compressed pixels.
        write(path, read(path)[:len(read(path)) * 2 // 3])
    elif how == "png-crc":
        # One byte of the header chunk changed: its check sum no longer matches.
        b = bytearray(read(path))
        b[20] ^= 0x01
        write(path, bytes(b))
    elif how == "png-pixels":
        # The compressed pixels garbled, their chunk's check sum made right again.
        b = bytearray(read(path))
        at = b.index(b"IDAT")
        size = struct.unpack(">I", b[at - 4:at])[0]
        for i in range(at + 6, at + 4 + size):
            b[i] = 0x5A
        b[at + 4 + size:at + 8 + size] = struct.pack(">I", zlib.crc32(bytes(b[at:at + 4 + size])) & 0xFFFFFFFF)
        write(path, bytes(b))
    elif how == "png-comment-crc":
        # An editor's comment after the header, its check sum wrong: a reader passes over it.
        b = read(path)
        text = b"Comment\x00saved by an editor"
        chunk = struct.pack(">I", len(text)) + b"tEXt" + text + b"\xde\xad\xbe\xef"
        write(path, b[:33] + chunk + b[33:])
    elif how.startswith("from:"):
        # The picture replaced by another file of the data, in its own format, under the same stem.
        source = read(os.path.join(root, how[5:]))
        stem, _ = os.path.splitext(path)
        os.remove(path)
        path = stem + os.path.splitext(how[5:])[1]
        write(path, source)
    elif how == "jpeg-cut":
        b = read(path)
        write(path, b[:len(b) // 2])
    elif how == "jpeg-garbled":
        # A JPEG's start, then nothing a JPEG reader understands.
        write(path, read(path)[:2] + b"\xff\xc0" + b"\x00" * 64)
    elif how == "gif-huge":
        b = bytearray(read(path))
        b[6:10] = struct.pack("<HH", 60000, 60000)
        at = b.index(b",", 13)
        b[at + 5:at + 9] = struct.pack("<HH", 60000, 60000)
        write(path, bytes(b))
    elif how == "gif-comment":
        # An editor's comment before the picture, in two sub-blocks.
        b = read(path)
        at = b.index(b",", 13)
        comment = b"\x21\xfe" + bytes([5]) + b"saved" + bytes([3]) + b"by." + b"\x00"
        write(path, b[:at] + comment + b[at:])
    elif how in ("utf-8-sig", "utf-16-le", "utf-16-be"):
        text = read(path).decode("utf-8")
        codec = {"utf-8-sig": "utf-8", "utf-16-le": "utf-16-le", "utf-16-be": "utf-16-be"}[how]
        mark = {"utf-8-sig": codecs.BOM_UTF8, "utf-16-le": codecs.BOM_UTF16_LE,
                "utf-16-be": codecs.BOM_UTF16_BE}[how]
        write(path, mark + text.encode(codec))
    else:
        sys.exit("changed_data: no change " + how)
PYTHON
}

# check <case> <file> <how> <what the log must hold> [<more it must hold>]: a message box's text
# ends the game at once; any other text is logged by a game that runs on until the session ends it.
check() {
  rm -rf "$work/data"
  cp -r "$data" "$work/data" || exit 1
  change "$1" "$2" "$3" || exit 1
  "$pak" pack "$work/data" "$work/game/main.pak" >/dev/null || exit 1
  (cd "$work/game" && exec ./velmora) >"$work/log" 2>&1 &
  pid=$!
  i=0
  while kill -0 "$pid" 2>/dev/null && [ "$i" -lt $((seconds * 10)) ]; do
    i=$((i + 1))
    sleep 0.1
  done
  ran=0
  if kill -0 "$pid" 2>/dev/null; then
    ran=1
    kill -TERM "$pid"
  fi
  wait "$pid"
  status=$?
  pid=""
  problem=""
  case "$4" in
  "[message box]"*)
    [ "$ran" -eq 0 ] || problem="it ran on after the message"
    [ "$status" -ne 0 ] || problem="it ended with status 0"
    ;;
  *)
    [ "$ran" -eq 1 ] || problem="it ended by itself (status $status)"
    [ "$status" -eq 0 ] || problem="it ended with status $status after SIGTERM"
    grep -q "message box" "$work/log" && problem="it showed a message box"
    ;;
  esac
  grep -qF -- "$4" "$work/log" || problem="${problem:+$problem; }the log lacks \"$4\""
  [ -z "${5:-}" ] || grep -qF -- "$5" "$work/log" || problem="${problem:+$problem; }the log lacks \"$5\""
  if [ -n "$problem" ]; then
    echo "changed_data: $1: $problem"
    cat "$work/log"
    failures=$((failures + 1))
  fi
}

fatal="[message box] FATAL ERROR: Failed to load image: "
check "PNG cut short" $particles/leaf.png cut \
  "${fatal}Data/images/particles/leaf (Data/images/particles/leaf.png: "
check "PNG header check sum wrong" $particles/leaf.png png-crc \
  "${fatal}Data/images/particles/leaf (Data/images/particles/leaf.png: "
check "PNG pixels garbled" $particles/flame.png png-pixels \
  "${fatal}Data/images/particles/flame (Data/images/particles/flame.png: bad adaptive filter value)"
check "PNG with a damaged comment" $particles/flame.png png-comment-crc "Resource Loading Time"
# A JPEG cut short still shows what it holds: the damage is logged.
check "JPEG cut short" $particles/leaf.png from:Data/SG/screens/shore.jpg,jpeg-cut \
  "Image Data/images/particles/leaf.jpg is damaged"
check "JPEG garbled" $particles/leaf.png from:Data/SG/screens/shore.jpg,jpeg-garbled \
  "${fatal}Data/images/particles/leaf (Data/images/particles/leaf.jpg: "
check "GIF larger than a picture may be" $particles/leaf.png from:Data/SG/screens/shell.gif,gif-huge \
  "${fatal}Data/images/particles/leaf (Data/images/particles/leaf.gif: "
check "GIF with a comment" $particles/leaf.png from:Data/SG/screens/shell.gif,gif-comment "Resource Loading Time"
check "JPEG 2000 cut short" Data/images/splash.j2k cut "${fatal}Data/images/splash (Data/images/splash.j2k: "
# A sound or a font's picture that does not load says why, as its reader saw it.
check "sound effect cut short" Sounds/BTN.wav cut \
  "[message box] FATAL ERROR: Failed to load sound: Sounds/BTN (Sounds/BTN.wav: its \"data\" chunk runs past the end of the file)"
check "title font picture cut short" fonts/title.png cut "[message box] FATAL ERROR: Font Descriptor Error in " \
  "Failed to Load Image (fonts/title.png: the file is cut short)"
check "resource list with a UTF-8 mark" properties/resources.xml utf-8-sig "Resource Loading Time"
check "resource list in UTF-16, little end first" properties/resources.xml utf-16-le "Resource Loading Time"
check "resource list in UTF-16, big end first" properties/resources.xml utf-16-be "Resource Loading Time"
[ "$failures" -eq 0 ] || exit 1
echo "changed_data: ok"
