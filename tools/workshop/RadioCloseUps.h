// The radio room close-ups: one function a puzzle, each making its scene pieces, backdrop,
// script parts, hint picture and the room object that leads in.
#pragma once

#include "workshop/Art.h"

namespace WorkshopArt {

inline CloseUp TvPanel()
{
    CloseUp c;
    c.scene = "Radio_Panel";
    c.puzzle = "tvpanel";
    c.host = "CLOSED";
    c.flag = "R_TVPANEL";
    c.told = "The seal gives way: the set's spare valve glows in its compartment.";
    c.solved = " HIDE=CLOSED";
    // The panel in the middle of the bench, which is as wide as the close-up's frame; the
    // "Solved" plate under it, not off in the bench's corner.
    constexpr int mid = kBenchW / 2;
    c.plateX = mid;
    c.plateY = 460;
    const int xs[3] = {mid - 130, mid, mid + 130};
    c.background = Bench(Hex(0x4A3428), mid - 220, 110, 440, 300, [xs](cairo_t* cr, int, int) {
        // Behind the cover: the set's spare valve lies in its compartment.
        for (int x : xs)
            DialMarks(cr, x, 220, 46);
        RoundedRect(cr, mid - 160, 300, 320, 90, 8);
        SetColor(cr, Hex(0x101014));
        cairo_fill(cr);
        Glow(cr, mid, 345, 40, Hex(0xFFB040), 0.7);
        cairo_new_sub_path(cr);
        cairo_arc(cr, mid, 345, 14, 0, 2 * M_PI);
        SetColor(cr, Hex(0xFFE0A0));
        cairo_fill(cr);
        // The puzzle has no help line of its own: the bench says what to do.
        SelectFont(cr, Face::Serif, 20, true);
        Label(cr, "Each click turns a dial a notch anticlockwise.", mid, 58, Hex(0xF4E6C0));
        Label(cr, "Set them as the card over the set says.", mid, 86, Hex(0xF4E6C0));
    });
    c.pieces.push_back(Art("CLOSED", 320, 90, mid, 345, Plate(Hex(0x505868), "Sealed")));
    for (int i = 0; i < 3; ++i)
        c.pieces.push_back(Art(Name("DIAL_" + std::to_string(i + 1)), 64, 64, xs[i], 220,
                               [](cairo_t* cr, int w, int h) { Knob(cr, w, h, Hex(0x8A6A3A)); }));
    c.entry = Art("TO_RADIO_PANEL", 140, 100, 375, 430, Preview(c.background, "Panel"));
    return c;
}

// One of the electric lock's bars, numbered from 1, its mark across its middle.
inline void LockBar(cairo_t* cr, int w, int h, int i)
{
    RoundedRect(cr, 3, 3, w - 6, h - 6, 6);
    FillVertical(cr, 0, h, Hex(0xD0D4DC), Hex(0x6A7080), true);
    SetColor(cr, Hex(0x202028));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 4, h / 2.0);
    cairo_line_to(cr, w - 4, h / 2.0);
    SetColor(cr, Hex(0xF0C040));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    SelectFont(cr, Face::Sans, 14, true);
    Label(cr, std::to_string(i + 1), w / 2.0, 14, Hex(0x202028), 0);
}

inline CloseUp ELock()
{
    CloseUp c;
    c.scene = "Radio_ELock";
    c.puzzle = "elock";
    c.host = "DOOR_CLOSED";
    c.flag = "R_ELOCK";
    c.told = "The six bars sit on their marks, and the lock's bolt slides back.";
    c.items = "  <item name=\"DOOR_CLOSED\"><action name=\"CLICK\" script=\"HIDE=DOOR_CLOSED\"/></item>\n";
    c.host = "1";
    // Six bars; the notches on the rail behind show each one's home height.
    const int homes[6] = {200, 260, 170, 300, 230, 190};
    c.background = Bench(Hex(0x3A3A44), 100, 80, 460, 380, [homes](cairo_t* cr, int, int) {
        for (int i = 0; i < 6; ++i) {
            const double x = 160 + i * 68;
            cairo_rectangle(cr, x - 4, 100, 8, 340);
            SetColor(cr, Hex(0x15151A));
            cairo_fill(cr);
            cairo_move_to(cr, x - 22, homes[i]);
            cairo_line_to(cr, x + 22, homes[i]);
            SetColor(cr, Hex(0xF0C040));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    });
    for (int i = 0; i < 6; ++i)
        c.pieces.push_back(Art(Name(std::to_string(i + 1)), 40, 70, 160 + i * 68, homes[i],
                               [i](cairo_t* cr, int w, int h) { LockBar(cr, w, h, i); }));
    // Done, solved or skipped: every bar on its mark.
    c.finished = [homes](cairo_t* cr, int, int) {
        for (int i = 0; i < 6; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 160 + i * 68 - 20, homes[i] - 35);
            LockBar(cr, 40, 70, i);
            cairo_restore(cr);
        }
    };
    c.label = "Lock";
    c.pieces.push_back(Art("DOOR_CLOSED", 460, 380, 330, 270, [](cairo_t* cr, int w, int h) {
        Plate(Hex(0x4A5060), "")(cr, w, h);
        SelectFont(cr, Face::Serif, 24, true);
        Label(cr, "Lock cover", w / 2.0, h / 2.0 - 16, Hex(0xF1E4C0));
        SelectFont(cr, Face::Serif, 18, true);
        Label(cr, "click to lift it off", w / 2.0, h / 2.0 + 18, Hex(0xF1E4C0));
    }));
    c.entry = Art("TO_RADIO_ELOCK", 110, 170, 1050, 420, Preview(c.background, c.label));
    return c;
}

inline CloseUp Computer()
{
    CloseUp c;
    c.scene = "Radio_Terminal";
    c.puzzle = "computer";
    c.host = "BADGE";
    // Drawn by the terminal itself, never by the scene.
    c.hostExtra = " INVISIBLE=AG INVISIBLE=AD INVISIBLE=NO_PANEL INVISIBLE=TARGET_PATTERN INVISIBLE=N1 INVISIBLE=N2 "
                  "INVISIBLE=N3";
    c.flag = "R_COMPUTER";
    c.told = "Access granted: the terminal fills its screen with the station's old logs.";
    // The keypad and the power button take the lower right: the plate goes under the screen.
    c.plateX = 325;
    c.plateY = 548;
    c.items = "  <item name=\"POWER\"><action name=\"CLICK\" script=\"HIDE=OFF\"/></item>\n";
    // Screen 40..600 x 40..450, keypad to the right.
    c.background = Bench(Hex(0x2E3036), 30, 30, 590, 440, [](cairo_t* cr, int, int) {
        RoundedRect(cr, 45, 45, 560, 410, 20);
        FillVertical(cr, 45, 455, Hex(0x0A2A1A), Hex(0x041008), false);
        // The terminal has no help line: its goal and keys are written above the keypad, where
        // they show before the power is on.
        SelectFont(cr, Face::Serif, 18, true);
        Label(cr, "Switch the power on, key in", 800, 40, Hex(0xF4E6C0));
        Label(cr, "the access code, then press E.", 800, 65, Hex(0xF4E6C0));
        Label(cr, "R clears the code.", 800, 90, Hex(0xF4E6C0));
        cairo_save(cr);
        cairo_translate(cr, 660, 120);
        RoundedRect(cr, 0, 0, 300, 400, 16);
        FillVertical(cr, 0, 400, Hex(0x4A4C54), Hex(0x24262C));
        const char* labels[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "R", "0", "E"};
        for (int k = 0; k < 12; ++k) {
            cairo_save(cr);
            cairo_translate(cr, 30 + (k % 3) * 85, 30 + (k / 3) * 90);
            Button(cr, 70, 70, Hex(0x505460), labels[k], false, false, 30);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    });
    const char* keys[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "R", "0", "E"};
    for (int k = 0; k < 12; ++k) {
        const std::string label = keys[k];
        c.pieces.push_back(Art(keys[k], 70, 70, 660 + 30 + (k % 3) * 85 + 35, 120 + 30 + (k / 3) * 90 + 35,
                               ButtonArt(Hex(0x8A9060), label, true, true, 30)));
    }
    for (int d = 0; d < 10; ++d)
        c.pieces.push_back(Art(Name("D" + std::to_string(d)), 14, 22, 0, -100, [d](cairo_t* cr, int w, int h) {
            SelectFont(cr, Face::Sans, 20, true);
            Label(cr, std::to_string(d), w / 2.0, h / 2.0, Hex(0x60FF90), 0);
        }));
    for (int n = 1; n <= 3; ++n)
        c.pieces.push_back(Art(Name("N" + std::to_string(n)), 560, 16, 325, 440, [n](cairo_t* cr, int w, int) {
            for (int x = (n - 1) * 6; x < w; x += 18) {
                cairo_rectangle(cr, x, 6, 8, 3);
                cairo_set_source_rgba(cr, 0.4, 1, 0.6, 0.5);
                cairo_fill(cr);
            }
        }));
    c.pieces.push_back(Art("BADGE", 260, 40, 200, 120, [](cairo_t* cr, int w, int h) {
        SelectFont(cr, Face::Sans, 20, true);
        cairo_move_to(cr, 6, h - 12);
        cairo_set_source_rgba(cr, 0.4, 1, 0.6, 1);
        cairo_show_text(cr, "ACCESS CODE:");
        (void)w;
    }));
    c.pieces.push_back(Art("CURSOR", 12, 4, 0, -100, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source_rgba(cr, 0.4, 1, 0.6, 1);
        cairo_fill(cr);
    }));
    c.pieces.push_back(Art("AG", 300, 50, 325, 250, [](cairo_t* cr, int w, int h) {
        SelectFont(cr, Face::Sans, 28, true);
        Label(cr, "ACCESS GRANTED", w / 2.0, h / 2.0, Hex(0x80FFA0), 0);
    }));
    c.pieces.push_back(Art("AD", 300, 50, 325, 250, [](cairo_t* cr, int w, int h) {
        SelectFont(cr, Face::Sans, 28, true);
        Label(cr, "ACCESS DENIED", w / 2.0, h / 2.0, Hex(0xFF6050), 0);
    }));
    c.pieces.push_back(Art("NO_PANEL", 560, 410, 325, 250, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 0, 0, w, h, 20);
        FillVertical(cr, 0, h, Hex(0x0A2A1A), Hex(0x041008));
    }));
    c.pieces.push_back(Art("TARGET_PATTERN", 10, 10, 0, -100, [](cairo_t*, int, int) {}));
    c.pieces.push_back(Art("OFF", 560, 410, 325, 250, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 0, 0, w, h, 20);
        FillVertical(cr, 0, h, Hex(0x202428), Hex(0x08090A));
        SelectFont(cr, Face::Sans, 18, false, true);
        Label(cr, "(no power)", w / 2.0, h / 2.0, Hex(0x707478), 0);
    }));
    // Below the keypad, left of where the right-hand HUD reaches into the 4:3 view.
    c.pieces.push_back(Art("POWER", 90, 60, 810, 555, ButtonArt(Hex(0x803028), "Power", false, false, 18)));
    // Done: the screen full of the station's logs (the close-up leaves as the wall starts to
    // fill, as other close-ups leave a moment after their end) and the plate under it.
    c.finished = [](cairo_t* cr, int, int) {
        SelectFont(cr, Face::Sans, 20, true);
        for (int r = 0; r < 14; ++r)
            for (int col = 0; col < 30; ++col)
                Label(cr, std::to_string(int(Hash(r * 30 + col) * 10) % 10), 70 + 17 * col, 70 + 27 * r, Hex(0x60FF90), 0);
        cairo_save(cr);
        cairo_translate(cr, 325 - 80, 548 - 35);
        Plate(Hex(0x806040), "Solved", 20)(cr, 160, 70);
        cairo_restore(cr);
    };
    c.label = "Terminal";
    c.thumbnail = {25, 22, 965, 592};
    // The keypad's writing fills the thumbnail's top right corner: the lamp takes the left one.
    c.markLeft = true;
    // The keypad and its writing stand off the screen's board: the thumbnail shows them whole.
    c.entry = Art("TO_RADIO_TERMINAL", 170, 130, 690, 420, Preview(c.background, c.label, c.thumbnail));
    return c;
}

// The radio set's plate: its left edge on the bench.
inline constexpr int kSetX = kBenchW / 2 - 280;

inline CloseUp Radio()
{
    CloseUp c;
    c.scene = "Radio_Set";
    c.puzzle = "radio";
    c.host = "HANDLE";
    c.flag = "R_RADIO";
    c.told = "The set crackles alive on the calling days.";
    c.reward = "RADIO_DONE";
    // A Dial button couples its disk to the handle; a ring round that disk shows which one is
    // coupled (the puzzle itself shows nothing of it). None is coupled when the game is bound.
    for (int n = 1; n <= 3; ++n) {
        std::string lit;
        for (int k = 1; k <= 3; ++k)
            lit += std::string(k == n ? " SHOWNOW" : " HIDENOW") + "=COUPLED_" + std::to_string(k);
        c.items += "  <item name=\"SEL_" + std::to_string(n) + "\"><action name=\"CLICK\" script=\"CMD=" +
                   std::to_string(n) + lit + "\"/></item>\n";
        c.hostExtra += " HIDENOW=COUPLED_" + std::to_string(n);
    }
    // Three tuning disks, numbered 0-9 clockwise; the red index above each reads the setting.
    // The set stands in the middle of the bench, which is as wide as the close-up's frame; the
    // calendar's card comes up right of it.
    c.background = Bench(Hex(0x3A2A20), kSetX, 60, 560, 420, [](cairo_t* cr, int, int) {
        RoundedRect(cr, kSetX + 20, 80, 520, 380, 20);
        FillVertical(cr, 80, 460, Hex(0x6A4A2A), Hex(0x3A2612));
        for (int i = 0; i < 3; ++i) {
            const double x = kSetX + 110 + 160 * i;
            cairo_move_to(cr, x - 10, 128);
            cairo_line_to(cr, x + 10, 128);
            cairo_line_to(cr, x, 146);
            cairo_close_path(cr);
            SetColor(cr, Hex(0xE03020));
            cairo_fill(cr);
        }
        // The radio has no help line: what to do is written on the bench under the set (a top
        // banner would run over the frame). Right of the set, the zoom out to the room's right
        // side cut it at the view's edge; the calendar's hint card lies there.
        // Short lines, their ends clear of the HUD's left panel in the 4:3 view.
        SelectFont(cr, Face::Serif, 18, true);
        const char* lines[3] = {"Click a Dial button to couple its disk:", "a ring lights round it. Then drag the handle",
                                "or the disk round to the calendar's calling days."};
        for (int i = 0; i < 3; ++i)
            Label(cr, lines[i], kSetX + 300, 502 + 25 * i, Hex(0xF4E6C0));
    });
    for (int i = 0; i < 3; ++i)
        c.pieces.push_back(Art(Name("COUPLED_" + std::to_string(i + 1)), 152, 152, kSetX + 110 + 160 * i, 215,
                               [](cairo_t* cr, int w, int h) {
                                   cairo_new_sub_path(cr);
                                   cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 5, 0, 2 * M_PI);
                                   SetColor(cr, Hex(0xFFD860));
                                   cairo_set_line_width(cr, 5);
                                   cairo_stroke(cr);
                               }));
    for (int i = 0; i < 3; ++i)
        c.pieces.push_back(Art(Name("DISK_" + std::to_string(i + 1)), 130, 130, kSetX + 110 + 160 * i, 215,
                               [](cairo_t* cr, int w, int h) {
                                   const double cx = w / 2.0, cy = h / 2.0, r = w / 2.0 - 3;
                                   cairo_new_sub_path(cr);
                                   cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
                                   FillVertical(cr, 0, h, Hex(0xF0E4C8), Hex(0xB8A880), true);
                                   SetColor(cr, Hex(0x2A2010));
                                   cairo_set_line_width(cr, 2.5);
                                   cairo_stroke(cr);
                                   SelectFont(cr, Face::Sans, 16, true);
                                   for (int k = 0; k < 10; ++k) {
                                       const double a = k * 2 * M_PI / 10;
                                       Label(cr, std::to_string(k), cx + std::sin(a) * (r - 14), cy - std::cos(a) * (r - 14),
                                             Hex(0x2A2010), 0);
                                   }
                                   cairo_new_sub_path(cr);
                                   cairo_arc(cr, cx, cy, 12, 0, 2 * M_PI);
                                   SetColor(cr, Hex(0x5A4020));
                                   cairo_fill(cr);
                               }));
    c.pieces.push_back(Art("HANDLE", 90, 90, kSetX + 270, 390, [](cairo_t* cr, int w, int h) {
        Knob(cr, w, h, Hex(0x6A6A70));
    }));
    for (int i = 0; i < 3; ++i)
        c.pieces.push_back(Art(Name("SEL_" + std::to_string(i + 1)), 70, 34, kSetX + 110 + 160 * i, 310,
                               ButtonArt(Hex(0x5A4030), "Dial " + std::to_string(i + 1), false, false, 14)));
    // On the set, right of its handle.
    c.pieces.push_back(Art("RADIO_DONE", 240, 64, kSetX + 428, 420, Plate(Hex(0x806040), "The set crackles alive", 16)));
    c.entry = Art("TO_RADIO_SET", 190, 120, 885, 420, Preview(c.background, "Radio set"));
    // The hint picture is centred on the board's lower left corner, which the 4:3 view puts at the
    // screen's left edge by the Menu panel: the card stands on the bench right of the set instead,
    // in a clear canvas wide enough to reach there from that corner (its left edge at the
    // close-up's x 20 - 1960 / 2).
    WriteDrawing("Data/pics/Calendar_hint.png", 1960, 500, [](cairo_t* cr, int, int) {
        cairo_translate(cr, kSetX + 584 - 20 + 1960 / 2, 5);
        const int w = 180, h = 190;
        cairo_rectangle(cr, 4, 4, w - 8, h - 8);
        SetColor(cr, Hex(0xF4EEE0));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x5A4020));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_rectangle(cr, 4, 4, w - 8, 34);
        SetColor(cr, Hex(0xB03020));
        cairo_fill(cr);
        SelectFont(cr, Face::Serif, 16, true);
        Label(cr, "Calling days", w / 2.0, 21, Hex(0xFFF4E0), 0);
        SelectFont(cr, Face::Sans, 13, false);
        for (int d = 0; d < 10; ++d) {
            const double x = 26 + (d % 5) * 32, y = 66 + (d / 5) * 40;
            Label(cr, std::to_string(d), x, y, Hex(0x302418), 0);
        }
        // The three calling days circled in order.
        const int days[3] = {3, 7, 1};
        for (int i = 0; i < 3; ++i) {
            const int d = days[i];
            const double x = 26 + (d % 5) * 32, y = 66 + (d / 5) * 40;
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 13, 0, 2 * M_PI);
            SetColor(cr, Hex(0xC02010));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            SelectFont(cr, Face::Sans, 10, true);
            Label(cr, std::to_string(i + 1), x + 14, y - 12, Hex(0xC02010), 0);
        }
        SelectFont(cr, Face::Serif, 12, false, true);
        Label(cr, "first, second, third dial", w / 2.0, h - 22, Hex(0x302418), 0);
    });
    return c;
}

// The wire board: a circuit picture cut into 19 tiles (5 x 4, the last corner missing). Every
// tile must show where it belongs: the four wires wander between the rows, crossing each seam at
// heights of their own, and the chip, the coil, the valve and the board's name lie across seams,
// so that a tile out of place breaks a line or a shape that the wiring card shows whole.
inline constexpr int kTile = 60, kTilesX = 5;
// The board's top left corner in the close-up: a picked tile is drawn clipped to the close-up's
// first 640 x 480, so the board stays inside it.
inline constexpr int kBoardX = 314, kBoardY = 150;
inline void CircuitPicture(cairo_t* cr)
{
    cairo_rectangle(cr, 0, 0, kTile * 5, kTile * 4);
    FillVertical(cr, 0, kTile * 4, Hex(0x1E5A3A), Hex(0x0E3020));
    // The board's name in silk-screen along the bottom row, across four tiles.
    SelectFont(cr, Face::Sans, 34, true);
    Label(cr, "RADAR", 120, 214, Hex(0x5A9A72), 0);
    // Each wire's height where it crosses the seams x = 0, 30, 60 .. 300 (every half tile); none
    // runs through the missing corner.
    const Rgb colours[4] = {Hex(0xE04030), Hex(0xF0C030), Hex(0x40A0F0), Hex(0xF0F0F0)};
    static constexpr double kRoutes[4][11] = {
        {22, 14, 40, 70, 98, 84, 52, 30, 18, 34, 24},
        {84, 104, 118, 96, 60, 44, 30, 66, 100, 128, 116},
        {150, 134, 160, 190, 172, 140, 152, 124, 142, 164, 150},
        {200, 226, 210, 180, 206, 228, 196, 170, 150, 96, 74}};
    for (int k = 0; k < 4; ++k) {
        cairo_move_to(cr, 0, kRoutes[k][0]);
        for (int s = 1; s <= 10; ++s)
            cairo_line_to(cr, s * 30, kRoutes[k][s]);
        SetColor(cr, colours[k]);
        cairo_set_line_width(cr, 6);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // A chip over the corner where four tiles meet, a coil over a seam, a valve over another.
    RoundedRect(cr, 88, 96, 64, 48, 4);
    SetColor(cr, Hex(0x141414));
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i)
        for (double y : {90.0, 144.0}) {
            cairo_rectangle(cr, 94 + i * 12, y, 5, 6);
            SetColor(cr, Hex(0xC0C0C0));
            cairo_fill(cr);
        }
    cairo_new_sub_path(cr);
    cairo_arc(cr, 98, 106, 4, 0, 2 * M_PI);
    SetColor(cr, Hex(0x707070));
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 166 + i * 7, 190, 8, M_PI, 2 * M_PI);
    }
    SetColor(cr, Hex(0xD08040));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 240, 60, 20, 0, 2 * M_PI);
    FillVertical(cr, 40, 80, Hex(0xC8D8E0), Hex(0x708090), true);
    SetColor(cr, Hex(0x202830));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Glow(cr, 240, 60, 10, Hex(0xFF9040), 0.9);
    // Solder points where the wires meet the parts.
    const double pads[][2] = {{30, 14}, {150, 44}, {210, 30}, {60, 118}, {270, 128}, {90, 160}, {210, 152}, {150, 228}, {270, 96}};
    for (const auto& pad : pads) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, pad[0], pad[1], 6, 0, 2 * M_PI);
        SetColor(cr, Hex(0xC0A050));
        cairo_fill(cr);
    }
}

// The radar's picture once mended: the coast, the lighthouse point and the ship's blip.
inline void RadarMap(cairo_t* cr, int w, int h)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
    SetColor(cr, Hex(0x60FF90), 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 20, 200);
    cairo_curve_to(cr, 90, 160, 130, 220, 200, 150);
    cairo_curve_to(cr, 230, 130, 250, 150, 270, 120);
    SetColor(cr, Hex(0x60FF90));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    Glow(cr, 110, 80, 16, Hex(0xFFFF80), 1);
}

inline CloseUp SwapWires()
{
    CloseUp c;
    c.scene = "Radio_Radar";
    c.puzzle = "SwapWires";
    c.host = "EFFECT_GLOW";
    // The screen shows noise until the radar is mended; the class swaps the two from then on.
    c.hostExtra = " IFCLEAR=RADAR_FIXED HIDENOW=MAP";
    c.flag = "R_SWAPWIRES";
    c.told = "The wires are mended: the radar sweeps the coast again.";
    c.needsFirst = "BACK_PANEL";
    // The wires mended, the radar runs; tuned to the ship's pair, it shows the ship.
    c.solvedAction = "SOLVED2";
    c.extraActions = "    <action name=\"SOLVED\" script=\"SET=RADAR_FIXED\"/>\n";
    c.reward = "RADAR_DONE";
    c.items = "  <item name=\"BACK_PANEL\"><action name=\"CLICK\" script=\"HIDE=BACK_PANEL SET=PLAY_SWAP_WIRES\"/></item>\n";
    c.background = Bench(Hex(0x2E3036), 24, 20, 608, 450, [](cairo_t* cr, int, int) {
        // The game writes the dials' values in (114, 58) and (533, 58), their letters standing
        // from about y 41 to 60: the windows hold them whole, their names stand beside them.
        SelectFont(cr, Face::Sans, 13, true);
        Label(cr, "BAND", 190, 52, Hex(0xE0E0E0), 0);
        Label(cr, "CHANNEL", 443, 52, Hex(0xE0E0E0), 0);
        for (double x : {114.0, 533.0}) {
            RoundedRect(cr, x - 40, 32, 80, 38, 6);
            SetColor(cr, Hex(0xD8D0B8));
            cairo_fill(cr);
        }
        cairo_rectangle(cr, kBoardX, kBoardY, kTile * 5, kTile * 4);
        SetColor(cr, Hex(0x0A0A0C));
        cairo_fill(cr);
        // The wiring card: the whole board as it must be, left of the tiles and large enough
        // that each tile's lines read on it (a thumbnail of it was too small to match by).
        const double cardX = 36, cardY = 150, pictureW = 240;
        cairo_rectangle(cr, cardX, cardY, pictureW + 24, 246);
        FillVertical(cr, cardY, cardY + 246, Hex(0xF2E8CC), Hex(0xD0C098), true);
        SetColor(cr, Hex(0x5A4020));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 17, true, true);
        Label(cr, "Wiring", cardX + 12 + pictureW / 2, cardY + 20, Hex(0x2A2440), 0);
        cairo_save(cr);
        cairo_translate(cr, cardX + 12, cardY + 42);
        cairo_scale(cr, pictureW / (kTile * 5), pictureW / (kTile * 5));
        CircuitPicture(cr);
        cairo_rectangle(cr, kTile * 4, kTile * 3, kTile, kTile);
        SetColor(cr, Hex(0x0A0A0C));
        cairo_fill(cr);
        cairo_restore(cr);
        // The radar screen beside the board.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 800, 240, 150, 0, 2 * M_PI);
        FillVertical(cr, 90, 390, Hex(0x103018), Hex(0x061008));
    });
    for (int t = 0; t < 19; ++t) {
        const int col = t % kTilesX, row = t / kTilesX;
        c.pieces.push_back(Art(Name("P" + std::to_string(t + 1)), kTile - 2, kTile - 2, kBoardX + kTile * col + kTile / 2,
                               kBoardY + kTile * row + kTile / 2, [col, row](cairo_t* cr, int, int) {
                                   cairo_translate(cr, -col * kTile - 1, -row * kTile - 1);
                                   CircuitPicture(cr);
                               }));
    }
    c.pieces.push_back(Art("HANDLE_LEFT", 70, 70, 114, 110, [](cairo_t* cr, int w, int h) { Knob(cr, w, h, Hex(0x707078)); }));
    c.pieces.push_back(Art("HANDLE_RIGHT", 70, 70, 533, 110, [](cairo_t* cr, int w, int h) { Knob(cr, w, h, Hex(0x707078)); }));
    c.pieces.push_back(Art("MAP_EMPTY", 280, 280, 800, 240, [](cairo_t* cr, int w, int h) {
        for (int i = 0; i < 300; ++i) {
            const double x = Hash(i) * w, y = Hash(i + 500) * h;
            if ((x - w / 2.0) * (x - w / 2.0) + (y - h / 2.0) * (y - h / 2.0) > w * w / 4.0)
                continue;
            cairo_rectangle(cr, x, y, 2, 2);
            cairo_set_source_rgba(cr, 0.5, 1, 0.6, 0.6);
            cairo_fill(cr);
        }
    }));
    c.pieces.push_back(Art("MAP", 280, 280, 800, 240, RadarMap));
    c.pieces.push_back(Art("EFFECT_GLOW", 280, 280, 800, 240, [](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0x40FF80), 0.25);
    }));
    // True after a skip too, which mends the wires but leaves the dials off the ship's pair.
    c.pieces.push_back(Art("RADAR_DONE", 220, 70, 800, 520, Plate(Hex(0x806040), "The radar sweeps again", 16)));
    c.pieces.push_back(Art("BACK_PANEL", 310, 250, kBoardX + kTile * 5 / 2, kBoardY + kTile * 2, Plate(Hex(0x50545C), "Unscrew the back", 20)));
    // The scope stands off the board: the thumbnail shows it whole rather than cut at its edge.
    // Done, solved or skipped: every tile home and the radar sweeping.
    c.finished = [](cairo_t* cr, int, int) {
        cairo_save(cr);
        cairo_translate(cr, kBoardX, kBoardY);
        CircuitPicture(cr);
        cairo_rectangle(cr, kTile * 4, kTile * 3, kTile, kTile);
        SetColor(cr, Hex(0x0A0A0C));
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 800 - 140, 240 - 140);
        RadarMap(cr, 280, 280);
        cairo_restore(cr);
    };
    c.label = "Radar";
    c.thumbnail = {14, 10, 960, 480};
    c.entry = Art("TO_RADIO_RADAR", 150, 120, 215, 430, Preview(c.background, c.label, c.thumbnail));
    // The game centres a hint picture on the close-up's point (20, 480), which on this wide bench
    // put half the card outside the close-up's frame. The card lies in the right part of a wider
    // picture, left of it nothing, so that it rests on the bench under the radio.
    WriteDrawing("Data/pics/freq_hint.png", 440, 120, [](cairo_t* cr, int pw, int h) {
        cairo_translate(cr, pw - 190, 0);
        const int w = 190;
        cairo_rectangle(cr, 4, 4, w - 8, h - 8);
        FillVertical(cr, 0, h, Hex(0xF2E8CC), Hex(0xD0C098), true);
        SetColor(cr, Hex(0x5A4020));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 15, true, true);
        Label(cr, "The ship listens on", w / 2.0, 26, Hex(0x2A2440), 0);
        SelectFont(cr, Face::Sans, 20, true);
        Label(cr, "Band 16", w / 2.0, 58, Hex(0x802010), 0);
        Label(cr, "Channel 130", w / 2.0, 88, Hex(0x802010), 0);
    });
    return c;
}

// A virus: a round body with twelve spikes, 480 px across.
inline void VirusPicture(cairo_t* cr, int w, int h, Rgb colour)
{
    const double cx = w / 2.0, cy = h / 2.0;
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(a) * 230, cy + std::sin(a) * 230);
    }
    SetColor(cr, colour);
    cairo_set_line_width(cr, 26);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, 170, 0, 2 * M_PI);
    SetColor(cr, colour);
    cairo_fill(cr);
}

// The operator's old screen game: red viruses bounce in a dish; bubbles of antidote grown in the
// gaps fall and pin them.
inline CloseUp Virus()
{
    CloseUp c;
    c.scene = "Radio_Screen";
    c.puzzle = "Virus";
    c.host = "SELECTION";
    c.flag = "R_VIRUS";
    // The close-ups are bound before their room, so PARENT finds none and leaves this scene its
    // depth shading, which tints every object grey (white indoors) as it is drawn: the viruses'
    // red, and the green of a caught one (the dish's only sign of progress), were painted over.
    c.hostExtra = " PARALLAX=1";
    c.told = "The old screen's game is over, and the screen goes quiet.";
    c.reward = "VIRUS_DONE";
    // The screen's walls are the puzzle's own (its left half of a full backdrop): a backdrop of
    // the screen's size is shown in the middle of the frame.
    c.width = 640;
    c.height = 480;
    // The viruses bounce off walls at x 15..620 and y 10..460, but one wedged against a wall by a
    // bubble is pushed past it: the dish runs on to the backdrop's edges, so that such a virus
    // still lies on the glass and not over the rim. The walls show as a faint line.
    c.background = Bench(Hex(0x26282E), 3, 3, 634, 474, [](cairo_t* cr, int, int) {
        cairo_rectangle(cr, 8, 8, 624, 464);
        FillVertical(cr, 8, 472, Hex(0x0C1A24), Hex(0x04080C));
        for (int x = 15; x < 620; x += 40) {
            cairo_rectangle(cr, x, 10, 1, 450);
            cairo_set_source_rgba(cr, 0.3, 0.6, 0.8, 0.15);
            cairo_fill(cr);
        }
        for (int y = 10; y < 460; y += 40) {
            cairo_rectangle(cr, 15, y, 605, 1);
            cairo_set_source_rgba(cr, 0.3, 0.6, 0.8, 0.15);
            cairo_fill(cr);
        }
        cairo_rectangle(cr, 15, 10, 605, 450);
        cairo_set_source_rgba(cr, 0.4, 0.7, 0.9, 0.35);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    });
    // Bodies are drawn scaled from 480 px pictures.
    // White: the puzzle tints it, red while free and green once caught.
    c.pieces.push_back(Art("VIDEO_VIRUS_3", 480, 480, 0, -600, [](cairo_t* cr, int w, int h) { VirusPicture(cr, w, h, Hex(0xFFFFFF)); }));
    c.pieces.push_back(Art("VIDEO_BACILA", 480, 480, 0, -600, [](cairo_t* cr, int w, int h) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.4, 0.8, 1.0, 0.55);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.8, 0.95, 1.0, 0.9);
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
    }));
    c.pieces.push_back(Art("SELECTION", 480, 480, 0, -600, [](cairo_t* cr, int w, int h) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 6, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1.0, 1.0, 0.6, 0.35);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1.0, 1.0, 0.7, 0.9);
        cairo_set_line_width(cr, 12);
        cairo_stroke(cr);
    }));
    // True after a skip too, which leaves the viruses where they are.
    c.pieces.push_back(Art("VIRUS_DONE", 220, 70, 320, 420, Plate(Hex(0x806040), "The old game ends", 16)));
    // Done, solved or skipped: the screen gone quiet, the one virus left caught (green) and
    // small in the middle of the dish, and the plate.
    c.finished = [](cairo_t* cr, int, int) {
        cairo_save(cr);
        cairo_translate(cr, 320 - 60, 200 - 60);
        cairo_scale(cr, 0.25, 0.25);
        VirusPicture(cr, 480, 480, Hex(0x30C050));
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 320 - 110, 420 - 35);
        Plate(Hex(0x806040), "The old game ends", 16)(cr, 220, 70);
        cairo_restore(cr);
    };
    c.label = "Old screen";
    c.entry = Art("TO_RADIO_SCREEN", 130, 100, 525, 430, Preview(c.background, c.label));
    return c;
}

} // namespace WorkshopArt
