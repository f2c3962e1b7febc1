// Writes the lighthouse keeper's workshop and the radio room above it: the two rooms, a close-up
// for each of their puzzles with its script, the texts, the clues on the walls and the hint
// pictures. Runs after makesample, whose language table and script list it extends.
//
//   makeworkshop <data folder>
//
// Then: qelpack for every scene it lists on its last output line.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "sampleart/Writer.h"

using namespace SampleArt;

namespace {

// One puzzle close-up of a room.
struct CloseUp {
    std::string scene;  // scene and script name, e.g. "Radio_TV"
    std::string puzzle; // the name given to PUZZLE=
    std::string host;   // the scene object whose item carries PUZZLE
    std::string flag;   // set when solved
    std::string hostExtra;  // more commands run when the close-up is bound (gates, covers)
    std::string solved;     // more commands of SOLVED (what the solution changes)
    std::string reward;     // an object of the close-up hidden until the puzzle is solved
    std::string items;      // more <item> lines of the close-up's script
    std::vector<Piece> pieces;
    Drawing background;
    std::string solvedAction = "SOLVED"; // the puzzle's report that counts as solved
    std::string extraActions;             // more actions of the INIT item
    std::string solvedBy; // an object whose click reports the solution (puzzles that run no SOLVED)
    Piece entry; // the room's object that leads into the close-up
};

struct RoomPlan {
    std::string scene;   // "Workshop" / "Radio"
    std::string doneFlag; // set once every puzzle of the room is solved
    std::vector<CloseUp> closeUps;
};

// Scene pieces keep their names as plain pointers; names made at run time live here.
const char* Name(const std::string& name)
{
    static std::deque<std::string> names;
    names.push_back(name);
    return names.back().c_str();
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---- Drawing helpers -----------------------------------------------------------------------

// A close-up's backdrop: a dark workbench board with a brass-edged plate where the puzzle sits.
Drawing Bench(Rgb wood, double px, double py, double pw, double ph, Drawing extra = nullptr)
{
    return [=](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Lighter(wood, 0.1), Darker(wood, 0.45));
        for (int i = 0; i < 36; ++i) {
            const double y = Hash(i * 7 + 3) * h;
            cairo_move_to(cr, 0, y);
            cairo_curve_to(cr, w * 0.3, y + 6, w * 0.6, y - 6, w, y + 3);
            cairo_set_source_rgba(cr, 0.1, 0.05, 0.0, 0.2);
            cairo_set_line_width(cr, 1 + Hash(i * 5) * 2);
            cairo_stroke(cr);
        }
        RoundedRect(cr, px, py, pw, ph, 16);
        FillVertical(cr, py, py + ph, Hex(0x3C4048), Hex(0x1C1E24), true);
        SetColor(cr, Hex(0xB08A48));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        if (extra)
            extra(cr, w, h);
    };
}

// A brass knob with a pointer standing up at angle 0 and a ring of twelve marks around it.
void Knob(cairo_t* cr, int w, int h, Rgb face)
{
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0 - 3;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    FillVertical(cr, cy - r, cy + r, Lighter(face, 0.35), Darker(face, 0.4), true);
    SetColor(cr, Hex(0x2A1A08));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - r + 4);
    SetColor(cr, Hex(0xFFF0C0));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy - r + 10, 4, 0, 2 * M_PI);
    SetColor(cr, Hex(0xD03020));
    cairo_fill(cr);
}

// Clock marks round a dial of radius r (drawn on the plate behind a knob).
void DialMarks(cairo_t* cr, double cx, double cy, double r)
{
    SelectFont(cr, Face::Sans, 13, true);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        cairo_move_to(cr, cx + std::sin(a) * (r - 8), cy - std::cos(a) * (r - 8));
        cairo_line_to(cr, cx + std::sin(a) * r, cy - std::cos(a) * r);
        SetColor(cr, Hex(0xE8D8A8));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        Label(cr, std::to_string(i == 0 ? 12 : i), cx + std::sin(a) * (r + 12), cy - std::cos(a) * (r + 12),
              Hex(0xE8D8A8), 1);
    }
}

// A round token with a number or colour.
Drawing Token(Rgb c, const std::string& label)
{
    return [=](cairo_t* cr, int w, int h) {
        const double r = std::min(w, h) / 2.0 - 2;
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
        FillVertical(cr, h / 2.0 - r, h / 2.0 + r, Lighter(c, 0.35), Darker(c, 0.35), true);
        SetColor(cr, Hex(0x201408));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        if (!label.empty()) {
            SelectFont(cr, Face::Serif, r * 0.9, true);
            Label(cr, label, w / 2.0, h / 2.0, Hex(0xFFF6D8), 1.5);
        }
    };
}

// A flat plate (cover, door, screen) with an optional caption.
Drawing Plate(Rgb c, const std::string& label, double size = 22)
{
    return [=](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 10);
        FillVertical(cr, 0, h, Lighter(c, 0.2), Darker(c, 0.35), true);
        SetColor(cr, Hex(0xB08A48));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, i % 2 ? w - 12 : 12, i / 2 ? h - 12 : 12, 3.5, 0, 2 * M_PI);
            SetColor(cr, Hex(0xD8B868));
            cairo_fill(cr);
        }
        if (!label.empty()) {
            SelectFont(cr, Face::Serif, size, true);
            Label(cr, label, w / 2.0, h / 2.0, Hex(0xF1E4C0));
        }
    };
}

// A small lamp of the workshop's tally board, lit or dark.
Drawing TallyLamp(bool lit)
{
    return [=](cairo_t* cr, int w, int h) {
        if (lit)
            Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFD060), 0.8);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 4.0, 0, 2 * M_PI);
        SetColor(cr, lit ? Hex(0xFFF0A0) : Hex(0x3A3020));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x1A1008));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
}

// The room-side object that leads into a close-up: the close-up's own backdrop in small, framed,
// with its caption.
Drawing Preview(Drawing background, std::string label)
{
    return [=](cairo_t* cr, int w, int h) {
        cairo_save(cr);
        RoundedRect(cr, 3, 3, w - 6, h - 6, 8);
        cairo_clip(cr);
        cairo_scale(cr, w / 1024.0, h / 640.0);
        background(cr, 1024, 640);
        cairo_restore(cr);
        RoundedRect(cr, 3, 3, w - 6, h - 6, 8);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_rectangle(cr, 3, h - 24, w - 6, 21);
        cairo_set_source_rgba(cr, 0.1, 0.06, 0.02, 0.75);
        cairo_fill(cr);
        SelectFont(cr, Face::Serif, 13, true);
        Label(cr, label, w / 2.0, h - 13.5, Hex(0xF4E6C0), 1);
    };
}

// A note on the wall the player reads.
Drawing WallNote(const std::string& title)
{
    return [=](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 2, 2, w - 4, h - 4);
        FillVertical(cr, 0, h, Hex(0xF2E8CC), Hex(0xCDBB90), true);
        SetColor(cr, Hex(0x5A4020));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, 8, 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0xC03020));
        cairo_fill(cr);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, 8, 34 + i * 10);
            cairo_line_to(cr, w - 8 - 10 * Hash(i + w), 34 + i * 10);
        }
        cairo_set_source_rgba(cr, 0.2, 0.2, 0.35, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 11, true);
        Label(cr, title, w / 2.0, 22, Hex(0x3A2410), 0);
    };
}

// ---- The puzzles ----------------------------------------------------------------------------

constexpr int kBenchW = 1024, kBenchH = 640;

CloseUp TvPanel()
{
    CloseUp c;
    c.scene = "Radio_Panel";
    c.puzzle = "tvpanel";
    c.host = "CLOSED";
    c.flag = "R_TVPANEL";
    c.solved = " HIDE=CLOSED";
    const int xs[3] = {200, 330, 460};
    c.background = Bench(Hex(0x4A3428), 110, 110, 440, 300, [xs](cairo_t* cr, int, int) {
        // Behind the cover: the set's spare valve lies in its compartment.
        for (int x : xs)
            DialMarks(cr, x, 220, 46);
        RoundedRect(cr, 170, 300, 320, 90, 8);
        SetColor(cr, Hex(0x101014));
        cairo_fill(cr);
        Glow(cr, 330, 345, 40, Hex(0xFFB040), 0.7);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 330, 345, 14, 0, 2 * M_PI);
        SetColor(cr, Hex(0xFFE0A0));
        cairo_fill(cr);
    });
    c.pieces.push_back(Art("CLOSED", 320, 90, 330, 345, Plate(Hex(0x505868), "Sealed")));
    for (int i = 0; i < 3; ++i)
        c.pieces.push_back(Art(Name("DIAL_" + std::to_string(i + 1)), 64, 64, xs[i], 220,
                               [](cairo_t* cr, int w, int h) { Knob(cr, w, h, Hex(0x8A6A3A)); }));
    c.entry = Art("TO_RADIO_PANEL", 140, 100, 300, 430, Preview(c.background, "Panel"));
    return c;
}

CloseUp ELock()
{
    CloseUp c;
    c.scene = "Radio_ELock";
    c.puzzle = "elock";
    c.host = "DOOR_CLOSED";
    c.flag = "R_ELOCK";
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
                               [i](cairo_t* cr, int w, int h) {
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
                               }));
    c.pieces.push_back(Art("DOOR_CLOSED", 460, 380, 330, 270, Plate(Hex(0x4A5060), "Lock cover")));
    c.entry = Art("TO_RADIO_ELOCK", 110, 170, 1110, 420, Preview(c.background, "Lock"));
    return c;
}

CloseUp Computer()
{
    CloseUp c;
    c.scene = "Radio_Terminal";
    c.puzzle = "computer";
    c.host = "BADGE";
    // Drawn by the terminal itself, never by the scene.
    c.hostExtra = " INVISIBLE=AG INVISIBLE=AD INVISIBLE=NO_PANEL INVISIBLE=TARGET_PATTERN INVISIBLE=N1 INVISIBLE=N2 "
                  "INVISIBLE=N3";
    c.flag = "R_COMPUTER";
    c.items = "  <item name=\"POWER\"><action name=\"CLICK\" script=\"HIDE=OFF\"/></item>\n";
    // Screen 40..600 x 40..450, keypad to the right.
    c.background = Bench(Hex(0x2E3036), 30, 30, 590, 440, [](cairo_t* cr, int, int) {
        RoundedRect(cr, 45, 45, 560, 410, 20);
        FillVertical(cr, 45, 455, Hex(0x0A2A1A), Hex(0x041008), false);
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
    c.pieces.push_back(Art("POWER", 90, 60, 900, 580, ButtonArt(Hex(0x803028), "Power", false, false, 18)));
    c.entry = Art("TO_RADIO_TERMINAL", 170, 130, 640, 420, Preview(c.background, "Terminal"));
    return c;
}

CloseUp TokenSwap()
{
    CloseUp c;
    c.scene = "Workshop_Clock";
    c.puzzle = "TokenSwap";
    c.host = "No_Circle";
    c.flag = "W_TOKENSWAP";
    c.items = "  <item name=\"No_Circle\"><action name=\"CLICK\" script=\"HIDE=No_Circle\"/></item>\n";
    c.reward = "CHIME";
    // Eight numbered tokens round a clock face, each home under its own number.
    c.background = Bench(Hex(0x5A3E28), 90, 40, 480, 480, [](cairo_t* cr, int, int) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 330, 280, 210, 0, 2 * M_PI);
        FillVertical(cr, 70, 490, Hex(0xE8DCC0), Hex(0xB8A888));
        SelectFont(cr, Face::Serif, 22, true);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            cairo_new_sub_path(cr);
            cairo_arc(cr, 330 + std::sin(a) * 150, 280 - std::cos(a) * 150, 36, 0, 2 * M_PI);
            SetColor(cr, Hex(0x7A6A50));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            Label(cr, std::to_string(i + 1), 330 + std::sin(a) * 192, 280 - std::cos(a) * 192, Hex(0x3A2A18), 0);
        }
    });
    const Rgb colours[8] = {Hex(0xA03028), Hex(0xC07020), Hex(0xB0A030), Hex(0x408030),
                            Hex(0x308080), Hex(0x304890), Hex(0x703090), Hex(0x905060)};
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        c.pieces.push_back(Art(Name(std::to_string(i + 1)), 66, 66, int(330 + std::sin(a) * 150),
                               int(280 - std::cos(a) * 150), Token(colours[i], std::to_string(i + 1))));
    }
    c.pieces.push_back(Art("CHIME", 120, 120, 330, 280, [](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFE080), 0.9);
        SelectFont(cr, Face::Serif, 20, true);
        Label(cr, "ding!", w / 2.0, h / 2.0, Hex(0x5A3A10), 0);
    }));
    c.pieces.push_back(Art("No_Circle", 480, 480, 330, 280, [](cairo_t* cr, int w, int h) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0x6A5A48), Hex(0x3A3028), true);
        SetColor(cr, Hex(0xB08A48));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 26, true);
        Label(cr, "Lift the glass", w / 2.0, h / 2.0, Hex(0xF4E6C0));
    }));
    c.entry = Art("TO_WORKSHOP_CLOCK", 130, 100, 170, 240, Preview(c.background, "Clock"));
    return c;
}

CloseUp TokenSwap2()
{
    CloseUp c;
    c.scene = "Workshop_Drawer";
    c.puzzle = "TokenSwap2";
    c.host = "1";
    c.flag = "W_TOKENSWAP2";
    c.reward = "DRAWER_OPEN";
    // Eleven wooden blocks in a row, numbered 1 to 11 left to right when home.
    c.background = Bench(Hex(0x6A4A2A), 40, 180, 900, 200, [](cairo_t* cr, int, int) {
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
    c.entry = Art("TO_WORKSHOP_DRAWER", 170, 80, 640, 610, Preview(c.background, "Drawer"));
    return c;
}

CloseUp Weights()
{
    CloseUp c;
    c.scene = "Workshop_Weights";
    c.puzzle = "Weights";
    c.host = "14";
    c.flag = "W_WEIGHTS";
    c.items = "  <item name=\"T14\"><action name=\"CLICK\" script=\"HIDE=T14\"/></item>\n";
    c.reward = "WEIGHTS_CLOCK";
    // Four weights on cords; the brass marks on the case show where each weight's block hangs.
    // A weight's centre is 160 px above its block's middle (pictures 400 tall, blocks 80).
    const int xs[4] = {190, 290, 390, 490};
    const int marks[4] = {85, 180, 180, 85}; // block middles for 14, 23, 28, 31
    c.background = Bench(Hex(0x4A3020), 130, 20, 420, 440, [xs, marks](cairo_t* cr, int, int) {
        cairo_rectangle(cr, 140, 0, 400, 14);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_fill(cr);
        for (int i = 0; i < 4; ++i) {
            RoundedRect(cr, xs[i] - 38, marks[i] - 44, 76, 88, 6);
            SetColor(cr, Hex(0xE0B050));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    });
    const char* names[4] = {"14", "23", "28", "31"};
    const int starts[4] = {60, 100, 100, 60};
    for (int i = 0; i < 4; ++i) {
        const std::string label = names[i];
        c.pieces.push_back(Art(names[i], 64, 400, xs[i], starts[i], [label](cairo_t* cr, int w, int h) {
            cairo_rectangle(cr, w / 2.0 - 2, 0, 4, h - 80);
            SetColor(cr, Hex(0xC8B080));
            cairo_fill(cr);
            RoundedRect(cr, 4, h - 80, w - 8, 78, 8);
            FillVertical(cr, h - 80, h, Hex(0x9A9AA8), Hex(0x40404C), true);
            SetColor(cr, Hex(0x1A1A20));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            SelectFont(cr, Face::Serif, 22, true);
            Label(cr, label, w / 2.0, h - 40, Hex(0xFFF0D0));
        }));
    }
    c.pieces.push_back(Art("WEIGHTS_CLOCK", 160, 70, 800, 520, Plate(Hex(0x806040), "Tick, tock", 20)));
    c.pieces.push_back(Art("T14", 420, 120, 340, 400, Plate(Hex(0x5A4030), "Untie the cord")));
    c.entry = Art("TO_WORKSHOP_WEIGHTS", 100, 170, 80, 420, Preview(c.background, "Weights"));
    return c;
}

CloseUp TokenSwap1()
{
    CloseUp c;
    c.scene = "Workshop_Tray";
    c.puzzle = "TokenSwap1";
    c.host = "Item_1";
    c.flag = "W_TOKENSWAP1";
    c.reward = "TRAY_SORTED";
    // A five-by-five tray of screws, nuts, washers, nails and springs.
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
    c.pieces.push_back(Art("TRAY_SORTED", 200, 70, 800, 520, Plate(Hex(0x806040), "Sorted!", 20)));
    c.entry = Art("TO_WORKSHOP_TRAY", 140, 80, 790, 475, Preview(c.background, "Tray"));
    return c;
}

// A lever of the lever boxes: a knob on a short stem.
Drawing LeverArt(Rgb c, bool lit)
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
void GateSlots(cairo_t* cr, int baseX, int baseY, int dx, int dy, const int gate[9])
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

CloseUp LeverBox1()
{
    CloseUp c;
    c.scene = "Workshop_Gate";
    c.puzzle = "LeverBox1";
    c.host = "LEVER_RED";
    c.flag = "W_LEVERBOX1";
    c.reward = "SPARE_LEVER";
    const int gate[9] = {1, 1, 0, 7, 15, 8, 4, 4, 0};
    // Two columns of coloured sockets: each lever's home is the socket of its colour across.
    c.background = Bench(Hex(0x3A3A40), 100, 40, 340, 420, [gate](cairo_t* cr, int, int) {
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
    });
    const char* names[4] = {"LEVER_RED", "LEVER_GREEN", "LEVER_BLUE", "LEVER_YELLOW"};
    const Rgb colours[4] = {Hex(0xC03028), Hex(0x30A040), Hex(0x3050C0), Hex(0xD0B030)};
    const int starts[4][2] = {{0, 0}, {0, 1}, {2, 0}, {2, 1}};
    for (int i = 0; i < 4; ++i)
        c.pieces.push_back(Art(names[i], 56, 56, 172 + 96 * starts[i][0], 112 + 164 * starts[i][1],
                               LeverArt(colours[i], false)));
    c.pieces.push_back(Art("SPARE_LEVER", 160, 70, 800, 520, Plate(Hex(0x806040), "A spare lever!", 18)));
    c.hostExtra = " INVISIBLE=LEVER_RED INVISIBLE=LEVER_GREEN INVISIBLE=LEVER_BLUE INVISIBLE=LEVER_YELLOW";
    c.entry = Art("TO_WORKSHOP_GATE", 120, 100, 1000, 330, Preview(c.background, "Gate box"));
    return c;
}

CloseUp LeverBox()
{
    CloseUp c;
    c.scene = "Workshop_Levers";
    c.puzzle = "LeverBox";
    c.host = "LEVER";
    c.flag = "W_LEVERBOX";
    c.items = "  <item name=\"TARGET_LEVER\"><action name=\"CLICK\" script=\"IFSET=W_LEVERBOX1 HIDE=TARGET_LEVER "
              "IFCLEAR=W_LEVERBOX1 DIALOG=WORKSHOP_LEVER_MISSING\"/></item>\n";
    c.reward = "LEVERS_OPEN";
    c.hostExtra = " INVISIBLE=LEVER";
    const int bases[3][2] = {{135, 128}, {280, 128}, {428, 128}};
    const int gates[3][9] = {{1, 1, 0, 7, 15, 9, 4, 4, 4}, {0, 1, 0, 2, 15, 8, 0, 4, 0}, {1, 0, 0, 7, 10, 8, 4, 0, 0}};
    c.background = Bench(Hex(0x3A3020), 60, 40, 520, 330, [bases, gates](cairo_t* cr, int, int) {
        for (int i = 0; i < 3; ++i)
            GateSlots(cr, bases[i][0], bases[i][1], 55, 103, gates[i]);
        for (int i = 0; i < 3; ++i) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, bases[i][0] + 55, 420, 16, 0, 2 * M_PI);
            SetColor(cr, Hex(0x302418));
            cairo_fill(cr);
        }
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
    c.pieces.push_back(Art("LEVERS_OPEN", 200, 70, 800, 520, Plate(Hex(0x806040), "The box clicks open", 16)));
    c.pieces.push_back(Art("TARGET_LEVER", 80, 240, 280 + 55, 230, Plate(Hex(0x2A2018), "Empty slot", 12)));
    c.entry = Art("TO_WORKSHOP_LEVERS", 130, 100, 1000, 200, Preview(c.background, "Lever box"));
    return c;
}

CloseUp Scales()
{
    CloseUp c;
    c.scene = "Workshop_Scales";
    c.puzzle = "scales";
    c.host = "BAR";
    c.flag = "W_SCALES";
    c.items = "  <item name=\"TARGET_MAGNET\"><action name=\"CLICK\" script=\"HIDE=TARGET_MAGNET\"/></item>\n";
    c.reward = "SCALES_DONE";
    // Five look-alike brass weights; the rack below wants them heaviest on the left.
    c.background = Bench(Hex(0x4A3A2A), 60, 20, 560, 600, [](cairo_t* cr, int, int) {
        cairo_rectangle(cr, 320, 120, 20, 260);
        FillVertical(cr, 120, 380, Hex(0xB08A48), Hex(0x5A4020));
        cairo_rectangle(cr, 260, 370, 140, 20);
        cairo_fill(cr);
        cairo_rectangle(cr, 90, 500, 480, 16);
        FillVertical(cr, 500, 516, Hex(0x8A6A40), Hex(0x4A3420));
        SelectFont(cr, Face::Serif, 16, true, true);
        Label(cr, "heaviest", 130, 600, Hex(0xF0E0B0));
        Label(cr, "lightest", 530, 600, Hex(0xF0E0B0));
        cairo_move_to(cr, 180, 600);
        cairo_line_to(cr, 480, 600);
        SetColor(cr, Hex(0xF0E0B0));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    c.pieces.push_back(Art("BAR", 360, 16, 330, 130, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 0, 2, w, h - 4, 5);
        FillVertical(cr, 0, h, Hex(0xE0C070), Hex(0x8A6A30));
    }));
    for (const char* pan : {"LEFT", "RIGHT"})
        c.pieces.push_back(Art(pan, 130, 40, std::string(pan) == "LEFT" ? 180 : 480, 270, [](cairo_t* cr, int w, int h) {
            cairo_move_to(cr, 4, 6);
            cairo_curve_to(cr, 20, h, w - 20, h, w - 4, 6);
            cairo_close_path(cr);
            FillVertical(cr, 0, h, Hex(0xE0C070), Hex(0x8A6A30), true);
            SetColor(cr, Hex(0x3A2A10));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }));
    c.pieces.push_back(Art("SCALES_LOW", 40, 40, 330, 395, TallyLamp(false)));
    c.pieces.push_back(Art("SCALES_UP", 40, 40, 330, 110, TallyLamp(false)));
    const char* letters[5] = {"A", "B", "C", "D", "E"};
    for (int k = 0; k < 5; ++k) {
        c.pieces.push_back(Art(Name("S" + std::to_string(k + 1)), 56, 56, 130 + 100 * k, 440,
                               Token(Hex(0xA08040), letters[k])));
        c.pieces.push_back(Art(Name("T" + std::to_string(k + 1)), 56, 56, 130 + 100 * k, 555,
                               [](cairo_t* cr, int w, int h) {
                                   cairo_new_sub_path(cr);
                                   cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
                                   SetColor(cr, Hex(0x2A1A0C));
                                   cairo_fill(cr);
                               }));
    }
    c.pieces.push_back(Art("SCALES_DONE", 200, 70, 820, 520, Plate(Hex(0x806040), "The rack drops open", 16)));
    c.pieces.push_back(Art("TARGET_MAGNET", 120, 60, 330, 180, Plate(Hex(0x903028), "Magnet", 16)));
    c.entry = Art("TO_WORKSHOP_SCALES", 140, 100, 250, 465, Preview(c.background, "Scales"));
    return c;
}

// The bullet lock: a bullet, a small and one or two big rings with openings, on a 3 x 3 board.
Drawing LockRing(double radius, int opening, Rgb c)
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

CloseUp Lock(int layout)
{
    CloseUp c;
    c.scene = layout == 0 ? "Workshop_Lock1" : "Workshop_Lock2";
    c.puzzle = layout == 0 ? "lock1" : "lock2";
    c.host = "BULLET";
    c.flag = layout == 0 ? "W_LOCK1" : "W_LOCK2";
    // The lock stops once open; the piece drawn in its place shows it.
    c.solved = " DISABLE=BULLET";
    c.reward = layout == 0 ? "LOCK1_OPEN" : "LOCK2_OPEN";
    c.background = Bench(Hex(0x3A2E24), 160, 70, 340, 320, [](cairo_t* cr, int, int) {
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
    c.pieces.push_back(Art("OK", 120, 44, 0, -200, ButtonArt(Hex(0x5A4030), "", false, false)));
    c.pieces.push_back(Art("OK_HIGHLIGHT", 120, 44, 0, -200, ButtonArt(Hex(0x5A4030), "", true, false)));
    c.pieces.push_back(Art("OK_PRESSED", 120, 44, 0, -200, ButtonArt(Hex(0x5A4030), "", false, true)));
    c.pieces.push_back(Art(layout == 0 ? "LOCK1_OPEN" : "LOCK2_OPEN", 200, 70, 800, 520,
                           Plate(Hex(0x806040), "Unlocked", 20)));
    c.entry = layout == 0 ? Art("TO_WORKSHOP_LOCK1", 100, 90, 530, 470, Preview(c.background, "Lock"))
                          : Art("TO_WORKSHOP_LOCK2", 100, 90, 650, 470, Preview(c.background, "Lock"));
    return c;
}

// A toothed wheel of radius r (to the tips) with a hub.
Drawing Gear(double r, int teeth, Rgb c)
{
    return [=](cairo_t* cr, int w, int h) {
        const double cx = w / 2.0, cy = h / 2.0;
        for (int i = 0; i < 2 * teeth; ++i) {
            const double a = i * M_PI / teeth;
            const double rr = i % 2 ? r - 6 : r;
            if (i == 0)
                cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
            else
                cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        cairo_close_path(cr);
        FillVertical(cr, cy - r, cy + r, Lighter(c, 0.3), Darker(c, 0.35), true);
        SetColor(cr, Hex(0x1A1208));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * M_PI);
        SetColor(cr, Darker(c, 0.5));
        cairo_fill(cr);
        cairo_move_to(cr, cx, cy - r * 0.55);
        cairo_line_to(cr, cx, cy - r * 0.3);
        SetColor(cr, Hex(0xFFF0C0));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    };
}

// The rods of the gear board: a chain of three from the red gear to the green one, the rest spare.
struct RodPlace {
    const char* name;
    int x, y;
};
const RodPlace kRods[16] = {
    {"ROD_1", 200, 240},  {"ROD_2", 280, 240},  {"ROD_3", 360, 240},  {"ROD_4", 130, 90},
    {"ROD_5", 240, 90},   {"ROD_6", 350, 90},   {"ROD_7", 460, 90},   {"ROD_8", 560, 90},
    {"ROD_9", 130, 400},  {"ROD_10", 240, 400}, {"ROD_11", 350, 400}, {"ROD_12", 460, 400},
    {"ROD_14", 560, 400}, {"ROD_15", 560, 240}, {"ROD_16", 90, 160},  {"ROD_17", 600, 160},
};

CloseUp Gears()
{
    CloseUp c;
    c.scene = "Workshop_Gears";
    c.puzzle = "gears";
    c.host = "STATIC";
    c.flag = "W_GEARS";
    c.hostExtra = " DISABLE=MESSAGE_PART INVISIBLE=MESSAGE_PART";
    c.items = "  <item name=\"PANEL\"><action name=\"CLICK\" script=\"HIDE=PANEL\"/></item>\n";
    c.solvedBy = "MESSAGE_PART";
    c.reward = "GEARS_DONE";
    c.background = Bench(Hex(0x3A3024), 40, 30, 600, 440, [](cairo_t* cr, int, int) {
        SelectFont(cr, Face::Serif, 15, true, true);
        Label(cr, "The red wheel turns; make the green one turn too.", 340, 460, Hex(0xF0E0B0));
    });
    for (const RodPlace& r : kRods)
        c.pieces.push_back(Art(r.name, 16, 16, r.x, r.y, Token(Hex(0x909098), "")));
    c.pieces.push_back(Art("GEAR_RED", 92, 92, 120, 240, Gear(44, 14, Hex(0xB03028))));
    c.pieces.push_back(Art("GEAR_GREEN", 92, 92, 440, 240, Gear(44, 14, Hex(0x30903A))));
    for (int i = 1; i <= 3; ++i)
        c.pieces.push_back(Art(Name("GEAR_BIG_" + std::to_string(i)), 92, 92, 0, -200, Gear(44, 14, Hex(0xA08850))));
    for (int i = 1; i <= 4; ++i)
        c.pieces.push_back(Art(Name("GEAR_SMALL_" + std::to_string(i)), 56, 56, 0, -200, Gear(26, 9, Hex(0x8A8A92))));
    c.pieces.push_back(Art("STATIC", 10, 10, 0, -200, [](cairo_t*, int, int) {}));
    c.pieces.push_back(Art("MESSAGE_PART", 60, 60, 440, 240, [](cairo_t* cr, int w, int h) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0xF0E0B0), Hex(0xC0A060), true);
        SetColor(cr, Hex(0x3A2410));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 11, true);
        Label(cr, "PULL", w / 2.0, h / 2.0, Hex(0x3A2410), 0);
    }));
    c.pieces.push_back(Art("GEARS_DONE", 200, 70, 820, 520, Plate(Hex(0x806040), "A hatch springs open", 16)));
    c.pieces.push_back(Art("PANEL", 600, 440, 340, 250, Plate(Hex(0x5A4230), "Slide the cover off", 24)));
    c.entry = Art("TO_WORKSHOP_GEARS", 160, 110, 620, 200, Preview(c.background, "Gear board"));
    return c;
}

CloseUp Fuses()
{
    CloseUp c;
    c.scene = "Workshop_Fuses";
    c.puzzle = "fuses";
    c.host = "CURSOR_FUSE";
    c.flag = "W_FUSES";
    c.items = "  <item name=\"SPARE_FUSE\"><action name=\"CLICK\" script=\"HIDE=SPARE_FUSE SET=FUSE_SET "
              "SHOW=STATIC_2_3\"/></item>\n";
    c.reward = "FUSES_DONE";
    // Sockets STATIC_row_column; the numbers say how many fuses each column and row wants.
    const int columnWants[4] = {2, 2, 1, 3}, rowWants[4] = {1, 2, 3, 2};
    c.background = Bench(Hex(0x2E2E34), 60, 30, 540, 420, [columnWants, rowWants](cairo_t* cr, int, int) {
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
    c.pieces.push_back(Art("SPARE_FUSE", 60, 36, 760, 300, fuse));
    c.pieces.push_back(Art("FUSES_DONE", 200, 70, 820, 520, Plate(Hex(0x806040), "The lights hum", 18)));
    c.entry = Art("TO_WORKSHOP_FUSES", 120, 110, 790, 200, Preview(c.background, "Fuse box"));
    return c;
}

CloseUp Bricks1()
{
    CloseUp c;
    c.scene = "Workshop_Bars";
    c.puzzle = "bricks1";
    c.host = "Krishka";
    c.flag = "W_BRICKS1";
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
    c.pieces.push_back(Art("BARS_DONE", 200, 70, 820, 520, Plate(Hex(0x806040), "The bars are stowed", 16)));
    c.pieces.push_back(Art("Krishka", 496, 294, 318, 237, Plate(Hex(0x4A4A52), "Lift the lid", 24)));
    c.entry = Art("TO_WORKSHOP_BARS", 130, 90, 860, 620, Preview(c.background, "Bar case"));
    return c;
}

// The wheel's places, clockwise from the top: big or small, out or in (what the blueprint shows).
const bool kWheelBig[8] = {true, false, false, true, false, true, true, false};
const bool kWheelOut[8] = {true, true, false, false, true, false, true, false};

// A spoke of the wheel, standing up from the hub; big spokes are broader.
Drawing Spoke(bool bigOne)
{
    return [=](cairo_t* cr, int w, int h) {
        // Only the outer part is drawn: the inner end stays clear of the hub's button.
        const double half = bigOne ? w / 2.0 - 2 : w / 4.0, inner = h * 0.62;
        cairo_move_to(cr, w / 2.0 - half, inner);
        cairo_line_to(cr, w / 2.0 - half * 0.7, 4);
        cairo_line_to(cr, w / 2.0 + half * 0.7, 4);
        cairo_line_to(cr, w / 2.0 + half, inner);
        cairo_close_path(cr);
        FillVertical(cr, 0, inner, bigOne ? Hex(0xD8B060) : Hex(0x90A0B0), bigOne ? Hex(0x7A5A20) : Hex(0x405060), true);
        SetColor(cr, Hex(0x1A1208));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
}

// The wheel pattern as a drawing: eight spokes round a hub, big ones broad, out ones long.
void WheelPattern(cairo_t* cr, double cx, double cy, double scale)
{
    for (int i = 0; i < 8; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, i * M_PI / 4);
        const double len = (kWheelOut[i] ? 1.0 : 0.61) * 60 * scale, half = (kWheelBig[i] ? 14 : 7) * scale;
        cairo_rectangle(cr, -half, -len - 12 * scale, 2 * half, len);
        SetColor(cr, kWheelBig[i] ? Hex(0x9A6A20) : Hex(0x405870));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, 14 * scale, 0, 2 * M_PI);
    SetColor(cr, Hex(0x302010));
    cairo_fill(cr);
}

CloseUp Wheel()
{
    CloseUp c;
    c.scene = "Workshop_Wheel";
    c.puzzle = "Wheel";
    c.host = "CENTRAL_PART";
    c.flag = "W_WHEEL";
    c.reward = "WHEEL_DONE";
    // The hub sits at (311 + half a spoke's width, 244); spokes are 40 x 130.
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
    c.pieces.push_back(Art("WHEEL_DONE", 200, 70, 820, 520, Plate(Hex(0x806040), "The wheel locks in", 16)));
    c.entry = Art("TO_WORKSHOP_WHEEL", 120, 100, 400, 465, Preview(c.background, "Wheel"));
    WriteDrawing("Data/pics/WHEELSOLUTION_HINT.png", 200, 170, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 4, 4, w - 8, h - 8);
        FillVertical(cr, 0, h, Hex(0xD8E4F0), Hex(0xA8B8D0), true);
        SetColor(cr, Hex(0x203060));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        WheelPattern(cr, w / 2.0, h / 2.0 + 4, 0.85);
    });
    return c;
}

CloseUp Radio()
{
    CloseUp c;
    c.scene = "Radio_Set";
    c.puzzle = "radio";
    c.host = "HANDLE";
    c.flag = "R_RADIO";
    c.reward = "RADIO_DONE";
    c.items = "  <item name=\"SEL_1\"><action name=\"CLICK\" script=\"CMD=1\"/></item>\n"
              "  <item name=\"SEL_2\"><action name=\"CLICK\" script=\"CMD=2\"/></item>\n"
              "  <item name=\"SEL_3\"><action name=\"CLICK\" script=\"CMD=3\"/></item>\n";
    // Three tuning disks, numbered 0-9 clockwise; the red index above each reads the setting.
    c.background = Bench(Hex(0x3A2A20), 60, 60, 560, 420, [](cairo_t* cr, int, int) {
        RoundedRect(cr, 80, 80, 520, 380, 20);
        FillVertical(cr, 80, 460, Hex(0x6A4A2A), Hex(0x3A2612));
        for (int i = 0; i < 3; ++i) {
            const double x = 170 + 160 * i;
            cairo_move_to(cr, x - 10, 128);
            cairo_line_to(cr, x + 10, 128);
            cairo_line_to(cr, x, 146);
            cairo_close_path(cr);
            SetColor(cr, Hex(0xE03020));
            cairo_fill(cr);
        }
    });
    for (int i = 0; i < 3; ++i)
        c.pieces.push_back(Art(Name("DISK_" + std::to_string(i + 1)), 130, 130, 170 + 160 * i, 215,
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
    c.pieces.push_back(Art("HANDLE", 90, 90, 330, 390, [](cairo_t* cr, int w, int h) {
        Knob(cr, w, h, Hex(0x6A6A70));
    }));
    for (int i = 0; i < 3; ++i)
        c.pieces.push_back(Art(Name("SEL_" + std::to_string(i + 1)), 70, 34, 170 + 160 * i, 310,
                               ButtonArt(Hex(0x5A4030), "Dial " + std::to_string(i + 1), false, false, 14)));
    c.pieces.push_back(Art("RADIO_DONE", 200, 70, 820, 520, Plate(Hex(0x806040), "The set crackles alive", 16)));
    c.entry = Art("TO_RADIO_SET", 190, 120, 880, 420, Preview(c.background, "Radio set"));
    WriteDrawing("Data/pics/Calendar_hint.png", 180, 190, [](cairo_t* cr, int w, int h) {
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

// The wire board: a circuit picture cut into 19 tiles (5 x 4, the last corner missing).
constexpr int kTile = 60, kTilesX = 5;
void CircuitPicture(cairo_t* cr)
{
    cairo_rectangle(cr, 0, 0, kTile * 5, kTile * 4);
    FillVertical(cr, 0, kTile * 4, Hex(0x1E5A3A), Hex(0x0E3020));
    const Rgb colours[4] = {Hex(0xE04030), Hex(0xF0C030), Hex(0x40A0F0), Hex(0xF0F0F0)};
    for (int k = 0; k < 4; ++k) {
        cairo_move_to(cr, 0, 30 + k * 60);
        for (int s = 1; s <= 10; ++s)
            cairo_line_to(cr, s * 30, 30 + k * 60 + ((s + k) % 3 - 1) * 18);
        SetColor(cr, colours[k]);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 12; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 20 + Hash(i) * 260, 20 + Hash(i + 40) * 200, 5, 0, 2 * M_PI);
        SetColor(cr, Hex(0xC0A050));
        cairo_fill(cr);
    }
}

CloseUp SwapWires()
{
    CloseUp c;
    c.scene = "Radio_Radar";
    c.puzzle = "SwapWires";
    c.host = "EFFECT_GLOW";
    // The screen shows noise until the radar is mended; the class swaps the two from then on.
    c.hostExtra = " IFCLEAR=RADAR_FIXED HIDENOW=MAP";
    c.flag = "R_SWAPWIRES";
    // The wires mended, the radar runs; tuned to the ship's pair, it shows the ship.
    c.solvedAction = "SOLVED2";
    c.extraActions = "    <action name=\"SOLVED\" script=\"SET=RADAR_FIXED\"/>\n";
    c.reward = "RADAR_DONE";
    c.items = "  <item name=\"BACK_PANEL\"><action name=\"CLICK\" script=\"HIDE=BACK_PANEL SET=PLAY_SWAP_WIRES\"/></item>\n";
    c.background = Bench(Hex(0x2E3036), 40, 20, 560, 450, [](cairo_t* cr, int, int) {
        SelectFont(cr, Face::Sans, 13, true);
        Label(cr, "BAND", 114, 30, Hex(0xE0E0E0));
        Label(cr, "CHANNEL", 533, 30, Hex(0xE0E0E0));
        for (double x : {114.0, 533.0}) {
            RoundedRect(cr, x - 40, 42, 80, 32, 6);
            SetColor(cr, Hex(0xD8D0B8));
            cairo_fill(cr);
        }
        cairo_rectangle(cr, 170, 150, kTile * 5, kTile * 4);
        SetColor(cr, Hex(0x0A0A0C));
        cairo_fill(cr);
        // The radar screen beside the board.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 800, 240, 150, 0, 2 * M_PI);
        FillVertical(cr, 90, 390, Hex(0x103018), Hex(0x061008));
    });
    for (int t = 0; t < 19; ++t) {
        const int col = t % kTilesX, row = t / kTilesX;
        c.pieces.push_back(Art(Name("P" + std::to_string(t + 1)), kTile - 2, kTile - 2, 170 + kTile * col + kTile / 2,
                               150 + kTile * row + kTile / 2, [col, row](cairo_t* cr, int, int) {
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
    c.pieces.push_back(Art("MAP", 280, 280, 800, 240, [](cairo_t* cr, int w, int h) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0x60FF90), 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The coast and the lighthouse point, and the ship's blip outside the rocks.
        cairo_move_to(cr, 20, 200);
        cairo_curve_to(cr, 90, 160, 130, 220, 200, 150);
        cairo_curve_to(cr, 230, 130, 250, 150, 270, 120);
        SetColor(cr, Hex(0x60FF90));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        Glow(cr, 110, 80, 16, Hex(0xFFFF80), 1);
    }));
    c.pieces.push_back(Art("EFFECT_GLOW", 280, 280, 800, 240, [](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0x40FF80), 0.25);
    }));
    c.pieces.push_back(Art("RADAR_DONE", 220, 70, 800, 520, Plate(Hex(0x806040), "The ship is on the screen", 15)));
    c.pieces.push_back(Art("BACK_PANEL", 310, 250, 320, 270, Plate(Hex(0x50545C), "Unscrew the back", 20)));
    c.entry = Art("TO_RADIO_RADAR", 150, 120, 130, 430, Preview(c.background, "Radar"));
    WriteDrawing("Data/pics/freq_hint.png", 190, 120, [](cairo_t* cr, int w, int h) {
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

// The stove's flame, lit by the keeper's mechanism when the workshop is entered: an effect, no
// puzzle to solve.
CloseUp Stove()
{
    CloseUp c;
    c.scene = "Workshop_Stove";
    c.puzzle = "MechanismFX";
    c.host = "SKELETON_HAND_FIRE";
    c.flag = "";
    c.hostExtra = " INVISIBLE=SKELETON_HAND_FIRE_FX";
    c.background = Bench(Hex(0x2A2420), 200, 60, 260, 380, [](cairo_t* cr, int, int) {
        RoundedRect(cr, 230, 120, 200, 300, 16);
        FillVertical(cr, 120, 420, Hex(0x3A3A40), Hex(0x16161A));
        RoundedRect(cr, 270, 260, 120, 110, 10);
        SetColor(cr, Hex(0x080808));
        cairo_fill(cr);
    });
    auto flame = [](double a) {
        return [a](cairo_t* cr, int w, int h) {
            Glow(cr, w / 2.0, h * 0.6, w / 2.0, Hex(0xFF8020), a);
            Glow(cr, w / 2.0, h * 0.65, w / 4.0, Hex(0xFFE080), a);
        };
    };
    c.pieces.push_back(Art("SKELETON_HAND_FIRE", 110, 100, 330, 315, flame(1.0)));
    c.pieces.push_back(Art("SKELETON_HAND_FIRE_FX", 160, 150, 330, 305, flame(0.6)));
    c.entry = Art("TO_WORKSHOP_STOVE", 100, 150, 1215, 640, Preview(c.background, "Stove"));
    return c;
}

// The operator's old screen game: red viruses bounce in a dish; bubbles of antidote grown in the
// gaps fall and pin them.
CloseUp Virus()
{
    CloseUp c;
    c.scene = "Radio_Screen";
    c.puzzle = "Virus";
    c.host = "SELECTION";
    c.flag = "R_VIRUS";
    c.reward = "VIRUS_DONE";
    c.background = Bench(Hex(0x26282E), 5, 0, 625, 470, [](cairo_t* cr, int, int) {
        cairo_rectangle(cr, 15, 10, 605, 450);
        FillVertical(cr, 10, 460, Hex(0x0C1A24), Hex(0x04080C));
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
    });
    // Bodies are drawn scaled from 480 px pictures.
    c.pieces.push_back(Art("VIDEO_VIRUS_3", 480, 480, 0, -600, [](cairo_t* cr, int w, int h) {
        const double cx = w / 2.0, cy = h / 2.0;
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + std::cos(a) * 230, cy + std::sin(a) * 230);
        }
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 26);
        cairo_stroke(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, 170, 0, 2 * M_PI);
        SetColor(cr, Hex(0xFFFFFF));
        cairo_fill(cr);
    }));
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
    c.pieces.push_back(Art("VIRUS_DONE", 200, 70, 820, 520, Plate(Hex(0x806040), "All pinned down!", 18)));
    c.entry = Art("TO_RADIO_SCREEN", 130, 100, 460, 430, Preview(c.background, "Old screen"));
    return c;
}

// ---- Rooms ------------------------------------------------------------------------------

// Writes a close-up: background, scene, script.
void WriteCloseUp(const RoomPlan& room, const CloseUp& c)
{
    WriteDrawing("Data/" + c.scene + "/" + c.scene + "_bg.png", kBenchW, kBenchH, c.background);
    WriteScene(c.scene, c.pieces);
    std::string solved = "SET=" + c.flag;
    std::string all;
    for (const CloseUp& other : room.closeUps)
        if (!other.flag.empty())
            all += " IFSET=" + other.flag;
    solved += all + " SET=" + room.doneFlag + c.solved;
    std::string bind = c.hostExtra;
    if (!c.reward.empty()) {
        solved += " SHOW=" + c.reward;
        bind += " IFCLEAR=" + c.flag + " HIDENOW=" + c.reward;
    }
    std::string text = "<?xml version=\"1.0\"?>\n<items>\n";
    text += "  <item name=\"INIT\" script=\"PARENT=" + Upper(room.scene) + "\">\n";
    if (!c.flag.empty())
        text += "    <action name=\"" + c.solvedAction + "\" script=\"" + solved + "\"/>\n";
    text += c.extraActions + "  </item>\n";
    text += "  <item name=\"" + c.host + "\" script=\"PUZZLE=" + c.puzzle + bind + "\"/>\n";
    if (!c.solvedBy.empty())
        text += "  <item name=\"" + c.solvedBy + "\"><action name=\"CLICK\" script=\"" + solved + "\"/></item>\n";
    text += c.items;
    text += "</items>\n";
    WriteText("Data/Scripts/" + c.scene + ".xml", text);
}

// A room's script: the way back, the close-ups, the tally lamps lit on entry, extra items.
void WriteRoomScript(const RoomPlan& room, const std::string& back, const std::string& items)
{
    std::string enter;
    int lamp = 0;
    for (const CloseUp& c : room.closeUps)
        if (!c.flag.empty())
            enter += std::string(enter.empty() ? "" : " ") + "IFSET=" + c.flag + " SHOWNOW=" + Upper(room.scene) +
                     "_LAMP_" + std::to_string(++lamp);
    std::string text = "<?xml version=\"1.0\"?>\n<items>\n";
    text += "  <item name=\"INIT\" script=\"INDOOR\">\n    <action name=\"ENTER\" script=\"" + enter +
            "\"/>\n  </item>\n";
    text += "  <item name=\"NAV_BACK\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"NAV=" + back +
            "\"/></item>\n";
    for (const CloseUp& c : room.closeUps)
        text += "  <item name=\"" + std::string(c.entry.name) +
                "\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"NAV=" + Upper(c.scene) +
                "\"/></item>\n";
    text += items;
    text += "</items>\n";
    WriteText("Data/Scripts/" + room.scene + ".xml", text);
}

// The tally board: one lamp a puzzle, lit once it is solved.
// The puzzles a room counts (effects have no flag).
int Counted(const RoomPlan& room)
{
    int n = 0;
    for (const CloseUp& c : room.closeUps)
        n += !c.flag.empty();
    return n;
}

void AddTally(const RoomPlan& room, std::vector<Piece>& pieces, int x, int y)
{
    const int n = Counted(room);
    pieces.push_back(Art(Name(Upper(room.scene) + "_TALLY"), 34 * n + 20, 44, x, y,
                         [n](cairo_t* cr, int w, int h) {
                             RoundedRect(cr, 2, 2, w - 4, h - 4, 8);
                             FillVertical(cr, 0, h, Hex(0x4A3A28), Hex(0x22180E), true);
                             SetColor(cr, Hex(0xB08A48));
                             cairo_set_line_width(cr, 2);
                             cairo_stroke(cr);
                             for (int i = 0; i < n; ++i) {
                                 cairo_save(cr);
                                 cairo_translate(cr, 10 + 34 * i, 5);
                                 TallyLamp(false)(cr, 34, 34);
                                 cairo_restore(cr);
                             }
                         }));
    for (int i = 0; i < n; ++i)
        pieces.push_back(Art(Name(Upper(room.scene) + "_LAMP_" + std::to_string(i + 1)), 34, 34,
                             x - (34 * n + 20) / 2 + 10 + 34 * i + 17, y, TallyLamp(true)));
}

std::string gLang;
std::string gScripts;

void Text(const std::string& id, const std::string& text)
{
    gLang += "  <string name=\"" + id + "\" val=\"" + text + "\"/>\n";
}

void WriteRadioRoom()
{
    RoomPlan room{"Radio", "RADIO_DONE", {TvPanel(), ELock(), Computer(), Radio(), SwapWires(), Virus()}};
    for (const CloseUp& c : room.closeUps)
        WriteCloseUp(room, c);
    WriteDrawing("Data/Radio/Radio_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        Room(cr, w, h, Hex(0x3A4A5A), Hex(0x4A3A2A), true);
        // The long radio desk.
        cairo_rectangle(cr, 180, 470, 900, 40);
        FillVertical(cr, 470, 510, Hex(0x6A4A2A), Hex(0x3A2814));
        cairo_rectangle(cr, 200, 510, 20, 160);
        cairo_rectangle(cr, 1040, 510, 20, 160);
        SetColor(cr, Hex(0x2A1C10));
        cairo_fill(cr);
    });
    std::vector<Piece> pieces{BackPlaque()};
    for (const CloseUp& c : room.closeUps)
        pieces.push_back(c.entry);
    pieces.push_back(Art("NOTE_TVSIGNS", 90, 110, 470, 230, WallNote("Panel")));
    pieces.push_back(Art("NOTE_TERMINAL", 90, 110, 620, 230, WallNote("Terminal")));
    pieces.push_back(Art("CALENDAR", 100, 120, 1140, 220, WallNote("Calendar")));
    pieces.push_back(Art("NOTE_FREQ", 90, 110, 180, 220, WallNote("Ship")));
    AddTally(room, pieces, 640, 60);
    WriteScene("Radio", pieces);
    std::string hide;
    for (int i = 0; i < Counted(room); ++i)
        hide += std::string(hide.empty() ? "" : " ") + "HIDENOW=RADIO_LAMP_" + std::to_string(i + 1);
    WriteRoomScript(
        room, "WORKSHOP",
        "  <item name=\"RADIO_TALLY\" script=\"" + hide + "\"/>\n"
        "  <item name=\"NOTE_TVSIGNS\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"DIALOG=RADIO_NOTE_TVSIGNS SET=TVSIGNS\"/></item>\n"
        "  <item name=\"NOTE_TERMINAL\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"DIALOG=RADIO_NOTE_TERMINAL\"/></item>\n"
        "  <item name=\"CALENDAR\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"DIALOG=RADIO_CALENDAR SET=12_CABIN_ZI_1\"/></item>\n"
        "  <item name=\"NOTE_FREQ\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"DIALOG=RADIO_NOTE_FREQ SET=HAVE_FREQ\"/></item>\n");
    Text("RADIO_CALENDAR", "The operator's calendar. Three calling days are circled in red, numbered one to three: the third, the seventh and the first. The radio's dials read 0 to 9.");
    Text("RADIO_NOTE_FREQ", "A telegram form: 'The supply ship listens on band 16, channel 130. Mend the radar first.'");
    Text("VIRUS_INSTRUCTIONS", "Click to grow a bubble of antidote and click again to let it fall. A virus touching a growing bubble bursts it. Pin every virus down.");
    Text("SWAP_WIRES_INSTRUCTIONS", "Click two tiles to swap them until the circuit is whole. Then tune the band and channel knobs to the ship.");
    Text("RADIO_NOTE_TVSIGNS", "A card pinned over the set: 'Panel dials, read like a clock face: the first at nine, the second at five, the third at two.'");
    Text("RADIO_NOTE_TERMINAL", "The operator's reminder: 'Terminal access code 5826. Switch the power on first!'");
    Text("TVSIGNS_COMBINATION", "The dials want a combination. Perhaps the operator wrote it down somewhere in the room.");
    Text("ELOCK_INSTRUCTIONS", "Click two bars to swap them. Bring every bar to the yellow mark on its rail.");
    for (const CloseUp& c : room.closeUps)
        gScripts += "  <script name=\"" + c.scene + "\"/>\n";
    gScripts += "  <script name=\"Radio\"/>\n";
}

void WriteWorkshop()
{
    RoomPlan room{"Workshop", "WORKSHOP_DONE", {TokenSwap(), TokenSwap2(), Weights(), TokenSwap1(), LeverBox1(), LeverBox(), Scales(), Lock(0), Lock(1), Gears(), Fuses(), Bricks1(), Wheel(), Stove()}};
    for (const CloseUp& c : room.closeUps)
        WriteCloseUp(room, c);
    WriteDrawing("Data/Workshop/Workshop_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        Room(cr, w, h, Hex(0x5A4632), Hex(0x5A4A3A), false);
        // The long workbench.
        cairo_rectangle(cr, 120, 520, 1040, 36);
        FillVertical(cr, 520, 556, Hex(0x8A6A40), Hex(0x4A3420));
        cairo_rectangle(cr, 150, 556, 24, 150);
        cairo_rectangle(cr, 1110, 556, 24, 150);
        SetColor(cr, Hex(0x2A1C10));
        cairo_fill(cr);
        // A pegboard of tools.
        cairo_rectangle(cr, 440, 120, 400, 220);
        FillVertical(cr, 120, 340, Hex(0x9A8060), Hex(0x6A5438));
        for (int y = 135; y < 340; y += 20)
            for (int x = 455; x < 840; x += 20) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, 2, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
                cairo_fill(cr);
            }
    });
    std::vector<Piece> pieces{BackPlaque()};
    for (const CloseUp& c : room.closeUps)
        pieces.push_back(c.entry);
    pieces.push_back(Art("BLUEPRINT", 150, 120, 340, 200, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 2, 2, w - 4, h - 4);
        FillVertical(cr, 0, h, Hex(0x3A5A9A), Hex(0x203A70), true);
        SetColor(cr, Hex(0xE0E8F0));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 0, 0);
        WheelPattern(cr, w / 2.0, h / 2.0 + 4, 0.6);
        cairo_restore(cr);
    }));
    pieces.push_back(Art("TO_RADIO", 140, 240, 1180, 330, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 8, 8, w - 16, h - 8);
        FillVertical(cr, 0, h, Hex(0x4A3A2A), Hex(0x2A1E14), true);
        SetColor(cr, Hex(0x1A1008));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 16, true);
        Label(cr, "Radio room", w / 2.0, 40, Hex(0xF1E4C0));
        DirectionArrow(cr, w, h, -M_PI / 2);
    }));
    AddTally(room, pieces, 640, 60);
    WriteScene("Workshop", pieces);
    std::string hide;
    for (int i = 0; i < Counted(room); ++i)
        hide += std::string(hide.empty() ? "" : " ") + "HIDENOW=WORKSHOP_LAMP_" + std::to_string(i + 1);
    WriteRoomScript(room, "LIGHTHOUSE",
                    "  <item name=\"WORKSHOP_TALLY\" script=\"" + hide + "\"/>\n"
                    "  <item name=\"BLUEPRINT\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"DIALOG=WORKSHOP_BLUEPRINT SET=WHEELSOLUTION\"/></item>\n"
                    "  <item name=\"TO_RADIO\" script=\"CURSOR=up\"><action name=\"CLICK\" script=\"NAV=RADIO\"/></item>\n");
    Text("WEIGHTS_INSTRUCTIONS", "Drag the weights up and down: each pulls its neighbour the other way. Hang every block in its brass frame.");
    Text("TOKENSWAP_INSTRUCTIONS", "Click two pieces to swap them. No row and no column may hold two pieces alike.");
    Text("LEVERBOX_INSTRUCTIONS", "Drag a lever along its slot; the others follow where they can. Light all three lamps.");
    Text("WORKSHOP_LEVER_MISSING", "The middle lever is missing. The gate box on the bench has a spare one locked inside.");
    Text("SCALES_INSTRUCTIONS", "Weigh the weights on the scales, then set them on the rack from the heaviest on the left to the lightest on the right.");
    Text("LOCK_PUZZLE_INSTRUCTIONS", "Drag the bullet from cell to cell. Rings let it in only through their openings and move with it. Bring the bullet, the small ring and the big red ring together.");
    Text("GEARS_PUZZLE_INSTRUCTIONS", "Click a gear to pick it up and click a free rod to set it down. Join the red wheel to the green one.");
    Text("FUSES_INSTRUCTIONS", "Click a fuse to take it and click an empty socket to put it in. Each number says how many fuses its row or column needs.");
    Text("FUSE_MISSED", "One fuse is missing. There is a spare one somewhere on the bench.");
    Text("BRICKS1_INSTRUCTIONS", "Slide every bar along its length into its slot.");
    Text("WORKSHOP_BLUEPRINT", "The keeper's blueprint of the wheel: broad and narrow spokes, some pushed out and some drawn in. A copy stays at hand.");
    Text("WHEEL_INSTRUCTIONS", "Click two spokes to swap them; the red hub button turns which spokes stand out. Match the blueprint.");
    Text("NEED_WHEELSOLUTION", "The keeper drew this wheel somewhere. A blueprint would help.");
    Text("CIRCLESWAP_INSTRUCTIONS", "Click two tokens to swap them. Every token belongs under its own number.");
    for (const CloseUp& c : room.closeUps)
        gScripts += "  <script name=\"" + c.scene + "\"/>\n";
    gScripts += "  <script name=\"Workshop\"/>\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeworkshop <data folder>\n");
        return 2;
    }
    gTool = "makeworkshop";
    gRoot = argv[1];
    WriteWorkshop();
    WriteRadioRoom();
    AppendToXml("Data/Lang/Eng/lang.xml", "</variables>", gLang);
    AppendToXml("Data/Scripts/all.xml", "</scripts>", gScripts);
    if (!gOk)
        return 1;
    std::printf("makeworkshop: wrote %s\n", gRoot.string().c_str());
    std::string scenes;
    for (const std::string& scene : gScenes)
        scenes += " " + scene;
    std::printf("makeworkshop: scenes to pack:%s\n", scenes.c_str());
    return 0;
}
