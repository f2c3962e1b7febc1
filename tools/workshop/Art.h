// The keeper's workshop and radio room data tool: what a close-up is made of and the drawing
// helpers its pictures share.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sampleart/Writer.h"

namespace WorkshopArt {

using namespace SampleArt;

// A part of a close-up's backdrop, in its pixels.
struct Area {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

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
    std::string needsFirst;               // an object of the close-up to click before the puzzle plays
    std::string solvedBy; // an object whose click reports the solution (puzzles that run no SOLVED)
    // A flag the room wants set before it opens the close-up (a clue read on its wall), and the
    // words its entry says until then.
    std::string entryNeeds, entryTip;
    // What the player is told over the room once the close-up has zoomed out, solved or skipped.
    std::string told;
    // Seconds the solved close-up stays open, so that what its solution shows is seen.
    std::string hold = "1.2";
    Piece entry; // the room's object that leads into the close-up
    bool markLeft = false; // the done lamp on the entry's top left corner, not its top right
    std::string label; // the entry's caption, for a thumbnail of the finished board
    Area thumbnail;    // the part of the backdrop the entry shows, where not the board alone
    // The board as its puzzle ends, drawn over the backdrop: the room's thumbnail of the close-up
    // once done, solved or skipped alike (the entry alone shows the backdrop as it starts).
    Drawing finished;
    // Pieces of the close-up shown at once as it ends (solved or skipped) and hidden till then, so
    // that a skipped board zooms out finished too.
    std::vector<std::string> endPieces;
    // More commands of a skip alone, before the zoom-out (a skip that leaves the board as it was).
    std::string skipped;
    // The backdrop's size: a smaller one is shown in the middle of the close-up's frame.
    int width = 1024, height = 640;
    // Where the "Solved" plate of a close-up without a reward of its own stands.
    int plateX = 820, plateY = 520;
};

struct RoomPlan {
    std::string scene;   // "Workshop" / "Radio"
    std::string doneFlag; // set once every puzzle of the room is solved
    std::vector<CloseUp> closeUps;
};

// Scene pieces keep their names as plain pointers; names made at run time live here.
inline const char* Name(const std::string& name)
{
    static std::deque<std::string> names;
    names.push_back(name);
    return names.back().c_str();
}

inline std::string Upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A close-up's backdrop: a dark workbench board with a brass-edged plate where the puzzle sits.
inline Drawing Bench(Rgb wood, double px, double py, double pw, double ph, Drawing extra = nullptr)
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
inline void Knob(cairo_t* cr, int w, int h, Rgb face)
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
inline void DialMarks(cairo_t* cr, double cx, double cy, double r)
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
inline Drawing Token(Rgb c, const std::string& label)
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
inline Drawing Plate(Rgb c, const std::string& label, double size = 22)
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

// A compartment's door in a close-up's bench beside a board (its rim not the board's brass, so
// that a thumbnail still finds the board alone), shut; `Compartment` draws it open.
inline void ShutDoor(cairo_t* cr, double x, double y, double w, double h)
{
    RoundedRect(cr, x, y, w, h, 12);
    FillVertical(cr, y, y + h, Hex(0x5A4A3A), Hex(0x2A2018), true);
    SetColor(cr, Hex(0x7A6040));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    for (double hy : {y + 40, y + h - 40}) {
        cairo_rectangle(cr, x - 6, hy - 14, 14, 28);
        SetColor(cr, Hex(0x8A7A60));
        cairo_fill(cr);
    }
    RoundedRect(cr, x + w - 40, y + h / 2 - 30, 18, 60, 6);
    SetColor(cr, Hex(0x9A8A70));
    cairo_fill(cr);
}

inline Drawing Compartment(const std::string& caption)
{
    return [=](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 12);
        FillVertical(cr, 0, h, Hex(0x0E0A08), Hex(0x2A2018), true);
        SetColor(cr, Hex(0x7A6040));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        Glow(cr, w / 2.0, h * 0.45, w * 0.35, Hex(0xFFD070), 0.5);
        SelectFont(cr, Face::Serif, 20, true);
        Label(cr, caption, w / 2.0, h * 0.8, Hex(0xF4E6C0));
    };
}

// A small lamp of the workshop's tally board, lit or dark.
inline Drawing TallyLamp(bool lit)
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

// The board of a close-up's backdrop (the brass-rimmed plate of Bench), found by its rim's
// colour; the whole backdrop when there is none.
inline void FindBoard(const Drawing& background, double& x0, double& y0, double& x1, double& y1)
{
    const int w = 1024, h = 640;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    background(cr, w, h);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x)
            if (row[x] == 0xFFB08A48u) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    }
    cairo_surface_destroy(surface);
    if (right < left) {
        x0 = 0, y0 = 0, x1 = w, y1 = h;
        return;
    }
    x0 = left, y0 = top, x1 = right + 1, y1 = bottom + 1;
}

// The room-side object that leads into a close-up: the board of the close-up's own backdrop in
// small (or the area given, where the bench holds more than the board), centred in its frame
// above the caption, with its caption.
inline Drawing Preview(Drawing background, std::string label, Area area = {})
{
    return [=](cairo_t* cr, int w, int h) {
        double x0 = area.x0, y0 = area.y0, x1 = area.x1, y1 = area.y1;
        if (x1 <= x0) {
            FindBoard(background, x0, y0, x1, y1);
            // A margin of the bench around the board, the whole scaled alike in both directions.
            const double margin = 24;
            x0 -= margin, y0 -= margin, x1 += margin, y1 += margin;
        }
        const double areaW = w - 6, areaH = h - 27;
        const double scale = std::min(areaW / (x1 - x0), areaH / (y1 - y0));
        cairo_save(cr);
        RoundedRect(cr, 3, 3, w - 6, h - 6, 8);
        cairo_clip(cr);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_paint(cr);
        cairo_translate(cr, 3 + areaW / 2, 3 + areaH / 2);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -(x0 + x1) / 2, -(y0 + y1) / 2);
        cairo_rectangle(cr, 0, 0, 1024, 640);
        cairo_clip(cr);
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
inline Drawing WallNote(const std::string& title)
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

inline constexpr int kBenchW = 1024, kBenchH = 640;

// A toothed wheel of radius r (to the tips) with a hub.
inline Drawing Gear(double r, int teeth, Rgb c)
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

// The wheel's places, clockwise from the top: big or small, out or in (what the blueprint shows).
inline constexpr bool kWheelBig[8] = {true, false, false, true, false, true, true, false};

inline constexpr bool kWheelOut[8] = {true, true, false, false, true, false, true, false};

// A spoke of the wheel, standing up from the hub; big spokes are broader.
inline Drawing Spoke(bool bigOne)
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
inline void WheelPattern(cairo_t* cr, double cx, double cy, double scale)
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

} // namespace WorkshopArt
