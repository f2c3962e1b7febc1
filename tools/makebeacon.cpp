// The beacon deck at the top of the lighthouse, outside the lantern's glass, and the close-up of
// the great lens: a squall over the sea, the lens's prism panels to slide home, the keeper's lens
// polish mixed in a vial, and the ship that answers the restored beam. Adds its scenes, texts and
// scripts to the sample game that makesample wrote.
//
//   makebeacon <data folder>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sampleart/Objects.h"
#include "sampleart/Pictures.h"
#include "sampleart/Writer.h"

using namespace SampleArt;

namespace {

std::string gLang;

void Text(const std::string& id, const std::string& text)
{
    gLang += "  <string name=\"" + id + "\" val=\"" + text + "\"/>\n";
}

// The lens's prism panels: a picture of three columns and four rows of square panels.
constexpr int kPanel = 96;
constexpr int kColumns = 3, kRows = 4;
constexpr int kLensW = kPanel * kColumns, kLensH = kPanel * kRows;
// Where the panel grid sits on the close-up's 640 x 480 board (its top left corner).
constexpr int kGridX = 320 - kLensW / 2, kGridY = 240 - kLensH / 2;

// The great lens face on: a brass frame round rings of glass stepped like a stair, the lamp's
// bull's-eye in the middle. Drawn whole; each panel shows its own part of it. Every eighth of
// the glass between two brass bands has a colour of its own, from red round to violet, so that
// no two panels look alike and each shows which way it faces from the bull's-eye.
void LensPicture(cairo_t* cr, int w, int h)
{
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, h, Hex(0x2A3440), Hex(0x10161E));
    const double cx = w / 2.0, cy = h / 2.0;
    // Hues of the eight sectors, clockwise from the band pointing right.
    const Rgb hues[8] = {Hex(0xE04A3A), Hex(0xF0902A), Hex(0xF0D040), Hex(0x6AC04A),
                         Hex(0x3AB0B0), Hex(0x3A6AE0), Hex(0x7A4AD0), Hex(0xD04AA0)};
    for (int sector = 0; sector < 8; ++sector) {
        const double a0 = sector * M_PI / 4, a1 = a0 + M_PI / 4;
        cairo_save(cr);
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, 400, a0, a1);
        cairo_close_path(cr);
        cairo_clip(cr);
        for (int ring = 9; ring >= 1; --ring) {
            const double r = ring * 22.0;
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            // Lighter toward the middle, and every other ring a step darker: the stair of glass.
            const double light = 0.55 - 0.04 * ring + (ring % 2 ? 0.0 : -0.12);
            const Rgb glass = light >= 0 ? Lighter(hues[sector], light) : Darker(hues[sector], -light);
            SetColor(cr, glass);
            cairo_fill_preserve(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
    // The prisms' brass bands, the bull's-eye and its glint.
    for (int band = 0; band < 8; ++band) {
        const double a = band * M_PI / 4;
        cairo_move_to(cr, cx + 24 * std::cos(a), cy + 24 * std::sin(a));
        cairo_line_to(cr, cx + 240 * std::cos(a), cy + 240 * std::sin(a));
    }
    SetColor(cr, Hex(0x5A4010));
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0xD8B050));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    Glow(cr, cx, cy, 40, Hex(0xFFF4C0), 0.9);
    cairo_arc(cr, cx, cy, 20, 0, 2 * M_PI);
    FillVertical(cr, cy - 20, cy + 20, Hex(0xFFFFF0), Hex(0xE8C060));
    cairo_rectangle(cr, 4, 4, w - 8, h - 8);
    SetColor(cr, Hex(0x5A4010));
    cairo_set_line_width(cr, 8);
    cairo_stroke_preserve(cr);
    SetColor(cr, Hex(0xE0B850));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// Panel n (1..12) of the lens picture, with a bevel so that a misplaced panel shows its edges.
Drawing LensPanel(int n)
{
    const int column = (n - 1) % kColumns, row = (n - 1) / kColumns;
    return [column, row](cairo_t* cr, int w, int h) {
        cairo_save(cr);
        cairo_translate(cr, -column * kPanel, -row * kPanel);
        LensPicture(cr, kLensW, kLensH);
        cairo_restore(cr);
        cairo_rectangle(cr, 1, 1, w - 2, h - 2);
        cairo_set_source_rgba(cr, 1, 0.95, 0.8, 0.35);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_move_to(cr, w - 1, 1);
        cairo_line_to(cr, w - 1, h - 1);
        cairo_line_to(cr, 1, h - 1);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_stroke(cr);
    };
}

// The close-up: twelve panels on a 3 x 4 grid, panel 2 out for cleaning, so that one cell is free.
void WriteLensCloseUp()
{
    const std::string scene = "Beacon_Lens";
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 640, 480, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 22);
        FillVertical(cr, 0, h, Hex(0x4A4C52), Hex(0x1C1E22), true);
        SetColor(cr, Hex(0xC9A860));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        // Rivets round the iron plate, and the brass frame the panels slide in.
        for (int i = 0; i < 16; ++i)
            for (int side = 0; side < 2; ++side) {
                cairo_arc(cr, 24 + side * (w - 48), 30 + i * (h - 60) / 15.0, 4, 0, 2 * M_PI);
                FillVertical(cr, 0, h, Hex(0x9A9AA0), Hex(0x4A4A50));
            }
        RoundedRect(cr, kGridX - 16, kGridY - 16, kLensW + 32, kLensH + 32, 10);
        FillVertical(cr, kGridY - 16, kGridY + kLensH + 16, Hex(0xD8B060), Hex(0x7A5A20), true);
        SetColor(cr, Hex(0x3A2A10));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // The empty slots: dark recesses a panel slides into.
        cairo_rectangle(cr, kGridX, kGridY, kLensW, kLensH);
        SetColor(cr, Hex(0x0C0E12));
        cairo_fill(cr);
        for (int c = 1; c < kColumns; ++c) {
            cairo_move_to(cr, kGridX + c * kPanel, kGridY);
            cairo_line_to(cr, kGridX + c * kPanel, kGridY + kLensH);
        }
        for (int r = 1; r < kRows; ++r) {
            cairo_move_to(cr, kGridX, kGridY + r * kPanel);
            cairo_line_to(cr, kGridX + kLensW, kGridY + r * kPanel);
        }
        SetColor(cr, Hex(0x2A2C34));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    static const char* const kNames[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    std::vector<Piece> pieces;
    for (int n = 1; n <= 12; ++n) {
        const int column = (n - 1) % kColumns, row = (n - 1) / kColumns;
        pieces.push_back(Art(kNames[n - 1], kPanel, kPanel, kGridX + column * kPanel + kPanel / 2,
                             kGridY + row * kPanel + kPanel / 2, LensPanel(n)));
    }
    WriteScene(scene, pieces);

    // Panel 2 stays out until the others are home; it goes back in with the last one, at once, so
    // that the board zooms out whole after a skip as after a solve. Once set, the lens is not
    // taken apart again, and the deck shows it set while the message is read.
    WriteText("Data/Scripts/" + scene + ".xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT">
    <action name="SOLVED" script="IFSET=LENS_SET BREAK SHOWNOW=2 SET=LENS_SET SET=VIAL_COMPONENTS_3 SET=VIAL_RECIPE QUAKE SFX=Magic NAV=BEACON DELAY=)" + std::string(kZoomOutDelay) + R"( DIALOG=BEACON_LENS_SET"/>
    <action name="HINT" script="IFCLEAR=LENS_SET HINT=1"/>
  </item>
  <item name="1" script="PARENT=BEACON IFCLEAR=LENS_SET HIDENOW=2 IFCLEAR=LENS_SET PUZZLE=tiles"/>
</items>
)");
    Text("TILES", "Slide the prism panels back into their places: a click on a panel beside the free slot moves it there.");
    Text("BEACON_LENS_SET",
         "The panels are home and the last one clicks in behind them. The lens turns true, but soot dulls its glass: mix "
         "the keeper's polish at the bench below it.");
}

// The lantern deck: the glass cage round the lens, the iron deck and railing, the sea below.
void DeckBackground(cairo_t* cr, int w, int h)
{
    DuskSeaAndSky(cr, w, h, 380, true);
    // The copper roof of the lantern and its ventilator ball.
    cairo_move_to(cr, 400, 120);
    cairo_curve_to(cr, 470, 40, 810, 40, 880, 120);
    cairo_close_path(cr);
    FillVertical(cr, 40, 120, Hex(0x4A8A78), Hex(0x1E4A40));
    Outline(cr, 3, {0.06, 0.1, 0.1});
    cairo_arc(cr, 640, 44, 16, 0, 2 * M_PI);
    FillVertical(cr, 28, 60, Hex(0x6AAA98), Hex(0x2A5A50));
    // The cage: dark glass panes between iron mullions, lamplight inside.
    cairo_rectangle(cr, 420, 120, 440, 430);
    FillVertical(cr, 120, 550, Hex(0x2A3450), Hex(0x141A2A));
    Glow(cr, 640, 320, 260, Hex(0xFFE8A0), 0.35);
    for (int x = 420; x <= 860; x += 88) {
        cairo_rectangle(cr, x - 5, 120, 10, 430);
        FillVertical(cr, 120, 550, Hex(0x3A3A44), Hex(0x16161C));
    }
    for (double y : {120.0, 335.0}) {
        cairo_rectangle(cr, 415, y - 6, 450, 12);
        FillVertical(cr, y - 6, y + 6, Hex(0x4A4A56), Hex(0x1A1A22));
    }
    // The deck's iron plates.
    cairo_rectangle(cr, 0, 550, w, h - 550);
    FillVertical(cr, 550, h, Hex(0x3A3A42), Hex(0x121218));
    for (int i = 0; i < 14; ++i) {
        cairo_move_to(cr, i * 100 - 40, h);
        cairo_line_to(cr, 640 + (i * 100 - 680) * 0.45, 550);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The railing along the deck's edge, in front of the sea.
    for (int x = 12; x < w; x += 46) {
        if (x > 410 && x < 870)
            continue;
        cairo_rectangle(cr, x, 470, 7, 82);
        SetColor(cr, Hex(0x1C1C24));
        cairo_fill(cr);
    }
    for (double y : {470.0, 512.0}) {
        cairo_rectangle(cr, 0, y - 5, 414, 10);
        cairo_rectangle(cr, 866, y - 5, w - 866, 10);
        FillVertical(cr, y - 5, y + 5, Hex(0x5A5A66), Hex(0x202028));
    }
    // The keeper's bench left of the lens's foot, where the polish is mixed. The recipe and its
    // count open in screen pixels right of the vial's own place at the bench's right end, while the
    // bench slides with the 4:3 view: what goes into the polish stands left of the vial, so the
    // view's slide only takes it further from the recipe. The recipe ends left of the hint frame
    // in the 4:3 view and above the inventory bar.
    cairo_rectangle(cr, 355, 598, 300, 22);
    FillVertical(cr, 598, 620, Hex(0x8A6A48), Hex(0x4A3420));
    for (double x : {370.0, 625.0}) {
        cairo_rectangle(cr, x, 620, 14, 90);
        FillVertical(cr, 620, 710, Hex(0x5A4630), Hex(0x2A1E12));
    }
}

// The great lens seen through the glass: rings of glass round the lamp.
void LensSeen(cairo_t* cr, int w, int h)
{
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_scale(cr, 1.0, double(h) / w);
    for (int ring = 6; ring >= 1; --ring) {
        const double r = ring * (w / 2.0 - 4) / 6;
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        const double t = ring / 6.0;
        cairo_set_source_rgba(cr, 0.6 + 0.3 * (1 - t), 0.75 + 0.2 * (1 - t), 0.85, 0.85);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    cairo_move_to(cr, w / 2.0, 8);
    cairo_line_to(cr, w / 2.0, h - 8);
    cairo_move_to(cr, 8, h / 2.0);
    cairo_line_to(cr, w - 8, h / 2.0);
    SetColor(cr, Hex(0xB08A40));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// Soot over the lens's glass, gone once the lens is polished.
void Soot(cairo_t* cr, int w, int h)
{
    for (int i = 0; i < 40; ++i) {
        cairo_arc(cr, 20 + Hash(i * 3 + 7) * (w - 40), 20 + Hash(i * 3 + 8) * (h - 40), 6 + 14 * Hash(i * 3 + 9), 0,
                  2 * M_PI);
        cairo_set_source_rgba(cr, 0.12, 0.1, 0.08, 0.18);
        cairo_fill(cr);
    }
}

// A small glass bottle or jar of the bench in the colour of what it holds.
Drawing BenchBottle(Rgb contents, bool jar, const char* label)
{
    return [=](cairo_t* cr, int w, int h) {
        if (jar) {
            RoundedRect(cr, 3, 8, w - 6, h - 10, 6);
        } else {
            cairo_rectangle(cr, w * 0.38, 2, w * 0.24, h * 0.3);
            RoundedRect(cr, 3, h * 0.28, w - 6, h * 0.7, 8);
        }
        cairo_set_source_rgba(cr, 0.8, 0.9, 1, 0.35);
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x202028));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        cairo_rectangle(cr, 5, h * 0.55, w - 10, h * 0.42);
        SetColor(cr, contents, 0.9);
        cairo_fill(cr);
        if (jar) {
            cairo_rectangle(cr, 1, 2, w - 2, 8);
            FillVertical(cr, 2, 10, Hex(0x9A7A50), Hex(0x5A4020));
        }
        cairo_rectangle(cr, 6, h * 0.36, w - 12, h * 0.16);
        SetColor(cr, Hex(0xF0E4C8));
        cairo_fill(cr);
        SelectFont(cr, Face::Serif, 9, true);
        Label(cr, label, w / 2.0, h * 0.44, Hex(0x3A2A1A), 0);
    };
}

// A beam from the lens (the picture's right edge, narrow) out over the sea (its left edge, as wide
// as the picture less inset above and below), fading as it spreads: light of full red and the
// given green and blue, as strong as alpha at the lens.
Drawing Beam(double lensHalfWidth, double inset, double green, double blue, double alpha)
{
    return [=](cairo_t* cr, int w, int h) {
        cairo_move_to(cr, w, h / 2.0 - lensHalfWidth);
        cairo_line_to(cr, 0, inset);
        cairo_line_to(cr, 0, h - inset);
        cairo_line_to(cr, w, h / 2.0 + lensHalfWidth);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(w, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, green, blue, alpha);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, green, blue, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    };
}

// The ship waits outside the rocks, left of the lens; answered by the beam, it comes in through
// the channel and lies inside the red buoy, right of the lens. Both places stand in the middle
// 1024 columns of the deck, above the railing.
constexpr int kShipX = 330, kShipY = 372;
constexpr int kShipInX = 1070, kShipInY = 420;

void WriteDeck()
{
    WriteDrawing("Data/Beacon/Beacon_bg.png", 1280, 800, DeckBackground);
    WriteScene(
        "Beacon",
        {// Clouds drifting across the sky, a few stars blinking between them.
         // (The squall's rain greys the sky over the clouds' whole height, down to the hills.)
         Art("EFFECT_CLOUD_BANK", 1280, 370, 640, 185,
             [](cairo_t* cr, int w, int h) {
                 // Each cloud drawn a picture's width to either side as well, so that the
                 // scrolling copies join without a seam.
                 for (int i = 0; i < 22; ++i)
                     for (int copy = -1; copy <= 1; ++copy)
                         Glow(cr, (i + 0.5) * w / 22.0 + 30 * Hash(i) + copy * w, h * (0.12 + 0.45 * Hash(i + 40)),
                              50 + 40 * Hash(i + 80), Hex(0x8890B0), 0.22);
             }),
         Art("EFFECT_STAR_1", 16, 16, 120, 200, [](cairo_t* cr, int w, int h) { Glow(cr, w / 2.0, h / 2.0, 8, Hex(0xFFFFF0)); }),
         Art("EFFECT_STAR_2", 16, 16, 1010, 60, [](cairo_t* cr, int w, int h) { Glow(cr, w / 2.0, h / 2.0, 8, Hex(0xFFFFF0)); }),
         Art("EFFECT_STAR_3", 16, 16, 330, 48, [](cairo_t* cr, int w, int h) { Glow(cr, w / 2.0, h / 2.0, 8, Hex(0xF0F4FF)); }),
         // The squall over the sea: its thunderhead strikes the water, rain falls under it.
         Art("THUNDERHEAD", 360, 170, 1080, 170,
             [](cairo_t* cr, int w, int h) {
                 // Billows kept inside the picture, so that it has no cut edge.
                 for (int i = 0; i < 9; ++i)
                     Glow(cr, w * (0.2 + i * 0.075), h * 0.5 + 14 * std::sin(i * 1.3), 52 - 8 * std::fabs(i - 4) / 4.0,
                          Hex(0x1A1C28), 0.85);
             }),
         // Where the lightning strikes the sea: a point, nothing drawn.
         Art("STRIKE_POINT", 4, 4, 1120, 420, [](cairo_t*, int, int) {}),
         Art("EFFECT_RAINFALL_SQUALL", 240, 180, 1080, 300,
             [](cairo_t* cr, int w, int h) {
                 for (int i = 0; i < 40; ++i) {
                     const double x = Hash(i * 5) * w, y = Hash(i * 5 + 1) * h;
                     cairo_move_to(cr, x, y);
                     cairo_line_to(cr, x - 4, y + 18);
                 }
                 cairo_set_source_rgba(cr, 0.7, 0.8, 1, 0.4);
                 cairo_set_line_width(cr, 1);
                 cairo_stroke(cr);
             }),
         // The sea's swell, the ship waiting outside the rocks and its lantern, a buoy.
         Art("EFFECT_WATER_SEA", 1280, 170, 640, 465,
             [](cairo_t* cr, int w, int h) {
                 cairo_rectangle(cr, 0, 0, w, h);
                 FillVertical(cr, 0, h, Hex(0x262C5A), Hex(0x0E1634));
                 for (int i = 0; i < 140; ++i) {
                     const double t = Hash(i * 7 + 3), y = h * t;
                     const double x = Hash(i * 7 + 4) * w, len = 12 + 40 * t;
                     cairo_move_to(cr, x, y);
                     cairo_curve_to(cr, x + len * 0.3, y - 2, x + len * 0.7, y + 2, x + len, y);
                     cairo_set_source_rgba(cr, 0.9, 0.9, 1, 0.12 + 0.25 * t);
                     cairo_set_line_width(cr, 1 + 1.5 * t);
                     cairo_stroke(cr);
                 }
             }),
         Art("SHIP", 120, 80, kShipX, kShipY, [](cairo_t* cr, int w, int h) { Ship(cr, w, h); }),
         Art("SHIP_LANTERN", 24, 24, kShipX + 31, kShipY - 2, [](cairo_t* cr, int w, int h) {
             Glow(cr, w / 2.0, h / 2.0, 12, Hex(0xFFE070));
             cairo_arc(cr, w / 2.0, h / 2.0, 3, 0, 2 * M_PI);
             SetColor(cr, Hex(0xFFFFF0));
             cairo_fill(cr);
         }),
         Art("BUOY", 40, 56, 960, 430,
             [](cairo_t* cr, int w, int h) {
                 cairo_move_to(cr, w / 2.0, 4);
                 cairo_line_to(cr, w - 6, h - 14);
                 cairo_line_to(cr, 6, h - 14);
                 cairo_close_path(cr);
                 FillVertical(cr, 4, h - 14, Hex(0xE04030), Hex(0x801818));
                 Outline(cr, 2);
                 cairo_rectangle(cr, 2, h - 16, w - 4, 12);
                 FillVertical(cr, h - 16, h - 4, Hex(0x303038), Hex(0x101018));
             }),
         Art("EFFECT_GULL_1", 60, 26, 200, 240,
             [](cairo_t* cr, int w, int h) {
                 cairo_move_to(cr, 2, h * 0.7);
                 cairo_curve_to(cr, w * 0.2, 0, w * 0.4, 0, w / 2.0, h * 0.6);
                 cairo_curve_to(cr, w * 0.6, 0, w * 0.8, 0, w - 2, h * 0.7);
                 SetColor(cr, Hex(0xE8E8F0));
                 cairo_set_line_width(cr, 3.5);
                 cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                 cairo_stroke(cr);
             }),
         // The pennant on the roof's staff, flying in the wind.
         Art("PENNANT", 170, 80, 770, 50,
             [](cairo_t* cr, int w, int h) {
                 cairo_rectangle(cr, 2, 0, 5, h);
                 SetColor(cr, Hex(0x202028));
                 cairo_fill(cr);
                 cairo_move_to(cr, 7, 6);
                 cairo_curve_to(cr, w * 0.4, 12, w * 0.7, 20, w - 4, 26);
                 cairo_curve_to(cr, w * 0.7, 34, w * 0.4, 42, 7, 48);
                 cairo_close_path(cr);
                 FillVertical(cr, 6, 48, Hex(0xE05040), Hex(0x902020));
                 Outline(cr, 1.5);
             }),
         // The beam once the lens is bright: a shimmer, and the beam itself over the sea.
         Art("EFFECT_GODRAYS_BEAM", 640, 280, 320, 300, Beam(20, 0, 0.97, 0.8, 0.6)),
         Art("BEAM", 640, 200, 320, 300, Beam(14, 10, 0.95, 0.7, 0.75)),
         Art("LENS", 230, 300, 640, 330, LensSeen),
         Art("STATIC_SOOT", 230, 300, 640, 330, Soot),
         Art("EFFECT_FAST_LIGHT_CORE", 70, 70, 640, 330,
             [](cairo_t* cr, int w, int h) { Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFF0B0), 0.95); }),
         // The bench: what goes into the polish, and at its right end the vial it is mixed in.
         Art("BOTTLE_RAIN", 40, 70, 468, 564, BenchBottle(Hex(0x6080E0), false, "RAIN")),
         Art("VIAL", 30, 74, 625, 562,
             [](cairo_t* cr, int w, int h) {
                 cairo_rectangle(cr, w * 0.35, 2, w * 0.3, 10);
                 SetColor(cr, Hex(0x8A6A40));
                 cairo_fill(cr);
                 RoundedRect(cr, 4, 12, w - 8, h - 14, 10);
                 cairo_set_source_rgba(cr, 0.85, 0.92, 1, 0.55);
                 cairo_fill_preserve(cr);
                 SetColor(cr, Hex(0xE8F0FF));
                 cairo_set_line_width(cr, 2);
                 cairo_stroke(cr);
                 cairo_rectangle(cr, 8, h * 0.6, w - 16, h * 0.34);
                 cairo_set_source_rgba(cr, 0.95, 0.95, 1, 0.8);
                 cairo_fill(cr);
             }),
         Art("JAR_SALT", 46, 44, 518, 576, BenchBottle(Hex(0xF4F2EA), true, "SALT")),
         // The last light of the lamp: an ember of its wick in a brass cup.
         Art("EMBER_CUP", 50, 50, 570, 574,
             [](cairo_t* cr, int w, int h) {
                 Glow(cr, w / 2.0, h * 0.45, w / 2.0, Hex(0xFFC060), 0.8);
                 cairo_move_to(cr, 6, h * 0.55);
                 cairo_curve_to(cr, 8, h - 4, w - 8, h - 4, w - 6, h * 0.55);
                 cairo_close_path(cr);
                 FillVertical(cr, h * 0.55, h, Hex(0xE0B050), Hex(0x8A6020));
                 Outline(cr, 1.5);
                 cairo_arc(cr, w / 2.0, h * 0.5, 5, 0, 2 * M_PI);
                 SetColor(cr, Hex(0xFFF0C0));
                 cairo_fill(cr);
             }),
         BackPlaque()});

    // A squall blows while the lens is dull; the polished lens ends it. The beam is the flame of
    // the keeper's lamp below through the lens, so it shines, and the ship answers, only once
    // that lamp burns too: polished first, the lens lights when the deck is entered with the lamp
    // lit, as the shore shows the light only then. The
// tutorial's callout comes a moment after the first arrival: the game saved on arriving, and a
// save sends a callout away. It stands at the middle of the view, where the lens is. The deck
// does not slide in the 4:3 view (PARALLAX), so what is clicked stands still in the middle
// 1024 columns, the ship too once it has sailed in.
    // The ship and its lantern move together, off their homes by the same steps; a condition
    // governs one command, so a conditional move repeats it before each step.
    const std::string dx = "DX=" + std::to_string(kShipInX - kShipX), dy = "DY=" + std::to_string(kShipInY - kShipY);
    const std::string shipIn = dx + " " + dy, shipInOnceIn = "IFSET=SHIP_SIGNALLED " + dx + " IFSET=SHIP_SIGNALLED " + dy;
    WriteText("Data/Scripts/Beacon.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="OUTDOOR DRONE=1 PARALLAX=1 FX=BUOY,float IFCLEAR=LENS_POLISHED FX=PENNANT,roots IFCLEAR=POLISH_MIXED FX=VIAL,vial IFSET=POLISH_MIXED HIDENOW=VIAL IFCLEAR=LENS_POLISHED FX=LENS,dust IFCLEAR=LENS_POLISHED CMD=LENS,2 IFCLEAR=POLISH_MIXED FX=EMBER_CUP,burn IFCLEAR=LENS_POLISHED FX=THUNDERHEAD,charge IFCLEAR=LENS_POLISHED CMD=THUNDERHEAD,FTHUNDERHEAD IFCLEAR=LENS_POLISHED CMD=THUNDERHEAD,TSTRIKE_POINT IFSET=LENS_POLISHED HIDENOW=STATIC_SOOT IFSET=LENS_POLISHED HIDENOW=THUNDERHEAD IFSET=LENS_POLISHED HIDENOW=EFFECT_RAINFALL_SQUALL IFCLEAR=LENS_BRIGHT HIDENOW=BEAM IFCLEAR=LENS_BRIGHT HIDENOW=EFFECT_GODRAYS_BEAM IFCLEAR=LENS_BRIGHT HIDENOW=EFFECT_FAST_LIGHT_CORE IFSET=LENS_BRIGHT FX=LENS,glow IFSET=LENS_BRIGHT CMD=LENS,C1 IFSET=LENS_BRIGHT FX=EFFECT_CLOUD_BANK,softcolor">
    <action name="ENTER" script="IFCLEAR=LENS_POLISHED RAIN=1 IFCLEAR=LENS_POLISHED SFX=!ICE_WIND IFCLEAR=BEACON_SEEN ACTION=BEACON_FIRST SET=BEACON_SEEN IFSET=LENS_POLISHED IFSET=LIGHT_ON IFCLEAR=LENS_BRIGHT OVERLAY=Data/video/beacon"/>
    <action name="BEACON_FIRST" script="QUAKE DELAY=0.8 HELP=11,0.5,330,0,-1"/>
    <action name="BEACON_BREW_TOLD" script="TIP=BEACON_BREWING"/>
    <action name="BEACON_POLISH_TOLD" script="TIP=BEACON_POLISH_READY"/>
    <action name="BEACON_NO_FLAME_TOLD" script="TIP=BEACON_LENS_NO_FLAME"/>
    <action name="LEAVE" script="RAIN=0 SFXSTOP=ICE_WIND"/>
    <action name="FINISH_DATA/VIDEO/BEACON" script="IFCLEAR=LENS_POLISHED BREAK IFCLEAR=LIGHT_ON BREAK IFSET=LENS_BRIGHT BREAK SET=LENS_BRIGHT SHOW=EFFECT_FAST_LIGHT_CORE FX=EFFECT_FAST_LIGHT_CORE,flare SHOW=BEAM SHOW=EFFECT_GODRAYS_BEAM FX=BEAM,magic CMD=BEAM,3 FX=LENS,NULL FX=LENS,glow CMD=LENS,C1 FX=EFFECT_CLOUD_BANK,softcolor SFX=Magic2 ACTION=SHIP_ANSWER TIP=BEACON_BRIGHT"/>
    <action name="HINT" script="IFCLEAR=LENS_SET HINT=LENS IFSET=LENS_SET IFCLEAR=POLISH_MIXED HINT=VIAL IFSET=LENS_SET IFCLEAR=POLISH_MIXED HINT=EMBER_CUP IFSET=LENS_SET IFCLEAR=POLISH_MIXED HINT=BOTTLE_RAIN IFSET=LENS_SET IFCLEAR=POLISH_MIXED HINT=JAR_SALT IFSET=LENS_SET IFCLEAR=RECIPE_READ HINT=VIAL IFSET=POLISH_MIXED IFCLEAR=LENS_POLISHED HINT=LENS IFSET=LENS_BRIGHT IFCLEAR=SHIP_SIGNALLED HINT=SHIP"/>
  </item>
  <item name="NAV_BACK" script="CURSOR=down"><action name="CLICK" script="NAV=GALLERY"/></item>
  <item name="LENS" script="CURSOR=magnify">
    <action name="CLICK" script="IFCLEAR=LENS_SET NAV=BEACON_LENS IFCLEAR=LENS_SET BREAK IFSET=LENS_BRIGHT TIP=BEACON_LENS_BRIGHT IFSET=LENS_BRIGHT BREAK IFSET=LENS_POLISHED ACTION=BEACON_NO_FLAME_TOLD IFSET=LENS_POLISHED BREAK IFCLEAR=POLISH_MIXED TIP=BEACON_LENS_DULL IFCLEAR=POLISH_MIXED BREAK SET=LENS_POLISHED HIDE=STATIC_SOOT FX=LENS,NULL FX=LENS,magichit FX=THUNDERHEAD,NULL HIDE=THUNDERHEAD HIDE=EFFECT_RAINFALL_SQUALL CMD=PENNANT,calm RAIN=0 SFXSTOP=ICE_WIND IFCLEAR=LIGHT_ON ACTION=BEACON_NO_FLAME_TOLD IFCLEAR=LIGHT_ON BREAK OVERLAY=Data/video/beacon"/>
  </item>
  <item name="JAR_SALT">
    <action name="CLICK" script="IFCLEAR=VIAL_RECIPE TIP=BEACON_BENCH IFCLEAR=VIAL_RECIPE BREAK HIDE=JAR_SALT SET=VIAL_USED_1 SET=VIAL_SHAKE SFX=DRIP ACTION=VIAL_SALT"/>
  </item>
  <item name="BOTTLE_RAIN">
    <action name="CLICK" script="IFCLEAR=VIAL_RECIPE TIP=BEACON_BENCH IFCLEAR=VIAL_RECIPE BREAK HIDE=BOTTLE_RAIN SET=VIAL_USED_2 SET=VIAL_SHAKE SFX=DRIP ACTION=VIAL_RAIN"/>
  </item>
  <item name="EMBER_CUP">
    <action name="CLICK" script="IFCLEAR=VIAL_RECIPE TIP=BEACON_BENCH IFCLEAR=VIAL_RECIPE BREAK HIDE=EMBER_CUP SET=VIAL_USED_3 SET=VIAL_SHAKE SFX=fire ACTION=VIAL_EMBER"/>
  </item>
  <item name="VIAL">
    <action name="CLICK" script="IFSET=POLISH_BREWING TIP=BEACON_BREWING IFSET=POLISH_BREWING BREAK IFCLEAR=VIAL_RECIPE TIP=BEACON_VIAL IFSET=VIAL_RECIPE SET=RECIPE_READ IFSET=VIAL_RECIPE TIP=BEACON_RECIPE"/>
    <action name="VIAL_SALT" script="ACTION=VIAL_CHECK"/>
    <action name="VIAL_RAIN" script="COLOR=BLUE ACTION=VIAL_CHECK"/>
    <action name="VIAL_EMBER" script="COLOR=YELLOW ACTION=VIAL_CHECK"/>
    <action name="VIAL_CHECK" script="IFCLEAR=VIAL_USED_1 BREAK IFCLEAR=VIAL_USED_2 BREAK IFCLEAR=VIAL_USED_3 BREAK COLOR=PURPLE LOCK=VIAL SET=POLISH_BREWING CLEAR=VIAL_RECIPE ACTION=BEACON_BREW_TOLD"/>
    <action name="POLISH_MIXED" script="IFSET=POLISH_MIXED BREAK SET=POLISH_MIXED CLEAR=POLISH_BREWING CLEAR=VIAL_COMPONENTS_3 CLEAR=VIAL_RECIPE LOCK FX=VIAL,NULL HIDE=VIAL SFX=Magic ACTION=BEACON_POLISH_TOLD"/>
  </item>
  <item name="SHIP" script=")" + shipInOnceIn + R"(">
    <action name="CLICK" script="IFCLEAR=LENS_BRIGHT DIALOG=BEACON_SHIP_WAITING IFCLEAR=LENS_BRIGHT BREAK IFSET=SHIP_SIGNALLED TIP=BEACON_SHIP_SAFE IFSET=SHIP_SIGNALLED BREAK SET=SHIP_SIGNALLED FADE=1 DELAY=2 ACTION=SHIP_SAILS DELAY=2.2 FADE=0 DELAY=3.5 DIALOG=BEACON_SHIP_IN"/>
    <action name="SHIP_SAILS" script=")" + shipIn + R"( ACTION=LANTERN_SAILS"/>
  </item>
  <item name="SHIP_LANTERN" script="IFSET=LENS_BRIGHT IFCLEAR=SHIP_SIGNALLED BLINK=1 )" + shipInOnceIn + R"(">
    <action name="SHIP_ANSWER" script="BLINK=1 FX=SHIP_LANTERN,shakeflare"/>
    <action name="LANTERN_SAILS" script="BLINK )" + shipIn + R"("/>
  </item>
</items>
)");
    // The global end of the vial's brew hands over to the deck's script.
    AppendToXml("Data/Scripts/main.xml", "</items>",
                "  <item name=\"VIAL\"><action name=\"FINISH_SPELL\" script=\"ACTION=POLISH_MIXED\"/></item>\n");
    AppendToXml("Data/Scripts/all.xml", "</scripts>", "  <script name=\"Beacon\"/>\n  <script name=\"Beacon_Lens\"/>\n");

    Text("HELP_11", "The great lens. Click it to look at it closely.");
    Text("BEACON_BENCH", "What the keeper's lens polish is made of. No use until the lens itself is set right.");
    Text("BEACON_VIAL", "An empty vial for mixing the lens polish.");
    Text("BEACON_RECIPE", "The keeper's recipe: salt, rain water and an ember of the lamp, into the vial.");
    Text("BEACON_BREWING", "All three are in the vial. The polish is brewing.");
    Text("BEACON_POLISH_READY", "The polish is ready. Click the lens to rub the soot off.");
    Text("BEACON_LENS_DULL", "The lens is set true, but soot dulls the glass. It wants the keeper's polish.");
    Text("BEACON_LENS_BRIGHT", "The lens gleams. Its beam reaches far beyond the rocks.");
    Text("BEACON_LENS_NO_FLAME", "The lens is clean, but no flame burns behind it: the keeper's lamp below is still dark.");
    Text("BEACON_BRIGHT", "The squall has passed and the ship's lantern blinks back. Click the ship to guide it in.");
    Text("BEACON_SHIP_WAITING", "A ship waits out beyond the rocks. Without the beam it will never find the channel.");
    Text("BEACON_SHIP_SAFE", "The ship rides safe inside the red buoy now, under the beam.");
    Text("BEACON_SHIP_IN", "Under the beam the ship finds the channel. It rounds the red buoy and comes in safe past the rocks.");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makebeacon <data folder>\n");
        return 2;
    }
    gTool = "makebeacon";
    gRoot = argv[1];

    WriteLensCloseUp();
    WriteDeck();
    AppendToXml("Data/Lang/Eng/lang.xml", "</variables>", gLang);

    if (!gOk)
        return 1;
    std::printf("makebeacon: wrote %s\n", gRoot.string().c_str());
    std::string scenes;
    for (const std::string& scene : gScenes)
        scenes += " " + scene;
    std::printf("makebeacon: scenes to pack:%s\n", scenes.c_str());
    return 0;
}
