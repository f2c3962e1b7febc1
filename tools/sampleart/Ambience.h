// Pictures of the small living things the locations show around the puzzles: a sleeping cat, a
// lantern, a fountain, a tree and a branch whose leaves fall and tremble, fireflies, sparks and
// embers. The scenes give them the behaviours and effects that move them.
#pragma once

#include <cmath>

#include "sampleart/Objects.h"
#include "sampleart/Paint.h"
#include "sampleart/Writer.h"

namespace SampleArt {

// A grey cat curled up asleep, its head on its paws at the left.
inline void SleepingCat(cairo_t* cr, int w, int h)
{
    cairo_save(cr);
    cairo_translate(cr, w * 0.56, h * 0.62);
    cairo_scale(cr, w * 0.42, h * 0.34);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    FillVertical(cr, h * 0.28, h * 0.96, Hex(0x8A8A92), Hex(0x4A4A52), true);
    Outline(cr, 2);
    // The tail curled round the front.
    cairo_move_to(cr, w * 0.92, h * 0.72);
    cairo_curve_to(cr, w * 0.9, h * 0.98, w * 0.4, h * 0.98, w * 0.22, h * 0.86);
    SetColor(cr, Hex(0x5A5A62));
    cairo_set_line_width(cr, 9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The head with its ears, eyes shut.
    cairo_arc(cr, w * 0.2, h * 0.6, h * 0.24, 0, 2 * M_PI);
    FillVertical(cr, h * 0.36, h * 0.84, Hex(0x9A9AA2), Hex(0x5A5A62), true);
    Outline(cr, 2);
    for (double side : {-1.0, 1.0}) {
        const double x = w * 0.2 + side * h * 0.14;
        cairo_move_to(cr, x - h * 0.08, h * 0.44);
        cairo_line_to(cr, x + side * h * 0.04, h * 0.22);
        cairo_line_to(cr, x + h * 0.08, h * 0.42);
        cairo_close_path(cr);
        SetColor(cr, Hex(0x7A7A82));
        cairo_fill_preserve(cr);
        Outline(cr, 1.5);
        cairo_move_to(cr, w * 0.2 + side * h * 0.1 - 5, h * 0.6);
        cairo_curve_to(cr, w * 0.2 + side * h * 0.1 - 2, h * 0.64, w * 0.2 + side * h * 0.1 + 2, h * 0.64,
                       w * 0.2 + side * h * 0.1 + 5, h * 0.6);
        SetColor(cr, Hex(0x202024));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// Where the sleeper's breath rises: a small patch over the cat's head, never drawn itself.
inline void Breath(cairo_t* cr, int w, int h)
{
    cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 1, 0, 2 * M_PI);
    SetColor(cr, Hex(0xFFFFFF));
    cairo_fill(cr);
}

// A storm lantern's warm light; its glass and frame are on the lantern picture under it.
inline void LanternLight(cairo_t* cr, int w, int h)
{
    Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFC060), 0.85);
    Glow(cr, w / 2.0, h / 2.0, w / 6.0, Hex(0xFFF4D0), 1.0);
}

inline void HungLantern(cairo_t* cr, int w, int h)
{
    cairo_move_to(cr, w / 2.0, 0);
    cairo_line_to(cr, w / 2.0, 8);
    SetColor(cr, Hex(0x202028));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2.0, 12, 6, M_PI, 2 * M_PI);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    RoundedRect(cr, w * 0.2, 14, w * 0.6, h - 22, 5);
    cairo_set_source_rgba(cr, 1, 0.85, 0.5, 0.45);
    cairo_fill_preserve(cr);
    Outline(cr, 2.5, Hex(0x2A2A30));
    cairo_rectangle(cr, w * 0.12, h - 10, w * 0.76, 8);
    SetColor(cr, Hex(0x3A3A42));
    cairo_fill(cr);
}

// A stone fountain: a basin on a column, a bowl on top whose spout is at the top middle.
inline void Fountain(cairo_t* cr, int w, int h)
{
    cairo_move_to(cr, 4, h - 50);
    cairo_curve_to(cr, 10, h - 4, w - 10, h - 4, w - 4, h - 50);
    cairo_close_path(cr);
    FillVertical(cr, h - 50, h, Hex(0xB8B4A8), Hex(0x6A665C), true);
    Outline(cr, 2);
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h - 50);
    cairo_scale(cr, w / 2.0 - 4, 8);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, Hex(0x4A7AA8));
    cairo_fill(cr);
    cairo_rectangle(cr, w / 2.0 - 9, 26, 18, h - 76);
    FillVertical(cr, 26, h - 50, Hex(0xC8C4B8), Hex(0x7A766C), true);
    Outline(cr, 2);
    cairo_move_to(cr, w * 0.22, 14);
    cairo_curve_to(cr, w * 0.26, 36, w * 0.74, 36, w * 0.78, 14);
    cairo_close_path(cr);
    FillVertical(cr, 10, 36, Hex(0xC8C4B8), Hex(0x8A867C), true);
    Outline(cr, 2);
    cairo_rectangle(cr, w / 2.0 - 3, 2, 6, 12);
    SetColor(cr, Hex(0x8A867C));
    cairo_fill(cr);
}

// A tree's crown of leaves; the leaves that fall are cut from its middle line.
inline void TreeCrown(cairo_t* cr, int w, int h)
{
    for (int i = 0; i < 26; ++i) {
        const double a = i * 2.4, r = 0.2 + 0.25 * std::fabs(std::sin(i * 1.7));
        Glow(cr, w / 2.0 + std::cos(a) * w * r, h / 2.0 + std::sin(a) * h * r, 40 + 10 * std::sin(i), Hex(0x3A6A2A), 0.9);
    }
    for (int i = 0; i < 60; ++i) {
        const double a = i * 2.1, r = 0.1 + 0.32 * std::fabs(std::sin(i * 0.9));
        cairo_arc(cr, w / 2.0 + std::cos(a) * w * r, h / 2.0 + std::sin(a) * h * r, 7, 0, 2 * M_PI);
        SetColor(cr, i % 3 ? Hex(0x5A8A3A) : Hex(0xB0902A), 0.95);
        cairo_fill(cr);
    }
}

// A branch hanging into the view with a few broad leaves.
inline void LeafyBranch(cairo_t* cr, int w, int h)
{
    cairo_move_to(cr, 0, 6);
    cairo_curve_to(cr, w * 0.4, 10, w * 0.7, h * 0.4, w * 0.9, h * 0.8);
    SetColor(cr, Hex(0x3A2A18));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    for (int i = 0; i < 7; ++i) {
        const double t = 0.12 + i * 0.12;
        const double x = w * t * 0.95, y = 6 + h * 0.8 * t * t;
        cairo_save(cr);
        cairo_translate(cr, x, y + 10);
        cairo_rotate(cr, 0.6 + 0.3 * std::sin(i * 2.0));
        cairo_scale(cr, 14, 6);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        FillVertical(cr, y, y + 20, Hex(0x6A9A3A), Hex(0x2A5A1A));
    }
}

// One small soft light: a firefly, a spark under the violet lamp, a hovering glow.
inline Drawing Mote(Rgb core, Rgb halo)
{
    return [core, halo](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h / 2.0, w / 2.0, halo, 0.8);
        Glow(cr, w / 2.0, h / 2.0, w / 5.0, core, 1.0);
    };
}

// The stove's coals in the firebox.
inline void Embers(cairo_t* cr, int w, int h)
{
    for (int i = 0; i < 9; ++i) {
        const double x = 8 + (w - 16) * i / 8.0, y = h * (0.5 + 0.2 * std::sin(i * 1.9));
        cairo_arc(cr, x, y, 6 + 2 * std::sin(i * 1.3), 0, 2 * M_PI);
        FillVertical(cr, y - 8, y + 8, Hex(0xFFB040), Hex(0x8A2A08));
    }
}

// The stove's warm light thrown round it.
inline void FireLight(cairo_t* cr, int w, int h) { Glow(cr, w / 2.0, h * 0.6, w / 2.0, Hex(0xFF8A30), 0.45); }

// The stovepipe's top, where the smoke leaves.
inline void StovePipe(cairo_t* cr, int w, int h)
{
    cairo_rectangle(cr, w / 2.0 - 14, 0, 28, h);
    FillVertical(cr, 0, h, Hex(0x3A3A40), Hex(0x1A1A1E), true);
    Outline(cr, 2, Hex(0x0A0A0C));
}

} // namespace SampleArt
