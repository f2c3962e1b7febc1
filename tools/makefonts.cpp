// Writes the game's bitmap title font: every printable character drawn with cairo into a glyph
// sheet, and the font descriptor that maps the sheet (character rectangles, offsets, advances,
// a few kerning pairs) and lays a soft shadow layer under the letters.
//
//   makefonts <data folder>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sampleart/Writer.h"

using namespace SampleArt;

namespace {

constexpr double kPixelSize = 28;
constexpr int kPad = 2;          // free pixels on both sides of a glyph
constexpr int kSheetWidth = 1024; // a row of the sheet wraps here

struct Glyph {
    char c;
    int x, y, w; // cell in the sheet (the row's full height)
    int offset;  // from the pen to the cell's left edge
    int advance;
};

// A character as the descriptor language quotes it.
std::string Quoted(char c)
{
    return c == '\'' ? std::string("\"'\"") : "'" + std::string(1, c) + "'";
}

void WriteTitleFont()
{
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* measure = cairo_create(probe);
    cairo_select_font_face(measure, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(measure, kPixelSize);
    cairo_font_extents_t font;
    cairo_font_extents(measure, &font);
    const int ascent = int(std::ceil(font.ascent));
    const int rowHeight = ascent + int(std::ceil(font.descent)) + 1;

    // Printable ASCII; the backslash is left out (the descriptor language escapes with it and no
    // title uses it).
    std::vector<std::vector<Glyph>> rows(1);
    int x = 0, y = 0;
    for (int code = 32; code < 127; ++code) {
        const char c = char(code);
        if (c == '\\')
            continue;
        const char text[2] = {c, 0};
        cairo_text_extents_t e;
        cairo_text_extents(measure, text, &e);
        const int w = c == ' ' ? 0 : int(std::ceil(e.width)) + 2 * kPad;
        if (x + w > kSheetWidth) {
            rows.emplace_back();
            x = 0;
            y += rowHeight;
        }
        rows.back().push_back({c, x, y, w, int(std::floor(e.x_bearing)) - kPad, int(std::lround(e.x_advance))});
        x += w;
    }
    cairo_destroy(measure);
    cairo_surface_destroy(probe);

    const int sheetHeight = y + rowHeight;
    WriteDrawing("fonts/title.png", kSheetWidth, sheetHeight, [&](cairo_t* cr, int, int) {
        cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, kPixelSize);
        for (const auto& row : rows)
            for (const Glyph& g : row) {
                if (g.w == 0)
                    continue;
                const char text[2] = {g.c, 0};
                // White letters with a faint cool shade toward the foot, like cut lettering.
                cairo_pattern_t* shade = cairo_pattern_create_linear(0, g.y, 0, g.y + rowHeight);
                cairo_pattern_add_color_stop_rgb(shade, 0.0, 1.0, 1.0, 1.0);
                cairo_pattern_add_color_stop_rgb(shade, 0.55, 0.97, 0.95, 0.9);
                cairo_pattern_add_color_stop_rgb(shade, 1.0, 0.78, 0.76, 0.72);
                cairo_set_source(cr, shade);
                cairo_move_to(cr, g.x - g.offset, g.y + ascent);
                cairo_show_text(cr, text);
                cairo_pattern_destroy(shade);
            }
    });

    std::string d = "# The title font, written by makefonts: DejaVu Serif Bold at " +
                    std::to_string(int(kPixelSize)) + " pixels drawn into title.png,\n"
                    "# light letters over a soft dark shadow drawn from the same glyphs.\n"
                    "SetDefaultPointSize " + std::to_string(int(kPixelSize)) + ";\n"
                    "CreateLayer Main;\n"
                    "LayerSetImage Main 'title.png';\n"
                    "LayerSetAscent Main " + std::to_string(ascent) + ";\n"
                    "LayerSetHeight Main " + std::to_string(rowHeight) + ";\n";
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string n = std::to_string(r + 1);
        std::string chars, widths, offsets, advances;
        for (const Glyph& g : rows[r]) {
            const std::string sep = chars.empty() ? "" : ", ";
            chars += sep + Quoted(g.c);
            widths += sep + std::to_string(g.w);
            offsets += sep + "(" + std::to_string(g.offset) + ", 0)";
            advances += sep + std::to_string(g.advance);
        }
        d += "Define Row" + n + "Chars (" + chars + ");\n";
        d += "CreateHorzSpanRectList Row" + n + "Rects (" + std::to_string(rows[r].front().x) + ", " +
             std::to_string(rows[r].front().y) + ", 0, " + std::to_string(rowHeight) + ") (" + widths + ");\n";
        d += "LayerSetImageMap Main Row" + n + "Chars Row" + n + "Rects;\n";
        d += "LayerSetCharOffsets Main Row" + n + "Chars (" + offsets + ");\n";
        d += "LayerSetCharWidths Main Row" + n + "Chars (" + advances + ");\n";
    }
    d += "LayerSetKerningPairs Main ('AV', 'VA', 'AT', 'TA', 'To', 'Te', 'Ta', 'Yo', 'LT', 'Wa') "
         "(-2, -2, -2, -2, -3, -3, -3, -3, -2, -2);\n"
         "CreateLayerFrom Shadow Main;\n"
         "LayerSetOffset Shadow (2, 2);\n"
         "LayerSetColorMult Shadow (0, 0, 0, 0.55);\n"
         "LayerSetBaseOrder Shadow -1;\n";
    WriteText("fonts/title.txt", d);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makefonts <data folder>\n");
        return 2;
    }
    gTool = "makefonts";
    gRoot = argv[1];
    WriteTitleFont();
    if (!gOk)
        return 1;
    std::printf("makefonts: wrote %s\n", gRoot.string().c_str());
    return 0;
}
