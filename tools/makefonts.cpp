// Writes the game's bitmap fonts, the title font, the HUD caption font and the journal's font:
// every printable character drawn with cairo into a glyph sheet, and the font descriptor that maps the sheet
// (character rectangles, offsets, advances; for the title a few kerning pairs and a soft shadow
// layer under the letters).
//
//   makefonts <data folder>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sampleart/Writer.h"

using namespace SampleArt;

namespace {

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

struct FontFace {
    const char* family;
    cairo_font_weight_t weight;
    double pixelSize;
    cairo_font_slant_t slant = CAIRO_FONT_SLANT_NORMAL;
};

void SelectFace(cairo_t* cr, const FontFace& face)
{
    cairo_select_font_face(cr, face.family, face.slant, face.weight);
    cairo_set_font_size(cr, face.pixelSize);
}

// Glyph cells of printable ASCII laid out in rows of cellHeight pixels. The backslash is left
// out: the descriptor language escapes with it and no text of the game uses it.
std::vector<std::vector<Glyph>> LayOutGlyphs(cairo_t* measure, int cellHeight)
{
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
            y += cellHeight;
        }
        rows.back().push_back({c, x, y, w, int(std::floor(e.x_bearing)) - kPad, int(std::lround(e.x_advance))});
        x += w;
    }
    return rows;
}

// The descriptor lines that map the rows' cells onto the layer Main.
std::string MapGlyphs(const std::vector<std::vector<Glyph>>& rows, int cellHeight)
{
    std::string d;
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
             std::to_string(rows[r].front().y) + ", 0, " + std::to_string(cellHeight) + ") (" + widths + ");\n";
        d += "LayerSetImageMap Main Row" + n + "Chars Row" + n + "Rects;\n";
        d += "LayerSetCharOffsets Main Row" + n + "Chars (" + offsets + ");\n";
        d += "LayerSetCharWidths Main Row" + n + "Chars (" + advances + ");\n";
    }
    return d;
}

void WriteTitleFont()
{
    const FontFace face{"DejaVu Serif", CAIRO_FONT_WEIGHT_BOLD, 28};
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* measure = cairo_create(probe);
    SelectFace(measure, face);
    cairo_font_extents_t font;
    cairo_font_extents(measure, &font);
    const int ascent = int(std::ceil(font.ascent));
    const int rowHeight = ascent + int(std::ceil(font.descent)) + 1;
    const std::vector<std::vector<Glyph>> rows = LayOutGlyphs(measure, rowHeight);
    cairo_destroy(measure);
    cairo_surface_destroy(probe);

    const int sheetHeight = rows.back().front().y + rowHeight;
    WriteDrawing("fonts/title.png", kSheetWidth, sheetHeight, [&](cairo_t* cr, int, int) {
        SelectFace(cr, face);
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
                    std::to_string(int(face.pixelSize)) + " pixels drawn into title.png,\n"
                    "# light letters over a soft dark shadow drawn from the same glyphs.\n"
                    "SetDefaultPointSize " + std::to_string(int(face.pixelSize)) + ";\n"
                    "CreateLayer Main;\n"
                    "LayerSetImage Main 'title.png';\n"
                    "LayerSetAscent Main " + std::to_string(ascent) + ";\n"
                    "LayerSetHeight Main " + std::to_string(rowHeight) + ";\n";
    d += MapGlyphs(rows, rowHeight);
    d += "LayerSetKerningPairs Main ('AV', 'VA', 'AT', 'TA', 'To', 'Te', 'Ta', 'Yo', 'LT', 'Wa') "
         "(-2, -2, -2, -2, -3, -3, -3, -3, -2, -2);\n"
         "CreateLayerFrom Shadow Main;\n"
         "LayerSetOffset Shadow (2, 2);\n"
         "LayerSetColorMult Shadow (0, 0, 0, 0.55);\n"
         "LayerSetBaseOrder Shadow -1;\n";
    WriteText("fonts/title.txt", d);
}

// The smallest height whose 0.7 share, as the game truncates it for the line spacing of the
// HUD's wrapped captions (achievement pop-ups, extras), holds one line of ink and a free row.
int HeightForSpacing(int inkLine)
{
    int height = inkLine;
    // Both the float and the double product, as the game's screens compute it either way.
    while (int(height * 0.7f) <= inkLine || int(height * 0.7) <= inkLine)
        ++height;
    return height;
}

// A font in white letters (the game colours it as it draws) whose height is not the face's own:
// lines stepped by 0.7 of it hold the tallest letters over the deepest ones, so the cell is made
// tall enough for that step.
void WriteSteppedFont(const FontFace& face, const std::string& file, const std::string& what)
{
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* measure = cairo_create(probe);
    SelectFace(measure, face);
    cairo_font_extents_t font;
    cairo_font_extents(measure, &font);
    const int ascent = int(std::ceil(font.ascent));
    // The ink above and below the baseline over every character the font holds (the extents are
    // whole pixels give or take a rounding error, which must not add a row).
    int above = 0, below = 0;
    for (int code = 33; code < 127; ++code) {
        const char text[2] = {char(code), 0};
        cairo_text_extents_t e;
        cairo_text_extents(measure, text, &e);
        above = std::max(above, int(std::ceil(-e.y_bearing - 1e-3)));
        below = std::max(below, int(std::ceil(e.y_bearing + e.height - 1e-3)));
    }
    const int height = HeightForSpacing(above + below);
    const std::vector<std::vector<Glyph>> rows = LayOutGlyphs(measure, height);
    cairo_destroy(measure);
    cairo_surface_destroy(probe);

    const int sheetHeight = rows.back().front().y + height;
    WriteDrawing("fonts/" + file + ".png", kSheetWidth, sheetHeight, [&](cairo_t* cr, int, int) {
        SelectFace(cr, face);
        cairo_set_source_rgb(cr, 1, 1, 1);
        for (const auto& row : rows)
            for (const Glyph& g : row) {
                if (g.w == 0)
                    continue;
                const char text[2] = {g.c, 0};
                cairo_move_to(cr, g.x - g.offset, g.y + ascent);
                cairo_show_text(cr, text);
            }
    });

    std::string d = "# " + what + ", written by makefonts: " + face.family +
                    (face.slant == CAIRO_FONT_SLANT_ITALIC ? " Italic" : "") + " at " +
                    std::to_string(int(face.pixelSize)) + " pixels drawn into " + file + ".png,\n"
                    "# white letters in cells " + std::to_string(height) +
                    " pixels tall: lines stepped by 0.7 of that height do not touch.\n"
                    "SetDefaultPointSize " + std::to_string(int(face.pixelSize)) + ";\n"
                    "CreateLayer Main;\n"
                    "LayerSetImage Main '" + file + ".png';\n"
                    "LayerSetAscent Main " + std::to_string(ascent) + ";\n"
                    "LayerSetHeight Main " + std::to_string(height) + ";\n";
    d += MapGlyphs(rows, height);
    WriteText("fonts/" + file + ".txt", d);
    std::printf("makefonts: %s font ascent %d, ink %d above and %d below, height %d\n", file.c_str(), ascent,
                above, below, height);
}

// The HUD caption font: DejaVu Sans at 16 pixels, the size its 12 points drew at as a system
// font. The achievement pop-ups step their wrapped lines by 0.7 of its height.
void WriteHudFont()
{
    WriteSteppedFont({"DejaVu Sans", CAIRO_FONT_WEIGHT_NORMAL, 16}, "hud", "The HUD caption font");
}

// The journal's body font: DejaVu Serif Italic at 21 pixels (16 points as a system font drew
// it). A page's text before any font tag steps its lines by 0.7 of its height.
void WriteDiaryFont()
{
    WriteSteppedFont({"DejaVu Serif", CAIRO_FONT_WEIGHT_NORMAL, 21, CAIRO_FONT_SLANT_ITALIC}, "diary",
                     "The journal's font");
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
    WriteHudFont();
    WriteDiaryFont();
    if (!gOk)
        return 1;
    std::printf("makefonts: wrote %s\n", gRoot.string().c_str());
    return 0;
}
