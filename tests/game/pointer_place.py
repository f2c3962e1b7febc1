#!/usr/bin/env python3
"""The game's own pointer, and its clicks, land under the real pointer (run under xvfb-run with
the screen size to check, no window manager).

    pointer_place.py <velmora> <wide|narrow> <full|window>

A new player's first start: once the name dialog is up, the real pointer is put at points near
every edge and corner of the picture, in its middle and on the bars beside it, and the screen
shows where the game draws its pointer: the tip of its arrow must lie under the real pointer (a
point on a bar goes to the picture's nearest edge; one on the wide mode's own black side columns
lies outside the picture). Then a click just above the dialog's OK button must do nothing, and
one just inside its top edge must take the name. What the X server shows is read; nothing of the
game's own is asked. POINTER_PLACE_SHOTS=<folder> keeps the pictures of every point there.
"""
import glob
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

NAME = "pointer_place"


class Failure(Exception):
    pass


def run(*args):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


class Shot:
    """The whole screen as the X server shows it (24-bit RGB)."""

    def __init__(self):
        data = run("import", "-window", "root", "-depth", "8", "ppm:-")
        # P6 header: magic, width, height, maximum, each followed by white space.
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failure("the screen could not be read (%r)" % fields)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:pos + 1 + self.width * self.height * 3]

    def save(self, path):
        header = b"P6 %d %d 255\n" % (self.width, self.height)
        subprocess.run(["convert", "ppm:-", path], input=header + self.pixels, check=True)

    def rgb(self, x, y):
        i = (y * self.width + x) * 3
        return self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]

    def pieces(self, left, top, right, bottom, inside):
        """The pieces (8-connected) of the pixels in the given rectangle for which inside(x, y)
        holds, each as its rectangle and its pixel count, the largest first."""
        left, top = max(left, 0), max(top, 0)
        right, bottom = min(right, self.width), min(bottom, self.height)
        marked = {(x, y) for y in range(top, bottom) for x in range(left, right) if inside(x, y)}
        found = []
        while marked:
            stack = [marked.pop()]
            box = [stack[0][0], stack[0][1], stack[0][0] + 1, stack[0][1] + 1]
            count = 0
            while stack:
                x, y = stack.pop()
                count += 1
                box = [min(box[0], x), min(box[1], y), max(box[2], x + 1), max(box[3], y + 1)]
                for near in ((x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                    if near in marked:
                        marked.remove(near)
                        stack.append(near)
            found.append((count, box))
        found.sort(key=lambda piece: -piece[0])
        return found


def differs(a, b, x, y):
    return sum(abs(p - q) for p, q in zip(a.rgb(x, y), b.rgb(x, y))) > 40


def move(x, y, settle=0.8):
    run("xdotool", "mousemove", str(x), str(y))
    time.sleep(settle)


def write_settings(path, values):
    # A count, then each entry as two length bytes and the texts; a checksum of the entries as
    # 32-bit words goes in front.
    body = struct.pack("<I", len(values))
    for key, value in sorted(values.items()):
        body += bytes([len(key), len(value)]) + key.encode() + value.encode()
    padded = body + b"\0" * (-len(body) % 4)
    total = 0
    for i in range(0, len(padded), 4):
        total ^= struct.unpack_from("<I", padded, i)[0]
    with open(path, "wb") as out:
        out.write(struct.pack("<I", total) + body)


def window_place():
    """The game's window on the screen: x, y, width, height."""
    for _ in range(50):
        ids = subprocess.run(["xdotool", "search", "--name", "^Velmora - Stillreach$"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL).stdout.split()
        if ids:
            info = subprocess.run(["xwininfo", "-id", ids[0]], stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL).stdout.decode()
            values = {}
            for line in info.splitlines():
                key, _, value = line.strip().partition(":")
                values[key] = value.strip()
            try:
                return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                        int(values["Width"]), int(values["Height"]))
            except (KeyError, ValueError):
                pass
        time.sleep(0.2)
    raise Failure("no window")


def ok_button(shot, bounds, scale):
    """The name dialog's OK button (green, in the picture's middle part): its fill's rectangle,
    or None."""
    left, top, right, bottom = bounds
    w, h = right - left, bottom - top

    def green(x, y):
        r, g, b = shot.rgb(x, y)
        return g >= r + 12 and g >= b + 12 and g > 60

    found = shot.pieces(left + w // 5, top + h // 5, right - w // 5, bottom - h // 5, green)
    if found and found[0][1][2] - found[0][1][0] >= 60 * scale and found[0][1][3] - found[0][1][1] >= 20 * scale:
        return found[0][1]
    return None


def picture_bounds(screen, window, mode, view):
    """Where the game's picture lies on the screen: left, top, right, bottom (exclusive). A
    window's client area; in full screen the mode (1366 x 768 for the wide view, 1024 x 768 for
    the narrow one) scaled to fit the screen with its shape kept, centred, and of the wide mode
    the columns 43 to 1322 that show the game's picture."""
    if mode == "window":
        x, y, w, h = window
        return x, y, x + w, y + h
    sw, sh = screen
    mw, mh = (1366, 768) if view == "wide" else (1024, 768)
    # Two equal bars of whole pixels, none for shapes less than a pixel apart.
    if sw * mh <= sh * mw:
        bar = (sh * mw - mh * sw + mw) // (mw * 2)
        x, y, w, h = 0, bar, sw, sh - 2 * bar
    else:
        bar = (sw * mh - mw * sh + mh) // (mh * 2)
        x, y, w, h = bar, 0, sw - 2 * bar, sh
    if view == "wide":
        return x + (43 * w + mw // 2) // mw, y, x + (1323 * w + mw // 2) // mw, y + h
    return x, y, x + w, y + h


def wait_for_name_dialog(game, window, bounds, view):
    """Until the name dialog is up: the title pictures and the opening film run their course
    (clicks in the corner hurry the pictures along); its OK button found twice in one place."""
    for _ in range(12):
        run("xdotool", "mousemove", str(window[0] + 4), str(window[1] + 4), "click", "1")
        time.sleep(0.5)
    seen = None
    deadline = time.time() + 120
    while True:
        if time.time() > deadline:
            raise Failure("no name dialog after 120 s")
        if game.poll() is not None:
            raise Failure("the game ended by itself")
        found = ok_button(Shot(), bounds, picture_scale(bounds, view))
        if found and found == seen:
            return
        seen = found
        time.sleep(1)


def picture_scale(bounds, view):
    return (bounds[2] - bounds[0]) / (1280 if view == "wide" else 1024)


def check_pointer(what, point, expect, bounds, scale, tolerance):
    # A loaded machine can leave the game a frame or two behind the pointer: a point where
    # nothing was found is looked at once more, with longer waits.
    try:
        look_for_pointer(what, point, expect, bounds, scale, tolerance, 0.8)
    except Failure as first:
        if "no game pointer drawn" not in str(first):
            raise
        look_for_pointer(what, point, expect, bounds, scale, tolerance, 2.5)


def look_for_pointer(what, point, expect, bounds, scale, tolerance, settle):
    """Puts the real pointer at point and finds the game's drawn pointer near it: the pixels that
    stay the same over three pictures with the pointer there and differ from each of three with
    the pointer parked far away (the menu's snow moves on meanwhile). expect: the arrow's tip, or
    None for a point outside the picture (nothing of the arrow inside the picture)."""
    left, top, right, bottom = bounds
    x, y = point
    far = (right - int(60 * scale) if x < (left + right) // 2 else left + int(20 * scale),
           bottom - int(60 * scale) if y < (top + bottom) // 2 else top + int(20 * scale))
    move(*point, settle=settle)
    at = []
    for _ in range(3):
        at.append(Shot())
        time.sleep(0.5)
    move(*far, settle=settle)
    away = []
    for _ in range(3):
        away.append(Shot())
        time.sleep(0.5)

    def drawn(px, py):
        colour = at[0].rgb(px, py)
        return (all(a.rgb(px, py) == colour for a in at[1:]) and
                all(differs(at[0], b, px, py) for b in away))

    reach = int(40 * scale) + 4
    ex, ey = expect if expect else (left, y)
    # The largest piece: a snowflake that happened to stay put is a small one of its own.
    pieces = at[0].pieces(min(x, ex) - 12, min(y, ey) - 12, max(x, ex) + reach, max(y, ey) + reach, drawn)
    found = pieces[0][1] if pieces and pieces[0][0] >= 12 else None
    keep = os.environ.get("POINTER_PLACE_SHOTS")
    if keep:
        stem = os.path.join(keep, "%s-%s" % (NAME, what.replace(" ", "_").replace("'", "")))
        for i, shot in enumerate(at):
            shot.save("%s-at%d.png" % (stem, i))
        for i, shot in enumerate(away):
            shot.save("%s-away%d.png" % (stem, i))
    if expect is None:
        if found and found[0] > left + tolerance:
            raise Failure("%s: real pointer at %d,%d, off the picture (left edge %d), but the game draws its "
                          "pointer inside it at %d,%d" % (what, x, y, left, found[0], found[1]))
        print("%s: %s: real pointer at %d,%d, nothing drawn inside the picture" % (NAME, what, x, y))
        return
    if not found:
        raise Failure("%s: real pointer at %d,%d, no game pointer drawn within %d pixels of %d,%d"
                      % (what, x, y, reach, ex, ey))
    if abs(found[0] - ex) > tolerance or abs(found[1] - ey) > tolerance:
        raise Failure("%s: real pointer at %d,%d, the game's pointer tip drawn at %d,%d, not at %d,%d"
                      % (what, x, y, found[0], found[1], ex, ey))
    print("%s: %s: real pointer at %d,%d, drawn tip at %d,%d" % (NAME, what, x, y, found[0], found[1]))


def probes(view, mode, bounds, screen):
    left, top, right, bottom = bounds
    sw, sh = screen
    mid_x, mid_y = (left + right) // 2, (top + bottom) // 2
    points = [
        ("near the top left corner", (left + 5, top + 5)),
        ("near the top right corner", (right - 12, top + 5)),
        ("near the bottom left corner", (left + 5, bottom - 12)),
        ("near the bottom right corner", (right - 12, bottom - 12)),
        ("at the left edge", (left + 1, mid_y + (bottom - top) // 5)),
        ("near the top edge", (left + (right - left) // 3, top + 2)),
        ("in the middle", (mid_x + 1, mid_y)),
    ]
    checks = [(what, p, p) for what, p in points]
    if mode == "full":
        # The desktop's own bars, beside a picture of another shape: the nearest edge.
        if top >= 12:
            checks.append(("on the bar above the picture", (mid_x - 150, top // 2), (mid_x - 150, top)))
        if view == "narrow" and left >= 12:
            checks.append(("on the bar left of the picture", (left // 2, mid_y + 60), (left, mid_y + 60)))
        # The wide mode's own black side columns lie outside the game's picture.
        if view == "wide" and left >= 12:
            checks.append(("on the mode's black side column", (left // 2, mid_y + 60), None))
    return checks


def click_ok(game, folder, scale, bounds):
    """A click just above the dialog's OK button does nothing, one just inside its top edge
    takes the name typed."""
    left, top, right, bottom = bounds
    move(left + 4, top + 4)
    ok = ok_button(Shot(), bounds, scale)
    if not ok:
        raise Failure("no OK button found on the name dialog")
    x = (ok[0] + ok[2]) // 2
    above = ok[1] - int(10 * scale) - 1
    inside = ok[1] + int(3 * scale) + 1
    run("xdotool", "mousemove", str(x), str(above), "click", "1")
    time.sleep(1.5)
    if glob.glob(os.path.join(folder, "*.profile")):
        raise Failure("a click at %d,%d, above the OK button (its fill from %d,%d), took the name"
                      % (x, above, ok[0], ok[1]))
    run("xdotool", "mousemove", str(x), str(inside), "click", "1")
    for _ in range(50):
        if glob.glob(os.path.join(folder, "*.profile")):
            print("%s: a click at %d,%d above the OK button does nothing, one at %d,%d inside it takes the name"
                  % (NAME, x, above, x, inside))
            return
        if game.poll() is not None:
            raise Failure("the game ended by itself")
        time.sleep(0.1)
    raise Failure("a click at %d,%d, just inside the OK button's top edge (its fill from %d,%d), took no name"
                  % (x, inside, ok[0], ok[1]))


def main():
    velmora, view, mode = sys.argv[1:4]
    home = tempfile.mkdtemp()
    log_path = os.path.join(home, "log")
    folder = os.path.join(home, "data", "Quorvane", "Velmora - Stillreach 1.0")
    os.makedirs(folder)
    os.makedirs(os.path.join(home, "run"), mode=0o700)
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=os.path.join(home, "run"))
    write_settings(os.path.join(folder, "settings.dat"),
                   {"Sound": "0", "Environment": "0", "Music": "0", "WideScreen": "1" if view == "wide" else "0",
                    "ScreenMode": "1" if mode == "full" else "0"})
    game = None
    try:
        with open(log_path, "wb") as log:
            game = subprocess.Popen([velmora], stdout=log, stderr=subprocess.STDOUT, env=env)
        window = window_place()
        screen = Shot()
        bounds = picture_bounds((screen.width, screen.height), window, mode, view)
        wait_for_name_dialog(game, window, bounds, view)
        # Measured again once the game is up: a window can still be moved into its place after
        # it first shows.
        window = window_place()
        bounds = picture_bounds((screen.width, screen.height), window, mode, view)
        run("xdotool", "type", "--delay", "50", "Tester")
        scale = picture_scale(bounds, view)
        tolerance = max(2, round(2 * scale))
        print("%s: %s view, %s, on %dx%d: the picture at %d,%d-%d,%d" % (NAME, view, mode, screen.width,
                                                                        screen.height, *bounds))
        # Every point is tried, so that a failure shows the whole pattern.
        wrong = []
        for what, point, expect in probes(view, mode, bounds, (screen.width, screen.height)):
            try:
                check_pointer(what, point, expect, bounds, scale, tolerance)
            except Failure as failure:
                print("%s: %s" % (NAME, failure))
                wrong.append(what)
        try:
            click_ok(game, folder, scale, bounds)
        except Failure as failure:
            print("%s: %s" % (NAME, failure))
            wrong.append("the click on OK")
        if wrong:
            raise Failure("wrong: " + ", ".join(wrong))
        game.send_signal(signal.SIGTERM)
        code = game.wait(30)
        game = None
        if code != 0:
            raise Failure("exit code %d after SIGTERM" % code)
    except Failure as failure:
        print("%s: %s" % (NAME, failure))
        with open(log_path, "rb") as log:
            sys.stdout.write(log.read().decode(errors="replace"))
        return 1
    finally:
        if game is not None:
            game.kill()
            game.wait()
        shutil.rmtree(home, ignore_errors=True)
    print("%s: ok" % NAME)
    return 0


sys.exit(main())
