// Drawing helpers of the sample data tool: cairo shapes, shades and labels for the sample
// game's pictures. Every picture is drawn in code, so the art has no source files beside the
// program to keep in step with it.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace SampleArt {

struct Rgb {
    double r, g, b;
};

inline Rgb Hex(uint32_t rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

inline Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline Rgb Lighter(Rgb c, double amount) { return Mix(c, {1, 1, 1}, amount); }
inline Rgb Darker(Rgb c, double amount) { return Mix(c, {0, 0, 0}, amount); }

inline void SetColor(cairo_t* cr, Rgb c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

inline void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::fmin(r, std::fmin(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Fills the current path with a top-to-bottom shade from `top` to `bottom`.
inline void FillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, bool preserve = false)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    preserve ? cairo_fill_preserve(cr) : cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A soft round glow of colour c, opaque at the centre and clear at radius r.
inline void Glow(cairo_t* cr, double x, double y, double r, Rgb c, double a = 1.0)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, a);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

enum class Face { Serif, Sans };

inline void SelectFont(cairo_t* cr, Face face, double size, bool bold = false, bool italic = false)
{
    cairo_select_font_face(cr, face == Face::Serif ? "DejaVu Serif" : "DejaVu Sans",
                           italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Shrinks the selected font until the text is at most maxWidth wide, so that a label never runs
// past the board it is painted on.
inline void FitFont(cairo_t* cr, const std::string& text, double maxWidth)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    if (e.width <= maxWidth || e.width <= 0)
        return;
    cairo_matrix_t m;
    cairo_get_font_matrix(cr, &m);
    cairo_set_font_size(cr, m.yy * maxWidth / e.width);
}

// Text centred on (x, y) with a dark shadow under it.
inline void Label(cairo_t* cr, const std::string& text, double x, double y, Rgb c, double shadow = 2.0)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    const double tx = x - e.width / 2 - e.x_bearing, ty = y - e.height / 2 - e.y_bearing;
    if (shadow > 0) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
        cairo_move_to(cr, tx + shadow * 0.5, ty + shadow);
        cairo_show_text(cr, text.c_str());
    }
    SetColor(cr, c);
    cairo_move_to(cr, tx, ty);
    cairo_show_text(cr, text.c_str());
}

// The sample game's button: a rounded, shaded plate with a gilt rim; `lit` for the hover and
// highlight looks, `pressed` darker and sunk. An empty label leaves the face for text the game
// draws itself.
inline void Button(cairo_t* cr, double w, double h, Rgb base, const std::string& label, bool lit, bool pressed,
                   double fontSize = 0)
{
    const double r = h * 0.35;
    Rgb face = lit ? Lighter(base, 0.25) : pressed ? Darker(base, 0.3) : base;
    RoundedRect(cr, 1.5, 1.5, w - 3, h - 3, r);
    FillVertical(cr, 0, h, pressed ? Darker(face, 0.2) : Lighter(face, 0.3), pressed ? face : Darker(face, 0.35), true);
    SetColor(cr, lit ? Hex(0xF4E2A0) : Hex(0xC9A860));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // A gloss along the top edge.
    RoundedRect(cr, 5, 4, w - 10, h * 0.38, r * 0.7);
    cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.05 : 0.16);
    cairo_fill(cr);
    if (!label.empty()) {
        SelectFont(cr, Face::Serif, fontSize > 0 ? fontSize : h * 0.45, true);
        Label(cr, label, w / 2 + (pressed ? 1 : 0), h / 2 + (pressed ? 1.5 : 0),
              lit ? Hex(0xFFF6D0) : Hex(0xF1E4C0));
    }
}

// A dialog panel: dark wood-blue plate with a carved double rim.
inline void Panel(cairo_t* cr, double w, double h, Rgb base)
{
    RoundedRect(cr, 2, 2, w - 4, h - 4, 18);
    FillVertical(cr, 0, h, Lighter(base, 0.12), Darker(base, 0.35), true);
    SetColor(cr, Hex(0xC9A860));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    RoundedRect(cr, 10, 10, w - 20, h - 20, 12);
    cairo_set_source_rgba(cr, 0.95, 0.85, 0.55, 0.45);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Corner studs.
    for (int i = 0; i < 4; ++i) {
        const double x = i % 2 ? w - 16 : 16, y = i / 2 ? h - 16 : 16;
        cairo_arc(cr, x, y, 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0xE0C070));
        cairo_fill(cr);
    }
}

} // namespace SampleArt
