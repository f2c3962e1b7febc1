// The sea cave under the cove's cliff: a dark location searched with the keeper's flashlight,
// whose chest holds an ultraviolet lamp that shows words written on the rock. Runs after
// makesample, whose cove leads here and whose language table, script list and global items it
// extends.
//
//   makecave <data folder>
//
// Then: qelpack for every scene it lists on its last output line.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sampleart/Ambience.h"
#include "sampleart/JournalClues.h"
#include "sampleart/Writer.h"

using namespace SampleArt;

namespace {

// Where the things of the cave lie. The words sit in the upper part of the marked slab, so that
// the slab's middle stays free to click while they glow. The slab stands left of the middle: a
// message box's text and the new clue's card stand in the middle of the view, and the lamp's bright
// spot, which is wherever the slab was clicked, would wash out the one and the card hide the words.
constexpr int kSlabX = 330, kSlabY = 330;
constexpr int kSlabW = 360, kSlabH = 250;
// Clear of the HUD's right panel in a 4:3 view at rest.
constexpr int kChestX = 880, kChestY = 530;

void CaveBackground()
{
    WriteDrawing("Data/Cove_Cave/Cove_Cave_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x3A3640), Hex(0x1E1A1C));
        // Ribs of rock down the walls and across the roof.
        for (int i = 0; i < 26; ++i) {
            const double x = Hash(i * 13 + 5) * w, y = Hash(i * 7 + 3) * h * 0.6;
            const double r = 60 + 120 * Hash(i * 11 + 1);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_scale(cr, 1.0, 0.55 + 0.4 * Hash(i * 3));
            cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_set_source_rgba(cr, i % 2 ? 0.34 : 0.1, i % 2 ? 0.31 : 0.09, i % 2 ? 0.36 : 0.12, 0.35);
            cairo_fill(cr);
        }
        // Dripstones hanging from the roof, wet on their lit side.
        for (int i = 0; i < 18; ++i) {
            const double x = 40 + i * 70 + 30 * Hash(i * 17 + 2), len = 50 + 110 * Hash(i * 19 + 7);
            const double half = 10 + 10 * Hash(i * 23 + 1);
            cairo_move_to(cr, x - half, 0);
            cairo_curve_to(cr, x - half * 0.6, len * 0.5, x - 2, len * 0.85, x, len);
            cairo_curve_to(cr, x + 2, len * 0.85, x + half * 0.6, len * 0.5, x + half, 0);
            cairo_close_path(cr);
            cairo_pattern_t* p = cairo_pattern_create_linear(x - half, 0, x + half, 0);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.14, 0.17);
            cairo_pattern_add_color_stop_rgb(p, 0.7, 0.42, 0.39, 0.44);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.2, 0.24);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        }
        // The way out on the left, the evening sea beyond it.
        cairo_move_to(cr, 0, 250);
        cairo_curve_to(cr, 90, 230, 150, 320, 160, 520);
        cairo_line_to(cr, 0, 560);
        cairo_close_path(cr);
        FillVertical(cr, 250, 560, Hex(0x7A6A9A), Hex(0x3A4A7A));
        // The sand floor and a tide pool.
        cairo_move_to(cr, 0, 560);
        cairo_curve_to(cr, w * 0.3, 500, w * 0.7, 520, w, 540);
        cairo_line_to(cr, w, h);
        cairo_line_to(cr, 0, h);
        cairo_close_path(cr);
        FillVertical(cr, 500, h, Hex(0x6A5E50), Hex(0x9A8A70));
        cairo_save(cr);
        cairo_translate(cr, 620, 700);
        cairo_scale(cr, 1.0, 0.28);
        cairo_arc(cr, 0, 0, 170, 0, 2 * M_PI);
        cairo_restore(cr);
        FillVertical(cr, 650, 750, Hex(0x2A4A6A), Hex(0x1A2A40));
        Rocks(cr, 180, 460, 790, 30, 17);
        Rocks(cr, 820, 1240, 790, 34, 29);
    });
}

// The slab where the first keeper wrote: scratched and chalked, nothing to read by daylight.
Piece Slab()
{
    return Art("WRITING", kSlabW, kSlabH, kSlabX, kSlabY, [](cairo_t* cr, int w, int h) {
        cairo_move_to(cr, 20, 30);
        cairo_line_to(cr, w - 30, 8);
        cairo_line_to(cr, w - 8, h - 24);
        cairo_line_to(cr, 12, h - 8);
        cairo_close_path(cr);
        FillVertical(cr, 0, h, Hex(0x6A6470), Hex(0x3A3640), true);
        SetColor(cr, Hex(0x221E24));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (int i = 0; i < 14; ++i) {
            const double x = 40 + Hash(i * 5 + 2) * (w - 100), y = 40 + Hash(i * 9 + 4) * (h - 80);
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + 20 + 40 * Hash(i), y + 8 * (Hash(i * 3) - 0.5));
        }
        cairo_set_source_rgba(cr, 0.85, 0.85, 0.8, 0.35);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    });
}

// The words in invisible ink, the violet glow only the UV lamp brings out.
Piece HiddenWords()
{
    return Art("EFFECT_UV_WRITING", kSlabW - 40, 110, kSlabX, kSlabY - 60, [](cairo_t* cr, int w, int h) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_scale(cr, 1.0, double(h) / w);
        Glow(cr, 0, 0, w / 2.0, Hex(0x6020A0), 0.35);
        cairo_restore(cr);
        SelectFont(cr, Face::Serif, 24, true, true);
        Label(cr, "Keep the light burning", w / 2.0, h * 0.32, Hex(0xE0B0FF), 0);
        Label(cr, "for those at sea.", w / 2.0, h * 0.68, Hex(0xE0B0FF), 0);
    });
}

// Footprints in the wet sand from the way in to the chest, shining under the flashlight.
Piece Footprints()
{
    return Art("EFFECT_FLASHLIGHT_TRACKS", 560, 140, 500, 610, [](cairo_t* cr, int w, int h) {
        for (int i = 0; i < 12; ++i) {
            const double t = i / 11.0;
            const double x = 30 + t * (w - 60), y = h * 0.75 - t * h * 0.45 + (i % 2 ? 14 : -14);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, -0.25);
            cairo_scale(cr, 1.0, 0.45);
            cairo_arc(cr, 0, 0, 16, 0, 2 * M_PI);
            cairo_restore(cr);
            cairo_set_source_rgba(cr, 0.95, 0.92, 0.8, 0.8);
            cairo_fill(cr);
        }
    });
}

Drawing SeaChest(bool open)
{
    return [open](cairo_t* cr, int w, int h) {
        const double lid = open ? h * 0.1 : h * 0.35;
        if (open) {
            cairo_rectangle(cr, 10, 4, w - 20, h * 0.32);
            FillVertical(cr, 4, h * 0.36, Hex(0x5A3A20), Hex(0x2A1A0E), true);
            Outline(cr, 2);
        }
        cairo_rectangle(cr, 6, h * 0.38, w - 12, h * 0.58);
        FillVertical(cr, h * 0.38, h * 0.96, Hex(0x7A5430), Hex(0x3A2414), true);
        Outline(cr, 2);
        if (!open) {
            cairo_move_to(cr, 6, h * 0.4);
            cairo_curve_to(cr, 6, lid - 20, w - 6, lid - 20, w - 6, h * 0.4);
            cairo_close_path(cr);
            FillVertical(cr, lid - 20, h * 0.4, Hex(0x8A6038), Hex(0x4A2E18), true);
            Outline(cr, 2);
            RoundedRect(cr, w / 2.0 - 12, h * 0.36, 24, 26, 4);
            SetColor(cr, Hex(0xC8A048));
            cairo_fill(cr);
        } else {
            cairo_rectangle(cr, 14, h * 0.38, w - 28, 10);
            SetColor(cr, Hex(0x120A06));
            cairo_fill(cr);
        }
        for (double x : {0.2, 0.8}) {
            cairo_rectangle(cr, w * x - 6, open ? h * 0.38 : lid - 10, 12, h * 0.96 - (open ? h * 0.38 : lid - 10));
            SetColor(cr, Hex(0x8A8A90));
            cairo_fill(cr);
        }
    };
}

// The way back to the cove, the usual plaque, but not the location's NAV_BACK: a NAV_BACK item
// also takes every click low on the screen that misses the inventory bar, and here the lamps are
// picked from that bar again and again, so a click where a slot stood after the bar had shut
// took the player out of the cave.
Piece WayBack()
{
    Piece back = BackPlaque();
    back.name = "BACK_TO_COVE";
    return back;
}

std::string gLang;

void Text(const std::string& id, const std::string& text)
{
    gLang += "  <string name=\"" + id + "\" val=\"" + text + "\"/>\n";
}

void WriteCave()
{
    CaveBackground();
    // Drawn in this order: what the dark hides, the dark, then what only a lamp shows, and the
    // way back over all.
    WriteScene("Cove_Cave", {Slab(), Art("CHEST", 180, 130, kChestX, kChestY, SeaChest(false)),
                             Art("CHEST_OPEN", 180, 130, kChestX, kChestY, SeaChest(true)),
                             Art("EFFECT_DARK", 16, 16, 8, 8, nullptr), Footprints(), HiddenWords(),
                             // The violet lamp's spark at the pointer; once the words are read, the
                             // first keeper's rays flash from the rock and a light hovers over the slab
                             // (in place: a light that wandered off was taken for the hint).
                             Art("LIGHTING_UV_SPARK", 40, 40, kSlabX, kSlabY, Mote(Hex(0xF0D0FF), Hex(0x9040E0))),
                             Art("LIGHTING_KEEPER_RAYS", 20, 20, kSlabX, kSlabY - 60, Mote(Hex(0xFFF0D0), Hex(0xC08040))),
                             Art("LIGHTING_KEEPER_GLOW", 60, 60, kSlabX + 140, kSlabY - 150, Mote(Hex(0xFFE0FF), Hex(0xB060F0))),
                             WayBack()});
    // The lamps are off whenever the cave is entered; what they show goes and comes with them.
    WriteText("Data/Scripts/Cove_Cave.xml", R"(<?xml version="1.0"?>
<items>
  <item name="INIT" script="INDOOR DRONE=0 PARALLAX=1">
    <action name="ENTER" script="HIDENOW=EFFECT_FLASHLIGHT_TRACKS HIDENOW=EFFECT_UV_WRITING HIDENOW=LIGHTING_UV_SPARK IFCLEAR=CAVE_WORDS_READ HIDENOW=LIGHTING_KEEPER_GLOW HIDENOW=LIGHTING_KEEPER_RAYS IFSET=CAVE_WORDS_READ FX=LIGHTING_KEEPER_GLOW,float IFSET=CAVE_CHEST_OPEN HIDENOW=CHEST IFCLEAR=CAVE_CHEST_OPEN HIDENOW=CHEST_OPEN IFCLEAR=CAVE_SEEN TIP=CAVE_ENTER SET=CAVE_SEEN"/>
    <action name="FLASHLIGHT_ON" script="SHOWNOW=EFFECT_FLASHLIGHT_TRACKS"/>
    <action name="FLASHLIGHT_OFF" script="HIDENOW=EFFECT_FLASHLIGHT_TRACKS"/>
    <action name="UV_LAMP_ON" script="SHOWNOW=EFFECT_UV_WRITING SHOWNOW=LIGHTING_UV_SPARK FX=LIGHTING_UV_SPARK,follow_cursor"/>
    <action name="UV_LAMP_OFF" script="HIDENOW=EFFECT_UV_WRITING HIDENOW=LIGHTING_UV_SPARK"/>
    <action name="HINT" script="IFCLEAR=CAVE_CHEST_OPEN HINT=CHEST IFSET=CAVE_CHEST_OPEN IFCLEAR=CAVE_WORDS_READ HINT=WRITING"/>
  </item>
  <item name="BACK_TO_COVE" script="CURSOR=hand"><action name="CLICK" script="NAV=COVE"/></item>
  <item name="CHEST" script="CURSOR=magnify"><action name="CLICK" script="IFCLEAR=FLASHLIGHT DIALOG=CAVE_TOO_DARK IFCLEAR=FLASHLIGHT BREAK SET=CAVE_CHEST_OPEN HIDE=CHEST SHOW=CHEST_OPEN ADD=UV_LAMP"/></item>
  <item name="CHEST_OPEN"/>
  <item name="WRITING" script="CURSOR=magnify"><action name="CLICK" script="IFCLEAR=UV_LAMP DIALOG=CAVE_SCRATCHES IFCLEAR=UV_LAMP BREAK IFCLEAR=CAVE_WORDS_READ SHOW=LIGHTING_KEEPER_GLOW IFCLEAR=CAVE_WORDS_READ SHOWNOW=LIGHTING_KEEPER_RAYS FX=LIGHTING_KEEPER_GLOW,float IFCLEAR=CAVE_WORDS_READ FX=LIGHTING_KEEPER_RAYS,warp DELAY=0.6 FX=LIGHTING_KEEPER_RAYS,NULL DELAY=0.6 HIDENOW=LIGHTING_KEEPER_RAYS SET=CAVE_WORDS_READ IFCLUE=CAVE_WORDS_CLUE DIALOG=CAVE_WORDS IFCLUE=CAVE_WORDS_CLUE BREAK CLUE=CAVE_WORDS_CLUE DELAY=)" + std::string(kClueNoticeDelay) + R"( DIALOG=CAVE_WORDS"/></item>
</items>
)");
    AppendToXml("Data/Scripts/Cove.xml", "</items>",
                "  <item name=\"TO_CAVE\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"NAV=COVE_CAVE\"/></item>\n"
                "  <item name=\"CAVE_FLASHLIGHT\"><action name=\"CLICK\" script=\"HIDE=CAVE_FLASHLIGHT ADD=FLASHLIGHT\"/></item>\n");
    AppendToXml("Data/Scripts/main.xml", "</items>", "  <item name=\"FLASHLIGHT\"/>\n  <item name=\"UV_LAMP\"/>\n");
    AppendToXml("Data/Scripts/all.xml", "</scripts>", "  <script name=\"Cove_Cave\"/>\n");
    Text("FLASHLIGHT", "Flashlight");
    Text("UV_LAMP", "Ultraviolet lamp");
    // The found-items box names the lamp by the name its picture's object is given ("Uv lamp").
    Text("Uv lamp", "UV lamp");
    Text("CAVE_ENTER", "Pitch dark. Pick the flashlight from the inventory to switch it on.");
    Text("CAVE_TOO_DARK", "Something big stands there in the dark. A light would show what.");
    Text("CAVE_SCRATCHES", "Scratches and old chalk on the rock. Whatever was written here does not show in plain light.");
    Text("CAVE_WORDS", "Under the violet light, words glow on the rock: 'Keep the light burning for those at sea.' The first keeper's hand.");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makecave <data folder>\n");
        return 2;
    }
    gTool = "makecave";
    gRoot = argv[1];
    WriteCave();
    gLang += WriteJournalClues({{"CAVE_WORDS_CLUE", "Words on the rock", "CAVE_WORDS"}}, gLang);
    AppendToXml("Data/Lang/Eng/lang.xml", "</variables>", gLang);
    if (!gOk)
        return 1;
    std::printf("makecave: wrote %s\n", gRoot.string().c_str());
    std::string scenes;
    for (const std::string& scene : gScenes)
        scenes += " " + scene;
    std::printf("makecave: scenes to pack:%s\n", scenes.c_str());
    return 0;
}
