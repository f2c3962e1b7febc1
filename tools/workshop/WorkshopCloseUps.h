// The keeper's workshop close-ups: one function a puzzle, each making its scene pieces,
// backdrop, script parts and the room object that leads in.
#pragma once

#include "sampleart/Ambience.h"
#include "workshop/Art.h"

namespace WorkshopArt {

inline CloseUp TokenSwap()
{
    CloseUp c;
    c.scene = "Workshop_Clock";
    c.puzzle = "TokenSwap";
    c.host = "No_Circle";
    c.flag = "W_TOKENSWAP";
    c.told = "Every token sits under its own number, and the clock chimes.";
    c.items = "  <item name=\"No_Circle\"><action name=\"CLICK\" script=\"HIDE=No_Circle\"/></item>\n";
    c.reward = "CHIME";
    // Eight numbered tokens round a clock face, each home under its own number; the face stands
    // in the middle of the backdrop (kCx).
    constexpr int kCx = kBenchW / 2;
    c.background = Bench(Hex(0x5A3E28), kCx - 240, 40, 480, 480, [](cairo_t* cr, int, int) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, kCx, 280, 210, 0, 2 * M_PI);
        FillVertical(cr, 70, 490, Hex(0xE8DCC0), Hex(0xB8A888));
        SelectFont(cr, Face::Serif, 22, true);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            cairo_new_sub_path(cr);
            cairo_arc(cr, kCx + std::sin(a) * 150, 280 - std::cos(a) * 150, 36, 0, 2 * M_PI);
            SetColor(cr, Hex(0x7A6A50));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            Label(cr, std::to_string(i + 1), kCx + std::sin(a) * 192, 280 - std::cos(a) * 192, Hex(0x3A2A18), 0);
        }
    });
    const Rgb colours[8] = {Hex(0xA03028), Hex(0xC07020), Hex(0xB0A030), Hex(0x408030),
                            Hex(0x308080), Hex(0x304890), Hex(0x703090), Hex(0x905060)};
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        c.pieces.push_back(Art(Name(std::to_string(i + 1)), 66, 66, int(kCx + std::sin(a) * 150),
                               int(280 - std::cos(a) * 150), Token(colours[i], std::to_string(i + 1))));
    }
    c.pieces.push_back(Art("CHIME", 120, 120, kCx, 280, [](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFE080), 0.9);
        SelectFont(cr, Face::Serif, 20, true);
        Label(cr, "ding!", w / 2.0, h / 2.0, Hex(0x5A3A10), 0);
    }));
    c.pieces.push_back(Art("No_Circle", 480, 480, kCx, 280, [](cairo_t* cr, int w, int h) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0x6A5A48), Hex(0x3A3028), true);
        SetColor(cr, Hex(0xB08A48));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 26, true);
        Label(cr, "Lift the glass", w / 2.0, h / 2.0, Hex(0xF4E6C0));
    }));
    c.entry = Art("TO_WORKSHOP_CLOCK", 130, 100, 200, 185, Preview(c.background, "Clock"));
    return c;
}

inline CloseUp TokenSwap2()
{
    CloseUp c;
    c.scene = "Workshop_Drawer";
    c.puzzle = "TokenSwap2";
    c.host = "1";
    c.flag = "W_TOKENSWAP2";
    c.told = "The blocks stand in order, and the drawer slides open.";
    c.reward = "DRAWER_OPEN";
    // Eleven wooden blocks in a row, numbered 1 to 11 left to right when home.
    c.background = Bench(Hex(0x6A4A2A), 40, 180, 900, 200, [](cairo_t* cr, int, int) {
        // This puzzle has no help line of its own: the board says what to do.
        SelectFont(cr, Face::Serif, 24, true);
        Label(cr, "Put every block over its own number.", 490, 100, Hex(0xF4E6C0));
        Label(cr, "Click two blocks to swap them.", 490, 136, Hex(0xF4E6C0));
        SelectFont(cr, Face::Serif, 16, true);
        for (int i = 0; i < 11; ++i)
            Label(cr, std::to_string(i + 1), 100 + i * 80, 360, Hex(0xE8D8A8), 1);
    });
    for (int i = 0; i < 11; ++i)
        c.pieces.push_back(Art(Name(std::to_string(i + 1)), 70, 110, 100 + i * 80, 275,
                               [i](cairo_t* cr, int w, int h) {
                                   RoundedRect(cr, 3, 3, w - 6, h - 6, 6);
                                   FillVertical(cr, 0, h, Hex(0xC89860), Hex(0x7A5430), true);
                                   SetColor(cr, Hex(0x3A2410));
                                   cairo_set_line_width(cr, 2);
                                   cairo_stroke(cr);
                                   SelectFont(cr, Face::Serif, 30, true);
                                   Label(cr, std::to_string(i + 1), w / 2.0, h / 2.0, Hex(0x2A1808), 0);
                               }));
    c.pieces.push_back(Art("DRAWER_OPEN", 200, 90, 512, 490, Plate(Hex(0x806040), "Open", 20)));
    // Under the bench, its bottom above the raised inventory bar (y 632 in the 4:3 view), as the
    // stove's and the bar case's: a click where a slot stood after the bar shut fell on it.
    c.entry = Art("TO_WORKSHOP_DRAWER", 170, 80, 640, 586, Preview(c.background, "Drawer"));
    return c;
}

inline CloseUp Weights()
{
    CloseUp c;
    c.scene = "Workshop_Weights";
    c.puzzle = "Weights";
    c.host = "14";
    c.flag = "W_WEIGHTS";
    c.told = "Every block hangs in its frame: the old clock ticks again.";
    c.items = "  <item name=\"T14\"><action name=\"CLICK\" script=\"HIDE=T14\"/></item>\n";
    c.reward = "WEIGHTS_CLOCK";
    // Four weights on cords; the brass frames on the case show where each weight's block hangs.
    // A weight's block spans 160 to 240 px below its centre (pictures 600 tall, the block 80 from
    // 460 down, clear below it); its outline takes the rows 159 to 238 below the centre. The
    // puzzle takes "14" and "31" with their centres strictly within -100..-55, "23" and "28"
    // within -10..50: a block moved a whole pixel at a time counts as hung exactly while its
    // outline keeps to the rows 60..182 (14, 31) or 150..287 (23, 28). Each frame's 5-px brass
    // takes the outermost of those rows: a block that only overlaps the brass is hung, one that
    // shows past it is not.
    // The cords are cut off by the case's top, a piece cut from this backdrop and drawn over the
    // weights, so that they never show above the board; at the lowest a weight goes (237) its
    // cord still reaches 300 px above its centre, under that piece.
    // The case stands in the middle of the backdrop: kDx moves it from its first drawing at the left.
    constexpr int kDx = kBenchW / 2 - 340;
    constexpr int kBoardTop = 20, kBarBottom = kBoardTop + 22;
    const int xs[4] = {190 + kDx, 290 + kDx, 390 + kDx, 490 + kDx};
    const int tops[4] = {60, 150, 150, 60}; // the rows a block's outline may reach, for 14, 23, 28, 31
    const int bottoms[4] = {182, 287, 287, 182};
    c.background = Bench(Hex(0x4A3020), 130 + kDx, kBoardTop, 420, 480, [xs, tops, bottoms, kDx](cairo_t* cr, int, int) {
        for (int i = 0; i < 4; ++i) {
            RoundedRect(cr, xs[i] - 38, tops[i] + 2.5, 76, bottoms[i] + 1 - tops[i] - 5, 6);
            SetColor(cr, Hex(0xE0B050));
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
        }
    });
    const Drawing backdrop = c.background;
    const char* names[4] = {"14", "23", "28", "31"};
    const int starts[4] = {60, 100, 100, 60};
    // As the puzzle ends, solved or skipped (a skip leaves the weights where they were), the
    // weights give way to their twins hung in the middle of their frames.
    const int hung[4] = {-78, 20, 20, -78};
    auto weight = [](const std::string& label) {
        return [label](cairo_t* cr, int w, int) {
            const int top = 460; // the block's top
            cairo_rectangle(cr, w / 2.0 - 2, 0, 4, top);
            SetColor(cr, Hex(0xC8B080));
            cairo_fill(cr);
            RoundedRect(cr, 4, top, w - 8, 78, 8);
            FillVertical(cr, top, top + 80, Hex(0x9A9AA8), Hex(0x40404C), true);
            SetColor(cr, Hex(0x1A1A20));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            SelectFont(cr, Face::Serif, 22, true);
            Label(cr, label, w / 2.0, top + 40, Hex(0xFFF0D0));
        };
    };
    for (int i = 0; i < 4; ++i)
        c.pieces.push_back(Art(names[i], 64, 600, xs[i], starts[i], weight(names[i])));
    for (int i = 0; i < 4; ++i) {
        const std::string twin = std::string("HUNG_") + names[i];
        c.pieces.push_back(Art(Name(twin), 64, 600, xs[i], hung[i], weight(names[i])));
        c.endPieces.push_back(twin);
        c.solved += std::string(" HIDENOW=") + names[i];
    }
    c.finished = [xs, hung, names, weight, backdrop, kDx](cairo_t* cr, int, int) {
        for (int i = 0; i < 4; ++i) {
            cairo_save(cr);
            cairo_translate(cr, xs[i] - 32, hung[i] - 300);
            weight(names[i])(cr, 64, 600);
            cairo_restore(cr);
        }
        // The case's top over the cords, as in the close-up.
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, kBenchW, kBarBottom);
        cairo_clip(cr);
        backdrop(cr, kBenchW, kBenchH);
        cairo_rectangle(cr, 340 + kDx - 198, kBoardTop + 3, 396, kBarBottom - kBoardTop - 3);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_fill(cr);
        cairo_restore(cr);
    };
    // The case's top, over the cords: the backdrop from the close-up's top edge down to the
    // board's rim, and the bar the cords run through.
    c.pieces.push_back(Art("STATIC_CASE_TOP", 440, kBarBottom, 340 + kDx, kBarBottom / 2,
                           [backdrop, kDx](cairo_t* cr, int w, int h) {
                               cairo_save(cr);
                               cairo_translate(cr, -(340 + kDx - w / 2.0), 0);
                               backdrop(cr, kBenchW, kBenchH);
                               cairo_restore(cr);
                               cairo_rectangle(cr, 22, kBoardTop + 3, w - 44, h - kBoardTop - 3);
                               SetColor(cr, Hex(0x2A1A0C));
                               cairo_fill(cr);
                           }));
    // On the case below the frames, where the cord's plate was: below the board it stood on
    // the frame's Restart button.
    c.pieces.push_back(Art("WEIGHTS_CLOCK", 160, 70, kBenchW / 2, 420, Plate(Hex(0x806040), "Tick, tock", 20)));
    c.pieces.push_back(Art("T14", 420, 120, 340 + kDx, 400, Plate(Hex(0x5A4030), "Untie the cord")));
    c.label = "Weights";
    c.entry = Art("TO_WORKSHOP_WEIGHTS", 100, 170, 190, 330, Preview(c.background, c.label));
    return c;
}

inline CloseUp TokenSwap1()
{
    CloseUp c;
    c.scene = "Workshop_Tray";
    c.puzzle = "TokenSwap1";
    c.host = "Item_1";
    c.flag = "W_TOKENSWAP1";
    c.told = "The tray is sorted: no row and no column holds two alike.";
    c.reward = "TRAY_SORTED";
    // A five-by-five tray of screws, nuts, washers, nails and springs, where the puzzle lays its
    // cells; a backdrop twice the tray's middle shows it in the middle of the frame.
    c.width = 2 * 325;
    c.background = Bench(Hex(0x5A4030), 115, 40, 420, 420, [](cairo_t* cr, int, int) {
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 5; ++col) {
                RoundedRect(cr, 175 + 71 * col - 32, 100 + 71 * r - 32, 64, 64, 8);
                SetColor(cr, Hex(0x14100C));
                cairo_fill(cr);
            }
    });
    const Rgb colours[5] = {Hex(0xC04030), Hex(0xD0A030), Hex(0x40A050), Hex(0x4070C0), Hex(0x9050B0)};
    const char* labels[5] = {"S", "N", "W", "T", "K"};
    for (int k = 0; k < 5; ++k)
        c.pieces.push_back(Art(Name("Item_" + std::to_string(k + 1)), 58, 58, 0, -200, Token(colours[k], labels[k])));
    c.pieces.push_back(Art("SELECTION", 66, 66, 0, -200, [](cairo_t* cr, int w, int h) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
        SetColor(cr, Hex(0xFFF080));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }));
    c.pieces.push_back(Art("TRAY_SORTED", 200, 70, 325, 520, Plate(Hex(0x806040), "Sorted!", 20)));
    c.entry = Art("TO_WORKSHOP_TRAY", 140, 80, 790, 475, Preview(c.background, "Tray"));
    return c;
}

// A lever of the lever boxes: a knob on a short stem.
inline Drawing LeverArt(Rgb c, bool lit)
{
    return [=](cairo_t* cr, int w, int h) {
        if (lit)
            Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFF0A0), 0.6);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 8, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Lighter(c, 0.4), Darker(c, 0.3), true);
        SetColor(cr, Hex(0x101010));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    };
}

// The slots of a lever gate: cells (x, y) at (baseX + dx x, baseY + dy y) joined where the gate
// lets a lever through.
inline void GateSlots(cairo_t* cr, int baseX, int baseY, int dx, int dy, const int gate[9])
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) {
            const int g = gate[y + 3 * x];
            const double cx = baseX + dx * x, cy = baseY + dy * y;
            if (g & 1) {
                cairo_move_to(cr, cx, cy);
                cairo_line_to(cr, cx + dx, cy);
            }
            if (g & 2) {
                cairo_move_to(cr, cx, cy);
                cairo_line_to(cr, cx, cy + dy);
            }
        }
    SetColor(cr, Hex(0x0C0C0E));
    cairo_set_line_width(cr, 30);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

inline CloseUp LeverBox1()
{
    CloseUp c;
    c.scene = "Workshop_Gate";
    c.puzzle = "LeverBox1";
    c.host = "LEVER_RED";
    c.flag = "W_LEVERBOX1";
    // The lever goes straight into the lever box's empty middle slot: it never rests in the
    // player's hands, so the words say where it went.
    c.told = "The gate box opens: its spare lever now stands in the lever box's empty middle slot.";
    c.reward = "SPARE_LEVER";
    const int gate[9] = {1, 1, 0, 7, 15, 8, 4, 4, 0};
    // Two columns of coloured sockets: each lever's home is the socket of its colour across. The
    // puzzle sets the gate's cells at places of its own, their middle at x 268: a backdrop twice
    // that wide stands the gate in the middle of the frame. Narrower than 640, it is set as a small
    // window, never above y 100: at 500 tall its middle is where a full-size close-up's is, and the
    // frame round it stands where theirs does.
    constexpr int kMid = 172 + 96;
    c.width = 2 * kMid;
    c.height = 500;
    c.background = Bench(Hex(0x3A3A40), kMid - 160, 66, 320, 424, [gate](cairo_t* cr, int, int) {
        GateSlots(cr, 172, 112, 96, 164, gate);
        const Rgb colours[4] = {Hex(0xC03028), Hex(0x30A040), Hex(0x3050C0), Hex(0xD0B030)};
        const int homes[4][2] = {{2, 1}, {2, 0}, {0, 1}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, 172 + 96 * homes[i][0], 112 + 164 * homes[i][1], 30, 0, 2 * M_PI);
            SetColor(cr, colours[i]);
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
        }
        // The puzzle has no help line of its own: the bench says what to do, above the board. A
        // drag moves a lever one cell and ends, so a way round a junction takes a drag a step.
        SelectFont(cr, Face::Serif, 18, true);
        Label(cr, "Drag each lever to the ring of its colour:", kMid, 20, Hex(0xF4E6C0));
        Label(cr, "one step along the slots for each drag.", kMid, 46, Hex(0xF4E6C0));
    });
    const char* names[4] = {"LEVER_RED", "LEVER_GREEN", "LEVER_BLUE", "LEVER_YELLOW"};
    const Rgb colours[4] = {Hex(0xC03028), Hex(0x30A040), Hex(0x3050C0), Hex(0xD0B030)};
    const int starts[4][2] = {{0, 0}, {0, 1}, {2, 0}, {2, 1}};
    for (int i = 0; i < 4; ++i)
        c.pieces.push_back(Art(names[i], 56, 56, 172 + 96 * starts[i][0], 112 + 164 * starts[i][1],
                               LeverArt(colours[i], false)));
    // Once done the puzzle draws no levers: each stands in its own ring, and the spare lever
    // shows over the gate's middle, between them.
    const int homes[4][2] = {{2, 1}, {2, 0}, {0, 1}, {0, 0}};
    const char* homeNames[4] = {"HOME_RED", "HOME_GREEN", "HOME_BLUE", "HOME_YELLOW"};
    for (int i = 0; i < 4; ++i) {
        c.pieces.push_back(Art(homeNames[i], 56, 56, 172 + 96 * homes[i][0], 112 + 164 * homes[i][1],
                               LeverArt(colours[i], false)));
        c.endPieces.push_back(homeNames[i]);
    }
    c.finished = [homes, colours](cairo_t* cr, int, int) {
        for (int i = 0; i < 4; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 172 + 96 * homes[i][0] - 28, 112 + 164 * homes[i][1] - 28);
            LeverArt(colours[i], false)(cr, 56, 56);
            cairo_restore(cr);
        }
    };
    c.pieces.push_back(Art("SPARE_LEVER", 124, 60, kMid, 112 + 164, Plate(Hex(0x806040), "A spare lever!", 15)));
    c.hostExtra = " INVISIBLE=LEVER_RED INVISIBLE=LEVER_GREEN INVISIBLE=LEVER_BLUE INVISIBLE=LEVER_YELLOW";
    c.label = "Gate box";
    c.entry = Art("TO_WORKSHOP_GATE", 120, 100, 925, 330, Preview(c.background, c.label));
    return c;
}

// The brass of the lever box's rings: each gate's setting and the lamp sockets.
const Rgb kLeverRing = Hex(0xE0B040);
// The middle of the lever box's door, right of its gates.
constexpr int kLeverDoorX = 790;

inline CloseUp LeverBox()
{
    CloseUp c;
    c.scene = "Workshop_Levers";
    c.puzzle = "LeverBox";
    c.host = "LEVER";
    c.flag = "W_LEVERBOX";
    c.told = "All three lamps burn, and the lever box clicks open.";
    c.items = "  <item name=\"TARGET_LEVER\"><action name=\"CLICK\" script=\"IFSET=W_LEVERBOX1 HIDE=TARGET_LEVER "
              "IFCLEAR=W_LEVERBOX1 TIP=WORKSHOP_LEVER_MISSING\"/></item>\n";
    // The gate box's spare lever is fitted as the box is entered; until then the hint points at
    // the missing lever's plate, whose click says where the spare is.
    c.extraActions = "    <action name=\"ENTER\" script=\"IFSET=W_LEVERBOX1 HIDENOW=TARGET_LEVER\"/>\n";
    c.needsFirst = "TARGET_LEVER";
    c.reward = "LEVERS_OPEN";
    // The knob, its lit twin and the pulled handles are drawn by the puzzle alone; left to the
    // scene, the lit knob would stay where it was last drawn.
    c.hostExtra = " INVISIBLE=LEVER INVISIBLE=LEVER_ACTIVE INVISIBLE=HANDLER0 INVISIBLE=HANDLER90 INVISIBLE=HANDLER180"
                  " INVISIBLE=HANDLER270";
    const int bases[3][2] = {{135, 128}, {280, 128}, {428, 128}};
    // The puzzle's gates stand at fixed places, left of the middle of a full-width bench (which
    // fills the close-up's frame); the board reaches as far right of the middle as left of it, and
    // holds the box's door right of the gates, shut until it opens. The room's thumbnail shows the
    // gates and lamps.
    const int gates[3][9] = {{1, 1, 0, 7, 15, 9, 4, 4, 4}, {0, 1, 0, 2, 15, 8, 0, 4, 0}, {1, 0, 0, 7, 10, 8, 4, 0, 0}};
    // The lock's setting (the cell each lever must rest in), as the game's lever box holds it: a
    // ring round that cell of each gate, of the brass of the lamp sockets below, so that the goal
    // shows on the board.
    const int settings[3][2] = {{1, 2}, {2, 1}, {2, 0}};
    c.thumbnail = {36, 16, 604, 446};
    c.background = Bench(Hex(0x3A3020), 60, 40, kBenchW - 120, 330, [bases, gates, settings](cairo_t* cr, int, int) {
        for (int i = 0; i < 3; ++i)
            GateSlots(cr, bases[i][0], bases[i][1], 55, 103, gates[i]);
        for (int i = 0; i < 3; ++i) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, bases[i][0] + 55 * settings[i][0], bases[i][1] + 103 * settings[i][1], 27, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc(cr, bases[i][0] + 55, 420, 19, 0, 2 * M_PI);
        }
        SetColor(cr, kLeverRing);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, bases[i][0] + 55, 420, 16, 0, 2 * M_PI);
            SetColor(cr, Hex(0x302418));
            cairo_fill(cr);
        }
        ShutDoor(cr, kLeverDoorX - 120, 60, 240, 250);
        SelectFont(cr, Face::Serif, 16, true);
        Label(cr, "Shut until all three lamps burn", kLeverDoorX, 338, Hex(0xF4E6C0));
    });
    c.pieces.push_back(Art("LEVER", 44, 44, 190, 128, LeverArt(Hex(0x8A8A90), false)));
    c.pieces.push_back(Art("LEVER_ACTIVE", 44, 44, 0, -200, LeverArt(Hex(0xB0B0B8), true)));
    const char* handles[4] = {"HANDLER0", "HANDLER90", "HANDLER180", "HANDLER270"};
    for (int k = 0; k < 4; ++k)
        c.pieces.push_back(Art(handles[k], 60, 60, 0, -200, [k](cairo_t* cr, int w, int h) {
            const bool across = k % 2 == 1;
            cairo_rectangle(cr, across ? 0 : w / 2.0 - 5, across ? h / 2.0 - 5 : 0, across ? w : 10, across ? 10 : h);
            SetColor(cr, Hex(0x6A6A70));
            cairo_fill(cr);
        }));
    for (int i = 0; i < 3; ++i)
        c.pieces.push_back(Art(Name("Lamp_" + std::to_string(i + 1) + "_Glow"), 40, 40, bases[i][0] + 55, 420,
                               TallyLamp(true)));
    // The box as it ends, solved or skipped: the puzzle's own levers (which a skip leaves where
    // they stood) give way to levers resting in their rings, and every lamp burns.
    for (int i = 0; i < 3; ++i) {
        const std::string name = "LEVER_DONE_" + std::to_string(i + 1);
        c.pieces.push_back(Art(Name(name), 44, 44, bases[i][0] + 55 * settings[i][0], bases[i][1] + 103 * settings[i][1],
                               LeverArt(Hex(0x8A8A90), false)));
        c.endPieces.push_back(name);
        c.endPieces.push_back("Lamp_" + std::to_string(i + 1) + "_Glow");
    }
    c.solved = " HIDENOW=LEVER HIDENOW=LEVER_ACTIVE HIDENOW=HANDLER0 HIDENOW=HANDLER90 HIDENOW=HANDLER180 HIDENOW=HANDLER270";
    c.finished = [bases, settings](cairo_t* cr, int, int) {
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            cairo_translate(cr, bases[i][0] + 55 * settings[i][0] - 22, bases[i][1] + 103 * settings[i][1] - 22);
            LeverArt(Hex(0x8A8A90), false)(cr, 44, 44);
            cairo_restore(cr);
            cairo_save(cr);
            cairo_translate(cr, bases[i][0] + 55 - 20, 400);
            TallyLamp(true)(cr, 40, 40);
            cairo_restore(cr);
        }
    };
    c.pieces.push_back(Art("LEVERS_OPEN", 240, 250, kLeverDoorX, 185, Compartment("The box clicks open")));
    // Where the middle lever belongs: an empty slot under a plate that says what is missing.
    c.pieces.push_back(Art("TARGET_LEVER", 80, 240, 280 + 55, 230, [](cairo_t* cr, int w, int h) {
        Plate(Hex(0x2A2018), "")(cr, w, h);
        RoundedRect(cr, w / 2.0 - 9, 40, 18, h - 80, 9);
        SetColor(cr, Hex(0x0C0C0E));
        cairo_fill(cr);
        SelectFont(cr, Face::Serif, 14, true);
        Label(cr, "Lever", w / 2.0, 24, Hex(0xF1E4C0));
        Label(cr, "missing", w / 2.0, h - 24, Hex(0xF1E4C0));
    }));
    c.label = "Lever box";
    c.entry = Art("TO_WORKSHOP_LEVERS", 130, 100, 925, 200, Preview(c.background, c.label, c.thumbnail));
    return c;
}

inline CloseUp Scales()
{
    CloseUp c;
    c.scene = "Workshop_Scales";
    c.puzzle = "scales";
    c.host = "BAR";
    c.flag = "W_SCALES";
    c.told = "The weights stand from heaviest to lightest, and the rack drops open.";
    c.items = "  <item name=\"TARGET_MAGNET\"><action name=\"CLICK\" script=\"HIDE=TARGET_MAGNET\"/></item>\n";
    c.reward = "SCALES_DONE";
    // Five look-alike brass weights; the rack below wants them heaviest on the left. The puzzle
    // takes its places from the scene's objects: all stand kDx right of the board's first
    // drawing, so that a full-width bench fills the close-up's frame with the board in its middle.
    constexpr int kDx = kBenchW / 2 - 340;
    // The pans hang from the beam 75 px either side of its pivot: the puzzle lowers a pan by
    // 75 x sin(tilt) as the beam turns by tilt, which is how far a point 75 px out on the beam
    // drops, so the cords stay on the beam all the way.
    constexpr int kPivotX = 330 + kDx, kBeamY = 130, kPanDx = 75, kPanY = 270, kPanW = 110;
    c.background = Bench(Hex(0x4A3A2A), 60 + kDx, 20, 560, 600, [](cairo_t* cr, int, int) {
        // The post reaches above the beam: once the rack is done the balance rises 71 px (the
        // beam from y 130 to 59), still on its post.
        cairo_rectangle(cr, kPivotX - 10, 48, 20, 312);
        FillVertical(cr, 48, 360, Hex(0xB08A48), Hex(0x5A4020));
        cairo_rectangle(cr, kPivotX - 70, 350, 140, 20);
        cairo_fill(cr);
        cairo_rectangle(cr, 90 + kDx, 476, 480, 16);
        FillVertical(cr, 476, 492, Hex(0x8A6A40), Hex(0x4A3420));
        SelectFont(cr, Face::Serif, 16, true, true);
        // The legend stands under the rack's ends: the close-up frame's Restart button covers
        // the middle of the board's foot (kDx + 285 to 395, from y 580).
        Label(cr, "heaviest", 130 + kDx, 578, Hex(0xF0E0B0));
        Label(cr, "lightest", 530 + kDx, 578, Hex(0xF0E0B0));
        // The rack's five sockets under its bar, where the weights go; the row above is only
        // where they wait.
        for (int k = 0; k < 5; ++k) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, 130 + kDx + 100 * k, 530, 27, 0, 2 * M_PI);
            SetColor(cr, Hex(0x1A1008));
            cairo_fill_preserve(cr);
            SetColor(cr, Hex(0xB08A48));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    });
    c.pieces.push_back(Art("BAR", 2 * kPanDx + 50, 16, kPivotX, kBeamY, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 0, 2, w, h - 4, 5);
        FillVertical(cr, 0, h, Hex(0xE0C070), Hex(0x8A6A30));
    }));
    // A pan with its three cords up to a hook on the beam. The puzzle sets a weight in the pan
    // 60 px above the pan's middle, so the bowl is drawn round that weight's foot, and the piece
    // is tall enough for the cords to reach the beam 140 px above its middle.
    for (const char* pan : {"LEFT", "RIGHT"})
        c.pieces.push_back(Art(pan, kPanW, 2 * (kPanY - kBeamY) + 20, std::string(pan) == "LEFT" ? kPivotX - kPanDx : kPivotX + kPanDx,
                               kPanY, [](cairo_t* cr, int w, int h) {
                                   const double mid = h / 2.0, rim = mid - 40, hook = mid - (kPanY - kBeamY);
                                   cairo_move_to(cr, 6, rim);
                                   cairo_line_to(cr, w / 2.0, hook);
                                   cairo_line_to(cr, w - 6, rim);
                                   cairo_move_to(cr, w / 2.0, hook);
                                   cairo_line_to(cr, w / 2.0, rim - 2);
                                   SetColor(cr, Hex(0x8A6A30));
                                   cairo_set_line_width(cr, 2);
                                   cairo_stroke(cr);
                                   cairo_new_sub_path(cr);
                                   cairo_arc(cr, w / 2.0, hook, 5, 0, 2 * M_PI);
                                   SetColor(cr, Hex(0x3A2A10));
                                   cairo_set_line_width(cr, 3);
                                   cairo_stroke(cr);
                                   cairo_move_to(cr, 4, rim);
                                   cairo_curve_to(cr, 20, rim + 34, w - 20, rim + 34, w - 4, rim);
                                   cairo_close_path(cr);
                                   FillVertical(cr, rim, rim + 30, Hex(0xE0C070), Hex(0x8A6A30), true);
                                   SetColor(cr, Hex(0x3A2A10));
                                   cairo_set_line_width(cr, 2);
                                   cairo_stroke(cr);
                               }));
    c.pieces.push_back(Art("SCALES_LOW", 40, 40, kPivotX, 375, TallyLamp(false)));
    c.pieces.push_back(Art("SCALES_UP", 40, 40, kPivotX, 110, TallyLamp(false)));
    const char* letters[5] = {"A", "B", "C", "D", "E"};
    for (int k = 0; k < 5; ++k) {
        c.pieces.push_back(Art(Name("S" + std::to_string(k + 1)), 56, 56, 130 + kDx + 100 * k, 428,
                               Token(Hex(0xA08040), letters[k])));
        c.pieces.push_back(Art(Name("T" + std::to_string(k + 1)), 56, 56, 130 + kDx + 100 * k, 530,
                               [](cairo_t* cr, int w, int h) {
                                   cairo_new_sub_path(cr);
                                   cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
                                   SetColor(cr, Hex(0x2A1A0C));
                                   cairo_fill(cr);
                               }));
    }
    // The rack as it ends, solved or skipped: heaviest to lightest, B D A E C (the puzzle's
    // masses 4, 3, 2, 1, 0), for the room's thumbnail.
    c.label = "Scales";
    c.finished = [letters](cairo_t* cr, int, int) {
        const int order[5] = {1, 3, 0, 4, 2};
        for (int k = 0; k < 5; ++k) {
            cairo_save(cr);
            cairo_translate(cr, 130 + kDx + 100 * k - 28, 530 - 28);
            Token(Hex(0xA08040), letters[order[k]])(cr, 56, 56);
            cairo_restore(cr);
        }
    };
    c.pieces.push_back(Art("SCALES_DONE", 240, 70, 340 + kDx, 455, Plate(Hex(0x806040), "The rack drops open", 16)));
    // The magnet holds the beam until it is lifted: its plate says so, as the help line shows
    // only once the scales are free.
    c.pieces.push_back(Art("TARGET_MAGNET", 170, 64, kPivotX, 180, [](cairo_t* cr, int w, int h) {
        Plate(Hex(0x903028), "")(cr, w, h);
        SelectFont(cr, Face::Serif, 16, true);
        Label(cr, "Magnet", w / 2.0, 22, Hex(0xF1E4C0));
        SelectFont(cr, Face::Serif, 13, true);
        Label(cr, "click to lift it off", w / 2.0, 44, Hex(0xF1E4C0));
    }));
    c.entry = Art("TO_WORKSHOP_SCALES", 140, 100, 265, 467, Preview(c.background, c.label));
    return c;
}

// The bullet lock: a bullet, a small and one or two big rings with openings, on a 3 x 3 board.
inline Drawing LockRing(double radius, int opening, Rgb c)
{
    return [=](cairo_t* cr, int w, int h) {
        const double gap = 0.45; // half the opening, in radians
        const double at = (opening - 90) * M_PI / 180; // 0 = up, clockwise
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, radius, at + gap, at - gap + 2 * M_PI);
        SetColor(cr, c);
        cairo_set_line_width(cr, 9);
        cairo_stroke(cr);
    };
}

inline CloseUp Lock(int layout)
{
    CloseUp c;
    c.scene = layout == 0 ? "Workshop_Lock1" : "Workshop_Lock2";
    c.puzzle = layout == 0 ? "lock1" : "lock2";
    c.host = "BULLET";
    c.flag = layout == 0 ? "W_LOCK1" : "W_LOCK2";
    c.told = layout == 0 ? "The bullet rests in its rings: the lock springs open." : "The bullet rests in its rings: the second lock springs open.";
    // The lock stops once open; the piece drawn in its place shows it.
    c.solved = " DISABLE=BULLET";
    c.reward = layout == 0 ? "LOCK1_OPEN" : "LOCK2_OPEN";
    // The puzzle's cells stand at fixed places: a backdrop twice the board's middle centres it.
    c.width = 2 * 330;
    c.background = Bench(Hex(0x3A2E24), 160, 70, 340, 320, [layout](cairo_t* cr, int, int) {
        // The rules the one-line help leaves out, under the board: what a ring lets in, and what
        // a move out of a nest leaves behind (the whole nest moves any other way).
        SelectFont(cr, Face::Serif, 19, true);
        Label(cr, "A ring lets in only what is smaller than it,", 330, 436, Hex(0xF4E6C0));
        Label(cr, "and only through its opening; then it moves along.", 330, 462, Hex(0xF4E6C0));
        Label(cr, "Out through the outer ring's opening, that ring", 330, 488, Hex(0xF4E6C0));
        Label(cr, "stays: all that was inside it comes out.", 330, 514, Hex(0xF4E6C0));
        // Both locks share one help line; the second's extra ring is not part of the nest.
        if (layout == 1)
            Label(cr, "The green ring need not join: it only stands in the way.", 330, 40, Hex(0xF4E6C0));
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, 228 + 92 * col, 139 + 91 * r, 40, 0, 2 * M_PI);
                SetColor(cr, Hex(0x121216));
                cairo_fill(cr);
            }
    });
    c.pieces.push_back(Art("BULLET", 30, 30, 228, 139, Token(Hex(0xD0A040), "")));
    c.pieces.push_back(Art("SMALL_0", 60, 60, 228, 139, LockRing(22, layout == 0 ? 270 : 0, Hex(0x70A0D0))));
    c.pieces.push_back(Art("BIG_0", 86, 86, 228, 139, LockRing(36, 0, Hex(0xC06050))));
    if (layout == 1)
        c.pieces.push_back(Art("BIG_270", 86, 86, 228, 139, LockRing(36, 270, Hex(0x60A060))));
    // The reset button is drawn on the HUD's bar (its y follows the panel), inside the help
    // panel's right end, between the help's text and the panel's edge: x 644 is 954 on the wide
    // screen (the bench stands at 310) and 826 in the 4:3 view (at 182), where that gap is 68 wide.
    c.pieces.push_back(Art("OK", 64, 40, 644, -200, ButtonArt(Hex(0x5A4030), "", false, false)));
    c.pieces.push_back(Art("OK_HIGHLIGHT", 64, 40, 644, -200, ButtonArt(Hex(0x5A4030), "", true, false)));
    c.pieces.push_back(Art("OK_PRESSED", 64, 40, 644, -200, ButtonArt(Hex(0x5A4030), "", false, true)));
    c.pieces.push_back(Art(layout == 0 ? "LOCK1_OPEN" : "LOCK2_OPEN", 200, 70, 330, 530,
                           Plate(Hex(0x806040), "Unlocked", 20)));
    c.entry = layout == 0 ? Art("TO_WORKSHOP_LOCK1", 100, 90, 530, 470, Preview(c.background, "Lock"))
                          : Art("TO_WORKSHOP_LOCK2", 100, 90, 650, 470, Preview(c.background, "Lock"));
    return c;
}

// The rods of the gear board: a chain of three from the red gear to the green one, the rest spare.
// The puzzle takes every place from the scene's objects: all stand kGearDx right of the board's
// first drawing, so that a full-width bench fills the close-up's frame with the board in its middle.
inline constexpr int kGearDx = kBenchW / 2 - 340;

struct RodPlace {
    const char* name;
    int x, y;
};

inline const RodPlace kRods[16] = {
    {"ROD_1", 200 + kGearDx, 240},  {"ROD_2", 280 + kGearDx, 240},  {"ROD_3", 360 + kGearDx, 240},  {"ROD_4", 130 + kGearDx, 90},
    {"ROD_5", 240 + kGearDx, 90},   {"ROD_6", 350 + kGearDx, 90},   {"ROD_7", 460 + kGearDx, 90},   {"ROD_8", 560 + kGearDx, 90},
    {"ROD_9", 130 + kGearDx, 400},  {"ROD_10", 240 + kGearDx, 400}, {"ROD_11", 350 + kGearDx, 400}, {"ROD_12", 460 + kGearDx, 400},
    {"ROD_14", 560 + kGearDx, 400}, {"ROD_15", 560 + kGearDx, 240}, {"ROD_16", 90 + kGearDx, 160},  {"ROD_17", 585 + kGearDx, 160},
};

// The green wheel's knob, drawn out once the wheel turns.
inline void PullKnob(cairo_t* cr, int w, int h)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
    FillVertical(cr, 0, h, Hex(0xF0E0B0), Hex(0xC0A060), true);
    SetColor(cr, Hex(0x3A2410));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    SelectFont(cr, Face::Serif, 11, true);
    Label(cr, "PULL", w / 2.0, h / 2.0, Hex(0x3A2410), 0);
}

// The gear board as it ends: a chain of three brass gears on the rods between the red wheel and
// the green one, the green one's knob out.
inline void GearChain(cairo_t* cr)
{
    auto at = [cr](double x, double y, int size, const Drawing& d) {
        cairo_save(cr);
        cairo_translate(cr, x - size / 2.0, y - size / 2.0);
        d(cr, size, size);
        cairo_restore(cr);
    };
    at(120 + kGearDx, 240, 92, Gear(44, 14, Hex(0xB03028)));
    for (int k = 0; k < 3; ++k)
        at(kRods[k].x, kRods[k].y, 84, Gear(40, 13, Hex(0xA08850)));
    at(440 + kGearDx, 240, 92, Gear(44, 14, Hex(0x30903A)));
    at(440 + kGearDx, 240, 60, PullKnob);
}

inline CloseUp Gears()
{
    CloseUp c;
    c.scene = "Workshop_Gears";
    c.puzzle = "gears";
    c.host = "STATIC";
    c.flag = "W_GEARS";
    c.told = "The red wheel turns the green one, and a hatch springs open.";
    c.hostExtra = " DISABLE=MESSAGE_PART INVISIBLE=MESSAGE_PART";
    c.items = "  <item name=\"PANEL\"><action name=\"CLICK\" script=\"HIDE=PANEL\"/></item>\n";
    c.solvedBy = "MESSAGE_PART";
    c.reward = "GEARS_DONE";
    c.background = Bench(Hex(0x3A3024), 40 + kGearDx, 30, 600, 440, [](cairo_t* cr, int, int) {
        SelectFont(cr, Face::Serif, 15, true, true);
        Label(cr, "The red wheel turns; make the green one turn too.", 340 + kGearDx, 460, Hex(0xF0E0B0));
    });
    for (const RodPlace& r : kRods)
        c.pieces.push_back(Art(r.name, 16, 16, r.x, r.y, Token(Hex(0x909098), "")));
    c.pieces.push_back(Art("GEAR_RED", 92, 92, 120 + kGearDx, 240, Gear(44, 14, Hex(0xB03028))));
    c.pieces.push_back(Art("GEAR_GREEN", 92, 92, 440 + kGearDx, 240, Gear(44, 14, Hex(0x30903A))));
    for (int i = 1; i <= 3; ++i)
        c.pieces.push_back(Art(Name("GEAR_BIG_" + std::to_string(i)), 92, 92, 0, -200, Gear(44, 14, Hex(0xA08850))));
    for (int i = 1; i <= 4; ++i)
        c.pieces.push_back(Art(Name("GEAR_SMALL_" + std::to_string(i)), 56, 56, 0, -200, Gear(26, 9, Hex(0x8A8A92))));
    c.pieces.push_back(Art("STATIC", 10, 10, 0, -200, [](cairo_t*, int, int) {}));
    c.pieces.push_back(Art("MESSAGE_PART", 60, 60, 440 + kGearDx, 240, PullKnob));
    // A skip leaves the loose gears where they lie: they give way to the chain that drives the
    // green wheel, so that the board zooms out done.
    c.pieces.push_back(Art("GEARS_SKIPPED", 600, 440, 340 + kGearDx, 250, [](cairo_t* cr, int, int) {
        cairo_translate(cr, -40 - kGearDx, -30);
        GearChain(cr);
    }));
    c.hostExtra += " IFCLEAR=W_GEARS HIDENOW=GEARS_SKIPPED";
    c.skipped = " SHOWNOW=GEARS_SKIPPED";
    for (int i = 1; i <= 3; ++i)
        c.skipped += " HIDENOW=GEAR_BIG_" + std::to_string(i);
    for (int i = 1; i <= 4; ++i)
        c.skipped += " HIDENOW=GEAR_SMALL_" + std::to_string(i);
    c.finished = [](cairo_t* cr, int, int) { GearChain(cr); };
    c.pieces.push_back(Art("GEARS_DONE", 250, 70, 340 + kGearDx, 530, Plate(Hex(0x806040), "A hatch springs open", 16)));
    c.pieces.push_back(Art("PANEL", 600, 440, 340 + kGearDx, 250, Plate(Hex(0x5A4230), "Slide the cover off", 24)));
    c.label = "Gear board";
    c.entry = Art("TO_WORKSHOP_GEARS", 160, 110, 620, 200, Preview(c.background, c.label));
    return c;
}

// The middle of the fuse box's lamp, right of the board.
constexpr int kFuseLampX = 810;

// The workshop's lamp the fuse box feeds: its cord from the top, a shade and the bulb, lit or dark.
inline void WorkshopBulb(cairo_t* cr, double x, double y, bool lit)
{
    cairo_move_to(cr, x, y - 170);
    cairo_line_to(cr, x, y - 40);
    SetColor(cr, Hex(0x1A1410));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_move_to(cr, x - 70, y + 10);
    cairo_line_to(cr, x - 20, y - 40);
    cairo_line_to(cr, x + 20, y - 40);
    cairo_line_to(cr, x + 70, y + 10);
    cairo_close_path(cr);
    FillVertical(cr, y - 40, y + 10, Hex(0x4A6A50), Hex(0x203A28), true);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y + 30, 24, 0, 2 * M_PI);
    SetColor(cr, lit ? Hex(0xFFF4C0) : Hex(0x4A4A44));
    cairo_fill_preserve(cr);
    SetColor(cr, Hex(0x1A1410));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

inline CloseUp Fuses()
{
    CloseUp c;
    c.scene = "Workshop_Fuses";
    c.puzzle = "fuses";
    c.host = "CURSOR_FUSE";
    c.flag = "W_FUSES";
    c.told = "Every fuse is in: the workshop's lights hum.";
    c.needsFirst = "SPARE_FUSE";
    // The goal shows as the box opens; the board's own word on a click before the fuse is in
    // would stand stale over the fitted fuse, so fitting it says so in its place.
    c.extraActions = "    <action name=\"ENTER\" script=\"IFCLEAR=FUSE_SET TIP=FUSE_MISSED\"/>\n";
    c.items = "  <item name=\"SPARE_FUSE\"><action name=\"CLICK\" script=\"HIDE=SPARE_FUSE SET=FUSE_SET "
              "SHOW=STATIC_2_3 TIP=FUSE_IN\"/></item>\n";
    c.reward = "FUSES_DONE";
    // Sockets STATIC_row_column; the numbers say how many fuses each column and row wants.
    const int columnWants[4] = {2, 2, 1, 3}, rowWants[4] = {1, 2, 3, 2};
    // The puzzle takes the board's area at fixed places, left of the middle of a full-width bench
    // (which fills the close-up's frame); the board reaches as far right of the middle as left of
    // it, and the workshop's lamp the box feeds hangs in its right part, dark until every fuse is
    // in. The spare fuse lies on the bench below; the room's thumbnail shows the sockets.
    c.thumbnail = {36, 6, 624, 474};
    c.background = Bench(Hex(0x2E2E34), 60, 30, kBenchW - 120, 420, [columnWants, rowWants](cairo_t* cr, int, int) {
        SelectFont(cr, Face::Sans, 26, true);
        for (int k = 0; k < 4; ++k) {
            Label(cr, std::to_string(columnWants[k]), 200 + 95 * k, 60, Hex(0xF0E0A0));
            Label(cr, std::to_string(rowWants[k]), 100, 130 + 85 * k, Hex(0xF0E0A0));
            for (int j = 0; j < 4; ++j) {
                RoundedRect(cr, 200 + 95 * j - 30, 130 + 85 * k - 18, 60, 36, 6);
                SetColor(cr, Hex(0x101012));
                cairo_fill(cr);
            }
        }
        WorkshopBulb(cr, kFuseLampX, 200, false);
        SelectFont(cr, Face::Serif, 18, true);
        Label(cr, "The workshop's lights", kFuseLampX, 296, Hex(0xF4E6C0));
        // The rule stands on the board from the start: the help line shows only once the
        // spare fuse is in.
        SelectFont(cr, Face::Serif, 16, true);
        Label(cr, "Each row and column holds", kFuseLampX, 380, Hex(0xF0E0A0));
        Label(cr, "as many fuses as its number.", kFuseLampX, 402, Hex(0xF0E0A0));
    });
    Drawing fuse = [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 4, h / 2.0 - 9, w - 8, 18, 8);
        FillVertical(cr, h / 2.0 - 9, h / 2.0 + 9, Hex(0xE8E0D0), Hex(0x9A9080), true);
        SetColor(cr, Hex(0x2A2420));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        for (double x : {8.0, w - 16.0}) {
            cairo_rectangle(cr, x, h / 2.0 - 10, 8, 20);
            SetColor(cr, Hex(0xC0A050));
            cairo_fill(cr);
        }
    };
    for (int m = 1; m <= 4; ++m)
        for (int n = 1; n <= 4; ++n)
            c.pieces.push_back(Art(Name("STATIC_" + std::to_string(m) + "_" + std::to_string(n)), 60, 36,
                                   200 + 95 * (n - 1), 130 + 85 * (m - 1), fuse));
    for (int k = 1; k <= 4; ++k) {
        c.pieces.push_back(Art(Name("Lamp_1_" + std::to_string(k)), 24, 24, 200 + 95 * (k - 1), 90, [](cairo_t* cr, int w, int h) {
            Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFF4020), 0.9);
        }));
        c.pieces.push_back(Art(Name("Lamp_2_" + std::to_string(k)), 24, 24, 135, 130 + 85 * (k - 1), [](cairo_t* cr, int w, int h) {
            Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFF4020), 0.9);
        }));
    }
    c.pieces.push_back(Art("CURSOR_FUSE", 60, 36, 0, -200, fuse));
    c.pieces.push_back(Art("SPARE_FUSE", 60, 36, 330, 495, fuse));
    // A skip leaves the board as it was: it is set out as a solution, every lamp dark. Rows then
    // hold 1, 2, 3, 2 fuses and columns 2, 2, 1, 3.
    const bool layout[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 1, 0}};
    for (int m = 1; m <= 4; ++m)
        for (int n = 1; n <= 4; ++n)
            c.skipped += (layout[m - 1][n - 1] ? " SHOWNOW=STATIC_" : " INVISIBLE=STATIC_") + std::to_string(m) + "_" +
                         std::to_string(n);
    for (int k = 1; k <= 4; ++k)
        c.skipped += " HIDENOW=Lamp_1_" + std::to_string(k) + " HIDENOW=Lamp_2_" + std::to_string(k);
    c.finished = [layout, fuse](cairo_t* cr, int, int) {
        for (int m = 0; m < 4; ++m)
            for (int n = 0; n < 4; ++n)
                if (layout[m][n]) {
                    cairo_save(cr);
                    cairo_translate(cr, 200 + 95 * n - 30, 130 + 85 * m - 18);
                    fuse(cr, 60, 36);
                    cairo_restore(cr);
                }
    };
    c.pieces.push_back(Art("FUSES_DONE", 260, 300, kFuseLampX, 230, [](cairo_t* cr, int w, int) {
        // The piece's top stands at y 80 of the bench: the bulb drawn there is the bench's bulb lit.
        Glow(cr, w / 2.0, 150, 120, Hex(0xFFE080), 0.8);
        WorkshopBulb(cr, w / 2.0, 120, true);
        SelectFont(cr, Face::Serif, 18, true);
        Label(cr, "The lights hum", w / 2.0, 256, Hex(0xFFF0C0));
    }));
    c.label = "Fuse box";
    c.entry = Art("TO_WORKSHOP_FUSES", 120, 110, 790, 200, Preview(c.background, c.label, c.thumbnail));
    return c;
}

inline CloseUp Bricks1()
{
    CloseUp c;
    c.scene = "Workshop_Bars";
    c.puzzle = "bricks1";
    c.host = "Krishka";
    c.flag = "W_BRICKS1";
    c.told = "The bars are stowed in their slots.";
    c.items = "  <item name=\"Krishka\"><action name=\"CLICK\" script=\"HIDE=Krishka\"/></item>\n";
    c.reward = "BARS_DONE";
    // Each bar slides along its length and sinks into the slot at one end of the frame.
    struct Bar {
        const char* name;
        int w, h, x, y;
        int holeX, holeY;
    };
    const Bar bars[4] = {{"BLOCK1_", 160, 30, 318, 150, 238, 600},
                         {"BLOCK2_", 30, 160, 200, 200, 640, 217},
                         {"BLOCK3_", 200, 30, 300, 330, 358, 600},
                         {"BLOCK4_", 30, 140, 500, 270, 640, 237}};
    // The puzzle's lanes stand at fixed places: a backdrop about twice the board's middle centres
    // it, 640 wide, as the frame takes a narrower one for a small window, whose top the 4:3 view cut.
    c.width = 640;
    c.background = Bench(Hex(0x3A3A40), 70, 90, 496, 294, [](cairo_t* cr, int, int) {
        cairo_rectangle(cr, 78, 97, 480, 280);
        SetColor(cr, Hex(0x16161A));
        cairo_fill(cr);
        // The slots: bar 1 at the left, bar 2 at the bottom, bar 3 at the right, bar 4 at the top.
        const double slots[4][4] = {{78, 135, 160, 30}, {185, 217, 30, 160}, {358, 315, 200, 30}, {485, 97, 30, 140}};
        for (const auto& sl : slots) {
            cairo_rectangle(cr, sl[0], sl[1], sl[2], sl[3]);
            cairo_set_source_rgba(cr, 0.9, 0.7, 0.2, 0.35);
            cairo_fill(cr);
        }
    });
    for (const Bar& b : bars)
        c.pieces.push_back(Art(Name(std::string(b.name) + "_HOLE"), 4, 4, b.holeX, b.holeY, [](cairo_t*, int, int) {}));
    for (const Bar& b : bars)
        c.pieces.push_back(Art(b.name, b.w, b.h, b.x, b.y, [](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 1, 1, w - 2, h - 2, 5);
            FillVertical(cr, 0, h, Hex(0xD0D4DC), Hex(0x5A6070), true);
            SetColor(cr, Hex(0x202028));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }));
    c.pieces.push_back(Art("BARS_DONE", 200, 70, 318, 470, Plate(Hex(0x806040), "The bars are stowed", 16)));
    c.pieces.push_back(Art("Krishka", 496, 294, 318, 237, Plate(Hex(0x4A4A52), "Lift the lid", 24)));
    c.entry = Art("TO_WORKSHOP_BARS", 130, 90, 860, 582, Preview(c.background, "Bar case"));
    return c;
}

inline CloseUp Wheel()
{
    CloseUp c;
    c.scene = "Workshop_Wheel";
    c.puzzle = "Wheel";
    c.host = "CENTRAL_PART";
    c.flag = "W_WHEEL";
    c.told = "The wheel matches the keeper's blueprint.";
    c.reward = "WHEEL_DONE";
    // The wheel answers clicks before its blueprint is read, but shows no help and offers no
    // skip until then: it opens only once the blueprint on the wall is read.
    c.entryNeeds = "WHEELSOLUTION";
    c.entryTip = "NEED_WHEELSOLUTION";
    // The hub sits at (311 + half a spoke's width, 244); spokes are 40 x 130. A backdrop twice the
    // board's middle shows the wheel in the middle of the frame.
    c.width = 2 * 340;
    c.background = Bench(Hex(0x4A3A2A), 140, 40, 400, 400, [](cairo_t* cr, int, int) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 331, 244, 185, 0, 2 * M_PI);
        FillVertical(cr, 60, 430, Hex(0x2A2420), Hex(0x14100C));
    });
    c.pieces.push_back(Art("PBIG", 40, 130, 0, -300, Spoke(true)));
    c.pieces.push_back(Art("PSMALL", 40, 130, 0, -300, Spoke(false)));
    c.pieces.push_back(Art("CENTRAL_PART", 90, 90, 331, 244, Gear(42, 12, Hex(0x6A5A48))));
    c.pieces.push_back(Art("R", 44, 44, 331, 244, [](cairo_t* cr, int w, int h) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0xE06040), Hex(0x902010), true);
        SetColor(cr, Hex(0x201008));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        DirectionArrow(cr, w, h, 0);
    }));
    c.pieces.push_back(Art("STATIC_1", 10, 10, 0, -300, [](cairo_t*, int, int) {}));
    c.pieces.push_back(Art("WHEEL_DONE", 200, 70, 300, 490, Plate(Hex(0x806040), "The wheel locks in", 16)));
    c.entry = Art("TO_WORKSHOP_WHEEL", 120, 100, 415, 465, Preview(c.background, "Wheel"));
    // The hint picture is centred on the board's lower left corner, which the 4:3 view puts by
    // the Menu panel: the blueprint stands below the wheel's right half instead (x 440 to 640, y
    // 443 to 613 of the backdrop, right of the frame's Restart button), in a clear canvas wide
    // enough to reach there from that corner.
    WriteDrawing("Data/pics/WHEELSOLUTION_HINT.png", 1840, 530, [](cairo_t* cr, int, int) {
        cairo_translate(cr, 1340, 228);
        const int w = 200, h = 170;
        cairo_rectangle(cr, 4, 4, w - 8, h - 8);
        FillVertical(cr, 0, h, Hex(0xD8E4F0), Hex(0xA8B8D0), true);
        SetColor(cr, Hex(0x203060));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        WheelPattern(cr, w / 2.0, h / 2.0 + 4, 0.85);
    });
    return c;
}

// The stove's flame, lit by the keeper's mechanism when the workshop is entered: an effect, no
// puzzle to solve.
inline CloseUp Stove()
{
    CloseUp c;
    c.scene = "Workshop_Stove";
    c.puzzle = "MechanismFX";
    c.host = "SKELETON_HAND_FIRE";
    c.flag = "";
    c.hostExtra = " INVISIBLE=SKELETON_HAND_FIRE_FX";
    // A full-width bench, so that it fills the close-up's frame; the stove stands in its middle
    // (kX), and the bench says what the stove is, as nothing here is to be solved.
    constexpr int kX = kBenchW / 2;
    // The board reaches above the stovepipe's smoke, which rises some 40 px over its source.
    c.background = Bench(Hex(0x2A2420), kX - 130, 24, 260, 416, [](cairo_t* cr, int, int) {
        RoundedRect(cr, kX - 100, 120, 200, 300, 16);
        FillVertical(cr, 120, 420, Hex(0x3A3A40), Hex(0x16161A));
        RoundedRect(cr, kX - 60, 260, 120, 110, 10);
        SetColor(cr, Hex(0x080808));
        cairo_fill(cr);
        SelectFont(cr, Face::Serif, 20, true);
        // Short lines, above where the HUD's bottom panel rises in the 4:3 view and clear of its
        // right panel, 360 px right of the middle there.
        Label(cr, "The keeper's stove lights itself as you come in.", kX, 560, Hex(0xF4E6C0));
        Label(cr, "Nothing to mend here: back to the bench.", kX, 588, Hex(0xF4E6C0));
    });
    auto flame = [](double a) {
        return [a](cairo_t* cr, int w, int h) {
            Glow(cr, w / 2.0, h * 0.6, w / 2.0, Hex(0xFF8020), a);
            Glow(cr, w / 2.0, h * 0.65, w / 4.0, Hex(0xFFE080), a);
        };
    };
    // The fire's light on the stove and the wall, the stovepipe and its smoke, the coals.
    c.pieces.push_back(Art("EFFECT_FIREPLACE_STOVE", 320, 320, kX, 300, FireLight));
    c.pieces.push_back(Art("LIGHTING_STOVEPIPE", 40, 64, kX, 100, StovePipe));
    c.pieces.push_back(Art("EFFECT_AREASMOKE_STOVEPIPE", 120, 20, kX, 72, [](cairo_t*, int, int) {}));
    c.pieces.push_back(Art("LIGHTING_EMBERS", 100, 24, kX, 354, Embers));
    c.pieces.push_back(Art("SKELETON_HAND_FIRE", 110, 100, kX, 315, flame(1.0)));
    c.pieces.push_back(Art("SKELETON_HAND_FIRE_FX", 160, 150, kX, 305, flame(0.6)));
    c.entry = Art("TO_WORKSHOP_STOVE", 100, 104, 330, 576, Preview(c.background, "Stove"));
    return c;
}

} // namespace WorkshopArt
