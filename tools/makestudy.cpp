// The keeper's study and the cellar under it: two rooms of puzzle close-ups, their clues, texts
// and scripts, added to the sample game that makesample wrote.
//
//   makestudy <data folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sampleart/JournalClues.h"
#include "sampleart/OnOffLock.h"
#include "sampleart/Writer.h"

using namespace SampleArt;

namespace {

// A puzzle close-up of one of the two rooms.
struct CloseUp {
    std::string scene;    // scene and script name, e.g. "Study_Safe"
    std::string room;     // "STUDY" or "CELLAR"
    std::string puzzle;   // the name given to PUZZLE=
    std::string carrier;  // the scene object whose item carries PUZZLE
    std::string bind;     // more commands run with PUZZLE (gates, hidden parts)
    std::string solved;   // commands of SOLVED besides the flags
    std::string flag;     // set once SOLVED ran
    std::string spot;     // the room's object leading to it
    std::string extraItems; // more script items of the close-up (clue notes, levers)
    std::string setUp = {}; // commands run before PUZZLE (a start of the scene's own)
    std::string hold = {};  // seconds the solved board stays in view before the way back, or
                            // kUntilBack: until the player takes the close-up's own way back
};

// A close-up's hold that lasts until the player leaves by its way back.
const char* const kUntilBack = "back";

// Objects left out of a close-up's picture on its spot in the room (those the puzzle hides or
// draws itself): a name prefix, "*suffix", or "*" for all.
struct Unseen {
    std::string scene;
    std::vector<std::string> patterns;
};
const Unseen kUnseen[] = {
    {"Study_Safe", {"*"}},      {"Study_Tiles", {"*_2", "*_3", "NAV_BACK"}}, {"Study_TokenBox", {"T"}},
    {"Study_Piano", {"Wind_Rose"}},
    {"Cellar_Clock", {"*"}},    {"Cellar_Valves", {"v"}},        {"Cellar_Bricks", {"BLOCK"}},
    {"Cellar_Wall", {"UV_", "EFFECT", "NAV_BACK"}}, {"Cellar_Well", {"OPEN_CATCH", "PULLED_LEVER"}}, {"Cellar_Jars", {"STATIC_T"}}, {"Cellar_Crates", {"*"}},
};

bool LeftOut(const std::string& scene, const std::string& name)
{
    if (name == "DONE_PLATE")
        return true;
    for (const auto& u : kUnseen) {
        if (u.scene != scene)
            continue;
        for (const std::string& p : u.patterns)
            if (p == "*" || (p[0] == '*' ? name.size() >= p.size() - 1 &&
                                               name.compare(name.size() - (p.size() - 1), p.size() - 1, p, 1) == 0
                                         : name.rfind(p, 0) == 0))
                return true;
    }
    return false;
}

std::vector<CloseUp> gCloseUps;
// More commands of a close-up's ENTER, by scene: a word on entry for a puzzle whose help line
// shows only once something elsewhere is done.
std::map<std::string, std::string> gEnter;
// A close-up's SKIP, by scene: what puts its board in its finished state when its puzzle's skip
// does not.
std::map<std::string, std::string> gSkip;

// Seconds a close-up's own solved message stands before the room's done message may replace it.
const char* const kRoomDoneDelay = "4";

// The way back of a close-up that fills the screen (and so has no frame with a close button).
std::string WayBack(const std::string& room)
{
    return "  <item name=\"NAV_BACK\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"NAV=" + room +
           "\"/></item>\n";
}
std::string gLang;

// Other things in a room: notes to read, the trapdoor.
struct Extra {
    std::string room;
    Piece piece;
    std::string click;  // the commands of its CLICK action
    std::string script; // the item's own commands (its cursor)
    std::map<std::string, std::string> actions = {}; // more actions of its item, by name
};
std::vector<Extra> gExtras;

// Flags of a room set by its script-driven tasks rather than a puzzle's SOLVED.
std::vector<std::pair<std::string, std::string>> gTaskFlags;
// Where a room's spots must not go (scene rectangles of other things there).
struct Area {
    std::string room;
    int x0, y0, x1, y1;
};
std::vector<Area> gReserved;

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}


// How long the clicks a solution holds back still wait once its message is due: the message
// fades in over a fifth of a second, and a click in that time closed it unread.
constexpr double kFreezeOverlap = 0.25;

// Seconds as a script reads them: "2.6".
std::string Seconds(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", std::round(seconds * 100) / 100);
    return text;
}

void Text(const std::string& id, const std::string& text)
{
    gLang += "  <string name=\"" + id + "\" val=\"" + text + "\"/>\n";
}

// The size of each close-up's board, by scene.
std::map<std::string, std::pair<int, int>> gBoards;

// A close-up's background: a dark wooden board of w x h with a rim, then `extra` on top.
void Board(const std::string& scene, int w, int h, Rgb wood, const Drawing& extra = nullptr)
{
    gBoards[scene] = {w, h};
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", w, h, [=](cairo_t* cr, int pw, int ph) {
        RoundedRect(cr, 2, 2, pw - 4, ph - 4, 22);
        FillVertical(cr, 0, ph, Lighter(wood, 0.1), Darker(wood, 0.45), true);
        SetColor(cr, Hex(0xC9A860));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        for (int i = 0; i < 30; ++i) {
            const double y = 10 + Hash(i * 7 + 1) * (ph - 20);
            cairo_move_to(cr, 12, y);
            cairo_curve_to(cr, pw * 0.3, y + 6, pw * 0.6, y - 6, pw - 12, y + 3);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
            cairo_set_line_width(cr, 1 + 2 * Hash(i * 5));
            cairo_stroke(cr);
        }
        if (extra)
            extra(cr, pw, ph);
    });
}

// A close-up's scene; one on a board gets a small "Solved" plate in its lower right corner (or
// where `plate` puts its centre, for a board whose corner is taken), shown once its puzzle is
// done, so that a done close-up entered later reads as done (its puzzle, not made again, may
// draw nothing).
void WriteCloseUpScene(const std::string& scene, std::vector<Piece> pieces,
                       std::optional<std::pair<int, int>> plate = std::nullopt)
{
    // The arcs' pieces are every object of their scene; their solved wheel reads as done.
    if (scene == "Study_Arcs")
        gBoards.erase(scene);
    const auto board = gBoards.find(scene);
    if (board != gBoards.end()) {
        const std::pair<int, int> at = plate.value_or(std::make_pair(board->second.first - 92, board->second.second - 34));
        pieces.push_back(DonePlate(at.first, at.second));
    }
    WriteScene(scene, pieces);
}

// A framed spot in a room that leads to a close-up: a little picture of what is there.
Piece Spot(const char* name, int w, int h, int x, int y, Drawing icon)
{
    return Art(name, w, h, x, y, [icon](cairo_t* cr, int pw, int ph) {
        RoundedRect(cr, 3, 3, pw - 6, ph - 6, 10);
        FillVertical(cr, 0, ph, Hex(0x4A3422), Hex(0x24180E), true);
        SetColor(cr, Hex(0xB08A50));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_rectangle(cr, 8, 8, pw - 16, ph - 16);
        cairo_clip(cr);
        icon(cr, pw, ph);
        cairo_restore(cr);
    });
}

// A folded paper note lying in a room, a clue to read.
Piece Note(const char* name, int x, int y)
{
    return Art(name, 60, 44, x, y, [](cairo_t* cr, int w, int h) {
        cairo_move_to(cr, 4, 8);
        cairo_line_to(cr, w - 6, 3);
        cairo_line_to(cr, w - 3, h - 8);
        cairo_line_to(cr, 7, h - 4);
        cairo_close_path(cr);
        FillVertical(cr, 0, h, Hex(0xF4EAD0), Hex(0xC8B890), true);
        SetColor(cr, Hex(0x5A4A30));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, 12, 14 + i * 6);
            cairo_line_to(cr, w - 14, 12 + i * 6);
        }
        cairo_set_source_rgba(cr, 0.2, 0.2, 0.4, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    });
}

// Text centred at (x, y) in the given size and colour.
void Centered(cairo_t* cr, const std::string& text, double x, double y, double size, Rgb c, bool bold = true)
{
    SelectFont(cr, Face::Serif, size, bold);
    Label(cr, text, x, y, c, 1);
}

// A picture the game shows from "Data/pics/": a sheet of paper with lines of text.
void PaperPicture(const std::string& name, int w, int h, const std::vector<std::string>& lines, double size = 22)
{
    WriteDrawing("Data/pics/" + name + ".png", w, h, [=](cairo_t* cr, int pw, int ph) {
        RoundedRect(cr, 3, 3, pw - 6, ph - 6, 8);
        FillVertical(cr, 0, ph, Hex(0xF6EED8), Hex(0xD8C8A0), true);
        SetColor(cr, Hex(0x6A5030));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (size_t i = 0; i < lines.size(); ++i)
            Centered(cr, lines[i], pw / 2.0, 30 + (ph - 50) * (i + 0.5) / lines.size(), size, Hex(0x2A2040), false);
    });
}

// A hint picture of "Data/pics/", which the game centres on the board's lower left corner (20, 480):
// `drawing` (w x h) shows centred at (x, y) of the board instead, the rest of the picture clear,
// so that it lies inside the board rather than half over its rim.
void HintPicture(const std::string& name, int x, int y, int w, int h, const Drawing& drawing)
{
    const int halfW = std::abs(x - 20) + w / 2, halfH = std::abs(y - 480) + h / 2;
    WriteDrawing("Data/pics/" + name + ".png", 2 * halfW, 2 * halfH, [=](cairo_t* cr, int, int) {
        cairo_translate(cr, halfW + (x - 20) - w / 2, halfH + (y - 480) - h / 2);
        drawing(cr, w, h);
    });
}

// ---------------------------------------------------------------------------------------------
// The study's close-ups.

// Six digit wheels, an up and a down button over and under each; the puzzle draws the digits at
// x 187 + 52 i, y 195. The buttons are the pressed faces, shown while held.
void WriteSafe()
{
    const std::string scene = "Study_Safe";
    Board(scene, 640, 480, Hex(0x3A3E44), [](cairo_t* cr, int, int) {
        // The safe keeps no help line of its own: its goal is written above it.
        Centered(cr, "Set the six wheels to the keeper's code with + and -.", 320, 46, 18, Hex(0xE8E0D0));
        RoundedRect(cr, 140, 90, 360, 220, 16);
        FillVertical(cr, 90, 310, Hex(0x8A9098), Hex(0x4A5058), true);
        SetColor(cr, Hex(0x202428));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        for (int i = 0; i < 6; ++i) {
            const double x = 187 + 52 * i;
            RoundedRect(cr, x - 20, 170, 40, 46, 6);
            SetColor(cr, Hex(0xF0E8D0));
            cairo_fill(cr);
            for (int up = 0; up < 2; ++up) {
                cairo_save(cr);
                cairo_translate(cr, x - 18, up ? 118 : 236);
                Button(cr, 36, 34, Hex(0x6A4A30), up ? "+" : "-", false, false);
                cairo_restore(cr);
            }
        }
        cairo_new_path(cr);
        cairo_arc(cr, 320, 380, 40, 0, 2 * M_PI);
        FillVertical(cr, 340, 420, Hex(0xC0C4C8), Hex(0x50545A), true);
        SetColor(cr, Hex(0x202428));
        cairo_stroke(cr);
    });
    std::vector<Piece> pieces;
    static const char* const kUp[6] = {"1_up", "2_up", "3_up", "4_up", "5_up", "6_up"};
    static const char* const kDown[6] = {"1_down", "2_down", "3_down", "4_down", "5_down", "6_down"};
    for (int i = 0; i < 6; ++i) {
        pieces.push_back(Art(kUp[i], 36, 34, 187 + 52 * i, 135, ButtonArt(Hex(0x6A4A30), "+", false, true)));
        pieces.push_back(Art(kDown[i], 36, 34, 187 + 52 * i, 253, ButtonArt(Hex(0x6A4A30), "-", false, true)));
    }
    // The drawer under the wheels, shut in the background: set right, the wheels let it slide
    // open over the knob, the logbook inside, and it stays so (on entry from the flag, and in the
    // room's picture of the safe).
    pieces.push_back(Art("SAFE_OPEN", 340, 150, 320, 388, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 4, 4, w - 8, h - 8, 10);
        FillVertical(cr, 4, h - 4, Hex(0x6A7078), Hex(0x30343A), true);
        SetColor(cr, Hex(0x202428));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        RoundedRect(cr, 22, 18, w - 44, h - 60, 6);
        FillVertical(cr, 18, h - 42, Hex(0x0E0C0A), Hex(0x2A241E), true);
        // The logbook lying in the drawer.
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, 18 + (h - 60) / 2.0 + 4);
        cairo_rotate(cr, -0.08);
        RoundedRect(cr, -70, -30, 140, 60, 4);
        FillVertical(cr, -30, 30, Hex(0x7A2A20), Hex(0x4A1A14), true);
        SetColor(cr, Hex(0xC9A860));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        Centered(cr, "LOG", 0, 0, 16, Hex(0xE8D49A));
        cairo_restore(cr);
        // The drawer's pull, on its front below the opening.
        RoundedRect(cr, w / 2.0 - 30, h - 32, 60, 12, 5);
        FillVertical(cr, h - 32, h - 20, Hex(0xD0D4D8), Hex(0x70747A), true);
    }));
    WriteCloseUpScene(scene, pieces);
    // The drawer is seen sliding open on the logbook before the way back.
    gCloseUps.push_back({scene, "STUDY", "safe", "1_up", "HIDENOW=SAFE_OPEN", "SHOW=SAFE_OPEN", "STUDY_SAFE_OPEN", "TO_SAFE", "", "", "1.5"});
    gEnter[scene] = "IFSET=STUDY_SAFE_OPEN SHOWNOW=SAFE_OPEN";
    Text("SAFE_COMBINATION", "The wheels will not turn before you know what they must show. Look for the keeper's note.");
    Text("pass", "The safe's number");
    Text("pass_desc", "A note in the keeper's hand: 'The safe: 4 7 2 9 1 5. Burn this.' She never did.");
    PaperPicture("pass", 260, 160, {"safe:", "4 7 2  9 1 5"}, 30);
    Text("STUDY_NOTE_SAFE", "A note in the keeper's hand: 'The safe: 4 7 2 9 1 5. Burn this.' She never did.");
}

// Five letter wheels behind a small door; the puzzle draws the letters at the fixed places
// (x 392 .. 538, y 212 + 5 i). button_<n>_1 turns wheel n up, button_<n>_2 down; wheel 5 is the
// first letter. The board is 930 wide so that its middle, 465, is the middle of those places:
// the game centres the board in the view, and with it the lock.
void WriteSafe1()
{
    const std::string scene = "Study_Strongbox";
    static const int kX[5] = {392, 424, 462, 498, 538};
    Board(scene, 930, 480, Hex(0x443A30), [](cairo_t* cr, int, int) {
        // The strongbox keeps no help line of its own: its goal is written above it.
        Centered(cr, "Spell the keeper's word: + and - turn each letter.", 465, 46, 18, Hex(0xE8E0D0));
        // The strongbox's iron front around its door, riveted at the corners.
        RoundedRect(cr, 270, 80, 390, 310, 14);
        FillVertical(cr, 80, 390, Hex(0x6A6E74), Hex(0x34383E), true);
        SetColor(cr, Hex(0x1E2024));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        for (double x : {290.0, 640.0})
            for (double y : {100.0, 370.0}) {
                cairo_arc(cr, x, y, 6, 0, 2 * M_PI);
                FillVertical(cr, y - 6, y + 6, Hex(0xB8BCC2), Hex(0x4A4E54));
            }
        // Behind the door: the box's empty inside, seen once it opens.
        RoundedRect(cr, 330, 130, 270, 210, 10);
        FillVertical(cr, 130, 340, Hex(0x1A1410), Hex(0x3A3028), true);
        SetColor(cr, Hex(0x8A7050));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        Centered(cr, "Opened", 465, 235, 22, Hex(0xC9A860));
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("DOOR_CLOSED", 270, 210, 465, 235, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 10);
        FillVertical(cr, 0, h, Hex(0x9A8A70), Hex(0x5A4A38), true);
        SetColor(cr, Hex(0x2A2018));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // The letters step down 5 px a wheel: they sit in a slot cut on the slant, so that the
        // row reads as one tilted window rather than wheels out of line.
        cairo_save(cr);
        cairo_translate(cr, 465 - 330, 222 - 130 - 9);
        cairo_rotate(cr, std::atan2(20.0, 146.0));
        RoundedRect(cr, -100, -24, 200, 48, 8);
        FillVertical(cr, -24, 24, Hex(0x2A2018), Hex(0x4A3A28), true);
        SetColor(cr, Hex(0xC9A860));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        cairo_restore(cr);
        for (int i = 0; i < 5; ++i) {
            RoundedRect(cr, kX[i] - 330 - 15, 212 + 5 * i - 130 - 26, 30, 34, 4);
            SetColor(cr, Hex(0xF4EAD0));
            cairo_fill(cr);
        }
    }));
    static const char* const kUp[5] = {"button_5_1", "button_4_1", "button_3_1", "button_2_1", "button_1_1"};
    static const char* const kDown[5] = {"button_5_2", "button_4_2", "button_3_2", "button_2_2", "button_1_2"};
    for (int i = 0; i < 5; ++i) {
        pieces.push_back(Art(kUp[i], 30, 26, kX[i], 212 + 5 * i - 50, ButtonArt(Hex(0x4A5A6A), "+", false, false)));
        pieces.push_back(Art(kDown[i], 30, 26, kX[i], 212 + 5 * i + 44, ButtonArt(Hex(0x4A5A6A), "-", false, false)));
    }
    WriteCloseUpScene(scene, pieces);
    gCloseUps.push_back({scene, "STUDY", "safe1", "DOOR_CLOSED", "", "HIDE=DOOR_CLOSED", "STUDY_STRONGBOX_OPEN",
                         "TO_STRONGBOX", ""});
    Text("STUDY_NOTE_RIDDLE",
         "Scratched inside the lid of the keeper's tin: 'My word: I paint every pane white by night without a brush, and the morning sun takes it away.'");
}

// Five volumes on a shelf, swapped in pairs until they stand in order: their spines carry the
// numbers I to V, home from left to right.
void WriteBooks()
{
    const std::string scene = "Study_Books";
    Board(scene, 640, 480, Hex(0x4A3020), [](cairo_t* cr, int w, int) {
        ShelfBoard(cr, 60, 360, w - 120);
        Centered(cr, "Volumes I to V, left to right", w / 2.0, 420, 20, Hex(0xE8D8B0));
    });
    static const char* const kNumbers[5] = {"I", "II", "III", "IV", "V"};
    static const char* const kNames[5] = {"1", "2", "3", "4", "5"};
    static const uint32_t kColours[5] = {0x8A2A2A, 0x2A5A3A, 0x2A3A7A, 0x7A6A2A, 0x5A2A6A};
    std::vector<Piece> pieces;
    for (int i = 0; i < 5; ++i) {
        const std::string number = kNumbers[i];
        const Rgb colour = Hex(kColours[i]);
        pieces.push_back(Art(kNames[i], 70, 240, 180 + 70 * i, 240, [number, colour](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 3, 2, w - 6, h - 4, 6);
            FillVertical(cr, 0, h, Lighter(colour, 0.2), Darker(colour, 0.3), true);
            SetColor(cr, Hex(0x1A1008));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            for (double y : {24.0, double(h) - 30})
                cairo_rectangle(cr, 6, y, w - 12, 5);
            SetColor(cr, Hex(0xD8B860));
            cairo_fill(cr);
            Centered(cr, number, w / 2.0, h / 2.0, 26, Hex(0xF4E2A0));
        }));
    }
    // The caption runs under the shelf: the plate goes to the free corner above the books.
    WriteCloseUpScene(scene, pieces, std::make_pair(548, 44));
    gCloseUps.push_back({scene, "STUDY", "BookSwap", "1", "", "", "STUDY_BOOKS_DONE", "TO_BOOKS", ""});
    Text("CE_BOOK_SWAP_INSTRUCTIONS", "Put the volumes in order: click two books to swap them.");
}



// A compass rose across a disc of radius r centred in a w x h piece, shown only between the
// radii `inner` and `outer`: the rings of a turning puzzle cut from one picture.
// hueWheel: the ground runs once through the colour circle instead of a vertical shade, so that
// no two pieces cut from the ring look alike in any place.
void RoseRing(cairo_t* cr, int w, int h, double inner, double outer, double r, Rgb base, bool hueWheel = false)
{
    const double cx = w / 2.0, cy = h / 2.0;
    cairo_save(cr);
    cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
    if (inner > 0)
        cairo_arc_negative(cr, cx, cy, inner, 2 * M_PI, 0);
    cairo_clip(cr);
    if (hueWheel) {
        const int steps = 120;
        for (int k = 0; k < steps; ++k) {
            const double a0 = -M_PI / 2 + k * 2 * M_PI / steps, a1 = a0 + 2 * M_PI / steps + 0.01;
            const double hue = 6.0 * k / steps, f = hue - std::floor(hue);
            const Rgb wheel[6] = {{1, f, 0}, {1 - f, 1, 0}, {0, 1, f}, {0, 1 - f, 1}, {f, 0, 1}, {1, 0, 1 - f}};
            cairo_move_to(cr, cx, cy);
            cairo_arc(cr, cx, cy, outer + 2, a0, a1);
            cairo_close_path(cr);
            SetColor(cr, Mix(base, wheel[int(hue) % 6], 0.55));
            cairo_fill(cr);
        }
    } else {
        cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
        FillVertical(cr, cy - r, cy + r, Lighter(base, 0.25), Darker(base, 0.3));
    }
    for (int i = 0; i < 16; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 8, len = i % 4 == 0 ? r : i % 2 == 0 ? r * 0.7 : r * 0.45;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + len * std::cos(a - 0.12), cy + len * std::sin(a - 0.12));
        cairo_line_to(cr, cx + len * std::cos(a), cy + len * std::sin(a));
        cairo_close_path(cr);
        SetColor(cr, i == 0 ? Hex(0xC83020) : i % 4 == 0 ? Hex(0xF0E0B0) : Hex(0xB09060));
        cairo_fill(cr);
    }
    for (double rr = r * 0.25; rr < r; rr += r * 0.25) {
        cairo_arc(cr, cx, cy, rr, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    cairo_arc(cr, cx, cy, outer - 1, 0, 2 * M_PI);
    SetColor(cr, Hex(0x2A1A0C));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Concentric rings RING_1 (outer) .. RING_n, each a square piece of its outer diameter.
std::vector<Piece> Rings(const std::vector<int>& radii, int cx, int cy, Rgb base)
{
    static const char* const kNames[6] = {"RING_1", "RING_2", "RING_3", "RING_4", "RING_5", "RING_6"};
    std::vector<Piece> pieces;
    const double r = radii.front();
    for (size_t i = 0; i < radii.size(); ++i) {
        const double outer = radii[i], inner = i + 1 < radii.size() ? radii[i + 1] : 0;
        pieces.push_back(Art(kNames[i], 2 * radii[i], 2 * radii[i], cx, cy,
                             [=](cairo_t* cr, int w, int h) { RoseRing(cr, w, h, inner, outer, r, base); }));
    }
    return pieces;
}

void WriteRing()
{
    const std::string scene = "Study_Rose";
    Board(scene, 640, 480, Hex(0x3A2A20));
    // Start angles of its own: made from the same draws, it would start like the disc.
    std::vector<Piece> rings = Rings({200, 150, 100, 50}, 320, 240, Hex(0x5A7A8A));
    const int starts[4] = {240, 60, 300, 150};
    for (size_t i = 0; i < rings.size(); ++i)
        rings[i].angle = starts[i];
    WriteCloseUpScene(scene, rings);
    gCloseUps.push_back({scene, "STUDY", "ring", "RING_1", "", "", "STUDY_ROSE_DONE", "TO_ROSE", ""});
    Text("RING_PUZZLE_INSTRUCTIONS", "Drag a ring round the centre to turn it. Turn the rings until the compass rose is whole.");
}

void WriteDisk()
{
    const std::string scene = "Study_Disk";
    Board(scene, 640, 480, Hex(0x2A3A30));
    WriteCloseUpScene(scene, Rings({190, 130, 70}, 320, 240, Hex(0x8A6A3A)));
    gCloseUps.push_back({scene, "STUDY", "diskjigsaw", "RING_1", "CMD=#STUDY_DISK_HELP", "", "STUDY_DISK_DONE",
                         "TO_DISK", ""});
    Text("DISKJIGSAW", "Drag the three discs round the centre until the picture is whole.");
    Text("STUDY_DISK_HELP", "Drag a disc round the centre to turn it. Turn the discs until the rose is whole, as in the picture.");
    // The hint picture: the disc put together, in the board's lower left corner, clear of the
    // rim and of the outer disc.
    HintPicture("STUDY_DISK_HELP", 85, 415, 100, 100,
                [](cairo_t* cr, int w, int h) { RoseRing(cr, w, h, 0, 47, 47, Hex(0x8A6A3A)); });
}


// Two rings of eight arcs cut from one rose; two arcs of a ring clicked in turn change places.
// Arc p sits (p - 1) * 45 degrees clockwise from the top when the ring is whole.
void WriteArcSwap()
{
    const std::string scene = "Study_Arcs";
    Board(scene, 640, 480, Hex(0x2A2630), [](cairo_t* cr, int, int) {
        cairo_arc(cr, 320, 240, 60, 0, 2 * M_PI);
        FillVertical(cr, 180, 300, Hex(0xE0C080), Hex(0x8A6A30), true);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    static std::vector<std::string> names;
    names.reserve(20);
    std::vector<Piece> pieces;
    for (int ring = 1; ring <= 2; ++ring) {
        const double outer = ring == 1 ? 210 : 140, inner = ring == 1 ? 142 : 62;
        for (int p = 1; p <= 8; ++p) {
            names.push_back("PIECE_" + std::to_string(p) + "_" + std::to_string(ring));
            const double at = -M_PI / 2 + (p - 1) * M_PI / 4;
            pieces.push_back(Art(names.back().c_str(), 420, 420, 320, 240, [=](cairo_t* cr, int w, int h) {
                cairo_save(cr);
                cairo_move_to(cr, w / 2.0, h / 2.0);
                cairo_arc(cr, w / 2.0, h / 2.0, outer, at - M_PI / 8 + 0.01, at + M_PI / 8 - 0.01);
                cairo_close_path(cr);
                cairo_clip(cr);
                RoseRing(cr, w, h, inner, outer, 210, ring == 1 ? Hex(0x3A6A5A) : Hex(0x7A4A6A), true);
                cairo_restore(cr);
                cairo_arc(cr, w / 2.0, h / 2.0, outer - 1, at - M_PI / 8 + 0.01, at + M_PI / 8 - 0.01);
                cairo_arc_negative(cr, w / 2.0, h / 2.0, inner + 1, at + M_PI / 8 - 0.01, at - M_PI / 8 + 0.01);
                cairo_close_path(cr);
                SetColor(cr, Hex(0x1A1008));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }));
        }
    }
    WriteCloseUpScene(scene, pieces);
    gCloseUps.push_back({scene, "STUDY", "ArcSwap", "PIECE_1_1", "", "", "STUDY_ARCS_DONE", "TO_ARCS", ""});
    Text("ARCSWAP_INSTRUCTIONS", "Mend both rings of the rose: click two arcs of one ring to swap them.");
}

// A red can buoy floating with its pole and cone up, its waterline at (x, y).
void SeaBuoy(cairo_t* cr, double x, double y)
{
    cairo_move_to(cr, x - 1.5, y - 22);
    cairo_line_to(cr, x - 1.5, y - 46);
    cairo_line_to(cr, x + 1.5, y - 46);
    cairo_line_to(cr, x + 1.5, y - 22);
    SetColor(cr, Hex(0x2A2A30));
    cairo_fill(cr);
    cairo_move_to(cr, x - 9, y - 44);
    cairo_line_to(cr, x, y - 58);
    cairo_line_to(cr, x + 9, y - 44);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xE8E0D0));
    cairo_fill(cr);
    cairo_move_to(cr, x - 16, y);
    cairo_line_to(cr, x - 11, y - 24);
    cairo_line_to(cr, x + 11, y - 24);
    cairo_line_to(cr, x + 16, y);
    cairo_close_path(cr);
    FillVertical(cr, y - 24, y, Hex(0xD04A38), Hex(0x7A2018), true);
    cairo_rectangle(cr, x - 13.5, y - 14, 27, 5);
    SetColor(cr, Hex(0xF0E8D8));
    cairo_fill(cr);
    // Its float and the ripple round it, wider than the can, lie on the water.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 2.6, 0.5);
    cairo_arc(cr, 0, 0, 10, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0.9, 0.9, 1, 0.45);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// Six picture tiles of a ship at sea, each turning about its centre.
void WritePictureTurn()
{
    const std::string scene = "Study_Painting";
    Board(scene, 640, 480, Hex(0x4A3A2A), [](cairo_t* cr, int, int) {
        cairo_rectangle(cr, 120, 60, 400, 270);
        SetColor(cr, Hex(0x1A1008));
        cairo_fill(cr);
        Centered(cr, "Drag a tile round in a circle to turn it. Set every tile upright.", 320, 24, 15, Hex(0xE8E0D0));
    });
    static const char* const kNames[6] = {"PIC_1", "PIC_2", "PIC_3", "PIC_4", "PIC_5", "PIC_6"};
    std::vector<Piece> pieces;
    for (int i = 0; i < 6; ++i) {
        const int col = i % 3, row = i / 3;
        pieces.push_back(Art(kNames[i], 128, 128, 190 + 130 * col, 130 + 130 * row, [col, row](cairo_t* cr, int w, int h) {
            cairo_save(cr);
            cairo_translate(cr, -col * 128.0, -row * 128.0);
            DuskSeaAndSky(cr, 384, 256, 150, false);
            // The two lower corners were open water, alike either way up: a lighthouse on its rock
            // and a buoy on its float show which way is up there too.
            Rocks(cr, 24, 104, 236, 16, 41);
            Lighthouse(cr, 64, 230, 84, false);
            // The lower right corner: a buoy alone read as a hanging lamp upside down; a small
            // sailing boat beside it, sails up from its hull, shows which way is up.
            SeaBuoy(cr, 352, 236);
            cairo_save(cr);
            cairo_translate(cr, 272, 146);
            Ship(cr, 62, 62);
            cairo_restore(cr);
            // Gulls under the moon: the moon is round and its sky a plain fall of colour, so that
            // corner looked upright whichever way it was turned; wings bowed up say which way is up.
            for (const auto& [gx, gy, span] : {std::tuple{28.0, 76.0, 11.0}, {58.0, 96.0, 8.0}, {100.0, 72.0, 13.0}}) {
                cairo_move_to(cr, gx - span, gy - span * 0.2);
                cairo_curve_to(cr, gx - span * 0.6, gy - span * 0.75, gx - span * 0.2, gy - span * 0.55, gx, gy);
                cairo_curve_to(cr, gx + span * 0.2, gy - span * 0.55, gx + span * 0.6, gy - span * 0.75, gx + span, gy - span * 0.2);
            }
            SetColor(cr, Hex(0x1E1828));
            cairo_set_line_width(cr, 2.5);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
            cairo_translate(cr, 130, 70);
            Ship(cr, 140, 100);
            cairo_restore(cr);
            cairo_rectangle(cr, 1, 1, w - 2, h - 2);
            SetColor(cr, Hex(0x2A1A0C));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }));
    }
    WriteCloseUpScene(scene, pieces);
    gCloseUps.push_back({scene, "STUDY", "PictureTurn", "PIC_1", "", "", "STUDY_PAINTING_DONE", "TO_PAINTING", ""});
}

// Eighteen panes of a window, tinted by the puzzle; the lead lines (GLASS, drawn on top) join
// the panes that must not share a colour.
const int kGlassNeighbours[19][8] = {
    {0},
    {17, 15, 5, 2, 6, 16, 0}, {1, 14, 16, 5, 0}, {0}, {18, 6, 13, 8, 0}, {2, 14, 1, 15, 0},
    {4, 13, 1, 0}, {8, 0}, {4, 18, 15, 11, 12, 7, 13, 0}, {13, 16, 0}, {0},
    {8, 18, 0}, {8, 0}, {9, 16, 6, 4, 15, 8, 0}, {16, 2, 5, 15, 0}, {1, 18, 8, 13, 5, 14, 0},
    {2, 2, 14, 13, 0}, {1, 0}, {8, 11, 15, 0},
};
// Laid out so that no line passes through or grazes a pane it does not join (a line crossing a
// pane read as joining it); lines may cross each other.
const int kPaneX[19] = {0, 60, 180, 590, 530, 180, 590, 300, 390, 480, 70, 520, 350, 440, 250, 190, 320, 50, 420};
const int kPaneY[19] = {0, 50, 140, 80, 430, 250, 210, 270, 340, 70, 420, 270, 210, 220, 190, 430, 50, 320, 430};

void WriteColorSwap()
{
    const std::string scene = "Study_Window";
    Board(scene, 640, 480, Hex(0x2A2A34));
    std::vector<Piece> pieces;
    static const char* const kNames[19] = {"", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                           "10", "11", "12", "13", "14", "15", "16", "17", "18"};
    for (int n = 1; n <= 18; ++n)
        pieces.push_back(Art(kNames[n], 56, 56, kPaneX[n], kPaneY[n], [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
            FillVertical(cr, 0, h, Hex(0xFFFFFF), Hex(0xB8B8B8), true);
            SetColor(cr, Hex(0x202020));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }));
    pieces.push_back(Art("GLASS", 600, 440, 320, 240, [](cairo_t* cr, int, int) {
        for (int n = 1; n <= 18; ++n)
            for (const int* m = kGlassNeighbours[n]; *m; ++m) {
                const double dx = kPaneX[*m] - kPaneX[n], dy = kPaneY[*m] - kPaneY[n];
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d < 1)
                    continue;
                cairo_move_to(cr, kPaneX[n] - 20 + dx * 28 / d, kPaneY[n] - 20 + dy * 28 / d);
                cairo_line_to(cr, kPaneX[*m] - 20 - dx * 28 / d, kPaneY[*m] - 20 - dy * 28 / d);
            }
        // Pale pewter with a dark rim, so that every came shows against the dark frame and
        // against any pane colour.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        SetColor(cr, Hex(0x0C0C10));
        cairo_set_line_width(cr, 10);
        cairo_stroke_preserve(cr);
        SetColor(cr, Hex(0xB4B4C0));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }));
    WriteCloseUpScene(scene, pieces);
    // A skip leaves the panes as they were: each pane takes a colour of a finished window again
    // (the colours it starts from, no two joined panes alike) as the close-up zooms away.
    std::string mend;
    const std::pair<std::vector<int>, const char*> groups[] = {
        {{1, 7, 12, 13, 18}, "GREEN"}, {{2, 6, 15, 17}, "YELLOW"}, {{4, 9, 11, 14}, "RED"}, {{5, 8, 16}, "BLUE"}};
    for (const auto& [panes, colour] : groups)
        for (int n : panes)
            mend += "  <item name=\"" + std::to_string(n) + "\"><action name=\"STUDY_WINDOW_MEND\" script=\"COLOR=" +
                    colour + "\"/></item>\n";
    gSkip[scene] = "ACTION=STUDY_WINDOW_MEND";
    gCloseUps.push_back({scene, "STUDY", "colorswap", "1", "", "", "STUDY_WINDOW_DONE", "TO_WINDOW", mend});
    Text("COLOR_SWAP", "No two panes joined by lead may share a colour: click two panes to swap their colours.");
}

// Twelve tiles in three rows of four; a click turns a tile and its four neighbours. Side 1 (the
// mirrored sign) must show everywhere. Once done, the puzzle lets the tiles drop 400 pixels as
// they fade: the close-up fills the screen, the tiles set in a panel on the wall high enough that
// they fall out of it onto the floor below, rather than out of a framed board over the room.
void WriteSwitch()
{
    const std::string scene = "Study_Tiles";
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        Room(cr, w, h, Hex(0x5A4A3A), Hex(0x6A4A30), false);
        // The panel the tiles sit in, over the middle 1024 pixels that the narrow view shows.
        RoundedRect(cr, 400, 70, 480, 360, 18);
        FillVertical(cr, 70, 430, Hex(0x3A3E44), Hex(0x1C1E22), true);
        SetColor(cr, Hex(0xC9A860));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    });
    std::vector<Piece> pieces;
    static std::vector<std::string> names;
    names.reserve(40);
    for (int i = 0; i < 12; ++i) {
        const int x = 490 + 100 * (i % 4), y = 150 + 100 * (i / 4);
        for (int side = 1; side <= 3; ++side) {
            names.push_back(std::to_string(i + 1) + "_" + std::to_string(side));
            pieces.push_back(Art(names.back().c_str(), 92, 92, x, y, [side, i](cairo_t* cr, int w, int h) {
                RoundedRect(cr, 2, 2, w - 4, h - 4, 8);
                FillVertical(cr, 0, h, side == 1 ? Hex(0xE8E0C8) : Hex(0x4A4450), side == 1 ? Hex(0xA8A088) : Hex(0x2A2430),
                             true);
                SetColor(cr, Hex(0x1A1410));
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
                // The sign: a letter seen in a mirror on side 1, upright on the other sides.
                const char* letters = "LIGHTHOUSEKP";
                cairo_save(cr);
                cairo_translate(cr, w / 2.0, h / 2.0);
                if (side == 1)
                    cairo_scale(cr, -1, 1);
                Centered(cr, std::string(1, letters[i]), 0, 0, 40, side == 1 ? Hex(0x3A2A50) : Hex(0x8A8070));
                cairo_restore(cr);
            }));
        }
    }
    // A close-up that fills the screen has no frame to close: its way back is its own.
    pieces.push_back(BackPlaque());
    WriteCloseUpScene(scene, pieces);
    // The tiles turn and then fall away in about a second and a half: seen before the way back.
    gCloseUps.push_back({scene, "STUDY", "switch", "1_1", "", "", "STUDY_TILES_DONE", "TO_TILES", WayBack("STUDY"), "", "1.8"});
    // The tiles' help line shows only once the mirror is seen: before that, entering says what to find.
    gEnter[scene] = "IFCLEAR=MIRRORSIGNS TIP=MIRRORSIGNS_CLUE";
    Text("MIRRORSIGNS_INSTRUCTIONS", "Turn every tile to its light, mirrored side. A click turns a tile and the tiles above, "
                                     "below and beside it. The mirror said where to begin.");
    Text("MIRRORSIGNS_CLUE", "Strange letters, back to front. Something in this room shows them the right way.");
    Text("STUDY_MIRROR", "In the old mirror the tiles' letters read the right way round: LIGHTHOUSE. Scratched on its "
                         "frame: 'Mirrored side up. Begin where the word begins.'");
}

// Eight keys; the piano plays the tune a little longer each time and the player plays it back.
void WritePiano()
{
    const std::string scene = "Study_Piano";
    Board(scene, 640, 480, Hex(0x1A1A1E), [](cairo_t* cr, int, int) {
        for (int k = 0; k < 8; ++k) {
            // The pressed keys, shown when the key object turns invisible: lit amber, so that a
            // player without sound sees which keys the piano plays and which one they pressed.
            RoundedRect(cr, 130 + 48 * k, 150, 44, 200, 5);
            FillVertical(cr, 150, 350, Hex(0xFFD070), Hex(0xE08A10), true);
            SetColor(cr, Hex(0x402000));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    });
    static const char* const kNames[8] = {"1", "2", "3", "4", "5", "6", "7", "8"};
    std::vector<Piece> pieces;
    for (int k = 0; k < 8; ++k)
        pieces.push_back(Art(kNames[k], 44, 200, 152 + 48 * k, 250, [](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 1, 1, w - 2, h - 2, 5);
            FillVertical(cr, 0, h, Hex(0xFFFCF0), Hex(0xD8D0C0), true);
            SetColor(cr, Hex(0x202020));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }));
    // A card over the keys holds the piano still until the player is ready to watch: the tune
    // starts when it is clicked away, and a restart puts it back, to hear the tune again. The
    // help line stays empty while the card is up, so the card itself says what to do.
    pieces.push_back(Art("Wind_Rose", 360, 150, 320, 250, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 3, 3, w - 6, h - 6, 12);
        FillVertical(cr, 0, h, Hex(0xF4EAD0), Hex(0xD0C098), true);
        SetColor(cr, Hex(0x6A5030));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        Centered(cr, "Click here to hear the tune", w / 2.0, h * 0.28, 21, Hex(0x2A2040));
        Centered(cr, "Watch the keys light up, then", w / 2.0, h * 0.56, 17, Hex(0x4A3A50), false);
        Centered(cr, "press them in the same order.", w / 2.0, h * 0.76, 17, Hex(0x4A3A50), false);
    }));
    WriteCloseUpScene(scene, pieces);
    gCloseUps.push_back({scene, "STUDY", "piano", "1", "", "", "STUDY_PIANO_DONE", "TO_PIANO",
                         "  <item name=\"Wind_Rose\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"HIDE=Wind_Rose\"/></item>\n"});
    // The piano is made anew at its first stage when a saved game is read back, and the scene's
    // objects come back after it: the card is put up again on entry (a game saved with the card
    // away came back without it, the tune already running). Entered again in play, the card
    // holds the piano until clicked, and it goes on from where it was.
    gEnter[scene] = "IFCLEAR=STUDY_PIANO_DONE SHOWNOW=Wind_Rose";
    Text("PIANO_PUZZLE", "Watch the keys light as the piano plays, then press them in the same order. Right: it plays "
                         "one note longer. Wrong: it starts over. Restart plays it again.");
    Text("WRONG", "A wrong note! Watch the keys: the piano starts the tune again.");
}


// ---------------------------------------------------------------------------------------------
// The cellar's close-ups.

// A chest with five keys; the three right ones (2, 3 and 5, the primes) open it. The key caps
// "button_n" sink (hide) when pressed; the numbers "n" on them take the clicks.
void WriteKeypad()
{
    const std::string scene = "Cellar_Chest";
    Board(scene, 640, 480, Hex(0x2A241E), [](cairo_t* cr, int, int) {
        RoundedRect(cr, 120, 120, 400, 260, 14);
        FillVertical(cr, 120, 380, Hex(0x3A2A1A), Hex(0x1A120A), true);
        SetColor(cr, Hex(0x8A6A3A));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        Centered(cr, "Empty", 320, 250, 24, Hex(0x8A7A60));
        // The chest keeps no help line of its own: how its keys work is written above it.
        Centered(cr, "Press the right keys down together; a wrong key pops all up.", 320, 36, 16, Hex(0xE8E0D0));
        for (int k = 0; k < 5; ++k) {
            cairo_arc(cr, 180 + 70 * k, 420, 24, 0, 2 * M_PI);
            SetColor(cr, Hex(0x101010));
            cairo_fill(cr);
        }
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("Static_Chest_Closed", 400, 260, 320, 250, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 14);
        FillVertical(cr, 0, h, Hex(0x8A5A30), Hex(0x4A2A10), true);
        SetColor(cr, Hex(0x2A1808));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        for (double x : {40.0, double(w) - 60})
            cairo_rectangle(cr, x, 4, 20, h - 8);
        SetColor(cr, Hex(0x6A6A70));
        cairo_fill(cr);
    }));
    static const char* const kCaps[5] = {"button_1", "button_2", "button_3", "button_4", "button_5"};
    static const char* const kNumbers[5] = {"1", "2", "3", "4", "5"};
    for (int k = 0; k < 5; ++k)
        pieces.push_back(Art(kCaps[k], 56, 56, 180 + 70 * k, 420, [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
            FillVertical(cr, 0, h, Hex(0xD0C0A0), Hex(0x807050), true);
            SetColor(cr, Hex(0x2A2010));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }));
    for (int k = 0; k < 5; ++k) {
        const std::string label = kNumbers[k];
        pieces.push_back(Art(kNumbers[k], 30, 30, 180 + 70 * k, 420,
                             [label](cairo_t* cr, int w, int h) {
                                 cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0, 0, 2 * M_PI);
                                 SetColor(cr, Hex(0xB0A080));
                                 cairo_fill(cr);
                                 Centered(cr, label, w / 2.0, h / 2.0, 20, Hex(0x2A1A08));
                             }));
    }
    // The buttons run along the bottom: the plate goes above the chest, under the caption.
    WriteCloseUpScene(scene, pieces, std::make_pair(320, 86));
    gCloseUps.push_back({scene, "CELLAR", "keypadlock", "Static_Chest_Closed", "", "HIDE=Static_Chest_Closed",
                         "CELLAR_CHEST_OPEN", "TO_CHEST", ""});
    // Short enough that its notice, with the note's title before it, keeps to two lines in the 4:3
    // view: a third line came down over the room's top row of close-ups.
    Text("CELLAR_NOTE_PRIMES", "The keeper's hand: 'Chest: press together the numbers only one and themselves divide.'");
    Text("CELLAR_CHEST_SOLVED", "Two, three and five: the chest's lid springs up.");
}

// Nine buttons on a chained cupboard; a press toggles the button and the ones its wires join.
// Every button lit (pressed, invisible) opens it.
void WriteOnOff()
{
    const std::string scene = "Cellar_Cupboard";
    Board(scene, 640, 480, Hex(0x30302A),
          [](cairo_t* cr, int, int) { OnOffWiresAndLamps(cr, Hex(0xC08030), kCupboardX, kCupboardY); });
    WriteCloseUpScene(scene, OnOffLockPieces(kCupboardX, kCupboardY));
    // Three lamps already burn before the lock's own start is laid over them, so the cupboard
    // asks other presses than Ewan's crate (which starts from all dark): 1, 3 and 8 here.
    gCloseUps.push_back({scene, "CELLAR", "onofflock", "CHAIN", "", "HIDE=CHAIN", "CELLAR_CUPBOARD_OPEN", "TO_CUPBOARD", "",
                         "INVISIBLE=BUTTON_3 INVISIBLE=BUTTON_7 INVISIBLE=BUTTON_8"});
    Text("CHESTBUTTONS", "Light every button. A press also flips the buttons its wires lead to.");
    Text("CELLAR_CUPBOARD_SOLVED", "All nine lamps burn; the chain falls from the cupboard.");
}

// The tide clock's keypad: the puzzle draws the code and the clock itself from the digit pieces;
// the keys are the pressed faces over the background's keypad.
void WriteBomb()
{
    const std::string scene = "Cellar_Clock";
    auto keyX = [](int k) { return k == 0 ? 320 : 250 + 70 * ((k - 1) % 3); };
    auto keyY = [](int k) { return k == 0 ? 420 : 210 + 70 * ((k - 1) / 3); };
    Board(scene, 640, 480, Hex(0x22262A), [=](cairo_t* cr, int, int) {
        RoundedRect(cr, 200, 40, 240, 120, 10);
        SetColor(cr, Hex(0x101812));
        cairo_fill(cr);
        Centered(cr, "Key in the eight-figure code to stop the clock.", 320, 178, 14, Hex(0xE8E0D0));
        Centered(cr, "The keeper wrote it on the cellar wall, in a light no eye can see.", 320, 24, 14, Hex(0xE8E0D0));
        for (int k = 0; k <= 9; ++k) {
            cairo_save(cr);
            cairo_translate(cr, keyX(k) - 28, keyY(k) - 26);
            Button(cr, 56, 52, Hex(0x4A5A4A), std::to_string(k), false, false);
            cairo_restore(cr);
        }
        cairo_save(cr);
        cairo_translate(cr, 390 - 30, 420 - 26);
        Button(cr, 90, 52, Hex(0x6A3A2A), "Clear", false, false, 18);
        cairo_restore(cr);
    });
    std::vector<Piece> pieces;
    static std::vector<std::string> names;
    names.reserve(40);
    for (int k = 0; k <= 9; ++k) {
        names.push_back(std::to_string(k));
        pieces.push_back(Art(names.back().c_str(), 56, 52, keyX(k), keyY(k),
                             ButtonArt(Hex(0x4A5A4A), std::to_string(k), true, true)));
    }
    pieces.push_back(Art("RESET", 90, 52, 405, 420, ButtonArt(Hex(0x6A3A2A), "Clear", true, true, 18)));
    auto digit = [](const std::string& text, Rgb colour, double size) {
        return [=](cairo_t* cr, int w, int h) {
            SelectFont(cr, Face::Sans, size, true);
            Label(cr, text, w / 2.0, h / 2.0, colour, 0);
        };
    };
    for (int d = 0; d <= 9; ++d) {
        names.push_back("digit_" + std::to_string(d));
        pieces.push_back(Art(names.back().c_str(), 24, 36, 40, 40, digit(std::to_string(d), Hex(0x60FF80), 32)));
        names.push_back("sm_digit_" + std::to_string(d));
        pieces.push_back(Art(names.back().c_str(), 12, 18, 40, 40, digit(std::to_string(d), Hex(0xFFE080), 16)));
    }
    pieces.push_back(Art("digit_divider", 10, 36, 40, 40, digit(":", Hex(0x60FF80), 32)));
    pieces.push_back(Art("sm_digit_under", 12, 18, 40, 40, digit("_", Hex(0xFFE080), 16)));
    pieces.push_back(Art("timer", 20, 20, 330, 75, nullptr));
    pieces.push_back(Art("code", 20, 20, 320, 130, nullptr));
    pieces.push_back(Art("WELLDONE", 200, 40, 320, 130, digit("STOPPED", Hex(0x60FF80), 26)));
    WriteCloseUpScene(scene, pieces);
    gCloseUps.push_back({scene, "CELLAR", "bomb", "timer", "", "", "CELLAR_CLOCK_STOPPED", "TO_CLOCK", ""});
    Text("BOMBCODE", "The clock wants a code of eight figures. The keeper wrote it somewhere no eye could read it.");
    Text("CELLAR_CLOCK_SOLVED", "The tide clock stops ticking, and its face swings open on still brass works.");
}

// Seven valves, each flipping two of the seven warning lights; all lights out settles the
// gauges and ends the puzzle. The lights each valve flips, as the puzzle wires them.
const int kValveLights[7][2] = {{4, 5}, {1, 5}, {2, 6}, {3, 7}, {2, 3}, {4, 7}, {1, 6}};

void WriteValves()
{
    const std::string scene = "Cellar_Valves";
    Board(scene, 640, 480, Hex(0x2A3030), [](cairo_t* cr, int w, int) {
        cairo_rectangle(cr, 40, 300, w - 80, 24);
        FillVertical(cr, 300, 324, Hex(0x8A6A40), Hex(0x4A3A20));
        for (int n = 0; n < 7; ++n) {
            cairo_arc(cr, 80 + 80 * n, 60, 16, 0, 2 * M_PI);
            SetColor(cr, Hex(0x301010));
            cairo_fill(cr);
            cairo_arc(cr, 80 + 80 * n, 170, 36, 0, 2 * M_PI);
            FillVertical(cr, 134, 206, Hex(0xF0ECE0), Hex(0xB0A890), true);
            SetColor(cr, Hex(0x202020));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            // Each light's number under it, and under each valve the two lights it flips, so
            // that the board is read rather than probed.
            Centered(cr, std::to_string(n + 1), 80 + 80 * n, 98, 16, Hex(0xF0A080));
            Centered(cr, std::to_string(kValveLights[n][0]) + " & " + std::to_string(kValveLights[n][1]), 80 + 80 * n, 418,
                     17, Hex(0xF0A080));
            Centered(cr, "valve " + std::to_string(n + 1), 80 + 80 * n, 448, 15, Hex(0xE0D0B0), false);
        }
    });
    std::vector<Piece> pieces;
    static std::vector<std::string> names;
    names.reserve(40);
    for (int n = 1; n <= 7; ++n) {
        const int x = 80 + 80 * (n - 1);
        names.push_back("I_" + std::to_string(n));
        pieces.push_back(Art(names.back().c_str(), 36, 36, x, 60, [](cairo_t* cr, int w, int h) {
            Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFF4020));
        }));
        names.push_back("PG_" + std::to_string(n));
        pieces.push_back(Art(names.back().c_str(), 80, 80, x, 170, [](cairo_t* cr, int w, int h) {
            cairo_move_to(cr, w / 2.0, h / 2.0);
            cairo_line_to(cr, w / 2.0 + 30, h / 2.0);
            SetColor(cr, Hex(0xB02010));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }));
        names.push_back("VALVE_" + std::to_string(n));
        pieces.push_back(Art(names.back().c_str(), 70, 70, x, 360, [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
            SetColor(cr, Hex(0xB02A20));
            cairo_set_line_width(cr, 7);
            cairo_stroke(cr);
            for (int i = 0; i < 3; ++i) {
                const double a = i * M_PI / 3;
                cairo_move_to(cr, w / 2.0 - 30 * std::cos(a), h / 2.0 - 30 * std::sin(a));
                cairo_line_to(cr, w / 2.0 + 30 * std::cos(a), h / 2.0 + 30 * std::sin(a));
            }
            cairo_set_line_width(cr, 5);
            cairo_stroke(cr);
        }));
        names.push_back("v");
        names.back() += std::to_string(n);
        pieces.push_back(Art(names.back().c_str(), 70, 70, x, 360, [](cairo_t* cr, int w, int h) {
            cairo_rectangle(cr, 0, 0, w, h);
            SetColor(cr, Hex(0x000000), 0.5);
            cairo_fill(cr);
        }));
    }
    // The valves' numbers run along the bottom: the plate goes between the gauges and the pipe.
    WriteCloseUpScene(scene, pieces, std::make_pair(320, 254));
    gCloseUps.push_back({scene, "CELLAR", "valves", "VALVE_1", "", "", "CELLAR_VALVES_DONE", "TO_VALVES", ""});
    Text("VALVES_INSTRUCTIONS", "Put out every red light. Each valve flips the two lights whose numbers stand under it.");
    Text("CELLAR_VALVES_SOLVED", "The lights go dark and the gauges settle; the pipes fall quiet.");
}


// A pressure gauge's needle: at angle 0 it points left, and the needle turns clockwise as the
// angle falls to -270.
void GaugeFace(cairo_t* cr, double cx, double cy, double r)
{
    // A path left open by the drawing before would join the face with a stray line.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    FillVertical(cr, cy - r, cy + r, Hex(0xF4F0E4), Hex(0xC0B8A0), true);
    SetColor(cr, Hex(0x3A3020));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    for (int d = 0; d <= 270; d += 15) {
        const double a = M_PI + d * M_PI / 180, inner = d % 45 == 0 ? r * 0.72 : r * 0.82;
        cairo_move_to(cr, cx + inner * std::cos(a), cy + inner * std::sin(a));
        cairo_line_to(cr, cx + r * 0.92 * std::cos(a), cy + r * 0.92 * std::sin(a));
    }
    SetColor(cr, Hex(0x3A3020));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // No mark on the scale: a coloured one read as the reading to set, and the readings are the
    // keeper's card's alone.
}

void Needle(cairo_t* cr, double cx, double cy, double length, double degrees)
{
    const double a = M_PI - degrees * M_PI / 180;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + length * std::cos(a), cy + length * std::sin(a));
    SetColor(cr, Hex(0xB02010));
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, 5, 0, 2 * M_PI);
    SetColor(cr, Hex(0x2A2018));
    cairo_fill(cr);
}

// The keeper's card: the reading each gauge must show (the boiler's own targets).
constexpr int kPressureReadings[4] = {-60, -200, -135, -25};

// Four handwheels and four gauges; each wheel drives its gauge and one other wheel. With every
// needle at its reading the float rises and the boiler holds.
void WritePressure()
{
    const std::string scene = "Cellar_Boiler";
    Board(scene, 640, 480, Hex(0x30282A), [](cairo_t* cr, int, int) {
        // Each gauge numbered, and under each wheel the gauges it drives, as the boiler is piped.
        static const char* const kDrives[4] = {"gauges 1 + 3", "gauge 2", "gauges 3 + 2", "gauges 4 + 1"};
        for (int i = 0; i < 4; ++i) {
            GaugeFace(cr, 140 + 120 * i, 130, 50);
            Centered(cr, std::to_string(i + 1), 140 + 120 * i - 44, 84, 18, Hex(0xF0E0B0));
            Centered(cr, kDrives[i], 140 + 120 * i, 428, 15, Hex(0xF0E0B0));
        }
        // The float's glass: a reading, not a handle. It rises to the green end with the pressure.
        RoundedRect(cr, 240, 262, 180, 26, 12);
        FillVertical(cr, 262, 288, Hex(0x4A6070), Hex(0x1A2A34), true);
        SetColor(cr, Hex(0xC0C8D0));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (int t = 0; t <= 6; ++t) {
            cairo_move_to(cr, 252 + 26 * t, 262);
            cairo_line_to(cr, 252 + 26 * t, 268);
        }
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_rectangle(cr, 396, 264, 20, 22);
        cairo_set_source_rgba(cr, 0.2, 0.7, 0.3, 0.7);
        cairo_fill(cr);
        Centered(cr, "pressure", 192, 275, 15, Hex(0xC0C8D0), false);
    });
    static const char* const kArrows[4] = {"ARROW_1", "ARROW_2", "ARROW_3", "ARROW_4"};
    static const char* const kWheels[4] = {"WHEEL_1", "WHEEL_2", "WHEEL_3", "WHEEL_4"};
    std::vector<Piece> pieces;
    for (int i = 0; i < 4; ++i) {
        pieces.push_back(Art(kArrows[i], 90, 90, 140 + 120 * i, 130,
                             [](cairo_t* cr, int w, int h) { Needle(cr, w / 2.0, h / 2.0, 40, 0); }));
        // The wheels stand high enough to leave the hint card room under the first one.
        pieces.push_back(Art(kWheels[i], 96, 96, 140 + 120 * i, 360, [](cairo_t* cr, int w, int h) {
            // A faint plate between the spokes, so that a grab anywhere on the wheel takes it.
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0.1, 0.08, 0.08, 0.35);
            cairo_fill(cr);
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 5, 0, 2 * M_PI);
            SetColor(cr, Hex(0x8A2A20));
            cairo_set_line_width(cr, 8);
            cairo_stroke(cr);
            for (int k = 0; k < 4; ++k) {
                const double a = k * M_PI / 4;
                cairo_move_to(cr, w / 2.0 - 40 * std::cos(a), h / 2.0 - 40 * std::sin(a));
                cairo_line_to(cr, w / 2.0 + 40 * std::cos(a), h / 2.0 + 40 * std::sin(a));
            }
            cairo_set_line_width(cr, 6);
            cairo_stroke(cr);
            cairo_arc(cr, w / 2.0, h / 2.0, 10, 0, 2 * M_PI);
            SetColor(cr, Hex(0x3A3A3A));
            cairo_fill(cr);
            cairo_arc(cr, w / 2.0 + 30, h / 2.0 - 30, 6, 0, 2 * M_PI);
            SetColor(cr, Hex(0xE0C060));
            cairo_fill(cr);
        }));
    }
    pieces.push_back(Art("FLOATER", 20, 30, 260, 275, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 6);
        FillVertical(cr, 0, h, Hex(0xF0D060), Hex(0xA08020), true);
        SetColor(cr, Hex(0x2A2010));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }));
    // Done (solved or skipped), the gauges show the card's readings until the close-up has gone:
    // the puzzle swings its own needles home then, under these. Not named ARRO..., which the
    // puzzle would take for its needles.
    static const char* const kReadNeedles[4] = {"READ_1", "READ_2", "READ_3", "READ_4"};
    for (int i = 0; i < 4; ++i)
        pieces.push_back(Art(kReadNeedles[i], 90, 90, 140 + 120 * i, 130, [i](cairo_t* cr, int w, int h) {
            Needle(cr, w / 2.0, h / 2.0, 40, kPressureReadings[i]);
        }));
    // The lower right corner holds the last wheel's words: the plate goes to the upper right,
    // whole within the board's rim and above the last gauge's face.
    WriteCloseUpScene(scene, pieces, std::make_pair(548, 36));
    // Solved or skipped, the float is seen rising before the way back.
    gCloseUps.push_back({scene, "CELLAR", "Pressure", "WHEEL_1", "HIDENOW=READ_1 HIDENOW=READ_2 HIDENOW=READ_3 HIDENOW=READ_4",
                         "HIDENOW=ARROW_1 HIDENOW=ARROW_2 HIDENOW=ARROW_3 HIDENOW=ARROW_4 SHOWNOW=READ_1 SHOWNOW=READ_2 "
                         "SHOWNOW=READ_3 SHOWNOW=READ_4",
                         "CELLAR_BOILER_DONE", "TO_BOILER", "", "", "2.5"});
    Text("PRESSURE_INSTRUCTIONS", "Drag the handwheels until each gauge shows the reading on the keeper's card. "
                                  "A wheel also turns the wheel it is piped to: under each wheel stand the gauges it moves.");
    Text("NEED_PRESSURE", "Which readings? The keeper pinned a card of them on the cellar wall.");
    Text("CELLAR_GAUGES", "Four needles drawn 'for a steady head of steam'. The boiler's hint shows them now.");
    Text("CELLAR_BOILER_SOLVED", "The float rises to the top: the boiler holds its pressure by itself now.");
    // The hint picture: the four readings on a card across the board, each under its gauge,
    // between the gauges and the float's glass.
    HintPicture("Pressure_hint", 320, 215, 460, 56, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 8);
        FillVertical(cr, 0, h, Hex(0xF6EED8), Hex(0xD8C8A0), true);
        for (int i = 0; i < 4; ++i) {
            GaugeFace(cr, 50 + 120 * i, h / 2.0, 24);
            Needle(cr, 50 + 120 * i, h / 2.0, 19, kPressureReadings[i]);
        }
    });
}


// Sliding bricks in a frame of five columns and four rows; the marked brick leaves through the gap
// at the bottom left. Each "BLOCK_n" is the brick's hit area, "_BLOCK_n" the brick drawn.
struct Brick {
    const char* area;
    const char* drawn;
    int column, row, columns, rows;
};
const Brick kBricks[6] = {
    {"BLOCK_1", "_BLOCK_1", 0, 0, 1, 1}, {"BLOCK_2", "_BLOCK_2", 0, 1, 1, 2}, {"BLOCK_3", "_BLOCK_3", 1, 1, 2, 1},
    {"BLOCK_4", "_BLOCK_4", 2, 2, 1, 2}, {"BLOCK_5", "_BLOCK_5", 0, 3, 1, 1}, {"BLOCK_6", "_BLOCK_6", 3, 0, 2, 1},
};

void WriteBricks()
{
    const std::string scene = "Cellar_Bricks";
    // 500 high, no more: the Restart button under the board (lifted clear of the help panel in the
    // 4:3 view) overlapped a 540 one by 12 pixels there. The way out runs through the bottom rim,
    // which the gold brick leaves by.
    Board(scene, 640, 500, Hex(0x2A2420), [](cairo_t* cr, int, int h) {
        cairo_rectangle(cr, 117, 89, 347, 291);
        SetColor(cr, Hex(0x8A7050));
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        cairo_rectangle(cr, 123, 95, 335, 279);
        SetColor(cr, Hex(0x141010));
        cairo_fill(cr);
        // The way out under the first column.
        cairo_rectangle(cr, 123, 370, 66, h - 370);
        SetColor(cr, Hex(0x080606));
        cairo_fill(cr);
    });
    // The way out's arrow, a piece of its own under the bricks: the finished picture on the
    // cellar's wall leaves it out with the gold brick (small, it read as the brick still there).
    std::vector<Piece> pieces{Art("STATIC_WAY_OUT", 40, 40, 156, 460, [](cairo_t* cr, int w, int h) {
        DirectionArrow(cr, w, h, M_PI / 2);
    })};
    for (const Brick& b : kBricks) {
        const int w = b.columns == 1 ? 66 : 132, h = b.rows == 1 ? 68 : 136;
        const int x = 123 + 67 * b.column + (b.columns == 1 ? 33 : 67), y = 95 + 69 * b.row + (b.rows == 1 ? 34 : 69);
        const bool marked = b.drawn == std::string("_BLOCK_1");
        pieces.push_back(Art(b.drawn, w, h, x, y, [marked](cairo_t* cr, int pw, int ph) {
            RoundedRect(cr, 2, 2, pw - 4, ph - 4, 6);
            FillVertical(cr, 0, ph, marked ? Hex(0xD8A040) : Hex(0xA05A3A), marked ? Hex(0x8A5A10) : Hex(0x5A2A1A), true);
            SetColor(cr, Hex(0x1A0A04));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }));
    }
    for (const Brick& b : kBricks) {
        const int w = b.columns == 1 ? 66 : 132, h = b.rows == 1 ? 68 : 136;
        const int x = 123 + 67 * b.column + (b.columns == 1 ? 33 : 67), y = 95 + 69 * b.row + (b.rows == 1 ? 34 : 69);
        pieces.push_back(Art(b.area, w, h, x, y, [](cairo_t* cr, int pw, int ph) {
            cairo_rectangle(cr, 0, 0, pw, ph);
            SetColor(cr, Hex(0x000000), 0.4);
            cairo_fill(cr);
        }));
    }
    WriteCloseUpScene(scene, pieces);
    gCloseUps.push_back({scene, "CELLAR", "bricks", "BLOCK_1", "", "", "CELLAR_BRICKS_DONE", "TO_BRICKS", ""});
    Text("BRICKS_INSTRUCTIONS", "Slide the bricks to make way, then drag the gold brick down through the gap at the bottom "
                                "left and on out over the board's edge.");
    Text("CELLAR_SPRING", "A coiled spring. You fit it into the brick box: now the bricks slide.");
    Text("CELLAR_BRICKS_SOLVED", "The gold brick drops through the gap; behind it is a small hollow.");
}


// A wall of the cellar seen close, dark; under the UV lamp, figures written in invisible ink
// show at (858, 607). The close-up fills the screen, so that the lamp's spot (the pointer)
// finds them there.
void WriteUvWall()
{
    const std::string scene = "Cellar_Wall";
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x3A3430), Hex(0x1A1614));
        for (int row = 0; row < 20; ++row)
            for (int col = 0; col < 14; ++col) {
                cairo_rectangle(cr, col * 96 + (row % 2) * 48 + 2, row * 40 + 2, 92, 36);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.2 + 0.15 * Hash(row * 17 + col));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }
    });
    std::vector<Piece> pieces;
    // Where the hint points once the lamp is lit: the writing itself stays hidden (and so cannot
    // be marked) until the lamp finds it; this clear patch under it can.
    pieces.push_back(Art("UV_MARK", 236, 44, 858, 607, [](cairo_t*, int, int) {}));
    // No wider than it must be: in the 4:3 view its right end comes near the HUD's right panel.
    pieces.push_back(Art("UV_WRITING", 236, 44, 858, 607, [](cairo_t* cr, int w, int h) {
        SelectFont(cr, Face::Sans, 29, true);
        Label(cr, "7 3 0 9 1 8 5 2", w / 2.0, h / 2.0, Hex(0xC080FF), 0);
    }));
    pieces.push_back(Art("EFFECT_DARK", 16, 16, 8, 8, nullptr));
    // The switch stands over the darkness, lit, so that it is found on the dark wall.
    pieces.push_back(Art("UV_SWITCH", 120, 96, 330, 560, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 4, 4, w - 8, h - 8, 12);
        FillVertical(cr, 4, h - 4, Hex(0x9A70E0), Hex(0x4A2A90), true);
        SetColor(cr, Hex(0xE8DCF8));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        Glow(cr, w / 2.0, h * 0.4, 18, Hex(0xE0C0FF));
        Centered(cr, "UV LAMP", w / 2.0, h * 0.78, 15, Hex(0xFFFFFF));
    }));
    // The lamp puzzle has no help line of its own: the wall says what to do (drawn after the
    // darkness, so that it stays readable; "UV_" keeps it off the room's picture of the wall).
    // Once the figures are found, the wall says they are there to read and how to go on.
    const auto wallWords = [](const char* first, const char* second) {
        return [first, second](cairo_t* cr, int w, int h) {
            SelectFont(cr, Face::Serif, 26, true);
            Label(cr, first, w / 2.0, h * 0.3, Hex(0xE8DCF8));
            Label(cr, second, w / 2.0, h * 0.72, Hex(0xE8DCF8));
        };
    };
    pieces.push_back(Art("UV_HELP", 760, 90, 640, 80,
                         wallWords("Click the purple switch to light the keeper's lamp,", "then sweep its light over the bricks.")));
    pieces.push_back(Art("UV_FOUND", 760, 90, 640, 80,
                         wallWords("Figures glow on the bricks under the lamp.", "Read them, then click Back.")));
    // A close-up that fills the screen has no frame to close: its way back is its own.
    pieces.push_back(BackPlaque());
    WriteCloseUpScene(scene, pieces);
    // Found, the figures stay on the wall until the player goes back (a sweep of the lamp may pass
    // them in a moment); the code's text comes over the room after that.
    gCloseUps.push_back({scene, "CELLAR", "uv_lamp", "EFFECT_DARK", "HIDENOW=UV_WRITING HIDENOW=UV_FOUND",
                         "SHOW=UV_WRITING HIDE=UV_HELP SHOW=UV_FOUND SET=BOMB_PASS CLUE=UVCODE_CLUE", "CELLAR_WALL_READ", "TO_WALL",
                         "  <item name=\"UV_SWITCH\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"UV_LAMP=1 SET=CELLAR_UV_LIT DIALOG=CELLAR_UV_ON\"/></item>\n"
                         "  <item name=\"NAV_BACK\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"IFSET=CELLAR_WALL_READ "
                         "ACTION=CELLAR_WALL_AWAY IFSET=CELLAR_WALL_READ BREAK NAV=CELLAR\"/></item>\n",
                         "", kUntilBack});
    // The lamp goes out whenever the wall is left: the hint names the switch again then.
    gEnter[scene] = "CLEAR=CELLAR_UV_LIT";
    Text("CELLAR_UV_ON", "The keeper's ultraviolet lamp hums into life. Sweep it over the wall.");
    Text("CELLAR_WALL_SOLVED", "7 3 0 9 1 8 5 2 glows on the bricks under the lamp: the code of the tide clock.");
}

// How long the well's chain runs down from raised to home (120 pixels at 2 a tick), and then
// stays in view, the bucket in the water, before the way back.
constexpr const char* kChainSeenDelay = "1.5";

// A well in the cellar floor; its chain hangs raised until the winch's lever lets it down.
void WriteWell()
{
    const std::string scene = "Cellar_Well";
    Board(scene, 640, 480, Hex(0x262A2E), [](cairo_t* cr, int, int) {
        cairo_save(cr);
        cairo_translate(cr, 320, 400);
        cairo_scale(cr, 1, 0.35);
        cairo_arc(cr, 0, 0, 150, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, Hex(0x050505));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x6A6A70));
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        // The well keeps no help line of its own: what to do is written beside it.
        Centered(cr, "The red lever", 140, 200, 18, Hex(0xE8E0D0));
        Centered(cr, "works the winch.", 140, 226, 18, Hex(0xE8E0D0));
    });
    // The chain moves whole, from raised (its centre 70 above the board, as the puzzle has it)
    // down to its home, so a chain long enough to reach the water would stand far above the
    // board when raised, over the close-up's rim. It is drawn only in the lower part of a tall
    // piece, and the winch's housing, in front of it, hides the links that are wound up: raised,
    // the links start at the board's top edge; at home the top link is still under the housing.
    // Home centre 50, piece 700 high: the links run from 144 down (24 down when raised, under
    // the housing, which stands clear of the board's rim, under the frame's border, from 22 to
    // 146); the bucket ends at 412, in the well.
    std::vector<Piece> pieces;
    pieces.push_back(Art("CHAIN", 40, 700, 320, 50, [](cairo_t* cr, int w, int h) {
        const double top = h - 254;
        for (int i = 0; i < 12; ++i) {
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, top + 10 + 20 * i);
            cairo_scale(cr, i % 2 ? 0.25 : 0.6, 1);
            cairo_arc(cr, 0, 0, 12, 0, 2 * M_PI);
            cairo_restore(cr);
        }
        SetColor(cr, Hex(0x9A9AA0));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        cairo_rectangle(cr, 4, h - 34, w - 8, 30);
        FillVertical(cr, h - 34, h, Hex(0x8A6A40), Hex(0x4A3A20));
    }));
    // The winch's housing across the top of the board, drawn after the chain.
    pieces.push_back(Art("STATIC_WINCH", 360, 124, 320, 84, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 8);
        FillVertical(cr, 0, h, Hex(0x8A6A40), Hex(0x4A3A20), true);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // The drum the chain winds on, under an opening in the housing.
        cairo_rectangle(cr, w / 2.0 - 60, h / 2.0 - 22, 120, 44);
        FillVertical(cr, h / 2.0 - 22, h / 2.0 + 22, Hex(0x3A3A40), Hex(0x1A1A1E));
        for (int k = 0; k < 5; ++k) {
            cairo_rectangle(cr, w / 2.0 - 56, h / 2.0 - 18 + 8 * k, 112, 5);
            SetColor(cr, Hex(0x8A8A90));
            cairo_fill(cr);
        }
        for (double x : {24.0, w - 24.0}) {
            cairo_arc(cr, x, h / 2.0, 7, 0, 2 * M_PI);
            SetColor(cr, Hex(0x2A1A0C));
            cairo_fill(cr);
        }
    }));
    // The lever, at rest and pulled down (the pulled one shown once the chain is let down).
    auto lever = [](bool pulled) {
        return [pulled](cairo_t* cr, int w, int h) {
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, h - 16);
            cairo_rotate(cr, pulled ? 0.75 : 0);
            cairo_rectangle(cr, -5, -(h - 16 - 22), 10, h - 16 - 22);
            SetColor(cr, Hex(0x5A5A60));
            cairo_fill(cr);
            cairo_arc(cr, 0, -(h - 16 - 22), 16, 0, 2 * M_PI);
            SetColor(cr, Hex(0xB02A20));
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_rectangle(cr, 6, h - 16, w - 12, 14);
            SetColor(cr, Hex(0x3A3A40));
            cairo_fill(cr);
        };
    };
    pieces.push_back(Art("LEVER", 160, 120, 540, 300, lever(false)));
    pieces.push_back(Art("PULLED_LEVER", 160, 120, 540, 300, lever(true)));
    // The catch: a pawl on the housing's right end whose tooth drops into the drum's teeth, so
    // that the lever cannot let the chain down until it is lifted; lifted, it swings up clear.
    auto pawl = [](bool lifted) {
        return [lifted](cairo_t* cr, int w, int h) {
            cairo_save(cr);
            const double pivotY = lifted ? h - 20.0 : h / 2.0;
            cairo_translate(cr, w - 14, pivotY);
            cairo_rotate(cr, lifted ? 1.0 : 0);
            cairo_move_to(cr, 0, -8);
            cairo_line_to(cr, -(w - 30), -4);
            cairo_line_to(cr, -(w - 22), 16);
            cairo_line_to(cr, -(w - 38), 6);
            cairo_line_to(cr, 0, 8);
            cairo_close_path(cr);
            FillVertical(cr, -8, 16, Hex(0xD0B060), Hex(0x806020));
            cairo_restore(cr);
            cairo_arc(cr, w - 14, pivotY, 9, 0, 2 * M_PI);
            SetColor(cr, Hex(0x2A1A0C));
            cairo_fill(cr);
        };
    };
    // Both turn about the same point, (461, 84); the caught one is cut close, so that its middle
    // is on it.
    pieces.push_back(Art("CATCH", 110, 40, 420, 84, pawl(false)));
    pieces.push_back(Art("OPEN_CATCH", 110, 110, 420, 49, pawl(true)));
    WriteCloseUpScene(scene, pieces);
    // The chain is seen reaching the water (kChainSeenDelay) under the done plate; then the way
    // back, and the message once the zoom out has ended, over the room. The room's check waits
    // until that message has been read a while, as the cellar's done message would replace it.
    // The catch first: the lever against a caught drum only says so. The catch and the lever keep
    // their state from the flags on every entry (the puzzle, a controller, keeps none).
    const std::string lookFromFlags =
        "HIDENOW=OPEN_CATCH HIDENOW=PULLED_LEVER IFSET=CELLAR_WELL_CATCH HIDENOW=CATCH IFSET=CELLAR_WELL_CATCH "
        "SHOWNOW=OPEN_CATCH IFSET=CELLAR_WELL_DONE HIDENOW=LEVER IFSET=CELLAR_WELL_DONE SHOWNOW=PULLED_LEVER";
    gCloseUps.push_back({scene, "CELLAR", "ChainMove", "CHAIN", lookFromFlags, "", "CELLAR_WELL_DONE", "TO_WELL",
                         "  <item name=\"CATCH\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"IFCLEAR=CELLAR_WELL_CATCH "
                         "SFX=BUTTON SET=CELLAR_WELL_CATCH HIDE=CATCH SHOW=OPEN_CATCH\"/></item>\n"
                         "  <item name=\"LEVER\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"IFSET=CELLAR_WELL_DONE BREAK "
                         "IFCLEAR=CELLAR_WELL_CATCH TIP=CELLAR_WELL_CAUGHT IFCLEAR=CELLAR_WELL_CATCH BREAK "
                         "CMD=down HIDE=LEVER SHOW=PULLED_LEVER "
                         "SET=CELLAR_WELL_DONE FREEZE=" + Seconds(std::atof(kChainSeenDelay) + std::atof(kZoomOutDelay) + kFreezeOverlap) + " SHOW=DONE_PLATE DELAY=" + std::string(kChainSeenDelay) + " ACTION=CELLAR_WELL_LET_DOWN\"/>"
                         "<action name=\"CELLAR_WELL_LET_DOWN\" script=\"ACTION=CELLAR_WELL_LEAVE DELAY=" + std::string(kZoomOutDelay) +
                         " ACTION=CELLAR_WELL_LEVER_TOLD\"/>"
                         "<action name=\"CELLAR_WELL_LEVER_TOLD\" script=\"DIALOG=CELLAR_WELL_SOLVED DELAY=" + kRoomDoneDelay +
                         " ACTION=CELLAR_WELL_LEVER_CHECK\"/>"
                         "<action name=\"CELLAR_WELL_LEVER_CHECK\" script=\"%ROOMCHECK%\"/></item>\n"});
    Text("CELLAR_WELL_CAUGHT", "The lever will not move: a catch on the winch's drum holds it fast.");
    Text("CELLAR_WELL_SOLVED", "The winch rattles and the chain runs down into the well; far below, its bucket splashes into the water.");
}


// Twelve jars on the floor to shelve: the green pickles (F1 to F6, and the half-and-half F7 either
// way) on the right shelf, the red jam (F8 to F12) on the left. A jar is carried by a click and
// set down on a shelf place (the masks "STATIC_Tn") by another.
const int kShelfX[12] = {130, 190, 130, 190, 130, 190, 330, 390, 330, 390, 330, 390};
const int kShelfY[12] = {120, 120, 210, 210, 300, 300, 120, 120, 210, 210, 300, 300};

void WriteGoo()
{
    const std::string scene = "Cellar_Jars";
    Board(scene, 640, 480, Hex(0x2E2822), [](cairo_t* cr, int, int) {
        for (int side = 0; side < 2; ++side) {
            for (double y : {145.0, 235.0, 325.0})
                ShelfBoard(cr, side ? 295 : 95, y, 130);
            Centered(cr, side ? "Pickles" : "Jam", side ? 360 : 160, 77, 22, side ? Hex(0x90D070) : Hex(0xE07060));
        }
        // Each of the twelve places a jar can stand on, chalked round: a jar set down anywhere
        // else stays loose on the board and does not count.
        cairo_set_line_width(cr, 1.5);
        const double dash[] = {4, 3};
        cairo_set_dash(cr, dash, 2, 0);
        for (int n = 0; n < 12; ++n) {
            RoundedRect(cr, kShelfX[n] - 17, kShelfY[n] - 23, 34, 48, 5);
            SetColor(cr, Hex(0xE8E0D0), 0.55);
            cairo_stroke(cr);
        }
        cairo_set_dash(cr, nullptr, 0, 0);
        // The goal, chalked on the wall above the shelves, clear of the frame's rim and of the
        // shelves' names.
        Centered(cr, "Click a jar, then a chalked place: jam (red) left, pickles (green) right.", 320, 29, 14,
                 Hex(0xE8E0D0));
        Centered(cr, "The mixed jar goes on either side. Every place gets a jar.", 320, 47, 14, Hex(0xE8E0D0));
    });
    static std::vector<std::string> names;
    names.reserve(30);
    std::vector<Piece> pieces;
    for (int n = 1; n <= 12; ++n) {
        names.push_back("STATIC_T" + std::to_string(n));
        pieces.push_back(Art(names.back().c_str(), 40, 50, kShelfX[n - 1], kShelfY[n - 1], [](cairo_t* cr, int w, int h) {
            cairo_rectangle(cr, 0, 0, w, h);
            SetColor(cr, Hex(0xFFFFFF), 0.5);
            cairo_fill(cr);
        }));
    }
    for (int n = 1; n <= 12; ++n) {
        names.push_back("F" + std::to_string(n));
        const Rgb top = n <= 6 ? Hex(0x70B040) : n == 7 ? Hex(0x70B040) : Hex(0xC03A30);
        const Rgb bottom = n <= 6 ? Hex(0x3A7020) : n == 7 ? Hex(0xC03A30) : Hex(0x7A1A14);
        // Scattered over the floor in front of the shelves.
        const int x = 110 + 30 * ((n * 5) % 12), y = 405 + 22 * (n % 2);
        pieces.push_back(Art(names.back().c_str(), 28, 40, x, y, [top, bottom](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 2, 8, w - 4, h - 10, 5);
            FillVertical(cr, 8, h - 2, top, bottom, true);
            SetColor(cr, Hex(0x1A1410));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            cairo_rectangle(cr, 4, 2, w - 8, 7);
            SetColor(cr, Hex(0xB0A070));
            cairo_fill(cr);
        }));
    }
    WriteCloseUpScene(scene, pieces);
    gCloseUps.push_back({scene, "CELLAR", "Goo", "F1", "", "", "CELLAR_JARS_DONE", "TO_JARS", ""});
    Text("CELLAR_JARS_SOLVED", "Every jar on its shelf. Behind the last jam jar a note is pinned: 'Well done. Maren.'");
}


// The stove's cast-iron door plate, broken in six: each piece lies scattered (its track's end)
// until carried home.
void WriteFireBox()
{
    const std::string scene = "Cellar_Stove";
    Board(scene, 640, 480, Hex(0x201A18), [](cairo_t* cr, int, int) {
        cairo_rectangle(cr, 155, 125, 330, 220);
        SetColor(cr, Hex(0x0C0808));
        cairo_fill(cr);
        cairo_rectangle(cr, 155, 125, 330, 220);
        SetColor(cr, Hex(0x5A4A3A));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    });
    static const char* const kNames[6] = {"PLATE_1", "PLATE_2", "PLATE_3", "PLATE_4", "PLATE_5", "PLATE_6"};
    static const int kAwayX[6] = {75, 565, 75, 565, 250, 390}, kAwayY[6] = {90, 90, 400, 400, 405, 405};
    std::vector<Piece> pieces;
    for (int i = 0; i < 6; ++i) {
        const int col = i % 3, row = i / 3;
        pieces.push_back(Art(kNames[i], 110, 110, 210 + 110 * col, 180 + 110 * row, [col, row](cairo_t* cr, int w, int h) {
            cairo_save(cr);
            cairo_translate(cr, -col * 110.0, -row * 110.0);
            cairo_rectangle(cr, 0, 0, 330, 220);
            FillVertical(cr, 0, 220, Hex(0x4A4444), Hex(0x1E1A1A));
            for (int k = 0; k < 12; ++k) {
                const double a = k * M_PI / 6;
                cairo_move_to(cr, 165, 110);
                cairo_line_to(cr, 165 + 160 * std::cos(a - 0.1), 110 + 160 * std::sin(a - 0.1));
                cairo_line_to(cr, 165 + 160 * std::cos(a + 0.1), 110 + 160 * std::sin(a + 0.1));
                cairo_close_path(cr);
            }
            SetColor(cr, Hex(0x8A7060));
            cairo_fill(cr);
            Glow(cr, 165, 110, 70, Hex(0xFF9030));
            cairo_arc(cr, 165, 110, 40, 0, 2 * M_PI);
            FillVertical(cr, 70, 150, Hex(0xFFD060), Hex(0xC05010));
            cairo_restore(cr);
            cairo_rectangle(cr, 1, 1, w - 2, h - 2);
            SetColor(cr, Hex(0x100C0C));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }));
    }
    WriteCloseUpScene(scene, pieces);
    // Each piece's track runs from home to where it lies scattered; the puzzle starts them at the end.
    std::string text;
    {
        std::ifstream in(gRoot / ("Data/" + scene + "/" + scene + ".txt"), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            text += line + "\n";
            for (int i = 0; i < 6; ++i)
                if (line.rfind(std::string("object ") + kNames[i] + " ", 0) == 0)
                    text += "track 0 1000 0 - " + std::to_string(kAwayX[i]) + " " + std::to_string(kAwayY[i]) + " 0 100 0\n";
        }
    }
    WriteText("Data/" + scene + "/" + scene + ".txt", text);
    gCloseUps.push_back({scene, "CELLAR", "FireBox", "PLATE_1", "", "", "CELLAR_STOVE_DONE", "TO_STOVE", ""});
    Text("FIREBOX_INSTRUCTIONS", "Put the stove's door plate together: click a piece to pick it up, then click where it belongs.");
    Text("ANIMALBOX_INSTRUCTIONS", "Put the pieces together.");
    Text("CELLAR_STOVE_SOLVED", "The door plate is whole; the old stove will draw again.");
}


// The token box: a ring of fifteen places (centre (459, 302), radius 138) and a bar at y 300
// crossing it at its leftmost place. The four coloured tokens belong on the bar's left places,
// marked in their colours; the red one is missing until the player sets the brass token from
// the compass rose into its socket.
const uint32_t kTokenColours[5] = {0xB89A50, 0xC03028, 0x3A9A40, 0x3050C0, 0xE0C040};

void TokenFace(cairo_t* cr, int w, int h, Rgb colour)
{
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
    FillVertical(cr, 0, h, Lighter(colour, 0.3), Darker(colour, 0.3), true);
    SetColor(cr, Hex(0x1A1208));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2.0, h / 2.0, w / 4.0, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_fill(cr);
}

void WriteTokenBox()
{
    const std::string scene = "Study_TokenBox";
    Board(scene, 640, 480, Hex(0x3A2A1E), [](cairo_t* cr, int, int) {
        cairo_arc(cr, 459, 302, 138, 0, 2 * M_PI);
        SetColor(cr, Hex(0x1A120A));
        cairo_set_line_width(cr, 30);
        cairo_stroke(cr);
        cairo_move_to(cr, 110, 300);
        cairo_line_to(cr, 568, 300);
        cairo_stroke(cr);
        for (int i = 0; i < 15; ++i) {
            const double a = i * 24 * M_PI / 180;
            cairo_arc(cr, 459 - 138 * std::cos(a), 302 + 138 * std::sin(a), 4, 0, 2 * M_PI);
            SetColor(cr, Hex(0x6A5A40));
            cairo_fill(cr);
        }
        // The coloured tokens' home places on the bar: red furthest left, gold by the junction.
        for (int offset = 1; offset <= 4; ++offset) {
            cairo_arc(cr, 318 - offset * 49.5, 300, 24, 0, 2 * M_PI);
            SetColor(cr, Hex(kTokenColours[5 - offset]));
            cairo_set_line_width(cr, 4);
            cairo_stroke(cr);
        }
        // Right of the lower left bolt.
        Centered(cr, "Bring the four colours home", 215, 432, 16, Hex(0xE8D8B0));
    });
    static const char* const kTokens[5] = {"T1", "T2", "T3", "T4", "T5"};
    static const char* const kLocks[4] = {"LOCK_1", "LOCK_2", "LOCK_3", "LOCK_4"};
    // The clasps keep to the board's edges: the puzzle draws its tokens over the scene, and one
    // further in had the ring's token at 144 degrees lying over the lower right clasp. A token
    // going round the ring passes the lower clasps with some pixels to spare.
    static const int kLockX[4] = {28, 612, 28, 612}, kLockY[4] = {70, 70, 440, 440};
    std::vector<Piece> pieces;
    for (int k = 0; k < 4; ++k)
        pieces.push_back(Art(kLocks[k], 40, 60, kLockX[k], kLockY[k], [](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 8, 2, w - 16, h - 4, 6);
            FillVertical(cr, 0, h, Hex(0xC0C0C8), Hex(0x60606A), true);
            SetColor(cr, Hex(0x202024));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }));
    for (int k = 0; k < 5; ++k) {
        const Rgb colour = Hex(kTokenColours[k]);
        pieces.push_back(Art(kTokens[k], 44, 44, 40 + 50 * k, 30, [colour](cairo_t* cr, int w, int h) { TokenFace(cr, w, h, colour); }));
    }
    pieces.push_back(Art("TARGET_TOKEN", 44, 44, 318, 300, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
        SetColor(cr, Hex(0x0A0604));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0xC03028));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        Centered(cr, "?", w / 2.0, h / 2.0, 22, Hex(0xC03028));
    }));
    // The lower right corner holds a clasp, the ring reaches down to the bottom rim: the plate
    // goes to the free strip above the ring, left of the upper right clasp.
    WriteCloseUpScene(scene, pieces, std::make_pair(470, 40));
    gCloseUps.push_back({scene, "STUDY", "TokenBox", "T1", "", "", "STUDY_TOKENBOX_OPEN", "TO_TOKENBOX",
                         "  <item name=\"TARGET_TOKEN\"><action name=\"CLICK\" script=\"IFSET=STUDY_ROSE_DONE HIDE=TARGET_TOKEN "
                         "IFSET=STUDY_ROSE_DONE SET=STUDY_TOKEN_FITTED "
                         "IFSET=STUDY_ROSE_DONE TIP=STUDY_TOKEN_SET IFCLEAR=STUDY_ROSE_DONE TIP=STUDY_TOKEN_MISSING\"/></item>\n"});
    // The box's help line shows only once the red token is in: before that, entering says what it wants.
    gEnter[scene] = "IFCLEAR=STUDY_TOKEN_FITTED IFCLEAR=STUDY_ROSE_DONE TIP=STUDY_TOKEN_FIRST "
                    "IFCLEAR=STUDY_TOKEN_FITTED IFSET=STUDY_ROSE_DONE TIP=STUDY_TOKEN_READY";
    // The bar stops four places either side of the crossing, and starts at its left stop: said,
    // so that a drag left at the start is not taken for a fault. A token that the ring has just
    // brought round to the crossing from above still belongs to the ring for one drag, which
    // then moves nothing: said too, as a sideways drag there that did nothing read as a fault.
    // Three lines at most in the 4:3 view's help panel (the board says where the colours go).
    Text("TOKENBOX_INSTRUCTIONS", "Drag a ring token to turn the ring, a bar token to slide the bar. Just after a turn, "
                                  "the crossing token takes a second drag to slide the bar. The bar starts at its left stop.");
    Text("STUDY_TOKEN_FIRST", "The red token is missing from its socket: find it in the study.");
    Text("STUDY_TOKEN_READY", "Click the empty socket to set in the red token from the rose.");
    Text("STUDY_TOKEN_MISSING", "The red token is missing; its empty socket waits. Perhaps it is hidden elsewhere in the study.");
    Text("STUDY_TOKEN_SET", "You press the red token from the compass rose into its socket: now the tokens move.");
    Text("STUDY_TOKENBOX_SOLVED", "The four bolts drop and the box's lid lifts.");
}


// The box pusher on the cellar floor, seen from above at an angle: walls round a five by three
// floor with one pillar, two crates each with its own marked place. The level is
// read from the one-pixel-per-cell layers "MAP_*"; the puzzle draws the sprites itself. Cell
// (column c, row r) shows at (514 + 53 (c - r), 120 + 37.5 (r + c)); the keeper starts on cell 26.
// The keeper starts on cell 26 (column 2, row 3 of eight columns). The level is wider than tall
// and its first column empty, so that it stands in the middle of the screen (cell 0, 0 is drawn
// left of the middle): ' ' is nothing, '#' a wall, '.' floor, '1' and '2' the crates.
constexpr int kSokobanW = 8, kSokobanH = 5;
const char* const kSokoban[kSokobanH] = {
    " #######",
    " #.....#",
    " #.1#2.#",
    " #.....#",
    " #######",
};
const int kSokobanPlace[2][2] = {{2, 1}, {6, 1}}; // column, row of crate 1's and crate 2's place

bool SokobanFloor(int c, int r)
{
    return kSokoban[r][c] != '#' && kSokoban[r][c] != ' ';
}

// The puzzle stands every sprite with its bottom edge on the cell's point, and the marks 20 px
// higher: the floor is laid kSokobanLift px above the points, and the sprites carry empty space
// under their feet so that each stands in the middle of its floor cell.
const double kSokobanLift = 50;

// The walls along the two front edges, and any wall in front of a floor cell (the floor lies
// behind it on the screen), are low kerbs, so that they hide no crate or keeper standing there.
bool SokobanKerb(int c, int r)
{
    return kSokoban[r][c] == '#' && (c == kSokobanW - 1 || r == kSokobanH - 1 || (c > 0 && SokobanFloor(c - 1, r)) ||
                                     (r > 0 && SokobanFloor(c, r - 1)));
}

void IsoCell(cairo_t* cr, double x, double y)
{
    cairo_move_to(cr, x, y - 37.5);
    cairo_line_to(cr, x + 53, y);
    cairo_line_to(cr, x, y + 37.5);
    cairo_line_to(cr, x - 53, y);
    cairo_close_path(cr);
}

// An upright block on a cell, w wide and h tall, its foot's centre at the bottom middle.
void IsoBlock(cairo_t* cr, int w, int h, Rgb top, Rgb left, Rgb right)
{
    const double cx = w / 2.0, half = w / 2.0 - 2, rise = h - 2 * 0.7 * half - 4;
    auto face = [&](double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3, Rgb c) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_line_to(cr, x3, y3);
        cairo_close_path(cr);
        SetColor(cr, c);
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x1A140E));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
    const double d = 0.7 * half, top0 = 2;
    face(cx, top0, cx + half, top0 + d, cx, top0 + 2 * d, cx - half, top0 + d, top);
    face(cx - half, top0 + d, cx, top0 + 2 * d, cx, top0 + 2 * d + rise, cx - half, top0 + d + rise, left);
    face(cx, top0 + 2 * d, cx + half, top0 + d, cx + half, top0 + d + rise, cx, top0 + 2 * d + rise, right);
}

void WriteSokoban()
{
    const std::string scene = "Cellar_Crates";
    auto cellX = [](int c, int r) { return 514 + 53 * (c - r); };
    auto cellY = [](int c, int r) { return 120 - kSokobanLift + 37.5 * (r + c); };
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 1280, 800, [=](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x2A2622), Hex(0x121010));
        for (int r = 0; r < kSokobanH; ++r)
            for (int c = 0; c < kSokobanW; ++c) {
                if (!SokobanFloor(c, r))
                    continue;
                IsoCell(cr, cellX(c, r), cellY(c, r));
                SetColor(cr, (r + c) % 2 ? Hex(0x6A5A48) : Hex(0x5E5040));
                cairo_fill_preserve(cr);
                SetColor(cr, Hex(0x2A2018));
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }
    });
    std::vector<Piece> pieces;
    // The level's layers, one pixel a cell.
    auto layer = [](const char* name, std::function<bool(int, int)> on) {
        return Art(name, kSokobanW, kSokobanH, 1240, 40, [on](cairo_t* cr, int, int) {
            for (int r = 0; r < kSokobanH; ++r)
                for (int c = 0; c < kSokobanW; ++c)
                    if (on(c, r)) {
                        cairo_rectangle(cr, c, r, 1, 1);
                        SetColor(cr, Hex(0xFFFFFF));
                        cairo_fill(cr);
                    }
        });
    };
    pieces.push_back(layer("MAP_BLOCK", [](int c, int r) { return kSokoban[r][c] == '#' && !SokobanKerb(c, r); }));
    pieces.push_back(layer("MAP_STATUE_2", [](int c, int r) { return SokobanKerb(c, r); }));
    pieces.push_back(layer("MAP_BOX_1", [](int c, int r) { return kSokoban[r][c] == '1'; }));
    pieces.push_back(layer("MAP_BOX_2", [](int c, int r) { return kSokoban[r][c] == '2'; }));
    pieces.push_back(layer("MAP_PLACE_1", [](int c, int r) { return c == kSokobanPlace[0][0] && r == kSokobanPlace[0][1]; }));
    pieces.push_back(layer("MAP_PLACE_2", [](int c, int r) { return c == kSokobanPlace[1][0] && r == kSokobanPlace[1][1]; }));
    // The sprites the puzzle draws on the cells.
    // A block's foot is a whole cell: half its width (51) x 0.7 below the middle of its foot.
    const int wallPad = int(kSokobanLift - 0.7 * 51 + 0.5), crateFoot = int(kSokobanLift - 0.7 * 38 + 0.5);
    pieces.push_back(Art("STATUE_1", 106, 110 + wallPad, 1200, 200, [wallPad](cairo_t* cr, int w, int h) {
        IsoBlock(cr, w, h - wallPad, Hex(0x8A8478), Hex(0x5A5650), Hex(0x46423C));
    }));
    // "MAP_STATUE_2" cells show "BLOCK".
    pieces.push_back(Art("BLOCK", 106, 80 + wallPad, 1200, 300, [wallPad](cairo_t* cr, int w, int h) {
        IsoBlock(cr, w, h - wallPad, Hex(0x7A7468), Hex(0x4A4640), Hex(0x36322C));
    }));
    static const uint32_t kCrate[2] = {0xB07A40, 0x4A7A9A};
    static const char* const kBoxes[2] = {"BOX_1", "BOX_2"};
    static const char* const kFrames[2] = {"BOX_1_FRAME", "BOX_2_FRAME"};
    static const char* const kPlaces[2] = {"PLACE_1", "PLACE_2"};
    for (int j = 0; j < 2; ++j) {
        const Rgb colour = Hex(kCrate[j]);
        pieces.push_back(Art(kBoxes[j], 80, 84 + crateFoot, 1200, 330, [colour, crateFoot](cairo_t* cr, int w, int h) {
            IsoBlock(cr, w, h - crateFoot, Lighter(colour, 0.2), colour, Darker(colour, 0.3));
        }));
        // Marks and frames are drawn 20 px above the point, their middle on the floor cell's.
        const double markMiddle = 76 + 20 - kSokobanLift;
        pieces.push_back(Art(kFrames[j], 106, 76, 1200, 430, [colour, markMiddle](cairo_t* cr, int w, int) {
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, markMiddle);
            cairo_scale(cr, 0.8, 0.8);
            IsoCell(cr, 0, 0);
            cairo_restore(cr);
            SetColor(cr, colour, 0.5);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }));
        pieces.push_back(Art(kPlaces[j], 106, 76, 1200, 520, [colour, markMiddle](cairo_t* cr, int w, int) {
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, markMiddle);
            cairo_scale(cr, 0.8, 0.8);
            IsoCell(cr, 0, 0);
            cairo_restore(cr);
            SetColor(cr, colour, 0.6);
            cairo_fill(cr);
        }));
    }
    // The arrows round the keeper, one for each way (left, up, right, down on the board).
    static const char* const kArrows[4] = {"ARROW_LEFT", "ARROW_UP", "ARROW_RIGHT", "ARROW_DOWN"};
    for (int d = 0; d < 4; ++d) {
        // Left runs up-left on the screen, up up-right, right down-right, down down-left.
        const double angle = d == 0 ? M_PI + 0.62 : d == 1 ? -0.62 : d == 2 ? 0.62 : M_PI - 0.62;
        pieces.push_back(Art(kArrows[d], 48, 48, 1100, 100 + 60 * d, [angle](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, 18, 0, 2 * M_PI);
            SetColor(cr, Hex(0x000000), 0.4);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_scale(cr, 1.3, 1.3);
            DirectionArrow(cr, int(w / 1.3), int(h / 1.3), angle);
            cairo_restore(cr);
        }));
    }
    // The keeper: three poses for each of the four ways it faces.
    static std::vector<std::string> names;
    names.reserve(12);
    for (int p = 0; p < 3; ++p)
        for (int f = 0; f < 4; ++f) {
            names.push_back("WALK" + std::to_string(p) + "_" + std::to_string(f));
            // The keeper is stood 10 px above the point: its feet go on the floor cell's middle.
            const int foot = int(kSokobanLift) - 10;
            pieces.push_back(Art(names.back().c_str(), 40, 76 + foot, 1000 + 20 * f, 600 + 20 * p, [p, f, foot](cairo_t* cr, int w, int full) {
                const int h = full - foot;
                const double swing = p == 0 ? -4 : p == 1 ? 4 : 0, facing = f % 2 ? 3 : -3;
                cairo_move_to(cr, w / 2.0 - 5, h - 2);
                cairo_line_to(cr, w / 2.0 - 3 + swing, h - 26);
                cairo_move_to(cr, w / 2.0 + 5, h - 2);
                cairo_line_to(cr, w / 2.0 + 3 - swing, h - 26);
                SetColor(cr, Hex(0x2A2A3A));
                cairo_set_line_width(cr, 6);
                cairo_stroke(cr);
                RoundedRect(cr, w / 2.0 - 11, h - 56, 22, 32, 6);
                SetColor(cr, Hex(0x2A4A6A));
                cairo_fill(cr);
                cairo_arc(cr, w / 2.0 + facing, h - 64, 9, 0, 2 * M_PI);
                SetColor(cr, Hex(0xE0B890));
                cairo_fill(cr);
                cairo_arc(cr, w / 2.0 + facing, h - 70, 9, M_PI, 2 * M_PI);
                SetColor(cr, Hex(0x3A2A1A));
                cairo_fill(cr);
            }));
        }
    pieces.push_back(BackPlaque());
    WriteCloseUpScene(scene, pieces);
    // Both crates are seen on their marks before the way back.
    gCloseUps.push_back({scene, "CELLAR", "sokoban", "MAP_BLOCK", "", "", "CELLAR_CRATES_DONE", "TO_CRATES", WayBack("CELLAR"), "", "1.5"});
    Text("SOKOBAN_PUZZLE_INSTRUCTIONS", "Push each crate onto the mark of its colour. Click an arrow to step that way.");
    Text("SOKOBAN_FAILED", "A crate is stuck where it cannot be pushed any more. The crates go back to the start.");
    Text("CELLAR_CRATES_SOLVED", "Both crates stand on their marks; under the last one a trapdoor ring shows.");
}

// The notes and pictures in the rooms that give the puzzles' answers, the trapdoor and the texts
// each close-up shows when solved.
void WriteStudyClues()
{
    gExtras.push_back({"STUDY", Note("NOTE_SAFE", 420, 600), ReadNote("pass", "STUDY_NOTE_SAFE"), ""});
    gExtras.push_back({"STUDY", Note("NOTE_RIDDLE", 520, 600), ReadNote("RIDDLE_CLUE", "STUDY_NOTE_RIDDLE"), ""});
    gExtras.push_back({"STUDY",
                       Art("TO_CELLAR", 180, 90, 880, 560,
                           [](cairo_t* cr, int w, int h) {
                               RoundedRect(cr, 4, 4, w - 8, h - 8, 6);
                               FillVertical(cr, 0, h, Hex(0x5A4028), Hex(0x2A1C10), true);
                               SetColor(cr, Hex(0x1A1008));
                               cairo_set_line_width(cr, 4);
                               cairo_stroke(cr);
                               for (int i = 1; i < 4; ++i) {
                                   cairo_move_to(cr, 8, h * i / 4.0);
                                   cairo_line_to(cr, w - 8, h * i / 4.0);
                               }
                               cairo_set_line_width(cr, 2);
                               cairo_stroke(cr);
                               cairo_arc(cr, w / 2.0, h / 2.0, 10, 0, 2 * M_PI);
                               SetColor(cr, Hex(0xA08050));
                               cairo_set_line_width(cr, 4);
                               cairo_stroke(cr);
                           }),
                       "NAV=CELLAR", "CURSOR=down"});
    Text("CELLAR_FIRST", "Under the trapdoor a ladder leads down into Maren's cellar. A dozen of her contraptions wait down here, each on a plaque of its own: a green seal marks the ones you have done. The sparking fuse box on the wall gives the room its light.");
    Text("STUDY_SAFE_SOLVED", "The safe's drawer slides open on the keeper's old logbook, its last page torn out; you leaf through it and put it back.");
    Text("STUDY_STRONGBOX_SOLVED", "FROST: the little door swings open.");
    gExtras.push_back({"STUDY", Art("MIRROR", 80, 120, 1080, 470, [](cairo_t* cr, int w, int h) {
                           cairo_save(cr);
                           cairo_translate(cr, w / 2.0, h / 2.0);
                           cairo_scale(cr, 1, 1.45);
                           cairo_arc(cr, 0, 0, w / 2.0 - 3, 0, 2 * M_PI);
                           cairo_restore(cr);
                           FillVertical(cr, 0, h, Hex(0xD0E0F0), Hex(0x607080), true);
                           SetColor(cr, Hex(0xB08A40));
                           cairo_set_line_width(cr, 5);
                           cairo_stroke(cr);
                       }),
                       "SET=MIRRORSIGNS DIALOG=STUDY_MIRROR", ""});
    gExtras.push_back({"CELLAR", Note("NOTE_PRIMES", 420, 600), ReadNote("PRIMES_CLUE", "CELLAR_NOTE_PRIMES"), ""});
    // The fuse box sparks (a puzzle of the room, an effect only) until the fuse is set.
    constexpr double kLidSeen = 0.8;
    gReserved.push_back({"CELLAR", 730, 185, 850, 285});
    gTaskFlags.push_back({"CELLAR", "FUSE_SET"});
    gExtras.push_back({"CELLAR", Art("FUSE_BOX", 100, 80, 790, 235, [](cairo_t* cr, int w, int h) {
                           RoundedRect(cr, 3, 3, w - 6, h - 6, 4);
                           FillVertical(cr, 0, h, Hex(0x5A5A60), Hex(0x2A2A30), true);
                           SetColor(cr, Hex(0x101010));
                           cairo_set_line_width(cr, 3);
                           cairo_stroke(cr);
                           for (int i = 0; i < 3; ++i) {
                               cairo_move_to(cr, 25 + 25 * i, 15);
                               cairo_line_to(cr, 25 + 25 * i, h - 15);
                           }
                           SetColor(cr, Hex(0xC08030));
                           cairo_set_line_width(cr, 3);
                           cairo_stroke(cr);
                       }),
                       // The lid is seen shutting before the box's word opens over it, and the
                       // cellar's done word (when this was the last thing left) waits until that
                       // word has been read, rather than replacing it at once.
                       "IFSET=FUSE_SET BREAK SET=FUSE_SET FREEZE=" + Seconds(kLidSeen + kFreezeOverlap) +
                           " SHOW=STATIC_FuseBoxe_Closed SHOW=FUSE_LID DELAY=" + Seconds(kLidSeen) + " ACTION=CELLAR_FUSE_TOLD",
                       "PUZZLE=02_corridor_spark HIDENOW=STATIC_FuseBoxe_Closed HIDENOW=FUSE_LID",
                       {{"CELLAR_FUSE_TOLD", std::string("DIALOG=CELLAR_FUSE DELAY=") + kRoomDoneDelay + " ACTION=CELLAR_FUSE_CHECK"},
                        {"CELLAR_FUSE_CHECK", "%ROOMCHECK%"}}});
    // The puzzle watches the static lid's flag; a static object is part of the picture, so the
    // lid that shows is a second, ordinary object.
    gExtras.push_back({"CELLAR", Art("STATIC_FuseBoxe_Closed", 4, 4, 790, 235, [](cairo_t*, int, int) {}), "", ""});
    gExtras.push_back({"CELLAR", Art("FUSE_LID", 100, 80, 790, 235, [](cairo_t* cr, int w, int h) {
                           RoundedRect(cr, 3, 3, w - 6, h - 6, 4);
                           FillVertical(cr, 0, h, Hex(0x7A7A80), Hex(0x4A4A50), true);
                           SetColor(cr, Hex(0x101010));
                           cairo_set_line_width(cr, 3);
                           cairo_stroke(cr);
                           Centered(cr, "FUSES", w / 2.0, h / 2.0, 16, Hex(0xF0E0B0));
                       }),
                       "", ""});
    Text("CELLAR_FUSE", "Sparks spit from the fuse box. You seat the loose fuse firmly and shut the lid: the sparking stops.");
    // Pinned on the wall in a place of its own, large enough to be seen as four gauges: on the
    // floor, small, it was found only after the boiler's wheels had been tried on a false goal.
    gReserved.push_back({"CELLAR", 755, 405, 915, 505});
    gExtras.push_back({"CELLAR", Art("GAUGE_CARD", 160, 100, 835, 455, [](cairo_t* cr, int w, int h) {
                           cairo_rectangle(cr, 6, 8, w - 10, h - 12);
                           cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
                           cairo_fill(cr);
                           cairo_rectangle(cr, 3, 4, w - 10, h - 12);
                           FillVertical(cr, 4, h - 8, Hex(0xF4ECD4), Hex(0xC8B890));
                           SetColor(cr, Hex(0x8A6A40));
                           cairo_set_line_width(cr, 1.5);
                           cairo_stroke(cr);
                           Centered(cr, "boiler", w / 2.0 - 2, 20, 14, Hex(0x3A2A1A), false);
                           for (int i = 0; i < 4; ++i) {
                               GaugeFace(cr, 24 + 36 * i, 56, 15);
                               Needle(cr, 24 + 36 * i, 56, 12, kPressureReadings[i]);
                           }
                           cairo_arc(cr, w / 2.0 - 2, 8, 4, 0, 2 * M_PI);
                           SetColor(cr, Hex(0xB03A2A));
                           cairo_fill(cr);
                       }),
                       ReadNote("GAUGES_CLUE", "CELLAR_GAUGES", "SET=16_HOLD_ZI_4"), ""});
    gExtras.push_back({"CELLAR", Art("SPRING", 60, 40, 620, 600, [](cairo_t* cr, int, int h) {
                           for (int i = 0; i < 6; ++i) {
                               cairo_save(cr);
                               cairo_translate(cr, 10 + 8 * i, h / 2.0);
                               cairo_scale(cr, 0.4, 1);
                               cairo_arc(cr, 0, 0, 14, 0, 2 * M_PI);
                               cairo_restore(cr);
                           }
                           SetColor(cr, Hex(0xB0B0B8));
                           cairo_set_line_width(cr, 3);
                           cairo_stroke(cr);
                       }),
                       "SET=SPRINGUSED HIDE=SPRING DIALOG=CELLAR_SPRING", ""});
    Text("STUDY_ROSE_SOLVED", "The compass rose is whole; behind it a hollow holds a red token, the size of a socket on the keeper's token box.");
    Text("STUDY_DISK_SOLVED", "The discs lock together with a soft click.");
    Text("STUDY_PAINTING_SOLVED", "The painting of the ship is whole; one panel rises and shows a hollow behind.");
    Text("STUDY_WINDOW_SOLVED", "The little window glows: no two joined panes share a colour now.");
    Text("STUDY_TILES_SOLVED", "Every tile shows its mirrored side; the tiles drop away.");
    Text("STUDY_ARCS_SOLVED", "Both rings of the rose are whole again and turn home together.");
    Text("STUDY_PIANO_SOLVED", "The piano plays the keeper's tune through to its last note, then falls quiet.");
    Text("STUDY_BOOKS_SOLVED", "With the five volumes in order, a drawer slides out under the shelf.");
}

// ---------------------------------------------------------------------------------------------
// The two rooms and every script.


// A close-up as it first shows, drawn small from what the tool wrote for it: the background and
// its objects from the atlas.
// The band under a room's close-up picture that holds its title.
constexpr int kCaptionBand = 26;

// Piece name -> the piece whose place it takes in the close-up's picture on the room's wall.
std::map<std::string, std::string> ThumbnailShuffle(const std::string& scene)
{
    if (scene == "Study_Books")
        return {{"1", "3"}, {"2", "5"}, {"3", "1"}, {"4", "2"}, {"5", "4"}};
    return {};
}

// Piece name -> where its puzzle starts it, for a piece that starts away from its home: the
// well's chain hangs raised until the lever lets it down.
std::map<std::string, std::pair<int, int>> ThumbnailStart(const std::string& scene)
{
    if (scene == "Cellar_Well")
        return {{"CHAIN", {320, -70}}};
    return {};
}

// Piece name -> the angle its picture shows it turned by, for a turning puzzle whose scene keeps
// its pieces upright and whose puzzle turns them as it starts (at random: the picture takes one
// such start). Degrees as the puzzles count them: an arc at angle a stands a degrees back from
// its place. The rose's rings keep their start angles in the scene itself.
std::map<std::string, int> ThumbnailTurn(const std::string& scene)
{
    if (scene == "Study_Disk")
        return {{"RING_1", 90}, {"RING_2", 240}, {"RING_3", 150}};
    if (scene == "Study_Painting")
        return {{"PIC_1", 90}, {"PIC_2", 180}, {"PIC_3", 0}, {"PIC_4", 270}, {"PIC_5", 90}, {"PIC_6", 180}};
    // Arcs swapped in pairs: p and q of one ring trade places with angles (q - p) * 45 and back.
    if (scene == "Study_Arcs")
        return {{"PIECE_1_1", 360 - 3 * 45}, {"PIECE_4_1", 3 * 45}, {"PIECE_2_1", 360 - 4 * 45}, {"PIECE_6_1", 4 * 45},
                {"PIECE_3_2", 360 - 4 * 45}, {"PIECE_7_2", 4 * 45}, {"PIECE_5_2", 360 - 3 * 45}, {"PIECE_8_2", 3 * 45}};
    return {};
}

// Pieces a done close-up no longer shows (name prefixes): the valves' lights put out, the gold
// brick gone through the gap, the strongbox's door opened, the boiler's needles (the readings
// stand in their place), every tile of the tiles.
std::vector<std::string> ThumbnailDoneGone(const std::string& scene)
{
    if (scene == "Cellar_Valves")
        return {"I_"};
    if (scene == "Cellar_Bricks")
        return {"_BLOCK_1", "STATIC_WAY_OUT"};
    if (scene == "Study_Strongbox")
        return {"DOOR_CLOSED"};
    if (scene == "Cellar_Boiler")
        return {"ARROW_"};
    if (scene == "Study_TokenBox")
        return {"LOCK_"};
    if (scene == "Cellar_Well")
        return {"CATCH", "LEVER"};
    // The tiles fall away: the board is left bare.
    if (scene == "Study_Tiles")
        return {""};
    return {};
}

// Pieces a done close-up shows that its start does not (names): the safe's drawer slid open,
// the boiler's needles on the card's readings.
std::vector<std::string> ThumbnailDoneShown(const std::string& scene)
{
    if (scene == "Study_Safe")
        return {"SAFE_OPEN"};
    if (scene == "Cellar_Well")
        return {"OPEN_CATCH", "PULLED_LEVER"};
    if (scene == "Cellar_Boiler")
        return {"READ_1", "READ_2", "READ_3", "READ_4"};
    return {};
}

// Pieces a done close-up shows where its puzzle puts them rather than where its scene has them
// (name, x, y; a name may come more than once): the token box's tokens in their solved order,
// fourteen plain ones round the ring and the four colours home on the bar, its bolts dropped.
struct Placed {
    std::string name;
    int x, y;
};
std::vector<Placed> ThumbnailDonePlaced(const std::string& scene)
{
    std::vector<Placed> placed;
    if (scene == "Study_TokenBox") {
        for (int i = 0; i < 14; ++i) {
            const double a = i * 24 * M_PI / 180;
            placed.push_back({"T1", int(std::lround(459 - 138 * std::cos(a))), int(std::lround(302 + 138 * std::sin(a)))});
        }
        for (int offset = 1; offset <= 4; ++offset)
            placed.push_back({"T" + std::to_string(6 - offset), int(std::lround(318 - offset * 49.5)), 300});
        const int lockX[4] = {28, 612, 28, 612}, lockY[4] = {70, 70, 440, 440};
        for (int k = 0; k < 4; ++k)
            placed.push_back({"LOCK_" + std::to_string(k + 1), lockX[k], lockY[k] + 22});
    }
    return placed;
}

// Piece name -> the tint its puzzle gives it once done (the window's panes in the colours they
// start from, no two joined panes alike).
std::map<std::string, Rgb> ThumbnailDoneTint(const std::string& scene)
{
    std::map<std::string, Rgb> tints;
    if (scene == "Study_Window") {
        const std::pair<std::vector<int>, uint32_t> groups[] = {
            {{1, 7, 12, 13, 18}, 0x32C832}, {{2, 6, 15, 17}, 0xC8C832}, {{4, 9, 11, 14}, 0xC83232}, {{5, 8, 16}, 0x3232C8}};
        for (const auto& [panes, colour] : groups)
            for (int n : panes)
                tints[std::to_string(n)] = Hex(colour);
    }
    return tints;
}

// The start angles a close-up's scene gives its pieces (the rose's rings).
std::map<std::string, int> SceneAngles(const std::string& scene)
{
    std::map<std::string, int> angles;
    std::ifstream in((gRoot / ("Data/" + scene + "/" + scene + ".txt")).string());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        int x = 0, y = 0, layer = 0, scale = 0, angle = 0;
        words >> kind >> name >> x >> y >> layer >> scale >> angle;
        if (kind == "object" && angle != 0)
            angles[name] = angle;
    }
    return angles;
}

// Whether a close-up's picture on the wall shows its puzzle unsolved, so that a second picture,
// the finished one, takes its place once the close-up is done.
bool ThumbnailShowsUnsolved(const std::string& scene)
{
    return !ThumbnailShuffle(scene).empty() || !ThumbnailStart(scene).empty() || !ThumbnailTurn(scene).empty() ||
           !SceneAngles(scene).empty() || !ThumbnailDoneGone(scene).empty() || !ThumbnailDoneShown(scene).empty() ||
           !ThumbnailDonePlaced(scene).empty() || !ThumbnailDoneTint(scene).empty();
}

// The close-up drawn small: as its puzzle starts, or (done) with every piece at home and upright.
Drawing Thumbnail(const std::string& scene, bool done = false)
{
    return [scene, done](cairo_t* cr, int w, int h) {
        const std::string base = (gRoot / ("Data/" + scene + "/" + scene)).string();
        cairo_surface_t* bg = cairo_image_surface_create_from_png((base + "_bg.png").c_str());
        cairo_surface_t* atlas = cairo_image_surface_create_from_png((base + ".png").c_str());
        if (cairo_surface_status(bg) != CAIRO_STATUS_SUCCESS || cairo_surface_status(atlas) != CAIRO_STATUS_SUCCESS) {
            gOk = false;
        } else {
            const int bw = cairo_image_surface_get_width(bg), bh = cairo_image_surface_get_height(bg);
            // The picture keeps above the caption's band: drawn over it, the title ran across
            // the lowest things of the close-up (the chest's dials, the jars' row).
            const double above = h - 8.0 - kCaptionBand;
            const double scale = std::min((w - 16.0) / bw, (above - 8.0) / bh);
            cairo_save(cr);
            cairo_translate(cr, (w - bw * scale) / 2, 8 + (above - 8 - bh * scale) / 2);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, bg, 0, 0);
            cairo_paint(cr);
            // A puzzle whose pieces stand solved at home starts them shuffled: so does its picture.
            const std::map<std::string, std::string> shuffled = done ? std::map<std::string, std::string>{} : ThumbnailShuffle(scene);
            const std::map<std::string, std::pair<int, int>> started =
                done ? std::map<std::string, std::pair<int, int>>{} : ThumbnailStart(scene);
            const std::vector<std::string> gone = done ? ThumbnailDoneGone(scene) : std::vector<std::string>{};
            const std::vector<Placed> placed = done ? ThumbnailDonePlaced(scene) : std::vector<Placed>{};
            const std::map<std::string, Rgb> tints = done ? ThumbnailDoneTint(scene) : std::map<std::string, Rgb>{};
            std::map<std::string, int> turned;
            if (!done) {
                turned = SceneAngles(scene);
                for (const auto& [name, angle] : ThumbnailTurn(scene))
                    turned[name] = angle;
            }
            std::map<std::string, std::pair<int, int>> homes;
            {
                std::ifstream first(base + ".txt");
                std::string line;
                while (std::getline(first, line)) {
                    std::istringstream words(line);
                    std::string kind, name;
                    int x = 0, y = 0;
                    words >> kind >> name >> x >> y;
                    if (kind == "object")
                        homes[name] = {x, y};
                }
            }
            std::ifstream in(base + ".txt");
            std::vector<std::array<int, 4>> rects;
            std::vector<std::pair<std::string, int>> names;
            std::string line;
            while (std::getline(in, line)) {
                std::istringstream words(line);
                std::string kind, name;
                words >> kind;
                if (kind == "rect") {
                    std::array<int, 4> r{};
                    words >> r[0] >> r[1] >> r[2] >> r[3];
                    rects.push_back(r);
                } else if (kind == "name") {
                    int index = 0;
                    words >> name >> index;
                    names.push_back({name, index});
                } else if (kind == "object") {
                    int x = 0, y = 0;
                    words >> name >> x >> y;
                    const std::vector<std::string> doneShown = ThumbnailDoneShown(scene);
                    const bool shownDone = std::find(doneShown.begin(), doneShown.end(), name) != doneShown.end();
                    if ((LeftOut(scene, name) && !(done && shownDone)) || (!done && shownDone) ||
                        std::any_of(gone.begin(), gone.end(), [&name](const std::string& g) { return name.rfind(g, 0) == 0; }))
                        continue;
                    if (auto s = shuffled.find(name); s != shuffled.end() && homes.count(s->second)) {
                        x = homes[s->second].first;
                        y = homes[s->second].second;
                    }
                    if (auto s = started.find(name); s != started.end()) {
                        x = s->second.first;
                        y = s->second.second;
                    }
                    for (const auto& [n, index] : names)
                        if (n == name && index >= 0 && size_t(index) < rects.size()) {
                            const auto& r = rects[size_t(index)];
                            const int rw = r[2] - r[0], rh = r[3] - r[1];
                            cairo_save(cr);
                            cairo_translate(cr, x, y);
                            // The puzzles count an angle the other way round from cairo.
                            if (auto t = turned.find(name); t != turned.end())
                                cairo_rotate(cr, -t->second * M_PI / 180);
                            cairo_rectangle(cr, -rw / 2, -rh / 2, rw, rh);
                            cairo_clip(cr);
                            cairo_set_source_surface(cr, atlas, -rw / 2 - r[0], -rh / 2 - r[1]);
                            cairo_paint(cr);
                            if (auto t = tints.find(name); t != tints.end()) {
                                cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
                                SetColor(cr, t->second);
                                cairo_mask_surface(cr, atlas, -rw / 2 - r[0], -rh / 2 - r[1]);
                            }
                            cairo_restore(cr);
                        }
                }
            }
            for (const Placed& p : placed)
                for (const auto& [n, index] : names)
                    if (n == p.name && index >= 0 && size_t(index) < rects.size()) {
                        const auto& r = rects[size_t(index)];
                        const int rw = r[2] - r[0], rh = r[3] - r[1];
                        cairo_save(cr);
                        cairo_translate(cr, p.x, p.y);
                        cairo_rectangle(cr, -rw / 2, -rh / 2, rw, rh);
                        cairo_clip(cr);
                        cairo_set_source_surface(cr, atlas, -rw / 2 - r[0], -rh / 2 - r[1]);
                        cairo_paint(cr);
                        cairo_restore(cr);
                    }
            cairo_restore(cr);
        }
        cairo_surface_destroy(bg);
        cairo_surface_destroy(atlas);
        cairo_rectangle(cr, 8, h - 8 - kCaptionBand, w - 16, kCaptionBand);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
        cairo_fill(cr);
    };
}

std::string Title(const CloseUp& c)
{
    std::string t = c.scene.substr(c.scene.find('_') + 1);
    for (char& ch : t)
        if (ch == '_')
            ch = ' ';
    return t;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// What a close-up's hint marks when its carrier does not show: the part the puzzle wants fitted
// before it plays, or the keys of a lock that is never skipped (the primes of the chest's note).
std::string NeededFirst(const std::string& scene)
{
    if (scene == "Study_TokenBox")
        return "TARGET_TOKEN";
    if (scene == "Cellar_Chest")
        return "button_2;button_3;button_5";
    return "";
}

// A close-up's hint: its carrier, or what must come first. The wall's lamp must be lit before
// its figures can be found, and then the hint shows where they are; the well's catch must be
// lifted before its lever works.
std::string HintOf(const CloseUp& c)
{
    if (c.scene == "Cellar_Wall")
        return "    <action name=\"HINT\" script=\"IFCLEAR=" + c.flag + " HINT=UV_MARK IFCLEAR=" + c.flag +
               " IFCLEAR=CELLAR_UV_LIT HINT=UV_SWITCH\"/>\n";
    // The well: the catch on the drum, then the lever.
    if (c.scene == "Cellar_Well")
        return "    <action name=\"HINT\" script=\"IFCLEAR=" + c.flag + " HINT=LEVER IFCLEAR=" + c.flag +
               " IFCLEAR=CELLAR_WELL_CATCH HINT=CATCH\"/>\n";
    return CloseUpHint(c.flag, c.carrier, NeededFirst(c.scene));
}

// The bottom strip of a room whose clicks take the way back: the HUD's zone in the lowest view
// height (768, from 638 down; in the 800 high view it starts lower, at 670).
constexpr int kWayBackHeight = 162;

void WriteRoom(const std::string& scene, const std::string& room, const std::string& back, Rgb wall, Rgb floor,
               const std::string& doneFlag)
{
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 1280, 800,
                 [=](cairo_t* cr, int w, int h) { Room(cr, w, h, wall, floor, room == "STUDY"); });

    // Each close-up's SOLVED (or its task) sets its flag; the room is done once every flag is
    // set, tested wherever one is set ("%ROOMCHECK%" in a task's commands).
    std::vector<std::string> flags;
    for (const CloseUp& c : gCloseUps)
        if (c.room == room)
            flags.push_back(c.flag);
    for (const auto& [r, flag] : gTaskFlags)
        if (r == room)
            flags.push_back(flag);
    std::string all;
    for (const std::string& f : flags)
        all += "IFSET=" + f + " ";
    // The global script writes the room's page of the story as it sets the flag.
    all += "ACTION=" + doneFlag;

    // The hint points at the first spot still to do (each HINT replaces the marks before it, so
    // they run last to first); with nothing left here the game shows the way elsewhere.
    std::string hint;
    for (auto c = gCloseUps.rbegin(); c != gCloseUps.rend(); ++c)
        if (c->room == room)
            hint = (hint.empty() ? "" : hint + " ") + "IFCLEAR=" + c->flag + " HINT=" + c->spot;
    for (const Extra& e : gExtras)
        for (const auto& [r, flag] : gTaskFlags)
            if (r == room && e.room == room && e.click.find("SET=" + flag) != std::string::npos)
                hint = "IFCLEAR=" + flag + " HINT=" + e.piece.name + " " + hint;
    // A click on the bottom strip of a place without a puzzle (the strip the HUD lies along) takes
    // the place's way back (NAV_BACK), whatever the pointer stands on: on this floor it looked like
    // a plain click on the boards that threw the player out. The strip is shown as the way back,
    // with the pointer of one, so that what it does is seen before the click; it takes no click of
    // its own (the way back does), as it runs on under the HUD's panels.
    const std::string backName = back == "CABIN" ? "the cabin" : "the study";
    Piece strip = Art("WAY_BACK", 1280, kWayBackHeight, 640, 800 - kWayBackHeight / 2, [backName](cairo_t* cr, int w, int h) {
        cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
        // Opaque enough everywhere (alpha 41 and more) for the pointer to find it.
        cairo_pattern_add_color_stop_rgba(shade, 0, 0.05, 0.03, 0.02, 0.17);
        cairo_pattern_add_color_stop_rgba(shade, 0.35, 0.05, 0.03, 0.02, 0.45);
        cairo_pattern_add_color_stop_rgba(shade, 1, 0.05, 0.03, 0.02, 0.7);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_set_source(cr, shade);
        cairo_fill(cr);
        cairo_pattern_destroy(shade);
        // Above the inventory strip, in the middle 1024 pixels that the narrow view shows (the
        // strip itself runs the whole width, as the clicks it stands for do).
        const double y = 30;
        SelectFont(cr, Face::Serif, 17, true);
        Label(cr, "Back to " + backName, w / 2.0, y, Hex(0xF1E4C0), 1);
        for (double x : {w / 2.0 - 150, w / 2.0 + 150}) {
            cairo_save(cr);
            cairo_translate(cr, x - 12, y - 13);
            DirectionArrow(cr, 24, 24, M_PI / 2);
            cairo_restore(cr);
        }
    });
    std::vector<Piece> pieces{strip, BackPlaque()};
    // The cellar hums deeper than the rooms above it. Everything to read or click lies within the
    // middle 1024 pixels: a 4:3 view holds still on them rather than sliding them in with the pointer.
    std::string init = "INDOOR PARALLAX=1 DRONE=";
    init += room == "CELLAR" ? '2' : '0';
    // A done close-up's spot carries a seal, put back on entry from the flags.
    std::string enter;
    for (const CloseUp& c : gCloseUps)
        if (c.room == room) {
            init += " HIDENOW=STATIC_DONE_" + c.spot;
            enter += (enter.empty() ? "" : " ") + std::string("IFSET=") + c.flag + " SHOWNOW=STATIC_DONE_" + c.spot;
            if (ThumbnailShowsUnsolved(c.scene)) {
                init += " HIDENOW=STATIC_SOLVED_" + c.spot;
                enter += " IFSET=" + c.flag + " SHOWNOW=STATIC_SOLVED_" + c.spot;
            }
        }
    // The way down from the study comes out among a dozen contraptions: say where the player is.
    if (room == "CELLAR")
        enter += " IFCLEAR=CELLAR_SEEN DIALOG=CELLAR_FIRST IFCLEAR=CELLAR_SEEN SET=CELLAR_SEEN";
    std::string items = "  <item name=\"INIT\" script=\"" + init + "\"><action name=\"ENTER\" script=\"" + enter +
                        "\"/><action name=\"HINT\" script=\"" + hint +
                        "\"/></item>\n  <item name=\"NAV_BACK\" script=\"CURSOR=hand\"><action "
                        "name=\"CLICK\" script=\"NAV=" + back + "\"/></item>\n  <item name=\"WAY_BACK\" script=\"CURSOR=hand\"/>\n";
    int slot = 0;
    static std::vector<std::string> names; // the scene keeps pointers to the names
    names.reserve(64);
    for (const CloseUp& c : gCloseUps) {
        if (c.room != room)
            continue;
        int x = 0, y = 0;
        for (bool free = false; !free; ++slot) {
            // Five columns within the middle 1024 pixels, which a 4:3 view shows at rest.
            x = 250 + 195 * (slot % 5);
            y = 130 + 165 * (slot / 5);
            free = true;
            for (const Area& a : gReserved)
                if (a.room == room && x + 85 > a.x0 && x - 85 < a.x1 && y + 60 > a.y0 && y - 60 < a.y1)
                    free = false;
        }
        names.push_back(c.spot);
        const std::string title = Title(c);
        const Drawing thumbnail = Thumbnail(c.scene);
        pieces.push_back(Spot(names.back().c_str(), 170, 120, x, y, [thumbnail, title](cairo_t* cr, int w, int h) {
            thumbnail(cr, w, h);
            Centered(cr, title, w / 2.0, h - 21, 15, Hex(0xF1E4C0));
        }));
        // A picture that shows the puzzle unsolved would give nothing away, but must not stay so
        // once the close-up is done: the finished picture covers it then (static, so the clicks
        // still reach the spot), put up on entry from the flag like the seal.
        if (ThumbnailShowsUnsolved(c.scene)) {
            names.push_back("STATIC_SOLVED_" + c.spot);
            const Drawing finished = Thumbnail(c.scene, true);
            pieces.push_back(Spot(names.back().c_str(), 170, 120, x, y, [finished, title](cairo_t* cr, int w, int h) {
                finished(cr, w, h);
                Centered(cr, title, w / 2.0, h - 21, 15, Hex(0xF1E4C0));
            }));
        }
        // The seal on a done spot's corner lets the clicks through to the spot (never opaque).
        names.push_back("STATIC_DONE_" + c.spot);
        pieces.push_back(Art(names.back().c_str(), 44, 44, x + 62, y - 38, [](cairo_t* cr, int w, int h) {
            cairo_push_group(cr);
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
            FillVertical(cr, 0, h, Hex(0x4A9A4A), Hex(0x1E5A24), true);
            SetColor(cr, Hex(0xE6D99A));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            cairo_move_to(cr, w * 0.27, h * 0.52);
            cairo_line_to(cr, w * 0.44, h * 0.7);
            cairo_line_to(cr, w * 0.75, h * 0.3);
            SetColor(cr, Hex(0xFFF6D8));
            cairo_set_line_width(cr, 4.5);
            cairo_stroke(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 0.94);
        }));
        // A done close-up is not offered again: its spot only says so.
        items += "  <item name=\"" + c.spot + "\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"IFSET=" + c.flag +
                 " TIP=CLOSEUP_DONE IFSET=" + c.flag + " BREAK NAV=" + Upper(c.scene) + "\"/><action name=\"" +
                 Upper(c.scene) + "_LEAVE\" script=\"NAV=" + room + "\"/></item>\n";
    }
    for (const Extra& e : gExtras) {
        if (e.room != room)
            continue;
        pieces.push_back(e.piece);
        if (e.click.empty() && e.script.empty())
            continue;
        std::string more;
        for (const auto& [action, commands] : e.actions)
            more += "<action name=\"" + action + "\" script=\"" + Replace(commands, "%ROOMCHECK%", all) + "\"/>";
        items += "  <item name=\"" + std::string(e.piece.name) + "\"" +
                 (e.script.empty() ? "" : " script=\"" + e.script + "\"") + "><action name=\"CLICK\" script=\"" +
                 Replace(e.click, "%ROOMCHECK%", all) + "\"/>" + more + "</item>\n";
    }
    WriteScene(scene, pieces);
    WriteText("Data/Scripts/" + scene + ".xml", "<?xml version=\"1.0\"?>\n<items>\n" + items + "</items>\n");

    for (const CloseUp& c : gCloseUps) {
        if (c.room != room)
            continue;
        const bool plate = gBoards.count(c.scene) != 0;
        // Done once (a puzzle may report its solution again), and back to the room: the way back
        // starts before the message opens, as the zoom out would put that message away, and the
        // message waits until the zoom out has ended, so that it opens over the room rather than
        // over the shrinking, still unsolved board. The room's check waits with
        // the message (in the close-up's own action <SCENE>_TOLD, named for the scene so that it is found
        // wherever the delayed command looks), so that the room's done message, the
        // last close-up's solution opens, still comes after it.
        // A board whose last move plays out (tiles falling, a chain running down) is held in view
        // for a while first, so that it is seen finished rather than cut off by the way back.
        // A solution that hands over a clue tells it by the clue's notice alone, over the room
        // (flying from the close-up's spot): its banner says the text, and a box after it with
        // the same words read as a fault.
        std::string solvedCommands = c.solved, clue;
        if (const size_t at = solvedCommands.find("CLUE="); at != std::string::npos) {
            const size_t end = solvedCommands.find(' ', at);
            clue = solvedCommands.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
            solvedCommands.erase(at > 0 ? at - 1 : at, end == std::string::npos ? std::string::npos : end - at + 1);
        }
        const std::string wait = kZoomOutDelay;
        const std::string name = Upper(c.scene);
        // The way back runs on the room's spot (its _LEAVE), so that the close-up shrinks back
        // into its own picture on the wall: a NAV run from the close-up itself shrinks it to the
        // middle of the view.
        const std::string leave = "ACTION=" + name + "_LEAVE";
        const std::string away = leave + " DELAY=" + wait + " ACTION=" + name + "_TOLD";
        const bool untilBack = c.hold == kUntilBack;
        // From the solution until the message opens over the room, clicks wait (the pointer
        // hidden): a drag that made the last move and went on, or a click more, fell on the room
        // behind once the close-up had gone and opened another close-up, or closed the message
        // unread.
        const std::string freeze =
            untilBack ? "" : " FREEZE=" + Seconds(std::atof(kZoomOutDelay) + (c.hold.empty() ? 0.0 : std::atof(c.hold.c_str())) +
                                                  kFreezeOverlap);
        const std::string solved = "IFSET=" + c.flag + " BREAK " + (c.hold.empty() ? leave + " " : "") +
                                   "SET=" + c.flag + freeze + (solvedCommands.empty() ? "" : " " + solvedCommands) +
                                   (plate ? " SHOW=DONE_PLATE" : "") +
                                   (c.hold.empty() ? " DELAY=" + wait + " ACTION=" + name + "_TOLD"
                                    : untilBack    ? ""
                                                   : " DELAY=" + c.hold + " ACTION=" + name + "_AWAY");
        // The room's own done message closes whatever box is open: it waits until the last
        // close-up's message has been read for a while.
        const std::string told = (clue.empty() ? "DIALOG=" + name + "_SOLVED" : "CLUEREF=" + c.spot + " CLUE=" + clue) +
                                 " DELAY=" + kRoomDoneDelay + " ACTION=" + name + "_CHECK";
        // The plate is shown on entry too, as the close-up may be done another way (a lever, a skip).
        std::string enterCommands = plate ? "IFSET=" + c.flag + " SHOWNOW=DONE_PLATE" : "";
        if (const auto more = gEnter.find(c.scene); more != gEnter.end())
            enterCommands += (enterCommands.empty() ? "" : " ") + more->second;
        std::string enter =
            enterCommands.empty() ? "" : "    <action name=\"ENTER\" script=\"" + enterCommands + "\"/>\n";
        if (const auto skip = gSkip.find(c.scene); skip != gSkip.end())
            enter += "    <action name=\"SKIP\" script=\"" + skip->second + "\"/>\n";
        // A done puzzle is not made again when a saved game is loaded (it keeps no play of its
        // own): the close-up shows what its solution left.
        WriteText("Data/Scripts/" + c.scene + ".xml",
                  "<?xml version=\"1.0\"?>\n<items>\n  <item name=\"INIT\" script=\"INDOOR\">\n    <action name=\"SOLVED\" script=\"" +
                      solved + "\"/>\n    <action name=\"" + name + "_TOLD\" script=\"" + told + "\"/>\n    <action name=\"" +
                      name + "_CHECK\" script=\"" + all + "\"/>\n" +
                      (c.hold.empty() ? "" : "    <action name=\"" + name + "_AWAY\" script=\"" + away + "\"/>\n") + HintOf(c) + enter + "  </item>\n  <item name=\"" + c.carrier + "\" script=\"PARENT=" + c.room +
                      " IFCLEAR=" + c.flag + (c.setUp.empty() ? "" : " " + c.setUp) + " PUZZLE=" + c.puzzle + (c.bind.empty() ? "" : " " + c.bind) +
                      (plate ? " IFCLEAR=" + c.flag + " HIDENOW=DONE_PLATE" : "") + "\"/>\n" +
                      Replace(c.extraItems, "%ROOMCHECK%", all) + "</items>\n");
    }
}

void WriteRoomsAndScripts()
{
    WriteRoom("Study", "STUDY", "CABIN", Hex(0x5A4A3A), Hex(0x6A4A30), "STUDY_DONE");
    WriteRoom("Cellar", "CELLAR", "STUDY", Hex(0x3A3A40), Hex(0x3A342E), "CELLAR_DONE");
    std::string scripts = "  <script name=\"Study\"/>\n  <script name=\"Cellar\"/>\n";
    for (const CloseUp& c : gCloseUps)
        scripts += "  <script name=\"" + c.scene + "\"/>\n";
    AppendToXml("Data/Scripts/all.xml", "</scripts>", scripts);
    gLang += WriteJournalClues({{"RIDDLE_CLUE", "The riddle in the tin", "STUDY_NOTE_RIDDLE"},
                                {"PRIMES_CLUE", "A note on the cellar floor", "CELLAR_NOTE_PRIMES"},
                                {"GAUGES_CLUE", "The gauge card", "CELLAR_GAUGES"},
                                {"UVCODE_CLUE", "Figures in invisible ink", "CELLAR_WALL_SOLVED"}},
                               gLang);
    AppendToXml("Data/Lang/Eng/lang.xml", "</variables>", gLang);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makestudy <data folder>\n");
        return 2;
    }
    gTool = "makestudy";
    gRoot = argv[1];

    WriteSafe();
    WriteSafe1();
    WriteBooks();
    WriteRing();
    WriteDisk();
    WritePictureTurn();
    WriteColorSwap();
    WriteSwitch();
    WritePiano();
    WriteArcSwap();
    WriteTokenBox();
    WriteKeypad();
    WriteOnOff();
    WriteBomb();
    WriteValves();
    WritePressure();
    WriteBricks();
    WriteUvWall();
    WriteWell();
    WriteGoo();
    WriteFireBox();
    WriteSokoban();
    WriteStudyClues();
    WriteRoomsAndScripts();

    if (!gOk)
        return 1;
    std::printf("makestudy: wrote %s\n", gRoot.string().c_str());
    std::string scenes;
    for (const std::string& scene : gScenes)
        scenes += " " + scene;
    std::printf("makestudy: scenes to pack:%s\n", scenes.c_str());
    return 0;
}
