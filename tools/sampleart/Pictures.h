// The sample game's pictures drawn with cairo: backdrops with depth (sky, sea, rocks, rooms),
// the objects a player looks for, and the pointer shapes.
#pragma once

#include "sampleart/Paint.h"

namespace SampleArt {

// A small deterministic noise so that stars, waves and grain land the same on every run.
inline double Hash(int i)
{
    uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return (x & 0xFFFF) / 65535.0;
}

// The lighthouse tower standing on its base at (x, y), `height` tall; lit sends out a beam.
inline void Lighthouse(cairo_t* cr, double x, double y, double height, bool lit)
{
    const double bottom = height * 0.16, top = height * 0.1;
    if (lit) {
        cairo_save(cr);
        cairo_move_to(cr, x, y - height * 0.92);
        cairo_line_to(cr, x - height * 3.0, y - height * 1.25);
        cairo_line_to(cr, x - height * 3.0, y - height * 0.7);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x - height * 3.0, 0);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.7, 0.55);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.7, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
        Glow(cr, x, y - height * 0.92, height * 0.3, Hex(0xFFF0B0), 0.9);
    }
    // Tower in red and white bands, shaded from the left.
    for (int band = 0; band < 5; ++band) {
        const double y0 = y - height * 0.8 * band / 5, y1 = y - height * 0.8 * (band + 1) / 5;
        const double w0 = bottom + (top - bottom) * band / 5, w1 = bottom + (top - bottom) * (band + 1) / 5;
        cairo_move_to(cr, x - w0, y0);
        cairo_line_to(cr, x + w0, y0);
        cairo_line_to(cr, x + w1, y1);
        cairo_line_to(cr, x - w1, y1);
        cairo_close_path(cr);
        Rgb c = band % 2 ? Hex(0xB83A32) : Hex(0xEDE6DA);
        cairo_pattern_t* p = cairo_pattern_create_linear(x - w0, 0, x + w0, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, c.r * 0.65, c.g * 0.65, c.b * 0.7);
        cairo_pattern_add_color_stop_rgb(p, 0.45, c.r, c.g, c.b);
        cairo_pattern_add_color_stop_rgb(p, 1, c.r * 0.55, c.g * 0.55, c.b * 0.6);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    // Gallery, lamp room and cap.
    const double gy = y - height * 0.8;
    cairo_rectangle(cr, x - top * 1.5, gy - height * 0.025, top * 3, height * 0.025);
    SetColor(cr, Hex(0x2B2B30));
    cairo_fill(cr);
    cairo_rectangle(cr, x - top * 0.9, gy - height * 0.14, top * 1.8, height * 0.115);
    SetColor(cr, lit ? Hex(0xFFE9A0) : Hex(0x39424F));
    cairo_fill(cr);
    for (int i = -1; i <= 1; ++i) {
        cairo_rectangle(cr, x + i * top * 0.6 - 1, gy - height * 0.14, 2, height * 0.115);
        SetColor(cr, Hex(0x1E1E22));
        cairo_fill(cr);
    }
    cairo_move_to(cr, x - top * 1.2, gy - height * 0.14);
    cairo_line_to(cr, x, gy - height * 0.22);
    cairo_line_to(cr, x + top * 1.2, gy - height * 0.14);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x2E2A2A));
    cairo_fill(cr);
    // Door.
    cairo_rectangle(cr, x - bottom * 0.25, y - height * 0.12, bottom * 0.5, height * 0.12);
    SetColor(cr, Hex(0x4A3020));
    cairo_fill(cr);
}

// A heap of shore rocks between x0 and x1 resting on y, lit from the upper left.
inline void Rocks(cairo_t* cr, double x0, double x1, double y, double height, int seed)
{
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        const double cx = x0 + (x1 - x0) * (i + 0.5) / n + (Hash(seed + i) - 0.5) * 30;
        const double r = height * (0.45 + 0.55 * Hash(seed + 17 * i + 3));
        cairo_save(cr);
        cairo_translate(cr, cx, y);
        cairo_scale(cr, 1.5, 1.0);
        cairo_arc(cr, 0, 0, r, M_PI, 2 * M_PI);
        cairo_restore(cr);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.6, y - r * 0.8, r * 0.1, cx, y, r * 1.6);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.52, 0.50);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.16, 0.15, 0.17);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

// Dusk over the sea: sky, stars, far hills, the sea with glints, from 0 to `horizon`; the moon
// stands at `moonX` of the width and `moonY` of the way down to the horizon.
inline void DuskSeaAndSky(cairo_t* cr, int w, int h, double horizon, bool night, double moonX = 0.22,
                          double moonY = 0.25)
{
    cairo_rectangle(cr, 0, 0, w, horizon);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
    Rgb top = night ? Hex(0x0B1030) : Hex(0x1C2A5A), mid = night ? Hex(0x2A2F60) : Hex(0x6A5A8A);
    Rgb low = night ? Hex(0x7A5070) : Hex(0xF0A070);
    cairo_pattern_add_color_stop_rgb(sky, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(sky, 0.6, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, low.r, low.g, low.b);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    for (int i = 0; i < 90; ++i) {
        const double sx = Hash(i * 3) * w, sy = Hash(i * 3 + 1) * horizon * 0.6;
        cairo_arc(cr, sx, sy, 0.6 + Hash(i * 3 + 2) * 1.1, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 0.9, 0.25 + 0.6 * Hash(i * 7) * (1 - sy / horizon));
        cairo_fill(cr);
    }
    // Moon with its halo.
    Glow(cr, w * moonX, horizon * moonY, h * 0.09, Hex(0xFFF2D0), 0.35);
    cairo_arc(cr, w * moonX, horizon * moonY, h * 0.028, 0, 2 * M_PI);
    SetColor(cr, Hex(0xFFF6E0));
    cairo_fill(cr);
    // Far hills.
    cairo_move_to(cr, 0, horizon);
    for (int x = 0; x <= w; x += 8)
        cairo_line_to(cr, x, horizon - 18 - 14 * std::sin(x * 0.008) - 8 * std::sin(x * 0.023 + 1));
    cairo_line_to(cr, w, horizon);
    cairo_close_path(cr);
    SetColor(cr, night ? Hex(0x1A1B35) : Hex(0x3A3050));
    cairo_fill(cr);
    // Sea.
    cairo_rectangle(cr, 0, horizon, w, h - horizon);
    FillVertical(cr, horizon, h, night ? Hex(0x2A3060) : Hex(0x5A5A8A), night ? Hex(0x0A1028) : Hex(0x132848));
    for (int i = 0; i < 160; ++i) {
        const double t = Hash(i * 5 + 1);
        const double gy = horizon + (h - horizon) * t * t;
        const double gx = Hash(i * 5 + 2) * w, len = 10 + 40 * t;
        cairo_move_to(cr, gx, gy);
        cairo_line_to(cr, gx + len, gy);
        cairo_set_source_rgba(cr, 1, 0.9, 0.8, 0.12 + 0.2 * (1 - t));
        cairo_set_line_width(cr, 1 + t * 1.5);
        cairo_stroke(cr);
    }
}

// Wooden room: plank wall with a window, a floor in perspective.
inline void Room(cairo_t* cr, int w, int h, Rgb wall, Rgb floor, bool window)
{
    const double floorY = h * 0.68;
    cairo_rectangle(cr, 0, 0, w, floorY);
    FillVertical(cr, 0, floorY, Darker(wall, 0.35), wall);
    for (int x = 0; x < w; x += 64) {
        cairo_rectangle(cr, x, 0, 2, floorY);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
        cairo_fill(cr);
    }
    if (window) {
        const double wx = w * 0.58, wy = h * 0.14, ww = w * 0.22, wh = h * 0.3;
        cairo_save(cr);
        cairo_rectangle(cr, wx, wy, ww, wh);
        cairo_clip(cr);
        cairo_translate(cr, wx, wy);
        cairo_scale(cr, ww / w, wh / h);
        DuskSeaAndSky(cr, w, h, h * 0.6, false);
        cairo_restore(cr);
        cairo_rectangle(cr, wx, wy, ww, wh);
        SetColor(cr, Hex(0x3A2618));
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        cairo_move_to(cr, wx + ww / 2, wy);
        cairo_line_to(cr, wx + ww / 2, wy + wh);
        cairo_move_to(cr, wx, wy + wh / 2);
        cairo_line_to(cr, wx + ww, wy + wh / 2);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }
    cairo_rectangle(cr, 0, floorY, w, h - floorY);
    FillVertical(cr, floorY, h, Darker(floor, 0.3), floor);
    for (int i = -10; i <= 10; ++i) {
        cairo_move_to(cr, w / 2 + i * w * 0.06, floorY);
        cairo_line_to(cr, w / 2 + i * w * 0.16, h);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // Light falls from the window side; the corners sink into shadow.
    cairo_pattern_t* v = cairo_pattern_create_radial(w * 0.6, h * 0.4, h * 0.2, w * 0.5, h * 0.5, w * 0.75);
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
}

// The outline of an arrow pointing right round the origin, tip at x 14, 26 high.
inline void ArrowPath(cairo_t* cr)
{
    cairo_move_to(cr, 14, 0);
    cairo_line_to(cr, 2, -11);
    cairo_line_to(cr, 2, -5);
    cairo_line_to(cr, -12, -5);
    cairo_line_to(cr, -12, 5);
    cairo_line_to(cr, 2, 5);
    cairo_line_to(cr, 2, 11);
    cairo_close_path(cr);
}

// Pointer arrow of 32 x 32 pointing at `angle` (radians, 0 = right), its tip at the centre's edge.
inline void DirectionArrow(cairo_t* cr, int w, int h, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, angle);
    ArrowPath(cr);
    FillVertical(cr, -11, 11, Hex(0xFFF0B0), Hex(0xC89A40), true);
    SetColor(cr, Hex(0x2A1A08));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace SampleArt
