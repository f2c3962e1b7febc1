// The things of the sample game, each drawn to fill the w x h rectangle it is given, so that a
// player can tell them apart by shape and colour.
#pragma once

#include "sampleart/Paint.h"

namespace SampleArt {

inline void Outline(cairo_t* cr, double width = 2.0, Rgb c = {0.12, 0.08, 0.05})
{
    SetColor(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A fluted scallop shell.
inline void Shell(cairo_t* cr, int w, int h)
{
    const double cx = w / 2.0, by = h - 3;
    cairo_move_to(cr, cx, by);
    cairo_arc(cr, cx, by, std::fmin(w / 2.0, h) - 2, M_PI * 1.05, M_PI * 1.95);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, by, 2, cx, by, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.98, 0.82, 0.72);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.86, 0.55, 0.45);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Outline(cr, 1.2, {0.45, 0.25, 0.2});
    for (int i = 1; i < 6; ++i) {
        const double a = M_PI * (1.05 + 0.9 * i / 6);
        cairo_move_to(cr, cx, by);
        cairo_line_to(cr, cx + std::cos(a) * (h - 4), by + std::sin(a) * (h - 4));
    }
    Outline(cr, 1.0, {0.6, 0.35, 0.3});
}

// An old iron key lying across the rectangle.
inline void Key(cairo_t* cr, int w, int h)
{
    const double cy = h / 2.0, r = h * 0.38;
    cairo_arc(cr, r + 2, cy, r, 0, 2 * M_PI);
    cairo_arc_negative(cr, r + 2, cy, r * 0.45, 2 * M_PI, 0);
    cairo_rectangle(cr, 2 * r, cy - h * 0.09, w - 2 * r - 3, h * 0.18);
    cairo_rectangle(cr, w - h * 0.45, cy, h * 0.14, h * 0.36);
    cairo_rectangle(cr, w - h * 0.22, cy, h * 0.14, h * 0.28);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    FillVertical(cr, 0, h, Hex(0xF0D070), Hex(0x9A7020), true);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    Outline(cr, 1.2, {0.3, 0.2, 0.05});
}

// A brass compass: case, card, needle.
inline void Compass(cairo_t* cr, int w, int h)
{
    const double cx = w / 2.0, cy = h / 2.0, r = std::fmin(w, h) / 2.0 - 2;
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    FillVertical(cr, 0, h, Hex(0xF2D27A), Hex(0x8A6420), true);
    Outline(cr, 1.5, {0.3, 0.2, 0.05});
    cairo_arc(cr, cx, cy, r * 0.75, 0, 2 * M_PI);
    SetColor(cr, Hex(0xF4EEDC));
    cairo_fill(cr);
    cairo_move_to(cr, cx, cy - r * 0.68);
    cairo_line_to(cr, cx + r * 0.14, cy);
    cairo_line_to(cr, cx - r * 0.14, cy);
    cairo_close_path(cr);
    SetColor(cr, Hex(0xC0302A));
    cairo_fill(cr);
    cairo_move_to(cr, cx, cy + r * 0.68);
    cairo_line_to(cr, cx + r * 0.14, cy);
    cairo_line_to(cr, cx - r * 0.14, cy);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x303848));
    cairo_fill(cr);
}

// A ship's anchor.
inline void Anchor(cairo_t* cr, int w, int h)
{
    const double cx = w / 2.0;
    cairo_arc(cr, cx, h * 0.1, h * 0.07, 0, 2 * M_PI);
    cairo_move_to(cr, cx, h * 0.17);
    cairo_line_to(cr, cx, h * 0.9);
    cairo_move_to(cr, cx - w * 0.3, h * 0.3);
    cairo_line_to(cr, cx + w * 0.3, h * 0.3);
    cairo_move_to(cr, w * 0.1, h * 0.6);
    cairo_curve_to(cr, w * 0.1, h * 0.95, w * 0.9, h * 0.95, w * 0.9, h * 0.6);
    SetColor(cr, Hex(0x2A3038));
    cairo_set_line_width(cr, w * 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0x6A7888));
    cairo_set_line_width(cr, w * 0.07);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A green glass bottle with a cork.
inline void Bottle(cairo_t* cr, int w, int h)
{
    const double cx = w / 2.0;
    cairo_rectangle(cr, cx - w * 0.15, 2, w * 0.3, h * 0.12);
    SetColor(cr, Hex(0xB08050));
    cairo_fill(cr);
    cairo_move_to(cr, cx - w * 0.15, h * 0.12);
    cairo_line_to(cr, cx - w * 0.15, h * 0.3);
    cairo_curve_to(cr, 2, h * 0.4, 2, h * 0.4, 2, h * 0.5);
    cairo_line_to(cr, 2, h - 3);
    cairo_line_to(cr, w - 2, h - 3);
    cairo_line_to(cr, w - 2, h * 0.5);
    cairo_curve_to(cr, w - 2, h * 0.4, w - 2, h * 0.4, cx + w * 0.15, h * 0.3);
    cairo_line_to(cr, cx + w * 0.15, h * 0.12);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.35, 0.15, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.35, 0.45, 0.8, 0.5, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0.25, 0.1, 0.95);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Outline(cr, 1.2, {0.05, 0.15, 0.05});
}

// A white candle on a brass dish with a small flame.
inline void Candle(cairo_t* cr, int w, int h, bool lit = true)
{
    const double cx = w / 2.0;
    if (lit) {
        Glow(cr, cx, h * 0.12, w * 0.6, Hex(0xFFD070), 0.6);
        cairo_move_to(cr, cx, 1);
        cairo_curve_to(cr, cx + w * 0.2, h * 0.12, cx + w * 0.12, h * 0.22, cx, h * 0.22);
        cairo_curve_to(cr, cx - w * 0.12, h * 0.22, cx - w * 0.2, h * 0.12, cx, 1);
        SetColor(cr, Hex(0xFFC040));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, cx - w * 0.25, h * 0.24, w * 0.5, h * 0.66);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - w * 0.25, 0, cx + w * 0.25, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.75, 0.72, 0.66);
    cairo_pattern_add_color_stop_rgb(p, 0.4, 0.99, 0.97, 0.92);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.7, 0.66, 0.6);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_translate(cr, cx, h * 0.93);
    cairo_scale(cr, w / 2.0 - 1, h * 0.06);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    FillVertical(cr, h * 0.87, h, Hex(0xE8C060), Hex(0x8A6020));
}

// A white quill feather lying on its side.
inline void Feather(cairo_t* cr, int w, int h)
{
    cairo_move_to(cr, 2, h * 0.7);
    cairo_curve_to(cr, w * 0.3, 0, w * 0.8, 0, w - 2, h * 0.35);
    cairo_curve_to(cr, w * 0.7, h, w * 0.3, h, 2, h * 0.7);
    FillVertical(cr, 0, h, Hex(0xFFFFFF), Hex(0xB8C0D0), true);
    Outline(cr, 1, {0.4, 0.45, 0.55});
    cairo_move_to(cr, 2, h * 0.7);
    cairo_curve_to(cr, w * 0.4, h * 0.5, w * 0.7, h * 0.42, w - 2, h * 0.35);
    Outline(cr, 1.2, {0.5, 0.45, 0.4});
}

// A steel fish hook on a line, tied to the tackle card it is kept on: the card fills the picture,
// so a click anywhere on it finds the hook, not only on the thin steel.
inline void Hook(cairo_t* cr, int w, int h)
{
    RoundedRect(cr, 2, h * 0.12, w - 4, h * 0.86, 4);
    FillVertical(cr, 0, h, Hex(0xD8C8A0), Hex(0xA89468), true);
    Outline(cr, 1.2, {0.35, 0.28, 0.18});
    cairo_move_to(cr, w * 0.6, 0);
    cairo_line_to(cr, w * 0.6, h * 0.6);
    cairo_arc(cr, w * 0.4, h * 0.6, w * 0.2, 0, M_PI);
    cairo_line_to(cr, w * 0.12, h * 0.45);
    SetColor(cr, Hex(0x9AA4B0));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

// A black iron kettle with spout and handle.
inline void Kettle(cairo_t* cr, int w, int h)
{
    cairo_arc(cr, w * 0.45, h * 0.25, w * 0.22, M_PI, 2 * M_PI);
    SetColor(cr, Hex(0x20222A));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.7, h * 0.55);
    cairo_line_to(cr, w - 2, h * 0.3);
    cairo_line_to(cr, w - 2, h * 0.38);
    cairo_line_to(cr, w * 0.72, h * 0.75);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x30323A));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, w * 0.45, h * 0.63);
    cairo_scale(cr, w * 0.36, h * 0.33);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.35, h * 0.5, 1, w * 0.45, h * 0.63, w * 0.45);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.5, 0.5, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.08, 0.08, 0.1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A coil of hemp rope.
inline void Rope(cairo_t* cr, int w, int h)
{
    for (int ring = 0; ring < 3; ++ring) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_scale(cr, w / 2.0 - 4 - ring * 6, h / 2.0 - 3 - ring * 3);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, ring % 2 ? Hex(0xA88450) : Hex(0xC8A468));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }
}

// A small wooden box with a brass lock plate.
inline void Box(cairo_t* cr, int w, int h)
{
    cairo_rectangle(cr, 2, h * 0.25, w - 4, h * 0.75 - 2);
    FillVertical(cr, h * 0.25, h, Hex(0x9A6A3A), Hex(0x5A3A1A), true);
    Outline(cr, 2, {0.2, 0.12, 0.05});
    cairo_rectangle(cr, 2, 2, w - 4, h * 0.23);
    FillVertical(cr, 0, h * 0.25, Hex(0xB07A48), Hex(0x8A5A30), true);
    Outline(cr, 2, {0.2, 0.12, 0.05});
    cairo_rectangle(cr, w / 2.0 - 9, h * 0.3, 18, 22);
    FillVertical(cr, h * 0.3, h * 0.3 + 22, Hex(0xF0D070), Hex(0x9A7020));
    cairo_arc(cr, w / 2.0, h * 0.3 + 9, 3, 0, 2 * M_PI);
    SetColor(cr, Hex(0x201008));
    cairo_fill(cr);
}

// A fisherman's cabin with a pitched roof, a lit window and a door.
inline void Cabin(cairo_t* cr, int w, int h)
{
    const double roof = h * 0.38;
    cairo_rectangle(cr, w * 0.08, roof, w * 0.84, h - roof - 2);
    FillVertical(cr, roof, h, Hex(0x7A5A3C), Hex(0x3A2818), true);
    Outline(cr, 2);
    for (double y = roof + 10; y < h - 4; y += 10) {
        cairo_move_to(cr, w * 0.08, y);
        cairo_line_to(cr, w * 0.92, y);
    }
    Outline(cr, 0.8, {0.25, 0.16, 0.08});
    cairo_move_to(cr, 2, roof + 4);
    cairo_line_to(cr, w / 2.0, 4);
    cairo_line_to(cr, w - 2, roof + 4);
    cairo_close_path(cr);
    FillVertical(cr, 0, roof, Hex(0x5A3A3A), Hex(0x2A1A1A), true);
    Outline(cr, 2);
    cairo_rectangle(cr, w * 0.58, roof + h * 0.12, w * 0.22, h * 0.18);
    SetColor(cr, Hex(0xFFD890));
    cairo_fill_preserve(cr);
    Outline(cr, 2);
    cairo_rectangle(cr, w * 0.2, h * 0.58, w * 0.22, h * 0.42 - 2);
    FillVertical(cr, h * 0.58, h, Hex(0x4A2E18), Hex(0x2A180A), true);
    Outline(cr, 2);
}

// A writing desk seen from the front: top, drawers, legs.
inline void Desk(cairo_t* cr, int w, int h)
{
    cairo_rectangle(cr, 0, 2, w, h * 0.16);
    FillVertical(cr, 0, h * 0.18, Hex(0xA87848), Hex(0x6A4828), true);
    Outline(cr, 2);
    cairo_rectangle(cr, w * 0.05, h * 0.18, w * 0.9, h * 0.35);
    FillVertical(cr, h * 0.18, h * 0.53, Hex(0x7A5430), Hex(0x4A3018), true);
    Outline(cr, 1.5);
    for (int i = 0; i < 2; ++i) {
        cairo_arc(cr, w * (0.3 + 0.4 * i), h * 0.35, 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0xE0C070));
        cairo_fill(cr);
    }
    for (double x : {w * 0.07, w * 0.88}) {
        cairo_rectangle(cr, x, h * 0.53, w * 0.05, h * 0.47 - 1);
        SetColor(cr, Hex(0x3A2412));
        cairo_fill(cr);
    }
}

// A shelf of boards against the wall, seen close.
inline void ShelfBoard(cairo_t* cr, double x, double y, double w)
{
    cairo_rectangle(cr, x, y, w, 18);
    FillVertical(cr, y, y + 18, Hex(0x9A7048), Hex(0x5A3A20));
    cairo_rectangle(cr, x, y + 18, w, 14);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
}

// The great lens lamp at the top of the tower, dark or lit.
inline void Lamp(cairo_t* cr, int w, int h, bool lit)
{
    if (lit)
        Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFF0A0), 0.9);
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_arc(cr, 0, 0, w * 0.34, 0, 2 * M_PI);
    cairo_restore(cr);
    FillVertical(cr, 0, h, lit ? Hex(0xFFF8D0) : Hex(0x8A98A8), lit ? Hex(0xF0C050) : Hex(0x3A4450), true);
    Outline(cr, 3, {0.3, 0.25, 0.1});
    for (int i = 1; i < 4; ++i) {
        cairo_arc(cr, w / 2.0, h / 2.0, w * 0.34 * i / 4, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.6 : 0.25);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// A box of matches with two matches lying across it.
inline void Matches(cairo_t* cr, int w, int h)
{
    RoundedRect(cr, 4, h * 0.3, w - 8, h * 0.6, 3);
    FillVertical(cr, h * 0.3, h * 0.9, Hex(0xD84A30), Hex(0x8A2A18), true);
    Outline(cr, 1.5, {0.25, 0.08, 0.04});
    cairo_rectangle(cr, 10, h * 0.45, w - 20, h * 0.2);
    SetColor(cr, Hex(0xF2E2B0));
    cairo_fill(cr);
    for (int i = 0; i < 2; ++i) {
        const double y = h * (0.12 + 0.12 * i);
        cairo_move_to(cr, 8 + 6 * i, y + 6);
        cairo_line_to(cr, w - 14 + 4 * i, y);
        SetColor(cr, Hex(0xE8C890));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_arc(cr, w - 12 + 4 * i, y, 3.5, 0, 2 * M_PI);
        SetColor(cr, Hex(0x8A1A10));
        cairo_fill(cr);
    }
}

// A wooden signpost with a painted board.
inline void Signpost(cairo_t* cr, int w, int h, const char* text)
{
    cairo_rectangle(cr, w / 2.0 - 5, h * 0.3, 10, h * 0.7 - 2);
    FillVertical(cr, 0, h, Hex(0x6A4A2A), Hex(0x3A2614));
    cairo_move_to(cr, 4, 8);
    cairo_line_to(cr, w - 22, 8);
    cairo_line_to(cr, w - 4, 26);
    cairo_line_to(cr, w - 22, 44);
    cairo_line_to(cr, 4, 44);
    cairo_close_path(cr);
    FillVertical(cr, 8, 44, Hex(0xB08858), Hex(0x7A5A34), true);
    Outline(cr, 2);
    SelectFont(cr, Face::Serif, 18, true);
    Label(cr, text, (w - 18) / 2.0, 26, Hex(0x2A1A0A), 0);
}

// A rowing boat lying at the pier, seen from the side.
inline void RowingBoat(cairo_t* cr, int w, int h, Rgb hullTop = Hex(0x3A6A8A), Rgb hullBottom = Hex(0x1A3448))
{
    cairo_move_to(cr, 4, h * 0.35);
    cairo_line_to(cr, w - 4, h * 0.3);
    cairo_curve_to(cr, w * 0.85, h * 0.95, w * 0.2, h * 0.95, 4, h * 0.35);
    FillVertical(cr, h * 0.3, h, hullTop, hullBottom, true);
    Outline(cr, 2.5);
    cairo_move_to(cr, 8, h * 0.42);
    cairo_line_to(cr, w - 8, h * 0.37);
    SetColor(cr, Hex(0xE8E0D0));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.3, h * 0.05);
    cairo_line_to(cr, w * 0.55, h * 0.55);
    SetColor(cr, Hex(0x8A6A40));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

// A slatted fish crate.
inline void Crate(cairo_t* cr, int w, int h)
{
    cairo_rectangle(cr, 3, 3, w - 6, h - 6);
    FillVertical(cr, 0, h, Hex(0xB89868), Hex(0x6A4E30), true);
    Outline(cr, 2);
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, 3, h * i / 4.0);
        cairo_line_to(cr, w - 3, h * i / 4.0);
    }
    Outline(cr, 1.5, {0.3, 0.2, 0.1});
}

// A few links of iron chain from (x0, y0) to (x1, y1), each link turned along the run.
inline void ChainLinks(cairo_t* cr, double x0, double y0, double x1, double y1, int links)
{
    const double angle = std::atan2(y1 - y0, x1 - x0);
    for (int i = 0; i < links; ++i) {
        const double t = links > 1 ? i / double(links - 1) : 0.5;
        cairo_save(cr);
        cairo_translate(cr, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
        cairo_rotate(cr, angle);
        // Every other link is seen edge on.
        cairo_scale(cr, 1, i % 2 ? 0.25 : 0.6);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 6, 0, 2 * M_PI);
        cairo_restore(cr);
    }
    SetColor(cr, Hex(0x8A8A92));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// Ewan's fish crate on the pier, shut: the crate with a chain round it and a padlock in front.
inline void ChainedCrate(cairo_t* cr, int w, int h)
{
    Crate(cr, w, h);
    ChainLinks(cr, 6, h * 0.2, w - 6, h * 0.8, 9);
    ChainLinks(cr, 6, h * 0.8, w - 6, h * 0.2, 9);
    RoundedRect(cr, w / 2.0 - 7, h / 2.0 - 4, 14, 12, 2);
    FillVertical(cr, h / 2.0 - 4, h / 2.0 + 8, Hex(0xD8B868), Hex(0x7A5A20), true);
    Outline(cr, 1.2);
}

// The same crate opened, in a frame 30 px taller than the shut one's with the crate in its lower
// part: its lid raised on the back edge, the dark inside showing, the chain slipped off beside it.
inline void OpenedCrate(cairo_t* cr, int w, int h)
{
    const double top = h - 70 + 3; // the crate's top edge, where the shut crate's is
    // The lid, raised on the far side, its underside towards the player.
    cairo_move_to(cr, 5, top + 6);
    cairo_line_to(cr, 12, 4);
    cairo_line_to(cr, w - 12, 4);
    cairo_line_to(cr, w - 5, top + 6);
    cairo_close_path(cr);
    FillVertical(cr, 4, top + 6, Hex(0x9A7A50), Hex(0x5A4028), true);
    Outline(cr, 2);
    for (int i = 1; i < 3; ++i) {
        const double y = 4 + (top + 2) * i / 3.0;
        cairo_move_to(cr, 12 - 7 * i / 3.0, y);
        cairo_line_to(cr, w - 12 + 7 * i / 3.0, y);
    }
    Outline(cr, 1.2, {0.3, 0.2, 0.1});
    // The crate, its open top dark and empty.
    cairo_rectangle(cr, 3, top, w - 6, h - 3 - top);
    FillVertical(cr, top, h, Hex(0xB89868), Hex(0x6A4E30), true);
    Outline(cr, 2);
    cairo_rectangle(cr, 7, top + 3, w - 14, 12);
    FillVertical(cr, top + 3, top + 15, Hex(0x140C06), Hex(0x3A2614));
    for (int i = 1; i < 3; ++i) {
        cairo_move_to(cr, 3, top + 15 + (h - 3 - top - 15) * i / 3.0);
        cairo_line_to(cr, w - 3, top + 15 + (h - 3 - top - 15) * i / 3.0);
    }
    Outline(cr, 1.5, {0.3, 0.2, 0.1});
    // The chain, off, hangs from the front corner to the planks.
    ChainLinks(cr, w - 14, top + 12, w - 8, h - 6, 5);
}

// A brass spyglass on its stand.
inline void Spyglass(cairo_t* cr, int w, int h)
{
    cairo_move_to(cr, w * 0.45, h * 0.45);
    cairo_line_to(cr, w * 0.35, h - 2);
    cairo_move_to(cr, w * 0.45, h * 0.45);
    cairo_line_to(cr, w * 0.55, h - 2);
    SetColor(cr, Hex(0x2A2A30));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h * 0.4);
    cairo_rotate(cr, -0.2);
    cairo_rectangle(cr, -w * 0.45, -9, w * 0.5, 18);
    cairo_rectangle(cr, w * 0.05, -7, w * 0.4, 14);
    cairo_restore(cr);
    FillVertical(cr, h * 0.2, h * 0.6, Hex(0xF2D27A), Hex(0x8A6420), true);
    Outline(cr, 1.5, {0.3, 0.2, 0.05});
}

// A two-masted ship far out at dusk, its lantern lit.
inline void Ship(cairo_t* cr, int w, int h)
{
    cairo_move_to(cr, w * 0.1, h * 0.7);
    cairo_line_to(cr, w * 0.9, h * 0.7);
    cairo_line_to(cr, w * 0.78, h * 0.9);
    cairo_line_to(cr, w * 0.2, h * 0.9);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x1A1410));
    cairo_fill(cr);
    for (double x : {0.38, 0.62}) {
        cairo_rectangle(cr, w * x - 2, h * 0.1, 4, h * 0.6);
        SetColor(cr, Hex(0x1A1410));
        cairo_fill(cr);
        cairo_move_to(cr, w * x + 3, h * 0.15);
        cairo_line_to(cr, w * x + 3, h * 0.62);
        cairo_line_to(cr, w * x + w * 0.18, h * 0.58);
        cairo_close_path(cr);
        SetColor(cr, Hex(0xD8CCB0));
        cairo_fill(cr);
    }
    Glow(cr, w * 0.85, h * 0.62, 14, Hex(0xFFD060), 0.9);
}

// The keeper's flashlight lying on its side: a black barrel, a knurled grip and a chrome head.
inline void Flashlight(cairo_t* cr, int w, int h)
{
    const double cy = h / 2.0, r = h * 0.22;
    RoundedRect(cr, 3, cy - r, w * 0.62, 2 * r, r * 0.6);
    FillVertical(cr, cy - r, cy + r, Hex(0x5A5A62), Hex(0x18181C), true);
    Outline(cr, 1.2, {0.05, 0.05, 0.06});
    for (double x = 10; x < w * 0.5; x += 5) {
        cairo_move_to(cr, x, cy - r + 2);
        cairo_line_to(cr, x, cy + r - 2);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, w * 0.62, cy - r);
    cairo_line_to(cr, w - 4, cy - h * 0.4);
    cairo_line_to(cr, w - 4, cy + h * 0.4);
    cairo_line_to(cr, w * 0.62, cy + r);
    cairo_close_path(cr);
    FillVertical(cr, cy - h * 0.4, cy + h * 0.4, Hex(0xE8ECF0), Hex(0x7A8088), true);
    Outline(cr, 1.2, {0.2, 0.2, 0.24});
    cairo_save(cr);
    cairo_translate(cr, w - 4, cy);
    cairo_scale(cr, 0.25, 1);
    cairo_arc(cr, 0, 0, h * 0.36, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, Hex(0xFFF6C8));
    cairo_fill(cr);
    cairo_rectangle(cr, w * 0.3, cy - r - 3, 8, 4);
    SetColor(cr, Hex(0xC83020));
    cairo_fill(cr);
}

// A hand lamp of violet glass in a brass cage, for reading what ultraviolet light shows.
inline void UvLamp(cairo_t* cr, int w, int h)
{
    const double cx = w / 2.0;
    Glow(cr, cx, h * 0.55, w * 0.5, Hex(0xB060FF), 0.45);
    RoundedRect(cr, cx - w * 0.28, h * 0.28, w * 0.56, h * 0.52, 6);
    FillVertical(cr, h * 0.28, h * 0.8, Hex(0xD0A0FF), Hex(0x5A20A0), true);
    Outline(cr, 1.2, {0.2, 0.08, 0.3});
    for (double x : {-0.14, 0.0, 0.14}) {
        cairo_move_to(cr, cx + w * x, h * 0.28);
        cairo_line_to(cr, cx + w * x, h * 0.8);
    }
    SetColor(cr, Hex(0xC89A40));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    RoundedRect(cr, cx - w * 0.34, h * 0.8, w * 0.68, h * 0.14, 3);
    RoundedRect(cr, cx - w * 0.3, h * 0.18, w * 0.6, h * 0.11, 3);
    FillVertical(cr, h * 0.18, h * 0.94, Hex(0xF0D070), Hex(0x8A6420));
    cairo_arc(cr, cx, h * 0.16, w * 0.16, M_PI, 2 * M_PI);
    SetColor(cr, Hex(0x8A6420));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

} // namespace SampleArt
