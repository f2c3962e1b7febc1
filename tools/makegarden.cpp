// Writes the keeper's garden and the barn's attic of the sample game into a data folder that
// makesample has written: the two rooms, a close-up for each of their puzzles, the clues, the
// texts and the scripts. Usage: makegarden <data folder>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "game/puzzles/CBugPuzzle.h"
#include "game/puzzles/CChain.h"
#include "game/puzzles/CPicklock.h"
#include "game/puzzles/CPlates.h"
#include "game/puzzles/CSpider.h"
#include "game/puzzles/IsoBoard.h"
#include "sampleart/Ambience.h"
#include "sampleart/JournalClues.h"
#include "sampleart/Writer.h"

using namespace SampleArt;

namespace {

// Piece names must outlive the pieces: kept here for the whole run.
const char* Name(const std::string& name)
{
    static std::deque<std::string> names;
    names.push_back(name);
    return names.back().c_str();
}

std::string ToUpperName(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every command of a list run only under `condition` (a condition covers one command only).
std::string Guarded(const std::string& condition, const std::string& commands)
{
    std::string out;
    for (size_t p = 0; p < commands.size();) {
        size_t space = commands.find(' ', p);
        if (space == std::string::npos)
            space = commands.size();
        const std::string command = commands.substr(p, space - p);
        if (!command.empty())
            out += (out.empty() ? "" : " ") + (command.rfind("IF", 0) == 0 ? command : condition + " " + command);
        p = space + 1;
    }
    return out;
}

// A close-up of one puzzle, entered from its room.
struct CloseUp {
    std::string scene;   // scene and script name
    std::string room;    // "GARDEN" or "ATTIC"
    std::string puzzle;  // the name given to PUZZLE=
    std::string flag;    // set by SOLVED
    std::string carrier; // the object whose item makes the puzzle
    std::string bind;    // further commands run when the location is bound
    std::string solved;  // further commands of SOLVED
    std::string label;   // the room's plaque leading here
    int spotX, spotY;    // where that plaque stands in the room
    std::vector<Piece> pieces;
    std::string extraItems = {};  // further script items of the close-up
    std::string initActions = {}; // further actions of the close-up's INIT item
    std::string hintAt = {};      // what the hint marks instead of the carrier ("A,B" marks both)
    bool indoor = false;          // a garden board under cover: the weather stays out of it
    // Pieces that came after the done plate: saved games keep object states by list position,
    // so a piece added to a written scene goes last and leaves the others where saves know them.
    std::vector<Piece> later = {};
    // Seconds the finished board stays in view before the way back, when its last move shows
    // something the player must see (a lid opening); empty: the way back starts at once.
    std::string hold = {};
};

// Seconds a close-up's own closing message stands before the room's done message replaces it.
const char* const kRoomDoneDelay = "4";

std::vector<CloseUp> gCloseUps;
std::string gLang, gItems;

void Lang(const std::string& id, const std::string& text)
{
    gLang += "  <string name=\"" + id + "\" val=\"" + text + "\"/>\n";
}

// Things of a room besides the plaques: clues to read, and what their clicks do.
struct RoomExtras {
    std::vector<Piece> pieces;
    std::string items;
};
RoomExtras gGarden, gAttic;

RoomExtras& Extras(const std::string& room) { return room == "GARDEN" ? gGarden : gAttic; }

std::vector<JournalClue> gJournalClues;

// The heading of a clue's page in the journal.
std::string ClueTitle(const std::string& name)
{
    static const std::pair<const char*, const char*> kTitles[] = {
        {"SKETCH_SPIDER", "A sketch of the spider"}, {"SEEDBOOK_BEETLE", "A seed book page"},
        {"SAYING_MONKEYS", "The monkeys' saying"},    {"SUNDIAL_VERSE", "The sundial's verse"},
        {"LUGGAGE_TAG", "A luggage tag"},             {"SAMPLER", "The sampler"},
        {"KEEPERS_NOTE", "Maren's note"}};
    for (const auto& [n, title] : kTitles)
        if (name == n)
            return title;
    return name;
}

// A clue in a room: clicking it shows its text (and may set flags the puzzle waits for); the
// first click writes it into the journal, whose notice banner already says the text, so only a
// later click opens it in a box (the same words twice in a row read as a fault).
void Clue(const std::string& room, const std::string& name, int w, int h, int x, int y, Drawing art,
          const std::string& text, const std::string& more = "")
{
    Extras(room).pieces.push_back(Art(Name(name), w, h, x, y, std::move(art)));
    gJournalClues.push_back({name + "_CLUE", ClueTitle(name), name});
    const std::string clue = name + "_CLUE";
    Extras(room).items += "  <item name=\"" + name + "\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"" +
                          (more.empty() ? "" : more + " ") + "IFCLUE=" + clue + " DIALOG=" + name + " IFCLUE=" + clue +
                          " BREAK CLUEREF CLUE=" + clue + "\"/></item>\n";
    Lang(name, text);
}

// The round close-up's backdrop: a disc of `base` shaded towards the rim.
Drawing RoundBackdropArt(Rgb base, const Drawing& extra = nullptr)
{
    return [=](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0, 0, 2 * M_PI);
        cairo_clip(cr);
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Lighter(base, 0.15), Darker(base, 0.35));
        for (int i = 0; i < 60; ++i) {
            cairo_arc(cr, Hash(i * 7 + 1) * w, Hash(i * 7 + 2) * h, 2 + 6 * Hash(i * 7 + 3), 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.06);
            cairo_fill(cr);
        }
        if (extra)
            extra(cr, w, h);
        cairo_pattern_t* v = cairo_pattern_create_radial(w / 2.0, h / 2.0, w * 0.3, w / 2.0, h / 2.0, w * 0.5);
        cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0, 0.5);
        cairo_set_source(cr, v);
        cairo_paint(cr);
        cairo_pattern_destroy(v);
        cairo_reset_clip(cr);
    };
}

void RoundBackdrop(const std::string& scene, Rgb base, const Drawing& extra = nullptr)
{
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 550, 550, RoundBackdropArt(base, extra));
}

// A small painted board on a stake: what a player clicks in a room to look closer.
Drawing Plaque(const std::string& label, Rgb board)
{
    return [=](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, w / 2.0 - 4, h * 0.5, 8, h * 0.5);
        FillVertical(cr, 0, h, Hex(0x6A4A2A), Hex(0x3A2614));
        RoundedRect(cr, 3, 3, w - 6, h * 0.55, 8);
        FillVertical(cr, 3, h * 0.55, Lighter(board, 0.2), Darker(board, 0.2), true);
        Outline(cr, 2);
        SelectFont(cr, Face::Serif, 15, true);
        FitFont(cr, label, w - 18);
        Label(cr, label, w / 2.0, 3 + h * 0.275, Hex(0xF6ECD0), 1.5);
    };
}

// A lantern standing by a plaque once its puzzle is solved.
Drawing Lantern()
{
    return [](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h * 0.55, w * 0.5, Hex(0xFFE090), 0.8);
        RoundedRect(cr, w * 0.3, h * 0.3, w * 0.4, h * 0.5, 4);
        FillVertical(cr, h * 0.3, h * 0.8, Hex(0xFFF4C0), Hex(0xE0A040), true);
        Outline(cr, 2);
        cairo_move_to(cr, w * 0.25, h * 0.3);
        cairo_line_to(cr, w * 0.5, h * 0.12);
        cairo_line_to(cr, w * 0.75, h * 0.3);
        cairo_close_path(cr);
        SetColor(cr, Hex(0x2A2A30));
        cairo_fill(cr);
    };
}

// One leg segment of a piece that turns about its centre: it starts at the centre, where it
// joins the body (or the limb before it), and reaches out to the left (side -1) or the right
// (side 1) with a bend at its middle; the other half of the piece stays empty.
void LegSegment(cairo_t* cr, int w, int h, Rgb c, double thick, int side)
{
    const double cx = w / 2.0, cy = h / 2.0, reach = w / 2.0 - thick / 2 - 1;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + side * reach * 0.5, cy - h * 0.2);
    cairo_line_to(cr, cx + side * reach, cy + h * 0.1);
    SetColor(cr, Hex(0x140C06));
    cairo_set_line_width(cr, thick);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    SetColor(cr, c);
    cairo_set_line_width(cr, thick * 0.4);
    cairo_stroke(cr);
}

// The two sketches pinned side by side on the potting shed's front, above the plaques and right
// of the round close-ups in both views (the 4:3 view's end at the scene's x 728), so that a
// player compares them with the board in play. As tall as the front allows and drawn at nearly 0.4 of
// the board with bold strokes: at a quarter the legs' bends did not read without a magnifier.
constexpr int kSketchW = 140, kSketchH = 204, kSketchY = 222, kBeetleSketchX = 800, kSpiderSketchX = 943;

// A pinned sheet of paper with a sketch on it, drawn by `sketch` in the sheet's own size.
Drawing Sketch(Drawing sketch)
{
    return [=](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 4, 4, w - 8, h - 8);
        FillVertical(cr, 4, h - 4, Hex(0xF2E8CC), Hex(0xD8CCA8), true);
        Outline(cr, 1.5);
        cairo_save(cr);
        cairo_rectangle(cr, 6, 6, w - 12, h - 12);
        cairo_clip(cr);
        sketch(cr, w, h);
        cairo_restore(cr);
        cairo_arc(cr, w / 2.0, 10, 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0xC03020));
        cairo_fill(cr);
    };
}

// The angle a scene object is turned by, in cairo's sense: the scene turns counter-clockwise.
void TurnLikeScene(cairo_t* cr, double degrees) { cairo_rotate(cr, -degrees * M_PI / 180); }

// A close-up that is not round: a framed panel of w x h.
void PanelBackdrop(const std::string& scene, int w, int h, Rgb base, const Drawing& extra = nullptr)
{
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", w, h, [=](cairo_t* cr, int pw, int ph) {
        cairo_rectangle(cr, 0, 0, pw, ph);
        FillVertical(cr, 0, ph, Lighter(base, 0.1), Darker(base, 0.4));
        for (int i = 0; i < 30; ++i) {
            cairo_move_to(cr, 0, Hash(i * 5 + 11) * ph);
            cairo_curve_to(cr, pw * 0.3, Hash(i * 5 + 12) * ph, pw * 0.7, Hash(i * 5 + 13) * ph, pw, Hash(i * 5 + 14) * ph);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
        if (extra)
            extra(cr, pw, ph);
        cairo_rectangle(cr, 3, 3, pw - 6, ph - 6);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    });
}

// ---------------------------------------------------------------------------------------------
// The garden's puzzles.

// Where leg k (0 to 7) of the garden spider joins its body, from the body's centre, and the side
// it reaches to: legs 1-4 on the left and 5-8 on the right, each side from front to back, so that
// the legs' order on each side is the order of their angles.
void SpiderJoint(int k, double& x, double& y, int& side)
{
    side = k < 4 ? -1 : 1;
    y = -45 + (k % 4) * 30;
    x = side * 46 * std::sqrt(1 - (y / 60) * (y / 60)) * 0.8;
}

// The spider's body, head up, its centre at the origin.
void SpiderBody(cairo_t* cr, Rgb light, Rgb dark)
{
    cairo_save(cr);
    cairo_scale(cr, 1.0, 1.3);
    cairo_arc(cr, 0, 0, 46, 0, 2 * M_PI);
    cairo_restore(cr);
    FillVertical(cr, -60, 60, light, dark, true);
    Outline(cr, 2);
    cairo_arc(cr, 0, -70, 22, 0, 2 * M_PI);
    SetColor(cr, Hex(0x2A1810));
    cairo_fill(cr);
}

// The keeper's sketch of the spider in its pose, on a pinned sheet, drawn at `scale` of the board.
Drawing SpiderSketch(double scale)
{
    return Sketch([scale](cairo_t* cr, int w, int h) {
        cairo_translate(cr, w / 2.0, h / 2.0 + 10);
        cairo_scale(cr, scale, scale);
        for (int k = 0; k < 8; ++k) {
            double x, y;
            int side;
            SpiderJoint(k, x, y, side);
            cairo_save(cr);
            cairo_translate(cr, x, y);
            TurnLikeScene(cr, CSpider::kTargetPose[k]);
            cairo_translate(cr, -160, -20);
            LegSegment(cr, 320, 40, Hex(0x6A4A38), 20, side);
            cairo_restore(cr);
        }
        SpiderBody(cr, Hex(0x5A3A2A), Hex(0x3A2418));
    });
}

void Spider()
{
    // Eight legs round a body, each swung about its joint by clicks; the keeper's sketch on the
    // potting shed shows the pose.
    const std::string scene = "Garden_Spider";
    RoundBackdrop(scene, Hex(0x3A5A34), [](cairo_t* cr, int w, int h) {
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            cairo_move_to(cr, w / 2.0, h / 2.0);
            cairo_line_to(cr, w / 2.0 + 300 * std::cos(a), h / 2.0 + 300 * std::sin(a));
        }
        for (int r = 40; r < 280; r += 40) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
        }
        cairo_set_source_rgba(cr, 0.95, 0.95, 0.9, 0.35);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        // A copy of the shed's sketch pinned low in the web, below the legs' reach in the pose it
        // shows: behind the open close-up the shed shows only blurred, and the pose had to be
        // learnt by heart. Part of the web's picture, so the legs go over it and take every click.
        cairo_save(cr);
        cairo_translate(cr, w / 2.0 - 88, h - 152);
        SpiderSketch(0.27)(cr, 176, 122);
        cairo_restore(cr);
    });
    std::vector<Piece> pieces;
    for (int k = 0; k < 8; ++k) {
        double x, y;
        int side;
        SpiderJoint(k, x, y, side);
        pieces.push_back(Art(Name("LEG_" + std::to_string(k + 1)), 320, 40, 275 + int(std::lround(x)), 275 + int(std::lround(y)),
                             [side](cairo_t* cr, int w, int h) { LegSegment(cr, w, h, Hex(0x6A4A38), 10, side); }));
    }
    // The body over the legs' roots.
    pieces.push_back(Art("BODY", 100, 170, 275, 265, [](cairo_t* cr, int w, int h) {
        cairo_translate(cr, w / 2.0, h / 2.0 + 10);
        SpiderBody(cr, Hex(0x5A3A2A), Hex(0x1A0E08));
    }));
    // The puzzle has no instructions of its own: the close-up says on entry how it plays.
    gCloseUps.push_back({scene, "GARDEN", "spider", "G_SPIDER", "LEG_1", "", "", "Web", 215, 372, pieces, "",
                         "    <action name=\"ENTER\" script=\"IFCLEAR=G_SPIDER TIP=SPIDER_HELP\"/>\n"});
    Lang("GARDEN_SPIDER_SOLVED", "The spider holds every leg just as the sketch shows and settles, quite still, in its web.");
    // Legs keep their order on each side: a click on one pressed between its neighbours does
    // nothing, which a player took for a click that missed. The help says why.
    Lang("SPIDER_HELP",
         "Click a leg to swing it a notch. Legs never cross: one pressed between two others moves only once they make room. Set all "
         "eight as the sketch in the web shows.");
    Clue("GARDEN", "SKETCH_SPIDER", kSketchW, kSketchH, kSpiderSketchX, kSketchY, SpiderSketch(0.33),
         "Chalked on the potting shed door: the garden spider, every one of its eight legs drawn where it likes to hold it.");
}

// The beetle's legs: each thigh turns about its joint on the body; the shin it carries turns
// about its knee, at the thigh's far end. Leg i (0 to 5) is on the left for i < 3, head to tail.
constexpr int kThighReach = 64, kShinReach = 58;
// Each part's picture, its stroke and its soft shadow on the leaf: a click answers wherever the
// part or its shadow shows (at 7 and 10 px, without the shadow, a click beside the line of a
// part went by it).
constexpr int kThighW = 2 * kThighReach + 10, kThighH = 34, kShinW = 2 * kShinReach + 8, kShinH = 28;
constexpr double kThighThick = 14, kShinThick = 11;
int BugJointY(int i) { return 240 + 42 * (i % 3); }
int BugJointX(int i) { return i < 3 ? 275 - 44 : 275 + 44; }

void BugLeg(cairo_t* cr, int w, int h, Rgb c, double thick, int side)
{
    const double cx = w / 2.0, cy = h / 2.0, reach = w / 2.0 - thick / 2 - 1;
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + side * reach * 0.5, cy - h * 0.2);
    cairo_line_to(cr, cx + side * reach, cy + h * 0.1);
    cairo_set_source_rgba(cr, 0.05, 0.1, 0.02, 0.25);
    cairo_set_line_width(cr, thick + 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    LegSegment(cr, w, h, c, thick, side);
}

// The seed book page with the beetle standing, as the board shows it, drawn at `scale` of the board.
Drawing BeetleSketch(double scale)
{
    return Sketch([scale](cairo_t* cr, int w, int h) {
        cairo_translate(cr, w / 2.0, h / 2.0 + 8);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -275, -285);
        for (int i = 0; i < 6; ++i) {
            const int side = i < 3 ? -1 : 1;
            const double thigh = CBugPuzzle::kTargets[6 + i], shin = thigh + CBugPuzzle::kTargets[i];
            const double jx = BugJointX(i), jy = BugJointY(i);
            cairo_save(cr);
            cairo_translate(cr, jx, jy);
            TurnLikeScene(cr, thigh);
            cairo_translate(cr, -kThighW / 2.0, -kThighH / 2.0);
            LegSegment(cr, kThighW, kThighH, Hex(0xA06A38), 20, side);
            cairo_restore(cr);
            // The knee turns with the thigh about the joint; the shin then by its own setting.
            const double a = thigh * M_PI / 180;
            cairo_save(cr);
            cairo_translate(cr, jx + side * kThighReach * std::cos(a), jy - side * kThighReach * std::sin(a));
            TurnLikeScene(cr, shin);
            cairo_translate(cr, -kShinW / 2.0, -kShinH / 2.0);
            LegSegment(cr, kShinW, kShinH, Hex(0x8A5A30), 17, side);
            cairo_restore(cr);
        }
        cairo_translate(cr, 275, 285);
        cairo_save(cr);
        cairo_scale(cr, 1.0, 1.7);
        cairo_arc(cr, 0, 0, 51, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, Hex(0x2A5A4A));
        cairo_fill(cr);
        cairo_arc(cr, 0, -97, 16, 0, 2 * M_PI);
        SetColor(cr, Hex(0x102A20));
        cairo_fill(cr);
    });
}

void Bug()
{
    // A beetle on its back on a leaf: thighs (second row) carry the shins (first row); a page of the
    // keeper's seed book pinned on the potting shed shows it standing.
    const std::string scene = "Garden_Bug";
    RoundBackdrop(scene, Hex(0x4A6A2A), [](cairo_t* cr, int w, int) {
        // A copy of the seed book page pinned at the top of the disc, above the legs' reach and
        // the beetle's head: behind the open close-up the shed shows only blurred. Part of the
        // backdrop, so that the legs and the rising beetle go over it.
        cairo_save(cr);
        cairo_translate(cr, w / 2.0 - 80, 30);
        BeetleSketch(0.36)(cr, 160, 150);
        cairo_restore(cr);
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("LEAF", 420, 300, 275, 300, [](cairo_t* cr, int w, int h) {
        cairo_move_to(cr, 10, h / 2.0);
        cairo_curve_to(cr, w * 0.3, 0, w * 0.7, 0, w - 10, h / 2.0);
        cairo_curve_to(cr, w * 0.7, h, w * 0.3, h, 10, h / 2.0);
        FillVertical(cr, 0, h, Hex(0x6AA040), Hex(0x2A5A18), true);
        Outline(cr, 2);
        cairo_move_to(cr, 10, h / 2.0);
        cairo_line_to(cr, w - 10, h / 2.0);
        cairo_set_source_rgba(cr, 0.9, 1, 0.7, 0.5);
        cairo_stroke(cr);
    }));
    // The thighs first, so that each shin lies over the end of its thigh: a click on a knee turns
    // the part that swings there, the outer one. (Saved games keep the legs' states by place in
    // this list; the twelve legs' states are alike, so the two rows may trade places.)
    for (int i = 0; i < 6; ++i) {
        const int side = i < 3 ? -1 : 1;
        pieces.push_back(Art(Name("Leg_2_" + std::to_string(i + 1)), kThighW, kThighH, BugJointX(i), BugJointY(i),
                             [side](cairo_t* cr, int w, int h) { BugLeg(cr, w, h, Hex(0xA06A38), kThighThick, side); }));
    }
    for (int i = 0; i < 6; ++i) {
        const int side = i < 3 ? -1 : 1;
        pieces.push_back(Art(Name("Leg_1_" + std::to_string(i + 1)), kShinW, kShinH, BugJointX(i) + side * kThighReach,
                             BugJointY(i),
                             [side](cairo_t* cr, int w, int h) { BugLeg(cr, w, h, Hex(0x8A5A30), kShinThick, side); }));
    }
    pieces.push_back(Art("BUG", 110, 210, 275, 275, [](cairo_t* cr, int w, int h) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0 + 10);
        cairo_scale(cr, 1.0, 1.7);
        cairo_arc(cr, 0, 0, w / 2.0 - 4, 0, 2 * M_PI);
        cairo_restore(cr);
        FillVertical(cr, 0, h, Hex(0x3A8A6A), Hex(0x0A3A2A), true);
        Outline(cr, 2.5);
        cairo_move_to(cr, w / 2.0, 30);
        cairo_line_to(cr, w / 2.0, h - 8);
        cairo_stroke(cr);
        cairo_arc(cr, w / 2.0, 18, 16, 0, 2 * M_PI);
        SetColor(cr, Hex(0x102A20));
        cairo_fill(cr);
    }));
    gCloseUps.push_back({scene, "GARDEN", "bug", "G_BUG", "BUG", "", "", "Beetle", 355, 372, pieces, ""});
    Lang("GARDEN_BUG_SOLVED", "The beetle stands on its six legs again and trundles off under the leaf.");
    Lang("BUG_PUZZLE_INSTRUCTIONS",
         "Click a leg to bend it a notch: each part swings one way, back, then the other. The part at the body carries "
         "the outer part with it. Bend every leg as the seed book page pinned above the beetle shows.");
    Clue("GARDEN", "SEEDBOOK_BEETLE", kSketchW, kSketchH, kBeetleSketchX, kSketchY, BeetleSketch(0.385),
         "Pinned on the potting shed, a page torn from the keeper's seed book: a beetle drawn standing on a leaf, each of its legs bent just so.");
}

void Net()
{
    // A fishing net of ropes left to dry over the cold frame; the rope on top comes off first.
    const std::string scene = "Garden_Net";
    RoundBackdrop(scene, Hex(0x5A6A4A), [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 90, 90, w - 180, h - 180);
        FillVertical(cr, 90, h - 90, Hex(0x9AB0A0), Hex(0x4A6058), true);
        SetColor(cr, Hex(0x3A2A1A));
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
    });
    std::vector<Piece> pieces;
    const int across[4] = {155, 235, 315, 395};
    for (int i = 0; i < 8; ++i) {
        const bool horizontal = i % 2 == 0;
        const int at = across[horizontal ? (i / 2 + 1) % 4 : (i / 2 + 2) % 4];
        const Drawing rope = [horizontal](cairo_t* cr, int w, int h) {
            cairo_save(cr);
            if (!horizontal) {
                cairo_translate(cr, w, 0);
                cairo_rotate(cr, M_PI / 2);
                std::swap(w, h);
            }
            cairo_rectangle(cr, 2, 4, w - 4, h - 8);
            FillVertical(cr, 4, h - 4, Hex(0xE0C890), Hex(0x8A6A3A));
            for (int x = 6; x < w - 4; x += 10) {
                cairo_move_to(cr, x, 4);
                cairo_line_to(cr, x + 8, h - 4);
            }
            SetColor(cr, Hex(0x5A4020));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            // A dark edge: where two ropes cross, the one on top cuts the other's line.
            cairo_rectangle(cr, 2, 4, w - 4, h - 8);
            SetColor(cr, Hex(0x2A1A0A));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            cairo_restore(cr);
        };
        pieces.push_back(horizontal ? Art(Name("ROPE_" + std::to_string(i + 1)), 400, 24, 275, at, rope)
                                    : Art(Name("ROPE_" + std::to_string(i + 1)), 24, 400, at, 275, rope));
    }
    gCloseUps.push_back({scene, "GARDEN", "Net", "G_NET", "ROPE_1", "", "", "Net", 495, 372, pieces, ""});
    Lang("GARDEN_NET_SOLVED", "The last rope comes free and the net lies open on the grass.");
    Lang("NET_INSTRUCTIONS",
         "Take the net apart: click a rope to lift it off. Only a rope with nothing lying over it comes free; one pinned under another just "
         "flickers and stays. Start with the rope on top.");
}

const Rgb kSpiderColours[8] = {Hex(0x808080), Hex(0xD03030), Hex(0xE08020), Hex(0xE0D030),
                                Hex(0x40B040), Hex(0x3070E0), Hex(0x9040C0), Hex(0xE070B0)};

// Where each node of the colour spiders' web lies: round the centre at the node's angle.
void WebNode(int n, int& x, int& y)
{
    static const int kAngle[8] = {270, 0, 45, 90, 135, 180, 225, 315};
    x = int(275 + 180 * std::cos(kAngle[n] * M_PI / 180));
    y = int(275 + 180 * std::sin(kAngle[n] * M_PI / 180));
}

void ColorSpiders()
{
    // Seven coloured spiders on a web of eight painted knots; each belongs on the knot of its colour.
    const std::string scene = "Garden_ColorSpiders";
    RoundBackdrop(scene, Hex(0x2A3A2A), [](cairo_t* cr, int, int) {
        static const int kThreads[][2] = {{0, 7}, {0, 5}, {0, 3}, {1, 4}, {1, 6}, {2, 3}, {2, 6}, {3, 4}, {4, 7}, {5, 7}};
        for (const auto& t : kThreads) {
            int ax, ay, bx, by;
            WebNode(t[0], ax, ay);
            WebNode(t[1], bx, by);
            cairo_move_to(cr, ax, ay);
            cairo_line_to(cr, bx, by);
        }
        cairo_set_source_rgba(cr, 0.95, 0.95, 0.9, 0.8);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    });
    std::vector<Piece> pieces;
    for (int n = 0; n < 8; ++n) {
        int x, y;
        WebNode(n, x, y);
        pieces.push_back(Art(Name("F" + std::to_string(n)), 90, 90, x, y, [](cairo_t* cr, int w, int h) {
            Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFF0A0), 0.7);
        }));
    }
    for (int n = 0; n < 8; ++n) {
        int x, y;
        WebNode(n, x, y);
        const Rgb c = kSpiderColours[n];
        pieces.push_back(Art(Name("B" + std::to_string(n)), 64, 64, x, y, [c](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
            FillVertical(cr, 0, h, Lighter(c, 0.3), Darker(c, 0.3), true);
            Outline(cr, 2.5);
        }));
    }
    for (int n = 1; n < 8; ++n) {
        const Rgb c = kSpiderColours[n];
        pieces.push_back(Art(Name("S" + std::to_string(n)), 56, 56, 275, 275, [c](cairo_t* cr, int w, int h) {
            for (int k = 0; k < 8; ++k) {
                const double a = (k < 4 ? -0.9 + k * 0.6 : M_PI - 0.9 + (k - 4) * 0.6);
                cairo_move_to(cr, w / 2.0, h / 2.0);
                cairo_line_to(cr, w / 2.0 + 24 * std::cos(a), h / 2.0 + 24 * std::sin(a));
            }
            SetColor(cr, Hex(0x101010));
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            cairo_arc(cr, w / 2.0, h / 2.0 + 4, 12, 0, 2 * M_PI);
            FillVertical(cr, h / 2.0 - 8, h / 2.0 + 16, Lighter(c, 0.2), Darker(c, 0.5), true);
            Outline(cr, 1.5);
            cairo_arc(cr, w / 2.0, h / 2.0 - 10, 7, 0, 2 * M_PI);
            SetColor(cr, Darker(c, 0.6));
            cairo_fill(cr);
        }));
    }
    gCloseUps.push_back({scene, "GARDEN", "colorspiders", "G_COLORSPIDERS", "B0", "", "", "Spiders", 635, 372, pieces, ""});
    Lang("GARDEN_COLORSPIDERS_SOLVED", "Every spider sits on the knot of its own colour.");
    Lang("COLOR_SPIDERS", "Each spider wants the knot of its own colour. Click a spider next to the empty knot to send it there.");
}

void StoneSwap()
{
    // A millstone gear in the well's lid with four sockets round it; three coloured stones belong
    // in the sockets ringed with their colours.
    const std::string scene = "Garden_Well";
    struct Socket {
        int x, y;
        Rgb ring;
        bool marked;
    };
    const Socket sockets[4] = {{321, 398, Hex(0x40B040), true},
                               {161, 238, Hex(0xE08020), true},
                               {321, 78, Hex(0x808080), false},
                               {481, 238, Hex(0x3070E0), true}};
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 640, 480, [sockets](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x6A6A64), Hex(0x2A2A28));
        for (int i = 0; i < 200; ++i) {
            cairo_arc(cr, Hash(i * 3 + 1) * w, Hash(i * 3 + 2) * h, 1 + 3 * Hash(i * 3 + 3), 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
            cairo_fill(cr);
        }
        for (const Socket& s : sockets) {
            cairo_arc(cr, s.x, s.y, 36, 0, 2 * M_PI);
            SetColor(cr, Hex(0x141410));
            cairo_fill_preserve(cr);
            SetColor(cr, s.marked ? s.ring : Hex(0x4A4A44));
            cairo_set_line_width(cr, s.marked ? 8 : 4);
            cairo_stroke(cr);
        }
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("GEAR", 240, 240, 321, 238, [](cairo_t* cr, int w, int h) {
        cairo_translate(cr, w / 2.0, h / 2.0);
        for (int t = 0; t < 16; ++t) {
            const double a0 = t * M_PI / 8, a1 = a0 + M_PI / 16;
            cairo_line_to(cr, 116 * std::cos(a0), 116 * std::sin(a0));
            cairo_line_to(cr, 116 * std::cos(a1), 116 * std::sin(a1));
            cairo_line_to(cr, 100 * std::cos(a1 + 0.05), 100 * std::sin(a1 + 0.05));
            cairo_line_to(cr, 100 * std::cos(a0 + M_PI / 8 - 0.05), 100 * std::sin(a0 + M_PI / 8 - 0.05));
        }
        cairo_close_path(cr);
        FillVertical(cr, -116, 116, Hex(0xA8A498), Hex(0x5A5850), true);
        Outline(cr, 3);
        // The carrier's cup, where a stone rides.
        cairo_arc(cr, 0, 100, 30, 0, 2 * M_PI);
        SetColor(cr, Hex(0x3A3A34));
        cairo_fill(cr);
        cairo_arc(cr, 0, 0, 14, 0, 2 * M_PI);
        SetColor(cr, Hex(0x2A2A24));
        cairo_fill(cr);
    }));
    // The brass cap on the gear's axle: it stays still while the gear turns, so it is round and
    // sits on the hub (beside the hub it showed as a dot that never turned with the gear).
    pieces.push_back(Art("PIN", 32, 32, 321, 238, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0xE0C070), Hex(0x8A6A20), true);
        Outline(cr, 1.5);
        cairo_arc(cr, w / 2.0, h / 2.0, 5, 0, 2 * M_PI);
        SetColor(cr, Hex(0x5A4418));
        cairo_fill(cr);
    }));
    const std::pair<const char*, Rgb> stones[3] = {{"ORANGE", Hex(0xE08020)}, {"GREEN", Hex(0x40B040)}, {"BLUE", Hex(0x3070E0)}};
    for (const auto& st : stones) {
        const Rgb c = st.second;
        pieces.push_back(Art(st.first, 60, 60, 0, 0, [c](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
            FillVertical(cr, 0, h, Lighter(c, 0.35), Darker(c, 0.4), true);
            Outline(cr, 2);
            Glow(cr, w * 0.38, h * 0.35, 8, Hex(0xFFFFFF), 0.6);
        }));
    }
    gCloseUps.push_back({scene, "GARDEN", "StoneSwap", "G_STONESWAP", "GEAR", "", "", "Well", 775, 372, pieces, ""});
    gCloseUps.back().indoor = true;
    Lang("GARDEN_WELL_SOLVED", "Each stone rests in the socket ringed in its colour, and the well's gear turns free.");
    Lang("STONE_SWAP_INSTRUCTIONS",
         "Click the gear for a quarter turn and let it stop before the next click. Click the stone its cup faces to lift it, the stone in the cup to set it down. Bring each stone to the socket ringed in its colour.");
}

void Flowers()
{
    // The flower bed: twenty flowers of three petals; the player picks the two alike, three
    // rounds. The puzzle lays its flowers out on a 1024-wide board from the scene's corner: a bed
    // that wide stands at the 4:3 view's left edge (a wider one stood 128 px further left and put
    // the bottom-left flower under the Menu panel) and centred in the wide view; 800 rows tall,
    // it starts at the top of either view.
    const std::string scene = "Garden_Flowerbed";
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 1024, 800, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x4A3020), Hex(0x2A1A10));
        for (int i = 0; i < 900; ++i) {
            cairo_arc(cr, Hash(i * 3 + 7) * w, Hash(i * 3 + 8) * h, 1 + 2.5 * Hash(i * 3 + 9), 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0.1, 0.06, 0.02, 0.4);
            cairo_fill(cr);
        }
        // Inside the close-up frame the wide view draws round a bed narrower than the screen,
        // and above the help panel the 4:3 view raises over the bed's foot.
        RoundedRect(cr, 128, 92, 808, 536, 30);
        SetColor(cr, Hex(0x6A7A4A));
        cairo_set_line_width(cr, 10);
        cairo_stroke(cr);
        // The puzzle writes its round at the top edge, above the wide view's frame: a board
        // hung there carries it, so that the words read as a sign and not as text cut off.
        RoundedRect(cr, 447, -8, 130, 38, 8);
        FillVertical(cr, -8, 30, Hex(0x5A4028), Hex(0x2A1A0C), true);
        Outline(cr, 2);
    });
    std::vector<Piece> pieces;
    const Rgb petals[10] = {Hex(0xE83030), Hex(0xF0A020), Hex(0xF0E040), Hex(0xF8F8F0), Hex(0xE070C0),
                            Hex(0x8050E0), Hex(0x40A0F0), Hex(0x60D0A0), Hex(0xF08070), Hex(0x2040A0)};
    for (int k = 0; k < 10; ++k) {
        const Rgb c = petals[k];
        const int shape = k % 3;
        pieces.push_back(Art(Name("FLOWER_" + std::to_string(k + 1)), 34, 34, 0, 0, [c, shape](cairo_t* cr, int w, int h) {
            cairo_save(cr);
            cairo_translate(cr, w / 2.0, h / 2.0);
            if (shape == 0)
                cairo_scale(cr, 0.7, 1.0);
            else if (shape == 1)
                cairo_scale(cr, 1.0, 0.75);
            cairo_arc(cr, 0, 0, w / 2.0 - 2, 0, 2 * M_PI);
            cairo_restore(cr);
            FillVertical(cr, 0, h, Lighter(c, 0.3), Darker(c, 0.25), true);
            Outline(cr, 1.2);
            if (shape == 2) {
                cairo_arc(cr, w / 2.0, h / 2.0, 5, 0, 2 * M_PI);
                SetColor(cr, Darker(c, 0.5));
                cairo_fill(cr);
            }
        }));
    }
    pieces.push_back(Art("POT", 24, 24, 0, 0, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0xF8D040), Hex(0xA07010), true);
        Outline(cr, 1);
    }));
    // A close-up as big as the screen has no frame to close: its own way back, right of the bed
    // (its usual place by the Menu panel is taken by the bed's left column).
    Piece back = BackPlaqueAt(980, 360);
    pieces.push_back(back);
    gCloseUps.push_back({scene, "GARDEN", "flowers", "G_FLOWERS", "POT", "", "", "Flowers", 915, 372, pieces,
                         "  <item name=\"NAV_BACK\" script=\"CURSOR=down\"><action name=\"CLICK\" script=\"NAV=GARDEN\"/></item>\n"});
    // A round deals several pairs of twins and the first pair found ends it: the words say so.
    Lang("GARDEN_FLOWERBED_SOLVED", "Three rounds, a pair of twins found in each: the flower bed is in order.");
    Lang("FLOWERS_PUZZLE_INSTRUCTIONS",
         "Some flowers have a twin with the same three petals, in any order. Click two alike: one pair ends the round. Three rounds.");
}

// The cells of a grid in a shuffled order, the same on every run.
std::vector<int> ShuffledCells(int count, int seed)
{
    std::vector<int> cells(size_t(count), 0);
    for (int i = 0; i < count; ++i)
        cells[size_t(i)] = i;
    for (int i = count - 1; i > 0; --i)
        std::swap(cells[size_t(i)], cells[size_t(int(Hash(seed + i * 17) * (i + 1)) % (i + 1))]);
    return cells;
}

const Rgb kPairColours[9] = {Hex(0xD04030), Hex(0xE0A020), Hex(0x40A040), Hex(0x3070D0), Hex(0x9050C0),
                             Hex(0xE070A0), Hex(0x40B0B0), Hex(0x8A6A40), Hex(0xC0C0C8)};

void HooksPair()
{
    // Wooden fish hung on the garden wall's hooks in pairs of a colour and pattern; matched pairs
    // come down.
    const std::string scene = "Garden_Fish";
    PanelBackdrop(scene, 640, 480, Hex(0x7A6A50), [](cairo_t* cr, int w, int) {
        for (int r = 0; r < 3; ++r) {
            cairo_rectangle(cr, 30, 65 + r * 135, w - 60, 10);
            SetColor(cr, Hex(0x3A2A18));
            cairo_fill(cr);
        }
    });
    std::vector<Piece> pieces;
    const std::vector<int> cells = ShuffledCells(18, 301);
    for (int p = 1; p <= 9; ++p)
        for (int side = 1; side <= 2; ++side) {
            const int cell = cells[size_t((p - 1) * 2 + side - 1)];
            // The bottom row hangs clear of the frame, tails and all.
            const int x = 75 + 98 * (cell % 6), y = 125 + 135 * (cell / 6);
            const Rgb c = kPairColours[p - 1];
            const int stripes = 1 + (p - 1) % 3;
            pieces.push_back(Art(Name("Fish_" + std::to_string(p) + "-" + std::to_string(side)), 84, 110, x, y,
                                 [c, stripes](cairo_t* cr, int w, int h) {
                                     // The hook, then the fish hanging head down.
                                     cairo_move_to(cr, w / 2.0, 0);
                                     cairo_line_to(cr, w / 2.0, 22);
                                     SetColor(cr, Hex(0x2A2A2A));
                                     cairo_set_line_width(cr, 3);
                                     cairo_stroke(cr);
                                     cairo_save(cr);
                                     cairo_translate(cr, w / 2.0, h * 0.58);
                                     cairo_scale(cr, 0.5, 1.0);
                                     cairo_arc(cr, 0, 0, h * 0.34, 0, 2 * M_PI);
                                     cairo_restore(cr);
                                     FillVertical(cr, 20, h, Lighter(c, 0.3), Darker(c, 0.3), true);
                                     Outline(cr, 1.5);
                                     cairo_move_to(cr, w / 2.0, h * 0.9);
                                     cairo_line_to(cr, w / 2.0 - 14, h - 2);
                                     cairo_line_to(cr, w / 2.0 + 14, h - 2);
                                     cairo_close_path(cr);
                                     SetColor(cr, Darker(c, 0.2));
                                     cairo_fill(cr);
                                     for (int k = 0; k < stripes; ++k) {
                                         const double y = h * 0.48 + k * 12;
                                         cairo_move_to(cr, w / 2.0 - 12, y);
                                         cairo_line_to(cr, w / 2.0 + 12, y);
                                     }
                                     SetColor(cr, Hex(0xFFFFFF), 0.8);
                                     cairo_set_line_width(cr, 3);
                                     cairo_stroke(cr);
                                 }));
        }
    gCloseUps.push_back({scene, "GARDEN", "HooksPair", "G_HOOKSPAIR", "Fish_1-1", "", "", "Fish", 215, 500, pieces, ""});
    gCloseUps.back().indoor = true;
    Lang("GARDEN_FISH_SOLVED", "The last pair of wooden fish comes down off the hooks.");
    Lang("FISHPAIR_INSTRUCTIONS", "Take down the wooden fish in pairs: click two painted alike.");
}

void StonesPair()
{
    // Rune pebbles in the rockery, two of each rune, taken up in pairs.
    const std::string scene = "Garden_Rockery";
    PanelBackdrop(scene, 640, 480, Hex(0x7A7468));
    std::vector<Piece> pieces;
    const std::vector<int> cells = ShuffledCells(35, 733);
    for (int p = 1; p <= 17; ++p)
        for (int side = 1; side <= 2; ++side) {
            const int cell = cells[size_t((p - 1) * 2 + side - 1)];
            const int x = 80 + 80 * (cell % 7), y = 60 + 88 * (cell / 7);
            const std::string rune(1, char('A' + p - 1));
            pieces.push_back(Art(Name("Stone_" + std::to_string(p) + "-" + std::to_string(side)), 64, 56, x, y,
                                 [rune, p](cairo_t* cr, int w, int h) {
                                     cairo_save(cr);
                                     cairo_translate(cr, w / 2.0, h / 2.0);
                                     cairo_scale(cr, 1.0, 0.8);
                                     cairo_arc(cr, 0, 0, w / 2.0 - 3, 0, 2 * M_PI);
                                     cairo_restore(cr);
                                     FillVertical(cr, 0, h, Hex(0xC8C4B8), Hex(0x6A665C), true);
                                     Outline(cr, 1.5);
                                     SelectFont(cr, Face::Serif, 22, true);
                                     Label(cr, rune, w / 2.0, h / 2.0, p % 2 ? Hex(0x6A2A10) : Hex(0x1A3A6A), 0);
                                 }));
        }
    // The object the puzzle keeps in play while it shows: a tuft of moss between the stones.
    // Drawn as a trowel it read as an arrow that did nothing (or as the woodpile's trowel).
    pieces.push_back(Art("NORASP", 80, 30, 590, 450, [](cairo_t* cr, int w, int h) {
        for (int i = 0; i < 9; ++i) {
            const double x = 8 + (w - 16) * i / 8.0, lean = (i % 3 - 1) * 5.0;
            cairo_move_to(cr, x, h - 3);
            cairo_curve_to(cr, x, h * 0.6, x + lean, h * 0.4, x + lean * 1.6, 5 + 6 * Hash(i + 41));
        }
        SetColor(cr, Hex(0x3A5A24));
        cairo_set_line_width(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke_preserve(cr);
        SetColor(cr, Hex(0x6A9A3A));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }));
    gCloseUps.push_back({scene, "GARDEN", "StonesPair", "G_STONESPAIR", "NORASP", "", "", "Rockery", 355, 500, pieces, ""});
    Lang("GARDEN_ROCKERY_SOLVED", "The last rune pebbles are picked up: the rockery is clear.");
    Lang("STONESPAIR_INSTRUCTIONS", "Clear the rockery: pick up the rune pebbles two of a rune at a time.");
}

// A stone monkey on its plinth; `hands` 0 eyes, 1 ears, 2 mouth is what it covers once pressed.
void StoneMonkey(cairo_t* cr, double cx, double cy, double size, int hands)
{
    // A label drawn before leaves the current point behind: the first arc would join it by a line.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + size * 0.55, size * 0.55, 0, 2 * M_PI);
    FillVertical(cr, cy, cy + size, Hex(0xB0AA98), Hex(0x5A5648), true);
    Outline(cr, 2);
    cairo_arc(cr, cx, cy, size * 0.38, 0, 2 * M_PI);
    FillVertical(cr, cy - size * 0.4, cy + size * 0.4, Hex(0xC8C2B0), Hex(0x6A6658), true);
    Outline(cr, 2);
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, cx + side * size * 0.42, cy, size * 0.12, 0, 2 * M_PI);
        SetColor(cr, Hex(0x8A8474));
        cairo_fill(cr);
        cairo_arc(cr, cx + side * size * 0.13, cy - size * 0.06, size * 0.05, 0, 2 * M_PI);
        SetColor(cr, Hex(0x2A2620));
        cairo_fill(cr);
    }
    if (hands < 0)
        return;
    // The paws over what the monkey will not see, hear or speak.
    const double hy = hands == 0 ? cy - size * 0.06 : hands == 1 ? cy : cy + size * 0.2;
    for (int side = -1; side <= 1; side += 2) {
        const double hx = hands == 1 ? cx + side * size * 0.42 : cx + side * size * 0.13;
        cairo_arc(cr, hx, hy, size * (hands == 2 ? 0.1 : 0.14), 0, 2 * M_PI);
        FillVertical(cr, hy - 10, hy + 10, Hex(0x9A5A30), Hex(0x5A3018), true);
        Outline(cr, 1.5);
    }
}

// What a stone monkey keeps from the world, carved on its belly: 0 an eye, 1 an ear, 2 a mouth.
void MonkeySign(cairo_t* cr, double cx, double cy, double size, int which)
{
    cairo_new_path(cr);
    const double r = size * 0.12;
    if (which == 0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 1.0, 0.55);
        cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * M_PI);
    } else if (which == 1) {
        cairo_arc(cr, cx, cy, r * 0.8, -M_PI * 0.6, M_PI * 0.6);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, r * 0.35, -M_PI * 0.5, M_PI * 0.5);
    } else {
        cairo_arc(cr, cx, cy - r * 0.4, r, M_PI * 0.2, M_PI * 0.8);
        cairo_close_path(cr);
    }
    SetColor(cr, Hex(0x3A3630));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

void Monkeys()
{
    // Three stone monkeys on the garden wall; pressed in the old saying's order, the wall's hidden
    // niche opens. The location's script runs the order; the puzzle only shows the hint picture.
    const std::string scene = "Garden_Monkeys";
    RoundBackdrop(scene, Hex(0x6A6458), [](cairo_t* cr, int w, int) {
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 8; ++col) {
                cairo_rectangle(cr, col * 80 + (row % 2) * 40, row * 48, 78, 46);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
            }
        cairo_rectangle(cr, 40, 360, w - 80, 40);
        FillVertical(cr, 360, 400, Hex(0x9A9484), Hex(0x4A463C));
    });
    // Left to right: the speaker, the seer, the hearer.
    const int order[3] = {2, 0, 1};
    const char* names[3] = {"MONKEY_EYES", "MONKEY_EARS", "MONKEY_MOUTH"};
    const char* paws[3] = {"PAWS_EYES", "PAWS_EARS", "PAWS_MOUTH"};
    std::vector<Piece> pieces;
    pieces.push_back(Art("B_1_2", 90, 60, 275, 460, [](cairo_t* cr, int w, int h) {
        // The niche's stone door, shut until the monkeys are pressed in order.
        RoundedRect(cr, 4, 4, w - 8, h - 8, 6);
        FillVertical(cr, 0, h, Hex(0x8A8474), Hex(0x4A463C), true);
        Outline(cr, 2);
    }));
    for (int i = 0; i < 3; ++i) {
        const int which = order[i];
        pieces.push_back(Art(names[which], 120, 150, 125 + 150 * i, 290,
                             [which](cairo_t* cr, int w, int h) {
                                 StoneMonkey(cr, w / 2.0, h * 0.32, w * 0.8, -1);
                                 MonkeySign(cr, w / 2.0, h * 0.32 + w * 0.8 * 0.62, w * 0.8, which);
                             }));
    }
    for (int i = 0; i < 3; ++i) {
        const int which = order[i];
        pieces.push_back(Art(paws[which], 120, 150, 125 + 150 * i, 290,
                             [which](cairo_t* cr, int w, int h) {
                                 StoneMonkey(cr, w / 2.0, h * 0.32, w * 0.8, which);
                                 MonkeySign(cr, w / 2.0, h * 0.32 + w * 0.8 * 0.62, w * 0.8, which);
                             }));
    }
    // The order: eyes, ears, mouth; a press out of turn lets the pressed ones spring back.
    const std::string reset = "CLEAR=MK_EYES CLEAR=MK_EARS HIDE=PAWS_EYES HIDE=PAWS_EARS";
    std::string items;
    items += "  <item name=\"MONKEY_EYES\"><action name=\"CLICK\" script=\"SET=MK_EYES SHOW=PAWS_EYES\"/></item>\n";
    items += "  <item name=\"PAWS_EYES\"/>\n  <item name=\"PAWS_EARS\"/>\n  <item name=\"PAWS_MOUTH\"/>\n";
    items += "  <item name=\"MONKEY_EARS\"><action name=\"CLICK\" script=\"" +
             Guarded("IFSET=MK_EYES", "SET=MK_EARS SHOW=PAWS_EARS") + " " + Guarded("IFCLEAR=MK_EYES", reset) + "\"/></item>\n";
    items += "  <item name=\"MONKEY_MOUTH\"><action name=\"CLICK\" script=\"" + Guarded("IFCLEAR=MK_EARS", reset) + " " +
             Guarded("IFSET=MK_EARS", "SHOW=PAWS_MOUTH CMD=done HIDE=B_1_2 {DONE}") + "\"/></item>\n";
    gCloseUps.push_back({scene, "GARDEN", "Monkeys", "G_MONKEYS", "B_1_2", "HIDENOW=PAWS_EYES HIDENOW=PAWS_EARS HIDENOW=PAWS_MOUTH",
                         "", "Monkeys", 495, 500, pieces, items});
    Lang("GARDEN_MONKEYS_SOLVED", "See, hear, speak: pressed in the saying's order, the three stone monkeys sink back into the wall.");
    Lang("MONKEYS_INSTRUCTIONS", "Press the three monkeys in the order of the old saying.");
    Clue("GARDEN", "SAYING_MONKEYS", 130, 60, 435, 598,
         [](cairo_t* cr, int w, int h) {
             RoundedRect(cr, 3, 3, w - 6, h - 6, 6);
             FillVertical(cr, 0, h, Hex(0x9A9484), Hex(0x5A5648), true);
             Outline(cr, 2);
             // Upright and a size up: small italics lost letters in a view scaled down.
             SelectFont(cr, Face::Serif, 12);
             Label(cr, "see - hear - speak", w / 2.0, h / 2.0, Hex(0x2A2620), 0);
         },
         "Carved under the wall's coping: 'Who sees no evil, hears no evil and speaks no evil finds what the wall keeps.'",
         "SET=MONKEYS SET=MONKEY_HAND");
    // The hint picture the puzzle shows once the saying is read: the three in their order.
    WriteDrawing("Data/pics/Monkeys_hint.png", 240, 110, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 10);
        FillVertical(cr, 0, h, Hex(0xF2E8CC), Hex(0xC8BC98), true);
        Outline(cr, 2);
        for (int i = 0; i < 3; ++i) {
            StoneMonkey(cr, 42 + 78 * i, 34, 48, i);
            SelectFont(cr, Face::Serif, 14, true);
            Label(cr, std::to_string(i + 1), 42 + 78 * i, h - 12, Hex(0x6A1A10), 0);
        }
    });
}

struct Point {
    double x, y;
};

// A groove along a polyline, `width` wide: the open part of a path mask.
void Groove(cairo_t* cr, const std::vector<Point>& points, double width, Rgb c, double alpha = 1.0)
{
    for (size_t i = 0; i < points.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, points[i].x, points[i].y);
    SetColor(cr, c, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void FishOpen()
{
    // A carved fish box on the garden bench: its catch slides along a stepped groove to the
    // glowing mark. The catch goes right or down only 3 px for each report of the pointer, which
    // at a player's pace (a report every 40 ms, some 6 px apart) leaves it behind, so the groove
    // runs only left and up from the catch's rest to the mark, where it keeps pace with the hand.
    const std::string scene = "Garden_FishBox";
    const std::vector<Point> route = {{688, 522}, {596, 522}, {596, 472}, {447, 472}, {447, 436}};
    PanelBackdrop(scene, 720, 560, Hex(0x5A4A34), [](cairo_t* cr, int, int) {
        // The fish carved across the lid, its tail to the left.
        cairo_save(cr);
        cairo_translate(cr, 390, 250);
        cairo_scale(cr, 1.0, 0.55);
        cairo_arc(cr, 0, 0, 250, 0, 2 * M_PI);
        cairo_restore(cr);
        FillVertical(cr, 110, 390, Hex(0xA88A5A), Hex(0x5A4424), true);
        Outline(cr, 3);
        cairo_move_to(cr, 150, 250);
        cairo_line_to(cr, 50, 160);
        cairo_line_to(cr, 50, 340);
        cairo_close_path(cr);
        FillVertical(cr, 160, 340, Hex(0xA88A5A), Hex(0x5A4424), true);
        Outline(cr, 3);
        cairo_arc(cr, 570, 220, 14, 0, 2 * M_PI);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_fill(cr);
        for (int i = 0; i < 5; ++i) {
            cairo_arc(cr, 300 + 50 * i, 250, 40, -0.6, 0.6);
            cairo_set_source_rgba(cr, 0.2, 0.12, 0.05, 0.5);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("path", 720, 560, 360, 280, [route](cairo_t* cr, int, int) {
        Groove(cr, route, 34, Hex(0x2A1A0C));
        Groove(cr, route, 22, Hex(0x4A341C));
    }));
    // The groove's end, where the knob comes to rest.
    pieces.push_back(Art("TAIL_MARK", 50, 50, 447, 436, [](cairo_t* cr, int w, int h) {
        Glow(cr, w / 2.0, h / 2.0, w / 2.0, Hex(0xFFE090), 0.6);
    }));
    // The knob is led by a pin 20 px left of and 10 px above the object's centre: the brass knob
    // is drawn round that pin, so that it rides in the groove, and the rest of its picture stays
    // clear (not grabbed).
    pieces.push_back(Art("knob", 84, 64, int(route[0].x) + 20, int(route[0].y) + 10, [](cairo_t* cr, int w, int h) {
        const double px = w / 2.0 - 20, py = h / 2.0 - 10;
        cairo_arc(cr, px, py, 19, 0, 2 * M_PI);
        FillVertical(cr, py - 22, py + 22, Hex(0xF0D080), Hex(0x8A6A20), true);
        Outline(cr, 2);
        cairo_arc(cr, px, py, 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0x2A1A0C));
        cairo_fill(cr);
    }));
    // Like the spider, a puzzle without instructions of its own. The box stands open a while
    // before the close-up leaves (the message says the lid opens: closing at once, it was never
    // seen open), and stays open on every later look.
    gCloseUps.push_back({scene, "GARDEN", "Fishopen", "G_FISHOPEN", "knob", "", "SHOW=LID_OPEN", "Fish box", 635, 500, pieces, "",
                         "    <action name=\"ENTER\" script=\"IFCLEAR=G_FISHOPEN TIP=FISHBOX_HELP IFCLEAR=G_FISHOPEN HIDENOW=LID_OPEN\"/>\n"});
    gCloseUps.back().indoor = true;
    gCloseUps.back().hold = "1.6";
    // The open box over the lid's place, clear of the done plate in the lower right corner.
    gCloseUps.back().later.push_back(Art("LID_OPEN", 680, 490, 360, 258, [](cairo_t* cr, int w, int h) {
        // The lid swung up against the wall behind, seen edge on.
        RoundedRect(cr, 6, 4, w - 12, 44, 6);
        FillVertical(cr, 4, 48, Hex(0xA88A5A), Hex(0x5A4424), true);
        Outline(cr, 3);
        // The box's inside, lined with worn felt.
        cairo_rectangle(cr, 14, 52, w - 28, h - 66);
        FillVertical(cr, 52, h - 14, Hex(0x3A2A1A), Hex(0x5A4430), true);
        Outline(cr, 4);
        cairo_rectangle(cr, 40, 76, w - 80, h - 116);
        FillVertical(cr, 76, h - 40, Hex(0x1E3A2A), Hex(0x2E5A40), true);
        Outline(cr, 2);
        // The keeper's old fishing float lying in it.
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0 + 20);
        cairo_rotate(cr, -0.5);
        cairo_move_to(cr, -120, 0);
        cairo_line_to(cr, 120, 0);
        SetColor(cr, Hex(0xE8DCC0));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_scale(cr, 1.0, 0.55);
        cairo_arc(cr, 0, 0, 60, M_PI / 2, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_restore(cr);
        FillVertical(cr, -33, 33, Hex(0xF05040), Hex(0x902018), true);
        Outline(cr, 2);
        cairo_save(cr);
        cairo_scale(cr, 1.0, 0.55);
        cairo_arc(cr, 0, 0, 60, -M_PI / 2, M_PI / 2);
        cairo_close_path(cr);
        cairo_restore(cr);
        FillVertical(cr, -33, 33, Hex(0xF8F4E8), Hex(0xB0A890), true);
        Outline(cr, 2);
        cairo_restore(cr);
    }));
    Lang("GARDEN_FISHBOX_SOLVED", "The knob reaches the glowing mark and the fish box's lid springs open: inside, on worn felt, lies only the keeper's old fishing float.");
    Lang("FISHBOX_HELP", "Drag the brass knob along the groove to the glowing mark.");
}

void Trash1()
{
    // The winter's firewood stacked in the loft; something glints under the logs. The big stump
    // and the chopping log stay put; the rest can be dragged aside.
    const std::string scene = "Attic_Woodpile";
    PanelBackdrop(scene, 640, 480, Hex(0x4A5A34));
    std::vector<Piece> pieces;
    // A garden trowel: a round wooden handle with its brass ferrule, a short neck and a broad
    // blade with rounded shoulders, dished along its middle. (A thin shaft with a three-cornered
    // head read as an arrow.)
    pieces.push_back(Art("TROWEL", 140, 52, 320, 300, [](cairo_t* cr, int w, int h) {
        const double cy = h / 2.0;
        RoundedRect(cr, 3, cy - 8, 54, 16, 8);
        FillVertical(cr, cy - 8, cy + 8, Hex(0xC08A50), Hex(0x5A3A1A), true);
        Outline(cr, 1.5);
        // The fish the keeper carved on it.
        cairo_save(cr);
        cairo_translate(cr, 28, cy);
        cairo_scale(cr, 1, 0.45);
        cairo_arc(cr, 0, 0, 9, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_move_to(cr, 20, cy);
        cairo_line_to(cr, 12, cy - 5);
        cairo_line_to(cr, 12, cy + 5);
        cairo_close_path(cr);
        SetColor(cr, Hex(0x3A2410));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_arc(cr, 32, cy - 1, 1.3, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_rectangle(cr, 56, cy - 7, 9, 14);
        FillVertical(cr, cy - 7, cy + 7, Hex(0xF0D080), Hex(0x8A6A20), true);
        Outline(cr, 1.2);
        cairo_rectangle(cr, 64, cy - 3, 12, 6);
        FillVertical(cr, cy - 3, cy + 3, Hex(0xB8B8C0), Hex(0x5A5A62), true);
        Outline(cr, 1);
        auto blade = [&] {
            cairo_move_to(cr, 74, cy);
            cairo_curve_to(cr, 74, cy - 20, 84, cy - 23, 100, cy - 21);
            cairo_curve_to(cr, 118, cy - 18, 130, cy - 8, w - 3, cy);
            cairo_curve_to(cr, 130, cy + 8, 118, cy + 18, 100, cy + 21);
            cairo_curve_to(cr, 84, cy + 23, 74, cy + 20, 74, cy);
            cairo_close_path(cr);
        };
        blade();
        FillVertical(cr, cy - 22, cy + 22, Hex(0xE8E8F0), Hex(0x6A6A74), true);
        Outline(cr, 1.5);
        // The dish: light on one side of the fold, shade on the other, and garden soil on it.
        cairo_save(cr);
        blade();
        cairo_clip(cr);
        cairo_rectangle(cr, 74, cy, w, 22);
        SetColor(cr, Hex(0x202028), 0.25);
        cairo_fill(cr);
        cairo_move_to(cr, 78, cy);
        cairo_line_to(cr, w - 8, cy);
        SetColor(cr, Hex(0xF8F8FF), 0.7);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        for (int i = 0; i < 7; ++i) {
            cairo_arc(cr, 112 + 20 * Hash(i * 3 + 50), cy - 12 + 24 * Hash(i * 3 + 51), 1.5 + 2 * Hash(i * 3 + 52), 0, 2 * M_PI);
            SetColor(cr, Hex(0x4A3420), 0.7);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }));
    const Drawing log = [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 4, w - 4, h - 8, h / 2.0 - 4);
        FillVertical(cr, 0, h, Hex(0x9A6A3A), Hex(0x4A2A14), true);
        Outline(cr, 2);
        cairo_arc(cr, w - h / 2.0, h / 2.0, h / 2.0 - 8, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0xE0C090), Hex(0xA07840), true);
        Outline(cr, 1.5);
    };
    const struct {
        const char* name;
        int x, y;
    } logs[] = {{"LOG_A", 300, 280}, {"LOG_B", 350, 320}, {"LOG_C", 320, 250}, {"LOG_D", 330, 300}};
    for (const auto& l : logs)
        pieces.push_back(Art(l.name, 200, 56, l.x, l.y, log));
    pieces.push_back(Art("LOG", 220, 70, 140, 400, log));
    pieces.push_back(Art("CIRCLE_3", 120, 120, 540, 120, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0xD8B080), Hex(0x8A6030), true);
        Outline(cr, 3);
        for (int r = 10; r < w / 2 - 6; r += 10) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
        }
        cairo_set_source_rgba(cr, 0.3, 0.2, 0.1, 0.4);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }));
    // On the lower row right of the luggage tag: by the way back (its usual place), the plaque's
    // lantern stood against the way back's plaque once the woodpile was done.
    gCloseUps.push_back({scene, "ATTIC", "Trash1", "A_WOODPILE", "LOG", "", "DIALOG=WOODPILE_TROWEL", "Woodpile", 755, 550,
                         pieces, "  <item name=\"TROWEL\"><action name=\"CLICK\" script=\"HIDE=TROWEL {DONE}\"/></item>\n",
                         // Like the money box, a puzzle without instructions of its own.
                         "    <action name=\"ENTER\" script=\"IFCLEAR=A_WOODPILE TIP=WOODPILE_HELP\"/>\n"});
    Lang("WOODPILE_HELP", "Drag the loose logs aside to see what lies under the pile.");
    Lang("WOODPILE_TROWEL", "Under the logs lies the keeper's old trowel, its handle carved with a fish. It stays with the woodpile.");
}

// The keeper's painting of a stag beetle, 440 x 330.
void BeetlePainting(cairo_t* cr)
{
    cairo_rectangle(cr, 0, 0, 440, 330);
    FillVertical(cr, 0, 330, Hex(0xD8E8C0), Hex(0x7A9A58));
    for (int i = 0; i < 6; ++i) {
        cairo_move_to(cr, 0, 60 + i * 50);
        cairo_curve_to(cr, 140, 40 + i * 52, 300, 80 + i * 48, 440, 50 + i * 50);
    }
    cairo_set_source_rgba(cr, 0.2, 0.35, 0.1, 0.25);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Legs, body, head and antlers.
    for (int i = 0; i < 3; ++i)
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, 220, 150 + 40 * i);
            cairo_line_to(cr, 220 + side * 110, 120 + 55 * i);
            cairo_line_to(cr, 220 + side * 150, 150 + 60 * i);
        }
    SetColor(cr, Hex(0x1A0E08));
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 220, 190);
    cairo_scale(cr, 0.75, 1.0);
    cairo_arc(cr, 0, 0, 90, 0, 2 * M_PI);
    cairo_restore(cr);
    FillVertical(cr, 100, 280, Hex(0x8A3A1A), Hex(0x2A0C06), true);
    Outline(cr, 3);
    cairo_move_to(cr, 220, 105);
    cairo_line_to(cr, 220, 280);
    cairo_stroke(cr);
    cairo_arc(cr, 220, 90, 34, 0, 2 * M_PI);
    SetColor(cr, Hex(0x2A1008));
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 220 + side * 14, 64);
        cairo_curve_to(cr, 220 + side * 60, 30, 220 + side * 40, 10, 220 + side * 70, 8);
    }
    SetColor(cr, Hex(0x5A2410));
    cairo_set_line_width(cr, 9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_rectangle(cr, 3, 3, 434, 324);
    SetColor(cr, Hex(0x6A4A20));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
}

void Beetle()
{
    // The keeper's beetle painting, torn to ten strips on the greenhouse table. The puzzle
    // scatters the strips the same way every time, by their count and size: these land clear
    // of the close-up's Close and Restart buttons and of the HUD's panels in both the wide and
    // the 4:3 view (twelve squares of 110 left some under the Restart button and the help panel).
    const std::string scene = "Garden_Greenhouse";
    constexpr int kW = 440, kH = 340, kColumns = 5, kRows = 2, kPieceW = kW / kColumns, kPieceH = kH / kRows;
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 1024, 640, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x8A7050), Hex(0x4A3420));
        for (int i = 0; i < 40; ++i) {
            const double y = Hash(i * 19) * h;
            cairo_move_to(cr, 0, y);
            cairo_curve_to(cr, w * 0.3, y + 6, w * 0.6, y - 6, w, y + 3);
            cairo_set_source_rgba(cr, 0.2, 0.12, 0.05, 0.25);
            cairo_set_line_width(cr, 1 + Hash(i * 23) * 2);
            cairo_stroke(cr);
        }
        // Where the painting goes: its frame's shadow, and in it the painting's faded print with
        // the tears between the strips, so that the player sees what to build and where each
        // strip lies (with nothing to go by, ten strips of leaves and legs read as no picture).
        cairo_rectangle(cr, 512 - kW / 2 - 6, 320 - kH / 2 - 6, kW + 12, kH + 12);
        SetColor(cr, Hex(0x000000), 0.35);
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, 512 - kW / 2, 320 - kH / 2);
        cairo_push_group(cr);
        cairo_scale(cr, 1.0, kH / 330.0);
        BeetlePainting(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.3);
        for (int c = 1; c < kColumns; ++c) {
            cairo_move_to(cr, kW / kColumns * c, 0);
            cairo_line_to(cr, kW / kColumns * c, kH);
        }
        cairo_move_to(cr, 0, kH / kRows);
        cairo_line_to(cr, kW, kH / kRows);
        const double dash[] = {6, 5};
        cairo_set_dash(cr, dash, 2, 0);
        SetColor(cr, Hex(0xF2E8CC), 0.45);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_restore(cr);
    });
    // The painting is drawn 440 x 330 and stretched to the strips' height.
    const auto painting = [](cairo_t* cr) {
        cairo_scale(cr, 1.0, kH / 330.0);
        BeetlePainting(cr);
    };
    std::vector<Piece> pieces;
    pieces.push_back(Art("FINAL", kW, kH, 512, 320, [painting](cairo_t* cr, int, int) { painting(cr); }));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            pieces.push_back(Art(Name("SHARD_" + std::to_string(r * kColumns + c + 1)), kPieceW, kPieceH,
                                 512 - kW / 2 + kPieceW / 2 + kPieceW * c, 320 - kH / 2 + kPieceH / 2 + kPieceH * r,
                                 [c, r, painting](cairo_t* cr, int, int) {
                                     cairo_translate(cr, -kPieceW * c, -kPieceH * r);
                                     painting(cr);
                                 }));
    // A skip leaves the strips where they lie (the puzzle's rule): the table then shows the
    // painting whole, as its closing words say, now and on every later look.
    std::string whole;
    for (int k = 1; k <= kColumns * kRows; ++k)
        whole += "HIDENOW=SHARD_" + std::to_string(k) + " ";
    gCloseUps.push_back({scene, "GARDEN", "beetle", "G_BEETLE", "FINAL", "", "", "Greenhouse", 915, 500, pieces, "",
                         "    <action name=\"SKIP\" script=\"" + whole + "SHOWNOW=FINAL\"/>\n"});
    gCloseUps.back().indoor = true;
    // A strip is carried, not dragged, and a right click on a strip lying on the table picks it up
    // without turning it: the help says both.
    Lang("GARDEN_GREENHOUSE_SOLVED", "The torn painting lies whole again on the greenhouse table.");
    Lang("BEETLE_PUZZLE_INSTRUCTIONS",
         "Lay the torn strips on the faded print. Click a strip to pick it up and again to lay it down; while you hold it, "
         "right-click to turn it. A strip set upright in its place stays.");
}

void DiskJigsaw1()
{
    // The sundial's three stone rings, each carrying one inlaid stone (two blue ones, the Pole
    // star on the outer ring); the rings turn in eighths. When the three line up pointing due
    // north, to the Pole star, the dial's drawer opens.
    const std::string scene = "Garden_Sundial";
    // The outer ring leaves room inside the rim for the compass letters, and the S stands clear
    // above the close-up frame's Restart button, which covers the rim's foot (in the 4:3 view
    // higher up than in the wide one; at a radius of 238 the S all but touched it).
    const int radius[3] = {70, 140, 206};
    RoundBackdrop(scene, Hex(0x6A6A60), [radius](cairo_t* cr, int w, int h) {
        for (int n = 2; n >= 0; --n) {
            cairo_arc(cr, w / 2.0, h / 2.0, radius[n] - 2, 0, 2 * M_PI);
            FillVertical(cr, h / 2.0 - radius[n], h / 2.0 + radius[n], Mix(Hex(0xC8C0A8), Hex(0x8A8270), n / 2.0),
                         Mix(Hex(0x7A7262), Hex(0x4A463C), n / 2.0), true);
            Outline(cr, 3);
        }
        SelectFont(cr, Face::Serif, 24, true);
        const char* marks[4] = {"E", "N", "W", "S"};
        for (int i = 0; i < 4; ++i)
            Label(cr, marks[i], w / 2.0 + 224 * std::cos(-i * M_PI / 2), h / 2.0 + 224 * std::sin(-i * M_PI / 2),
                  Hex(0xF0E0B0), 2);
    });
    std::vector<Piece> pieces;
    // The stones lie on one line from the centre: at home straight below it. They lie beneath
    // the rings' hit discs, each within its own ring's band, so a press on a stone is a press on
    // the ring that carries it.
    const int distance[3] = {37, 105, 173};
    for (int n = 1; n <= 3; ++n)
        pieces.push_back(Art(Name(std::to_string(n) + "_STONE"), 40, 40, 275, 275 + distance[n - 1], [n](cairo_t* cr, int w, int h) {
            if (n < 3) {
                cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
                FillVertical(cr, 0, h, Hex(0x90C0F0), Hex(0x2050A0), true);
                Outline(cr, 2);
                return;
            }
            // The Pole star stone.
            for (int k = 0; k < 10; ++k) {
                const double a = -M_PI / 2 + k * M_PI / 5, r = k % 2 ? 8 : 18;
                (k ? cairo_line_to : cairo_move_to)(cr, w / 2.0 + r * std::cos(a), h / 2.0 + r * std::sin(a));
            }
            cairo_close_path(cr);
            FillVertical(cr, 0, h, Hex(0xFFF0A0), Hex(0xD0A020), true);
            Outline(cr, 1.5);
        }));
    for (int n = 3; n >= 1; --n)
        // Hit areas only (the puzzle makes them invisible): an opaque disc, so a pixel test takes them.
        pieces.push_back(Art(Name("RING_" + std::to_string(n)), 2 * radius[n - 1], 2 * radius[n - 1], 275, 275,
                             [](cairo_t* cr, int w, int h) {
                                 cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0, 0, 2 * M_PI);
                                 SetColor(cr, Hex(0x808080));
                                 cairo_fill(cr);
                             }));
    pieces.push_back(Art("SEPARATOR", 12, 12, -100, -100, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 1, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0xE0D0A0), Hex(0x6A5A30), true);
    }));
    gCloseUps.push_back({scene, "GARDEN", "diskjigsaw1", "G_SUNDIAL", "SEPARATOR", "", "DIALOG=SUNDIAL_OPEN", "Sundial", 775, 500,
                         pieces, "", "    <action name=\"ANG90\" script=\"{DONE}\"/>\n"});
    Lang("DISKJIGSAW1", "Turn the sundial's rings by dragging them round. Line up the two blue stones and the star where the verse says.");
    Lang("SUNDIAL_OPEN", "The stones and the star point north to the Pole star, and a drawer slides out of the sundial's foot: empty, but for a dried sprig of the keeper's lavender.");
    Clue("GARDEN", "SUNDIAL_VERSE", 130, 60, 925, 597, [](cairo_t* cr, int w, int h) {
             RoundedRect(cr, 3, 3, w - 6, h - 6, 6);
             FillVertical(cr, 0, h, Hex(0xB0A890), Hex(0x6A6452), true);
             Outline(cr, 2);
             // Upright and a size up: small italics lost letters in a view scaled down.
             SelectFont(cr, Face::Serif, 12);
             Label(cr, "to the Pole star", w / 2.0, h / 2.0, Hex(0x2A2620), 0);
         },
         "Cut into the sundial's plinth: 'Two blue stones and the star in one row, the row pointing north to the Pole star.'");
}

// The hedge maze's plan, 26 x 15 cells, true for hedge: rooms at even cells joined by a
// depth-first walk with a fixed shuffle. The walker starts at cell 375 and seeks cell 14: at 26
// cells a row those are column 11, row 14 (on the near edge, left of the middle, well inside the
// 4:3 view, which shows the middle 1024 pixels of the scene: at 25 a row the start was the left
// corner, at that view's very edge) and column 14, row 0 (up on the right). The cells nearest
// the player stay hedge, as clicks there land on the HUD.
constexpr int kMazeWidth = 26, kMazeHeight = 15;
std::vector<bool> MazePlan()
{
    const int n = kMazeWidth, rooms = n / 2, roomRows = (kMazeHeight + 1) / 2;
    std::vector<bool> hedge(size_t(n * kMazeHeight), true);
    std::vector<bool> seen(size_t(rooms * roomRows), false);
    // The start lies between the rooms at columns 10 and 12 of the last row: it opens onto the
    // right one only, the left one stays hedge, so that one way leads from it.
    seen[size_t(7 * rooms + 5)] = true;
    std::vector<int> stack{7 * rooms + 6};
    seen[size_t(stack.back())] = true;
    hedge[size_t(14 * n + 12)] = false;
    int step = 0;
    while (!stack.empty()) {
        const int room = stack.back(), rc = room % rooms, rr = room / rooms;
        int order[4] = {0, 1, 2, 3};
        for (int i = 3; i > 0; --i)
            std::swap(order[i], order[int(Hash(++step * 31 + 7) * (i + 1)) % (i + 1)]);
        bool moved = false;
        for (int d : order) {
            const int nc = rc + (d == 0) - (d == 1), nr = rr + (d == 2) - (d == 3);
            if (nc < 0 || nc >= rooms || nr < 0 || nr >= roomRows || seen[size_t(nr * rooms + nc)])
                continue;
            // Rooms whose cells lie too near the bottom corner are left out.
            if (2 * nc + 2 * nr >= 30)
                continue;
            seen[size_t(nr * rooms + nc)] = true;
            hedge[size_t((rr + nr) * n + (rc + nc))] = false; // the wall between
            hedge[size_t(2 * nr * n + 2 * nc)] = false;
            stack.push_back(nr * rooms + nc);
            moved = true;
            break;
        }
        if (!moved)
            stack.pop_back();
    }
    hedge[375] = false; // the start (column 11, row 14), beside the room at column 12, row 14
    return hedge;
}

// A hedge cell of the maze: a clipped block of hedge standing on the cell's diamond, its top a
// few pixels up. The puzzle draws it over the ground only round the hedgehog (so that the nearer
// hedges hide it), placing its middle 10 px left of the cell's place and its foot on it; the
// ground picture has the very same block on every hedge cell, drawn without smoothing so that
// the puzzle's blocks fall on it pixel for pixel and no patch shows round the hedgehog.
constexpr int kHedgeW = 66, kHedgeH = 66, kHedgeRise = 6;
void HedgeBlock(cairo_t* cr)
{
    // The cell's diamond, where a click takes the cell: 35 px above the cell's place, which is
    // the picture's bottom edge, 10 px right of the picture's middle. A little over half a cell
    // each way, so that neighbouring blocks close up into one hedge.
    const double cx = kHedgeW / 2.0 + 10, cy = kHedgeH - 35, hw = 23.5, hh = 18.5, top = cy - kHedgeRise;
    cairo_save(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // The two sides seen from the front, then the clipped top.
    cairo_move_to(cr, cx - hw, top);
    cairo_line_to(cr, cx, top + hh);
    cairo_line_to(cr, cx, cy + hh);
    cairo_line_to(cr, cx - hw, cy);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x24461A));
    cairo_fill(cr);
    cairo_move_to(cr, cx + hw, top);
    cairo_line_to(cr, cx, top + hh);
    cairo_line_to(cr, cx, cy + hh);
    cairo_line_to(cr, cx + hw, cy);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x1A3412));
    cairo_fill(cr);
    cairo_move_to(cr, cx, top - hh);
    cairo_line_to(cr, cx + hw, top);
    cairo_line_to(cr, cx, top + hh);
    cairo_line_to(cr, cx - hw, top);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x3E7A2A));
    cairo_fill(cr);
    // Leaves: a few darker and lighter tufts on the top.
    for (int i = 0; i < 9; ++i) {
        const double u = Hash(i * 3 + 11) - 0.5, v = Hash(i * 3 + 12) - 0.5;
        const double x = cx + (u + v) * hw * 0.9, y = top + (v - u) * hh * 0.9;
        cairo_rectangle(cr, std::floor(x) - 2, std::floor(y) - 1, 4, 3);
        SetColor(cr, i % 3 ? Hex(0x2E6220) : Hex(0x5A9A3A));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void Maze()
{
    // The hedge maze behind the greenhouse, seen from above at a slant; mist clears round the
    // walker. The whole view is the maze, as the puzzle places its cells on the screen itself.
    const std::string scene = "Garden_Maze";
    const std::vector<bool> plan = MazePlan();
    // A cell's place on the screen, as the puzzle works it out.
    auto place = [](int c, int r, int& x, int& y) {
        x = 504 + (c * 45) / 2 - (r * 45) / 2;
        y = 60 + (c * 35) / 2 + (r * 35) / 2;
    };
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 1280, 800, [&plan, place](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x3A5A2A), Hex(0x1A2A12));
        // The maze's ground under the cells: a cell's place on the screen as the puzzle sets it.
        auto cell = [](double c, double r, double& x, double& y) {
            x = 504 + (c - r) * 22.5;
            y = 60 + (c + r) * 17.5 - 12;
        };
        // A cell and a half of ground round the cells; less behind the far corner, whose tip
        // reached the top edge of the view.
        const double m = 1.5, far = 0.6;
        const double corners[4][2] = {
            {-far, -far}, {kMazeWidth - 1 + m, -m}, {kMazeWidth - 1 + m, kMazeHeight - 1 + m}, {-m, kMazeHeight - 1 + m}};
        for (int k = 0; k < 4; ++k) {
            double x, y;
            cell(corners[k][0], corners[k][1], x, y);
            (k ? cairo_line_to : cairo_move_to)(cr, x, y);
        }
        cairo_close_path(cr);
        FillVertical(cr, 30, 730, Hex(0x4A6A30), Hex(0x2A4A1A));
        // The paths, light gravel between the hedges. Each path cell is laid where a click
        // picks it (35 px above the cell's place), so a click on the gravel next to the walker
        // leads it there; the exit, top right, is marked.
        for (int i = 0; i < kMazeWidth * kMazeHeight; ++i) {
            if (plan[size_t(i)])
                continue;
            int x, y;
            place(i % kMazeWidth, i / kMazeWidth, x, y);
            y -= 35;
            // A slab a little smaller than the cell, so that a click near its edge is still nearer
            // its own cell than a neighbour's.
            cairo_move_to(cr, x, y - 16);
            cairo_line_to(cr, x + 20, y);
            cairo_line_to(cr, x, y + 16);
            cairo_line_to(cr, x - 20, y);
            cairo_close_path(cr);
        }
        SetColor(cr, Hex(0xC8B888));
        cairo_fill(cr);
        int ex, ey;
        place(14, 0, ex, ey);
        cairo_arc(cr, ex, ey - 35, 12, 0, 2 * M_PI);
        SetColor(cr, Hex(0xF0D060));
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x5A4010));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // The hedges, in the order and at the places the puzzle draws them round the walker; the
        // cells it never draws (the nearest corner) stay bare ground, as a block there would be
        // overdrawn by the blocks behind it.
        for (int i : IsoBoard::DrawingOrder(kMazeWidth, kMazeHeight)) {
            if (!plan[size_t(i)])
                continue;
            int x, y;
            place(i % kMazeWidth, i / kMazeWidth, x, y);
            cairo_save(cr);
            cairo_translate(cr, x - 10 - kHedgeW / 2, y - kHedgeH);
            HedgeBlock(cr);
            cairo_restore(cr);
        }
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("MAP", kMazeWidth, kMazeHeight, -100, -100, [plan](cairo_t* cr, int, int) {
        for (int i = 0; i < kMazeWidth * kMazeHeight; ++i)
            if (plan[size_t(i)])
                cairo_rectangle(cr, i % kMazeWidth, i / kMazeWidth, 1, 1);
        SetColor(cr, Hex(0x204010));
        cairo_fill(cr);
    }));
    pieces.push_back(Art("BUSH_1", kHedgeW, kHedgeH, -100, -100, [](cairo_t* cr, int, int) { HedgeBlock(cr); }));
    // A mist puff dense to near its rim: the puzzle draws each at 100 of 255, and only puffs this
    // full, overlapping, keep the gravel paths hidden until the mist round the walker clears (a
    // thin glow let the whole plan show through).
    pieces.push_back(Art("SMOKE", 80, 60, -100, -100, [](cairo_t* cr, int w, int h) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_scale(cr, w / 2.0, h / 2.0);
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.91, 0.91, 0.94, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.6, 0.91, 0.91, 0.94, 0.95);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.91, 0.91, 0.94, 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    }));
    // The walker, a hedgehog: three poses (two strides and rest) in four facings. The puzzle
    // stands a pose's middle 10 px and half its height above the cell's place; the body is drawn
    // below the middle of a tall picture so that it sits on the middle of its gravel square (35
    // px above the cell's place), where the hedges in front of the square leave it whole.
    for (int pose = 0; pose < 3; ++pose)
        for (int f = 0; f < 4; ++f)
            pieces.push_back(Art(Name("WALK" + std::to_string(pose) + "_" + std::to_string(f)), 40, 56, -100, -100,
                                 [pose, f](cairo_t* cr, int w, int h) {
                                     const double dir = f % 2 ? -1 : 1, lift = (pose == 2 ? 0 : (pose ? 2 : -2)) + 3;
                                     cairo_save(cr);
                                     cairo_translate(cr, w / 2.0, h / 2.0 + lift);
                                     cairo_scale(cr, 1.0, 0.7);
                                     cairo_arc(cr, 0, 0, 15, 0, 2 * M_PI);
                                     cairo_restore(cr);
                                     FillVertical(cr, 0, h, Hex(0x8A6A4A), Hex(0x3A2414), true);
                                     Outline(cr, 1.5);
                                     cairo_arc(cr, w / 2.0 + dir * 15, h / 2.0 + 3 + lift, 5, 0, 2 * M_PI);
                                     SetColor(cr, f < 2 ? Hex(0xE0C8A0) : Hex(0x5A3A20));
                                     cairo_fill(cr);
                                 }));
    // The reset button is drawn on the HUD's bar (its y follows the panel), under the
    // instructions' short second line. x 900 keeps it on the bar and off the hint panel in both
    // views: at 840-960 on the wide screen, at 712-832 in 4:3, where this view stands 128 px to
    // the left and the bar ends at 862.
    pieces.push_back(Art("OK", 120, 40, 900, 600, ButtonArt(Hex(0x3A5030), "", false, false, 18)));
    pieces.push_back(Art("OK_HIGHLIGHT", 120, 40, 900, 600, ButtonArt(Hex(0x3A5030), "", true, false, 18)));
    pieces.push_back(Art("OK_PRESSED", 120, 40, 900, 600, ButtonArt(Hex(0x3A5030), "", true, true, 18)));
    // The way back above the Menu panel and left of the ground: its usual place beside the panel
    // lies under the panel in the 4:3 view (this view stands 128 px to the left there).
    Piece back = BackPlaqueAt(170, 540);
    pieces.push_back(back);
    // Only the puzzle draws the reset button, where the panel puts it: left to the scene as well,
    // its three looks stood blank and stacked at their place here until the puzzle first moved them.
    gCloseUps.push_back({scene, "GARDEN", "maze", "G_MAZE", "MAP", "INVISIBLE=OK INVISIBLE=OK_HIGHLIGHT INVISIBLE=OK_PRESSED", "", "Maze", 635, 586, pieces,
                         "  <item name=\"NAV_BACK\" script=\"CURSOR=down\"><action name=\"CLICK\" script=\"NAV=GARDEN\"/></item>\n"});
    Lang("GARDEN_MAZE_SOLVED", "The hedgehog reaches the gold exit and snuffles off under the hedge.");
    // Short enough that its second line ends left of the Reset button on the bar.
    Lang("MAZE_PUZZLE_INSTRUCTIONS", "Lead the hedgehog to the gold exit, top right: click the gravel beside it to step; hold to walk on.");
}

void Escape()
{
    // The vole in the cabbage patch: each click sets a cloche over one bed; the vole runs for the
    // patch's edge along its easiest row, and is caught once it has no free bed beside it.
    const std::string scene = "Garden_Patch";
    PanelBackdrop(scene, 640, 480, Hex(0x4A3A24));
    std::vector<Piece> pieces;
    // The puzzle draws the vole first and the beds over it, and stands the vole 5 pixels left of
    // and 15 above a bed's centre (its shadow's place): each bed is drawn round that point, an
    // edging round a thin layer of frost that the vole shows through. A bed still free stands
    // raised and pale; a cloche lowers it and halves its red and green but not its blue, so the
    // bed's near-white turns to a plain blue glass that stands out on the dark soil.
    pieces.push_back(Art("TILE", 70, 70, -100, -100, [](cairo_t* cr, int w, int h) {
        const double cx = w / 2.0 - 5, cy = h / 2.0 - 15;
        auto hexagon = [&](double rx, double ry) {
            for (int k = 0; k < 6; ++k) {
                const double a = k * M_PI / 3;
                (k ? cairo_line_to : cairo_move_to)(cr, cx + rx * std::cos(a), cy + ry * std::sin(a));
            }
            cairo_close_path(cr);
        };
        hexagon(20, 19);
        SetColor(cr, Hex(0xE0ECFF), 0.35);
        cairo_fill_preserve(cr);
        SetColor(cr, Hex(0x20283A));
        cairo_set_line_width(cr, 5);
        cairo_stroke_preserve(cr);
        SetColor(cr, Hex(0xD8F0FF));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        // The glass's gleam, which only a cloche's blue makes read as glass.
        cairo_arc(cr, cx - 6, cy - 6, 6, M_PI, 1.5 * M_PI);
        SetColor(cr, Hex(0xFFFFFF), 0.8);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    }));
    pieces.push_back(Art("SHADOW", 36, 30, -100, -100, [](cairo_t* cr, int w, int h) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0 + 8);
        cairo_scale(cr, 15, 5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, Hex(0x000000), 0.45);
        cairo_fill(cr);
    }));
    // The puzzle draws the vole's sprite off its shadow by a step for its heading: each sprite
    // is drawn back by that step, so the vole stands over its shadow in the middle of its bed.
    const int stepX[6] = {10, 0, -10, -10, 0, 10}, stepY[6] = {5, 5, 5, -5, -10, -10};
    for (int heading = 0; heading < 6; ++heading)
        for (int f = 0; f < 7; ++f)
            pieces.push_back(Art(Name("MOUSE_" + std::to_string(heading) + "_" + std::to_string(f)), 64, 56, -100, -100,
                                 [heading, f, stepX, stepY](cairo_t* cr, int w, int h) {
                                     // Facing right for headings 0, 1, 5 (down-right, down, up-right).
                                     const double dir = heading == 2 || heading == 3 ? -1 : 1;
                                     const double bob = (f % 2) * 1.5;
                                     const double x = w / 2.0 + stepX[heading], y = h / 2.0 + stepY[heading] + bob;
                                     // The tail, then the body, the head with its ear, the eye and the nose.
                                     cairo_move_to(cr, x - dir * 12, y + 3);
                                     cairo_curve_to(cr, x - dir * 20, y + 6, x - dir * 22, y - 2, x - dir * 26, y + 1);
                                     SetColor(cr, Hex(0x8A6A5A));
                                     cairo_set_line_width(cr, 2);
                                     cairo_stroke(cr);
                                     cairo_save(cr);
                                     cairo_translate(cr, x, y);
                                     cairo_scale(cr, 1.0, 0.62);
                                     cairo_arc(cr, 0, 0, 15, 0, 2 * M_PI);
                                     cairo_restore(cr);
                                     FillVertical(cr, y - 10, y + 10, Hex(0xB09080), Hex(0x5A4034), true);
                                     Outline(cr, 1.5);
                                     cairo_arc(cr, x + dir * 13, y - 3, 7, 0, 2 * M_PI);
                                     FillVertical(cr, y - 10, y + 4, Hex(0xB09080), Hex(0x6A4A3C), true);
                                     Outline(cr, 1.2);
                                     cairo_arc(cr, x + dir * 9, y - 10, 4, 0, 2 * M_PI);
                                     SetColor(cr, Hex(0xE0A0A0));
                                     cairo_fill_preserve(cr);
                                     Outline(cr, 1);
                                     cairo_arc(cr, x + dir * 16, y - 5, 1.6, 0, 2 * M_PI);
                                     SetColor(cr, Hex(0x101010));
                                     cairo_fill(cr);
                                     cairo_arc(cr, x + dir * 20, y - 2, 1.8, 0, 2 * M_PI);
                                     SetColor(cr, Hex(0xD07080));
                                     cairo_fill(cr);
                                 }));
    // The puzzle draws the beds, the shadow and the vole itself wherever they belong; left
    // shown, the scene would draw each sprite again where the puzzle last put it, and a vole
    // that turned would leave a second one standing in the bed it came from.
    // Invisible, not hidden: a hidden sprite loses its alpha, and the puzzle's own drawing of it
    // would show nothing.
    std::string hide = "INVISIBLE=TILE INVISIBLE=SHADOW";
    for (int heading = 0; heading < 6; ++heading)
        for (int f = 0; f < 7; ++f)
            hide += " INVISIBLE=MOUSE_" + std::to_string(heading) + "_" + std::to_string(f);
    gCloseUps.push_back({scene, "GARDEN", "Escape", "G_ESCAPE", "TILE", hide, "", "Patch", 775, 586, pieces, ""});
    Lang("GARDEN_PATCH_SOLVED", "Cloches all round: the vole is penned in and the patch is safe.");
    Lang("ESCAPE_INSTRUCTIONS",
         "Click a free bed to cloche it. After each cloche the vole steps once, straight for the edge by the nearest way with the "
         "fewest cloches. Pen it in: cloche all six beds round it.");
    Lang("ESCAPE_FAILED", "The vole got away into the hedge. It is back in the middle of the patch.");
}

// ---------------------------------------------------------------------------------------------
// The attic's puzzles.

// The digit faces of the suitcase's dials.
Drawing DialFace(const std::string& text)
{
    return [=](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 6);
        FillVertical(cr, 0, h, Hex(0x6A6A70), Hex(0xE8E8EC), false);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.35, 0.35, 0.38);
        cairo_pattern_add_color_stop_rgb(p, 0.5, 0.95, 0.95, 0.92);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.35, 0.38);
        RoundedRect(cr, 2, 2, w - 4, h - 4, 6);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        Outline(cr, 2);
        if (!text.empty()) {
            SelectFont(cr, Face::Serif, 34, true);
            Label(cr, text, w / 2.0, h / 2.0, Hex(0x1A1A20), 0);
        } else {
            for (int i = 0; i < 5; ++i) {
                cairo_move_to(cr, 8, 12 + i * (h - 24) / 4.0);
                cairo_line_to(cr, w - 8, 12 + i * (h - 24) / 4.0);
            }
            cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.5);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
    };
}

void Suitcase()
{
    // A travelling case under the eaves with a seven-dial lock; its luggage tag carries the number.
    const std::string scene = "Attic_Suitcase";
    RoundBackdrop(scene, Hex(0x5A3A24), [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 40, 110, w - 80, h - 190, 24);
        FillVertical(cr, 110, h - 80, Hex(0x8A4A2A), Hex(0x4A2414), true);
        Outline(cr, 4);
        RoundedRect(cr, 125, 182, 380, 180, 10);
        FillVertical(cr, 182, 362, Hex(0xC8B070), Hex(0x7A6030), true);
        Outline(cr, 3);
        cairo_rectangle(cr, 200, 60, 150, 50);
        SetColor(cr, Hex(0x3A2010));
        cairo_set_line_width(cr, 14);
        cairo_stroke(cr);
    });
    std::vector<Piece> pieces;
    for (int v = 0; v < 8; ++v)
        pieces.push_back(Art(Name("DIAL_" + std::to_string(v)), 44, 86, 275, 274, DialFace(std::to_string(v))));
    pieces.push_back(Art("DIAL_BLUR", 44, 86, 275, 274, DialFace("")));
    gCloseUps.push_back({scene, "ATTIC", "suitcase", "A_SUITCASE", "DIAL_BLUR", "", "DIALOG=SUITCASE_OPEN",
                         "Case", 335, 420, pieces, ""});
    Lang("CRYPTEX_INSTRUCTIONS", "Click a dial to turn it to its next number: each reads 0 to 7, then 0 again. Set the seven dials to the owner's number; the blinking dials are rusted fast.");
    Lang("CRYPTEX_FIXED", "That dial is rusted fast.");
    // Short, as it is read over the loft: the card's notches are shown where they are used, in
    // the strongbox's close-up.
    Lang("SUITCASE_OPEN", "Inside the case lies the locksmith's card for the strongbox.");
    Clue("ATTIC", "LUGGAGE_TAG", 90, 60, 615, 555, [](cairo_t* cr, int w, int h) {
        cairo_move_to(cr, 4, h / 2.0);
        cairo_line_to(cr, 22, 4);
        cairo_line_to(cr, w - 4, 4);
        cairo_line_to(cr, w - 4, h - 4);
        cairo_line_to(cr, 22, h - 4);
        cairo_close_path(cr);
        FillVertical(cr, 0, h, Hex(0xE8D8A8), Hex(0xB8A070), true);
        Outline(cr, 1.5);
        // The eyelet and its string, so that it reads as a tag rather than a way sign.
        cairo_arc(cr, 16, h / 2.0, 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0x6A5A3A));
        cairo_fill(cr);
        cairo_arc(cr, 16, h / 2.0, 2, 0, 2 * M_PI);
        SetColor(cr, Hex(0x2A2018));
        cairo_fill(cr);
        cairo_move_to(cr, 16, h / 2.0);
        cairo_curve_to(cr, 8, h / 2.0 - 10, 6, 10, 2, 2);
        SetColor(cr, Hex(0xD8C8A0));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 12, true);
        Label(cr, "3516024", w / 2.0 + 8, h / 2.0 - 6, Hex(0x2A1A40), 0);
        SelectFont(cr, Face::Serif, 9, false, true);
        Label(cr, "E. Marrow", w / 2.0 + 8, h / 2.0 + 11, Hex(0x4A3A30), 0);
    },
         "Tied to the case's handle: 'E. Marrow, keeper. No. 3516024.'");
}

void Picklock()
{
    // The keeper's strongbox: five spring pins to be lifted in turn, each to its notch.
    const std::string scene = "Attic_Strongbox";
    const Drawing box = [](cairo_t* cr, int w, int) {
        // Tall enough for a pin lifted four notches (its top then at 100).
        cairo_rectangle(cr, 110, 86, w - 220, 294);
        FillVertical(cr, 86, 380, Hex(0x8A8A90), Hex(0x3A3A40), true);
        Outline(cr, 4);
        // The notches each pin may stop at.
        for (int i = 0; i < 5; ++i)
            for (int n = 0; n < 5; ++n) {
                cairo_move_to(cr, 140 + 60 * i, 360 - 30 * n);
                cairo_line_to(cr, 150 + 60 * i, 360 - 30 * n);
            }
        SetColor(cr, Hex(0xF0E0A0));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
    RoundBackdrop(scene, Hex(0x3A3A40), box);
    const Drawing pin = [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 2, 2, w - 4, h - 4, 6);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.5, 0.4, 0.2);
        cairo_pattern_add_color_stop_rgb(p, 0.5, 0.95, 0.85, 0.5);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.35, 0.15);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        Outline(cr, 2);
    };
    std::vector<Piece> pieces;
    for (int i = 0; i < 5; ++i)
        pieces.push_back(Art(Name("BAR" + std::to_string(i + 1)), 36, 140, 155 + 60 * i + 20, 290, pin));
    // The pick rests at the disc's left edge: 80 wide, all of it lies outside the disc there (at
    // 120 its tip stuck out over the rim), and at work its tip still reaches the pin.
    pieces.push_back(Art("picklock", 80, 24, -43, 305, [](cairo_t* cr, int w, int h) {
        cairo_move_to(cr, 4, h / 2.0);
        cairo_line_to(cr, w - 20, h / 2.0);
        cairo_line_to(cr, w - 6, 4);
        SetColor(cr, Hex(0xC8C8D0));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }));
    // The box with every pin at its notch, a pin set at level L standing 30 L px below the top
    // one: a skip leaves the pins where they stood, so the skip shows this over them and the
    // close-up zooms out opened, as a solution leaves it.
    const Piece pinsSet = Art("PINS_SET", 330, 294, 275, 233, [box, pin](cairo_t* cr, int, int) {
        cairo_save(cr);
        cairo_translate(cr, -110, -86);
        RoundBackdropArt(Hex(0x3A3A40), box)(cr, 550, 550);
        for (int i = 0; i < CPicklock::kBars; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 157 + 60 * i, 100 + 30 * CPicklock::kCode[i]);
            pin(cr, 36, 140);
            cairo_restore(cr);
        }
        cairo_restore(cr);
    });
    // The locksmith's card from the case, laid under the pins once the case is open: each pin's
    // notches stand under it, so the card is read where it is used.
    const Piece card = Art("LOCKSMITH_CARD", 300, 60, 295, 430, [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 3, 3, w - 6, h - 6, 4);
        FillVertical(cr, 3, h - 3, Hex(0xF2E8CC), Hex(0xD4C49C), true);
        Outline(cr, 1.5);
        SelectFont(cr, Face::Serif, 12, false, true);
        Label(cr, "Locksmith's card: notches to lift each pin", w / 2.0, 15, Hex(0x3A2A1A), 0);
        SelectFont(cr, Face::Serif, 22, true);
        for (int i = 0; i < CPicklock::kBars; ++i)
            Label(cr, std::to_string(4 - CPicklock::kCode[i]), 30 + 60 * i, 40, Hex(0x2A1A40), 0);
    });
    // A game saved before the box had these pictures has no state for them, which reads as shown:
    // entering hides each again while it does not belong.
    gCloseUps.push_back({scene, "ATTIC", "picklock", "A_PICKLOCK", "BAR1", "IFCLEAR=A_PICKLOCK HIDENOW=PINS_SET",
                         "DIALOG=STRONGBOX_OPEN", "Strongbox", 475, 420, pieces, "",
                         "    <action name=\"SKIP\" script=\"SHOWNOW=PINS_SET\"/>\n"
                         "    <action name=\"ENTER\" script=\"IFCLEAR=A_PICKLOCK HIDENOW=PINS_SET IFCLEAR=A_SUITCASE "
                         "HIDENOW=LOCKSMITH_CARD IFSET=A_SUITCASE SHOWNOW=LOCKSMITH_CARD\"/>\n",
                         "", false, {pinsSet, card}});
    Lang("PICKLOCK_INSTRUCTIONS", "Drag each pin up in turn, from the left, by the notches on the locksmith's card (it lies in the keeper's case). One wrong pin drops them all.");
    Lang("STRONGBOX_OPEN", "The strongbox lid springs up. The keeper kept nothing in it but a pressed garden flower, and you leave it lying there.");
}

void Chain()
{
    // A key threaded on a chain that winds over the loft's beam; drawn along every link to the end.
    const std::string scene = "Attic_Chain";
    CChain path(nullptr);
    const std::vector<ChainPoint> corners = path.Vertices();
    PanelBackdrop(scene, 640, 480, Hex(0x6A5038), [corners](cairo_t* cr, int, int) {
        for (size_t i = 0; i < corners.size(); ++i)
            (i ? cairo_line_to : cairo_move_to)(cr, corners[i].x, corners[i].y);
        SetColor(cr, Hex(0x2A2A2A));
        cairo_set_line_width(cr, 16);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        const double dash[] = {12, 6};
        cairo_set_dash(cr, dash, 2, 0);
        SetColor(cr, Hex(0x9A9AA0));
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        Glow(cr, corners.back().x, corners.back().y, 30, Hex(0xFFE090), 0.8);
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("KEY_TOP", 60, 30, 113, 36, [](cairo_t* cr, int w, int h) { Key(cr, w, h); }));
    pieces.push_back(Art("KEY_BOTTOM", 60, 30, 113, 36, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w * 0.25, h / 2.0, 5, 0, 2 * M_PI);
        SetColor(cr, Hex(0x7A5A20));
        cairo_fill(cr);
    }));
    gCloseUps.push_back({scene, "ATTIC", "chain", "A_CHAIN", "KEY_TOP", "", "", "Chain", 615, 420, pieces, ""});
    Lang("ATTIC_CHAIN_SOLVED", "The key slides off the chain's end and hangs still on the beam.");
    Lang("CHAIN_INSTRUCTIONS", "Draw the key along the chain, link by link, to its end. Let go or stray and it slides back.");
}

// The money box's puzzle is never skipped and its carrier is the grooves' picture: its hint marks
// the coins still to guide.
const char* const kCoinsLeft = "COIN1;COIN2;COIN3";

void CoinBox()
{
    // A money box with a maze lid: three coins guided along its grooves to the slot at the close-up's middle.
    // As with the fish box's catch, every groove runs only left and up, where a coin keeps pace
    // with a player's drag: all three start below and right of the slot.
    const std::string scene = "Attic_MoneyBox";
    const std::vector<std::vector<Point>> routes = {{{450, 450}, {450, 390}, {350, 390}, {350, 275}, {275, 275}},
                                                    {{470, 330}, {410, 330}, {410, 275}, {350, 275}},
                                                    {{395, 472}, {320, 472}, {320, 430}, {275, 430}, {275, 275}}};
    const auto grooves = [routes](cairo_t* cr, Rgb c, double width) {
        for (const auto& r : routes)
            Groove(cr, r, width, c);
    };
    RoundBackdrop(scene, Hex(0x4A3A5A), [grooves](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 50, 90, w - 100, h - 150, 20);
        FillVertical(cr, 90, h - 60, Hex(0x8A6A9A), Hex(0x3A2A4A), true);
        Outline(cr, 3);
        grooves(cr, Hex(0x1A1020), 40);
        grooves(cr, Hex(0x2A2030), 30);
        cairo_rectangle(cr, 255, 268, 40, 14);
        SetColor(cr, Hex(0x050308));
        cairo_fill(cr);
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("path", 550, 550, 275, 275, [grooves](cairo_t* cr, int, int) { grooves(cr, Hex(0xFFFFFF), 34); }));
    std::string actions;
    std::string all;
    for (int i = 0; i < 3; ++i) {
        const std::string coin = "COIN" + std::to_string(i + 1);
        pieces.push_back(Art(Name(coin), 30, 30, int(routes[size_t(i)][0].x), int(routes[size_t(i)][0].y), [](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
            FillVertical(cr, 0, h, Hex(0xFFE080), Hex(0xB08020), true);
            Outline(cr, 1.5);
        }));
        all += " IFSET=CB_" + coin;
    }
    // Each coin that reaches the slot drops in; the third one opens the box.
    for (int i = 0; i < 3; ++i) {
        const std::string coin = "COIN" + std::to_string(i + 1);
        actions += "    <action name=\"SOLVED_" + coin + "\" script=\"SET=CB_" + coin + " HIDE=" + coin + all + " {DONE}\"/>\n";
    }
    // The money box's puzzle has no instructions of its own for the panel: its help is said as
    // the player comes in, until the box is open.
    actions += "    <action name=\"ENTER\" script=\"IFCLEAR=A_COINBOX TIP=MONEYBOX_HELP\"/>\n";
    gCloseUps.push_back({scene, "ATTIC", "CoinBox", "A_COINBOX", "path", "", "DIALOG=MONEYBOX_OPEN", "Money box", 755, 420,
                         pieces, "", actions});
    // The slot is the close-up's middle, but the grooves all lie below and right of it, so the
    // help says which way it lies rather than calling it the middle; one line, clear of the rim.
    Lang("MONEYBOX_HELP", "Drag each coin left and up along its groove into the slot.");
    Lang("MONEYBOX_OPEN", "The third coin drops and the money box's lid springs open. Empty but for a child's drawing of the lighthouse, lit.");
}

void Trash()
{
    // A rain barrel of garden junk, seen from above; the thing the keeper dropped is at the bottom.
    // The puzzle keeps a piece's centre within 205 px of the middle: the barrel's rim starts 51
    // px further out, and no piece reaches further than that from its centre, so junk set down
    // lies inside the barrel (at a rim of 230 and pieces up to 150 wide, it lay across the rim).
    const std::string scene = "Attic_Barrel";
    constexpr int kRimInside = 256;
    RoundBackdrop(scene, Hex(0x3A2A1A), [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, kRimInside + 6, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0x5A4028), Hex(0x2A1A0C), true);
        SetColor(cr, Hex(0x1A100A));
        cairo_set_line_width(cr, 12);
        cairo_stroke(cr);
        // The staves of the inner wall, going down into the dark.
        for (int i = 0; i < 36; ++i) {
            const double a = i * M_PI / 18;
            cairo_move_to(cr, w / 2.0 + (kRimInside - 22) * std::cos(a), h / 2.0 + (kRimInside - 22) * std::sin(a));
            cairo_line_to(cr, w / 2.0 + kRimInside * std::cos(a), h / 2.0 + kRimInside * std::sin(a));
        }
        cairo_set_source_rgba(cr, 0.08, 0.05, 0.02, 0.6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("SPOOL", 70, 70, 275, 275, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 3, 0, 2 * M_PI);
        FillVertical(cr, 0, h, Hex(0xE0C070), Hex(0x8A6A20), true);
        Outline(cr, 2);
        cairo_arc(cr, w / 2.0, h / 2.0, w / 4.0, 0, 2 * M_PI);
        SetColor(cr, Hex(0xC03020));
        cairo_fill(cr);
    }));
    const Rgb junkColours[5] = {Hex(0x6A7A5A), Hex(0x8A5A3A), Hex(0x5A5A6A), Hex(0x7A6A3A), Hex(0x4A6A7A)};
    for (int i = 0; i < 5; ++i) {
        const Rgb c = junkColours[i];
        // At most 104 x 64: an oval reaches 49 px from its centre, a rounded block 50.
        const int w = 88 + 4 * i, h = 56 + 4 * (i % 3);
        // Heaped over the spool, each piece a little aside from the last.
        const int at[5][2] = {{245, 255}, {305, 265}, {265, 305}, {300, 300}, {275, 280}};
        pieces.push_back(Art(Name("JUNK_" + std::to_string(i + 1)), w, h, at[i][0], at[i][1], [c, i](cairo_t* cr, int pw, int ph) {
            if (i % 2) {
                RoundedRect(cr, 3, 3, pw - 6, ph - 6, 10);
            } else {
                cairo_save(cr);
                cairo_translate(cr, pw / 2.0, ph / 2.0);
                cairo_scale(cr, pw / 2.0 - 3, ph / 2.0 - 3);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
            }
            FillVertical(cr, 0, ph, Lighter(c, 0.2), Darker(c, 0.3), true);
            Outline(cr, 2);
        }));
    }
    gCloseUps.push_back({scene, "ATTIC", "Trash", "A_BARREL", "JUNK_1", "", "DIALOG=BARREL_SPOOL", "Barrel", 895, 420, pieces,
                         "  <item name=\"SPOOL\"><action name=\"CLICK\" script=\"HIDE=SPOOL {DONE}\"/></item>\n",
                         "    <action name=\"ENTER\" script=\"IFCLEAR=A_BARREL TIP=BARREL_HELP\"/>\n"});
    Lang("BARREL_HELP", "Find what lies at the bottom, under the junk: click a piece to lift it and again to set it aside, then click what you find.");
    Lang("BARREL_SPOOL", "At the bottom of the barrel: a spool of the lamp's wick, dry and whole, kept for the day the lamp needs a new one.");
}

void VScroll()
{
    // The ladder to the loft's top beam: the view climbs and comes down by the arrows; a swallows'
    // nest on the beam holds what the keeper hid.
    const std::string scene = "Attic_Ladder";
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 1280, 1600, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x1A120C), Hex(0x5A4030));
        for (int x = 0; x < w; x += 64) {
            cairo_rectangle(cr, x, 0, 2, h);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_fill(cr);
        }
        // The top beam, the ladder up to it.
        cairo_rectangle(cr, 0, 300, w, 60);
        FillVertical(cr, 300, 360, Hex(0x7A5A38), Hex(0x3A2414));
        for (int side = 0; side < 2; ++side) {
            cairo_rectangle(cr, 560 + side * 140, 330, 18, h - 330);
            FillVertical(cr, 330, h, Hex(0x8A6A44), Hex(0x4A341C));
        }
        for (int y = 400; y < h; y += 70) {
            cairo_rectangle(cr, 570, y, 140, 12);
            SetColor(cr, Hex(0x6A4A2A));
            cairo_fill(cr);
        }
        cairo_rectangle(cr, 0, h - 120, w, 120);
        FillVertical(cr, h - 120, h, Hex(0x6A5038), Hex(0x3A2A18));
    });
    std::vector<Piece> pieces;
    pieces.push_back(Art("LOOK_UP", 90, 90, 900, 1300, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0x000000), 0.5);
        cairo_fill(cr);
        cairo_scale(cr, 2.5, 2.5);
        DirectionArrow(cr, int(w / 2.5), int(h / 2.5), -M_PI / 2);
    }));
    pieces.push_back(Art("LOOK_DOWN", 90, 90, 900, 580, [](cairo_t* cr, int w, int h) {
        cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 4, 0, 2 * M_PI);
        SetColor(cr, Hex(0x000000), 0.5);
        cairo_fill(cr);
        cairo_scale(cr, 2.5, 2.5);
        DirectionArrow(cr, int(w / 2.5), int(h / 2.5), M_PI / 2);
    }));
    pieces.push_back(Art("SWALLOW", 60, 30, 700, 200, [](cairo_t* cr, int w, int h) {
        cairo_move_to(cr, 4, h / 2.0);
        cairo_curve_to(cr, w * 0.3, 2, w * 0.5, h * 0.4, w * 0.5, h / 2.0);
        cairo_curve_to(cr, w * 0.5, h * 0.4, w * 0.7, 2, w - 4, h / 2.0);
        cairo_curve_to(cr, w * 0.7, h * 0.3, w * 0.5, h * 0.6, w * 0.5, h - 4);
        cairo_curve_to(cr, w * 0.5, h * 0.6, w * 0.3, h * 0.3, 4, h / 2.0);
        SetColor(cr, Hex(0x1A1A2A));
        cairo_fill(cr);
    }));
    pieces.push_back(Art("NEST", 160, 90, 420, 290, [](cairo_t* cr, int w, int h) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h * 0.6);
        cairo_scale(cr, w / 2.0 - 4, h * 0.38);
        cairo_arc(cr, 0, 0, 1, 0, M_PI);
        cairo_restore(cr);
        FillVertical(cr, h * 0.2, h, Hex(0x9A7A4A), Hex(0x4A3418), true);
        Outline(cr, 2);
        for (int i = 0; i < 14; ++i) {
            cairo_move_to(cr, 10 + Hash(i * 3) * (w - 20), h * 0.6);
            cairo_line_to(cr, 10 + Hash(i * 3 + 1) * (w - 20), h * (0.7 + 0.25 * Hash(i * 3 + 2)));
        }
        cairo_set_source_rgba(cr, 0.2, 0.12, 0.05, 0.6);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // What the message tells of: a brass key wrapped in dark oilcloth, its bow out of the
        // bundle's end so that it reads as a key.
        cairo_arc(cr, w * 0.68, h * 0.44, 9, 0, 2 * M_PI);
        cairo_arc_negative(cr, w * 0.68, h * 0.44, 4.5, 2 * M_PI, 0);
        FillVertical(cr, h * 0.3, h * 0.55, Hex(0xF0D070), Hex(0x9A7020), true);
        Outline(cr, 1.2);
        cairo_rectangle(cr, w * 0.6, h * 0.44 - 3, 10, 6);
        FillVertical(cr, h * 0.4, h * 0.5, Hex(0xE8C860), Hex(0x9A7020), true);
        Outline(cr, 1);
        cairo_move_to(cr, w * 0.28, h * 0.58);
        cairo_curve_to(cr, w * 0.26, h * 0.36, w * 0.34, h * 0.3, w * 0.44, h * 0.32);
        cairo_line_to(cr, w * 0.62, h * 0.34);
        cairo_curve_to(cr, w * 0.66, h * 0.4, w * 0.66, h * 0.52, w * 0.62, h * 0.6);
        cairo_close_path(cr);
        FillVertical(cr, h * 0.3, h * 0.6, Hex(0x5A6A3A), Hex(0x2A3418), true);
        Outline(cr, 1.5);
        // The oilcloth's folds and the string round it.
        cairo_move_to(cr, w * 0.36, h * 0.34);
        cairo_line_to(cr, w * 0.4, h * 0.58);
        cairo_move_to(cr, w * 0.52, h * 0.33);
        cairo_line_to(cr, w * 0.5, h * 0.6);
        SetColor(cr, Hex(0xC8B890));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_move_to(cr, w * 0.32, h * 0.42);
        cairo_line_to(cr, w * 0.6, h * 0.46);
        SetColor(cr, Hex(0x8A9A60), 0.7);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }));
    // On the wall above the Menu panel, seen before the view climbs and once it is back down: by
    // the panel (its usual place) it lay under the panel in the 4:3 view, which stands 128 px to
    // the left.
    Piece back = BackPlaqueAt(170, 540 + 800);
    pieces.push_back(back);
    gCloseUps.push_back({scene, "ATTIC", "VScroll", "A_LADDER", "SWALLOW", "", "DIALOG=LADDER_NEST", "Ladder", 195, 420, pieces,
                         "  <item name=\"LOOK_UP\" script=\"CURSOR=up\"><action name=\"CLICK\" script=\"CMD=1\"/></item>\n"
                         "  <item name=\"LOOK_DOWN\" script=\"CURSOR=down\"><action name=\"CLICK\" script=\"CMD=0\"/></item>\n"
                         "  <item name=\"NEST\"><action name=\"CLICK\" script=\"{DONE} CMD=0\"/></item>\n"
                         "  <item name=\"NAV_BACK\" script=\"CURSOR=down\"><action name=\"CLICK\" script=\"NAV=ATTIC\"/></item>\n"});
    Lang("LADDER_NEST", "In the swallows' nest on the top beam lies a brass spare key to the lamp room, wrapped in oilcloth. The lamp room stands open: the key stays with the swallows.");
}

const Rgb kPlateColours[3] = {Hex(0x40A040), Hex(0xD03030), Hex(0x3060D0)};
// How far above and below a plate its picture takes clicks: the length of a peg above one plate.
constexpr int kPegReach = 80;

// A plate seen from the front, in a colour.
Drawing PlateArt(Rgb c)
{
    return [c](cairo_t* cr, int w, int h) {
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0);
        cairo_scale(cr, w / 2.0 - 2, h / 2.0 - 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        FillVertical(cr, 0, h, Lighter(c, 0.4), Darker(c, 0.3), true);
        Outline(cr, 1.5);
        cairo_save(cr);
        cairo_translate(cr, w / 2.0, h / 2.0 - 2);
        cairo_scale(cr, w / 3.0, h / 4.0);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, Hex(0xFFFFFF), 0.35);
        cairo_fill(cr);
    };
}

void Plates()
{
    // The dresser behind a curtain: six pegs of plates to be restacked as the sampler shows.
    const std::string scene = "Attic_Dresser";
    const int pegs[6][2] = {{136, 156}, {327, 156}, {521, 156}, {136, 372}, {327, 372}, {521, 372}};
    PanelBackdrop(scene, 640, 480, Hex(0x6A4A30), [pegs](cairo_t* cr, int w, int) {
        for (int row = 0; row < 2; ++row) {
            cairo_rectangle(cr, 20, 170 + 216 * row, w - 40, 16);
            FillVertical(cr, 170 + 216 * row, 186 + 216 * row, Hex(0x9A7048), Hex(0x4A2A14));
        }
        for (const auto& p : pegs) {
            cairo_rectangle(cr, p[0] - 4, p[1] - 90, 8, 100);
            FillVertical(cr, p[1] - 90, p[1] + 10, Hex(0xC8A068), Hex(0x6A4A20));
        }
    });
    std::vector<Piece> pieces;
    const char* names[3] = {"PLATE_GREEN", "PLATE_RED", "PLATE_BLUE"};
    // The puzzle finds the peg clicked by the plate picture at the peg's top: each picture carries
    // a clear band (faint enough never to show) up and down its peg, so that a click on the bare
    // peg above a stack, or on an empty peg, takes it as a click on the stack. A plain plate took
    // only clicks on the top plate itself, and a click on the peg lifted nothing.
    for (int c = 0; c < 3; ++c)
        pieces.push_back(Art(names[c], 120, 24 + 2 * kPegReach, -200, -200, [c](cairo_t* cr, int w, int h) {
            cairo_rectangle(cr, w / 2.0 - 30, 0, 60, h);
            cairo_set_source_rgba(cr, 0, 0, 0, 2.0 / 255);
            cairo_fill(cr);
            cairo_translate(cr, 0, kPegReach);
            PlateArt(kPlateColours[c])(cr, w, 24);
        }));
    // Drawn aside, the curtain is squeezed to a tenth of its width at the left edge, where it
    // stays: so it carries no writing (squeezed, that showed as a stray smear) and its folds and
    // tie cord read as a curtain gathered there. The close-up's tip says to click it.
    pieces.push_back(Art("CLOTH", 600, 460, 320, 240, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        FillVertical(cr, 0, h, Hex(0x8A2A3A), Hex(0x4A1020));
        for (int x = 10; x < w; x += 40) {
            cairo_rectangle(cr, x, 0, 16, h);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
            cairo_fill(cr);
        }
        // The rod it hangs from and the cord that ties it back.
        cairo_rectangle(cr, 0, 0, w, 12);
        FillVertical(cr, 0, 12, Hex(0xE0C070), Hex(0x7A5A20));
        cairo_rectangle(cr, 0, h * 0.55, w, 10);
        FillVertical(cr, h * 0.55, h * 0.55 + 10, Hex(0xF0D080), Hex(0x8A6A20));
    }));
    // The plate pictures are the puzzle's to draw. Left to the scene, the one the puzzle moves
    // onto a peg to test a click stayed drawn there: a lifted plate seemed never to leave its
    // stack. Invisible, not hidden, as the puzzle's own drawing and hit test need their alpha.
    // The sampler: each peg's stack, bottom first, stitched in the plates' colours.
    const int* const targets = CPlates::kTargets;
    // A copy of the wall's sampler pinned under the lower shelf, left of the done plate: the
    // loft's own lies under the close-up, and eighteen plates are too many to carry in mind.
    // It comes out with the plates, as the curtain is drawn aside.
    const Piece copy = Art("DRESSER_SAMPLER", 300, 64, 270, 436, [targets](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 3, 3, w - 6, h - 6);
        FillVertical(cr, 3, h - 3, Hex(0xF2E8D0), Hex(0xD8CCB0), true);
        SetColor(cr, Hex(0x6A4A20));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        for (int k = 0; k < 6; ++k)
            for (int s = 0; s < 3; ++s) {
                const double x = 50 + 100 * (k % 3), y = 26 + 28 * (k / 3) - 6.5 * s;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 22, 4.5);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                SetColor(cr, kPlateColours[targets[3 * k + s]]);
                cairo_fill_preserve(cr);
                SetColor(cr, Hex(0x2A1A0A), 0.6);
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
    });
    gCloseUps.push_back({scene, "ATTIC", "Plates", "A_PLATES", "PLATE_GREEN",
                         "INVISIBLE=PLATE_GREEN INVISIBLE=PLATE_RED INVISIBLE=PLATE_BLUE", "", "Dresser", 1035, 420, pieces,
                         "  <item name=\"CLOTH\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"SET=CURTAIN_OPEN SHOW=DRESSER_SAMPLER\"/></item>\n",
                         "    <action name=\"ENTER\" script=\"IFCLEAR=CURTAIN_OPEN TIP=DRESSER_CURTAIN IFCLEAR=CURTAIN_OPEN "
                         "HIDENOW=DRESSER_SAMPLER IFSET=CURTAIN_OPEN SHOWNOW=DRESSER_SAMPLER\"/>\n",
                         "", false, {copy}});
    Lang("ATTIC_DRESSER_SOLVED", "The plates stand on their pegs as the sampler shows.");
    Lang("DRESSER_CURTAIN", "A curtain hangs over the dresser. Click it to draw it aside.");
    Lang("PLATES_INSTRUCTIONS", "Restack the plates as the sampler below them shows: click a peg to lift its top plate, then another peg to set it down. A peg holds five plates at most.");
    Lang("PLATES_TOOMUCH", "No more plates fit on that peg: five at most.");
    // High on the wall: a new clue's card rests at the middle of the view (the scene's 640, 320,
    // 240 x 92), and at 240 the sampler's lower row stood under it.
    Clue("ATTIC", "SAMPLER", 150, 120, 600, 200, [targets](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 4, 4, w - 8, h - 8);
        FillVertical(cr, 4, h - 4, Hex(0xF2E8D0), Hex(0xD8CCB0), true);
        SetColor(cr, Hex(0x6A4A20));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
        for (int k = 0; k < 6; ++k)
            for (int s = 0; s < 3; ++s) {
                const double x = 30 + 45 * (k % 3), y = 46 + 56 * (k / 3) - 10 * s;
                cairo_save(cr);
                cairo_translate(cr, x, y);
                cairo_scale(cr, 18, 5);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                SetColor(cr, kPlateColours[targets[3 * k + s]]);
                cairo_fill(cr);
            }
    },
         "Stitched by the keeper's wife: six stacks of green, red and blue plates, three to a peg, as the dresser should hold them.");
}

void BarnDoor()
{
    // The hay door's bolts: bars slide along their length inside the frame until the long bolt
    // (BLOCK_1) runs out at the right and the door is free.
    const std::string scene = "Attic_HayDoor";
    PanelBackdrop(scene, 640, 480, Hex(0x5A3A20), [](cairo_t* cr, int, int) {
        cairo_rectangle(cr, 152, 67, 345, 332);
        FillVertical(cr, 67, 399, Hex(0x3A2414), Hex(0x1A0E06), true);
        SetColor(cr, Hex(0xA08050));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        // The gap the bolt leaves by.
        cairo_rectangle(cr, 494, 67 + 110, 20, 55);
        SetColor(cr, Hex(0x0A0604));
        cairo_fill(cr);
        DirectionArrow(cr, 1100, 2 * (67 + 110) + 55, 0);
    });
    struct Bar {
        const char* name;
        int w, h, x, y;
        Rgb c;
    };
    const Bar bars[] = {{"BLOCK_1", 112, 52, 209, 204, Hex(0xC8A040)}, {"BLOCK_2", 54, 108, 351, 177, Hex(0x8A6A48)},
                        {"BLOCK_3", 54, 163, 465, 149, Hex(0x7A5A3A)}, {"BLOCK_4", 112, 52, 323, 314, Hex(0x8A6A48)},
                        {"BLOCK_5", 54, 108, 180, 287, Hex(0x7A5A3A)}};
    std::vector<Piece> pieces;
    // The puzzle's own Reset (every bar home at once, no question), beside the frame's Restart
    // (a new puzzle, asked first). On the HUD's bar (its y follows the panel, 45 px below its
    // middle), inside the help panel's right end between the help's text and the panel's edge:
    // x 630 is 950 on the wide screen (the picture stands at 320) and 822 in the 4:3 view (at
    // 192), where that gap is 66 wide. 28 px tall, so that it ends above the panel's bottom edge
    // (at 40 it sat on the edge, and in the 4:3 view at 64 wide on the corner).
    pieces.push_back(Art("OK", 56, 28, 630, 440, ButtonArt(Hex(0x5A4030), "", false, false, 18)));
    pieces.push_back(Art("OK_HIGHLIGHT", 56, 28, 630, 440, ButtonArt(Hex(0x5A4030), "", true, false, 18)));
    pieces.push_back(Art("OK_PRESSED", 56, 28, 630, 440, ButtonArt(Hex(0x5A4030), "", true, true, 18)));
    for (const Bar& b : bars) {
        const Rgb c = b.c;
        pieces.push_back(Art(b.name, b.w, b.h, b.x, b.y, [c](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 2, 2, w - 4, h - 4, 6);
            FillVertical(cr, 0, h, Lighter(c, 0.25), Darker(c, 0.3), true);
            Outline(cr, 2);
            for (int i = 0; i < 2; ++i) {
                cairo_arc(cr, w > h ? 14 + i * (w - 28) : w / 2.0, w > h ? h / 2.0 : 14 + i * (h - 28), 4, 0, 2 * M_PI);
                SetColor(cr, Hex(0x2A2A2A));
                cairo_fill(cr);
            }
        }));
    }
    gCloseUps.push_back({scene, "ATTIC", "barndoor", "A_BARNDOOR", "BLOCK_5", "", "DISABLE=BLOCK_1", "Hay door", 895, 550, pieces,
                         ""});
    Lang("ATTIC_HAYDOOR_SOLVED", "The long bolt runs out of the frame and the hay door swings open on the night air.");
    Lang("BARN_PUZZLE_INSTRUCTIONS", "Slide the bars along their length until the long bolt can run out of the frame to the right.");
}

// A scene whose objects each have a picture of their own instead of a shared atlas (the
// telescope pans its picture by the picture's own size).
void WriteLooseScene(const std::string& scene, const std::vector<Piece>& pieces)
{
    std::string text = "; written by " + gTool + "\n";
    for (const Piece& p : pieces)
        text += "rect 0 0 " + std::to_string(p.w) + " " + std::to_string(p.h) + "\n";
    for (size_t i = 0; i < pieces.size(); ++i)
        text += std::string("name ") + pieces[i].name + " " + std::to_string(i) + "\n";
    for (const Piece& p : pieces)
        text += std::string("object ") + p.name + " " + std::to_string(p.x) + " " + std::to_string(p.y) + " 0 100 0 0\n";
    WriteText("Data/" + scene + "/" + scene + ".txt", text);
    for (const Piece& p : pieces)
        WriteDrawing("Data/" + scene + "/" + p.name + ".png", p.w, p.h, p.art);
    gScenes.push_back(scene);
}

// The far shore seen through the telescope, 2000 x 1000; the wrecker's lamp the keeper watched
// for stands at (362, 373).
void FarShore(cairo_t* cr, int w, int h)
{
    DuskSeaAndSky(cr, w, h, h * 0.45, true);
    cairo_move_to(cr, 0, h * 0.45);
    for (int i = 0; i <= 40; ++i)
        cairo_line_to(cr, w * i / 40.0, h * (0.36 + 0.07 * Hash(i * 7 + 3)));
    cairo_line_to(cr, w, h * 0.45);
    cairo_close_path(cr);
    FillVertical(cr, h * 0.3, h * 0.45, Hex(0x2A2A36), Hex(0x14141C));
    // The old lighthouse stands dark: the only light on that shore is the wrecker's lamp, which a
    // lit tower beside it drew the eye from. The lamp stands a lens' width left of it, as the
    // keeper's note says, at the same height on the shore.
    Lighthouse(cr, 760, h * 0.44, 160, false);
    // The wrecker's lamp on the point, a headland reaching out under it.
    cairo_move_to(cr, 250, h * 0.45);
    cairo_curve_to(cr, 300, 420, 330, 425, 362, 428);
    cairo_curve_to(cr, 400, 425, 430, 430, 470, h * 0.45);
    cairo_close_path(cr);
    SetColor(cr, Hex(0x14141C));
    cairo_fill(cr);
    cairo_rectangle(cr, 352, 373, 20, 60);
    SetColor(cr, Hex(0x1A1410));
    cairo_fill(cr);
    Glow(cr, 362, 373, 40, Hex(0xFF6030), 0.9);
}

constexpr int kTelescopeButton = 32;

void Telescope()
{
    // The telescope at the loft's gable window: pan the view across the far shore until the
    // wrecker's lamp the keeper wrote of sits in the middle.
    const std::string scene = "Attic_Telescope";
    WriteDrawing("Data/" + scene + "/" + scene + "_bg.png", 640, 480, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        SetColor(cr, Hex(0x000000));
        cairo_fill(cr);
    });
    auto arrow = [](double angle, bool pressed) {
        return [angle, pressed](cairo_t* cr, int w, int h) {
            cairo_arc(cr, w / 2.0, h / 2.0, w / 2.0 - 2, 0, 2 * M_PI);
            FillVertical(cr, 0, h, pressed ? Hex(0x8A6A30) : Hex(0xC8A860), pressed ? Hex(0x4A3410) : Hex(0x6A4A20), true);
            Outline(cr, 2);
            DirectionArrow(cr, w, h, angle);
        };
    };
    std::vector<Piece> pieces;
    // The glass starts on the dark lighthouse (the picture's 760, 400 under the cross), so that
    // the lamp left of it is a short swing away.
    pieces.push_back(Art("WALL", 2000, 1000, 560, 340, [](cairo_t* cr, int w, int h) { FarShore(cr, w, h); }));
    pieces.push_back(Art("EYEPIECE", 640, 480, 320, 240, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_arc_negative(cr, w / 2.0, h / 2.0, 220, 2 * M_PI, 0);
        SetColor(cr, Hex(0x050505));
        cairo_fill(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, 220, 0, 2 * M_PI);
        SetColor(cr, Hex(0x3A3028));
        cairo_set_line_width(cr, 8);
        cairo_stroke(cr);
        cairo_move_to(cr, w / 2.0 - 14, h / 2.0);
        cairo_line_to(cr, w / 2.0 + 14, h / 2.0);
        cairo_move_to(cr, w / 2.0, h / 2.0 - 14);
        cairo_line_to(cr, w / 2.0, h / 2.0 + 14);
        SetColor(cr, Hex(0xFFFFFF), 0.5);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }));
    const struct {
        const char* rest;
        const char* pressed;
        double angle;
        int x, y;
    } buttons[] = {{"UU", "UP", -M_PI / 2, 584, 388}, {"DU", "DP", M_PI / 2, 584, 460},
                   {"RU", "RP", 0, 620, 424},          {"LU", "LP", M_PI, 548, 424}};
    // A small cross in the black of the bottom right corner, where the lens curves away: every
    // button 4 px inside the panel and some 50 px clear of the rim (at 40 px wide the right one
    // sat on the panel's edge and the left one against the rim).
    for (const auto& b : buttons)
        pieces.push_back(Art(b.rest, kTelescopeButton, kTelescopeButton, b.x, b.y, arrow(b.angle, false)));
    for (const auto& b : buttons)
        pieces.push_back(Art(b.pressed, kTelescopeButton, kTelescopeButton, b.x, b.y, arrow(b.angle, true)));
    WriteLooseScene(scene, pieces);
    // The hint points at the arrow that swings the glass towards the lamp from where it starts
    // (the eyepiece, the puzzle's carrier, covers the whole view).
    gCloseUps.push_back({scene, "ATTIC", "telescope", "A_TELESCOPE", "EYEPIECE", "", "DIALOG=TELESCOPE_LAMP", "Telescope", 1035, 550,
                         {}, "", "    <action name=\"ENTER\" script=\"IFCLEAR=A_TELESCOPE TIP=TELESCOPE_HELP\"/>\n", "LU"});
    // The glass stays on the lamp a while before the close-up leaves: it reports the lamp as it
    // swings into the lens, and leaving at once, the light was never seen.
    gCloseUps.back().hold = "1.6";
    // One line in the 4:3 view too: a second one ran over the close-up's frame.
    Lang("TELESCOPE_HELP", "Hold the arrows to find the light left of the dark lighthouse.");
    Lang("TELESCOPE_LAMP", "There it is: the wreckers' false light on the point.");
    Clue("ATTIC", "KEEPERS_NOTE", 90, 70, 195, 535, [](cairo_t* cr, int w, int h) {
             cairo_rectangle(cr, 4, 4, w - 8, h - 8);
             FillVertical(cr, 4, h - 4, Hex(0xF2E8CC), Hex(0xD0C4A0), true);
             Outline(cr, 1.5);
             for (int i = 0; i < 4; ++i) {
                 cairo_move_to(cr, 12, 16 + i * 12);
                 cairo_line_to(cr, w - 14 - 10 * Hash(i + 9), 16 + i * 12);
             }
             cairo_set_source_rgba(cr, 0.15, 0.15, 0.3, 0.6);
             cairo_set_line_width(cr, 1.5);
             cairo_stroke(cr);
         },
         "A page of the keeper's log: 'A light again on the western point, left of the old lighthouse across the bay. Watch for it through the glass.'");
}

// ---------------------------------------------------------------------------------------------
// The rooms.

void WriteRoom(const std::string& room, const std::string& scene, const std::string& back,
               std::vector<Piece> extra, const std::string& extraItems, const std::string& enterExtra)
{
    // The way back finds a place clear of the room's own plaques as the scene is written.
    std::vector<Piece> pieces{BackPlaque()};
    std::string items;
    // The hint marks the plaques of the puzzles still to solve.
    std::string enter, hide, hint;
    for (const CloseUp& c : gCloseUps) {
        if (c.room != room)
            continue;
        const std::string spot = "TO_" + ToUpperName(c.scene);
        pieces.push_back(Art(Name(spot), 110, 90, c.spotX, c.spotY, Plaque(c.label, room == "GARDEN" ? Hex(0x4A6A3A) : Hex(0x6A4A3A))));
        const std::string lamp = "LIT_" + ToUpperName(c.scene);
        pieces.push_back(Art(Name(lamp), 30, 44, c.spotX + 62, c.spotY + 10, Lantern()));
        // A done close-up is not offered again: its plaque only says so.
        items += "  <item name=\"" + spot + "\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"IFSET=" + c.flag +
                 " TIP=CLOSEUP_DONE IFSET=" + c.flag + " BREAK NAV=" + ToUpperName(c.scene) + "\"/></item>\n";
        hide += " HIDENOW=" + lamp;
        enter += " IFSET=" + c.flag + " SHOWNOW=" + lamp;
        hint = " IFCLEAR=" + c.flag + " HINT=" + spot + hint; // the first unsolved is marked last and wins
    }
    for (Piece& p : extra)
        pieces.push_back(p);
    WriteScene(scene, pieces);
    enter += enterExtra;
    std::string onEnter =
        enter.empty() ? "" : "\n    <action name=\"ENTER\" script=\"" + enter.substr(1) + "\"/>\n  ";
    if (!hint.empty())
        onEnter += (onEnter.empty() ? "\n  " : "") + std::string("  <action name=\"HINT\" script=\"") + hint.substr(1) + "\"/>\n  ";
    // The rooms keep still in the 4:3 view (PARALLAX), which then shows their middle, x 128 to
    // 1152, where every plaque and clue stands: sliding with the pointer, the side columns were
    // cut until the pointer went there, and a note slid away from the pointer coming for it.
    WriteText("Data/Scripts/" + scene + ".xml",
              "<?xml version=\"1.0\"?>\n<items>\n  <item name=\"INIT\" script=\"" +
                  std::string(room == "GARDEN" ? "OUTDOOR DRONE=1" : "INDOOR DRONE=0") + " PARALLAX=1" + hide + "\">" + onEnter + "</item>\n  <item name=\"NAV_BACK\" script=\"CURSOR=down\"><action name=\"CLICK\" script=\"NAV=" +
                  back + "\"/></item>\n" + items + extraItems + "</items>\n");
}

// Each close-up's scene and script; SOLVED sets the puzzle's flag and, once every puzzle of the
// room is solved, the room's flag.
void WriteCloseUps()
{
    for (const CloseUp& c : gCloseUps) {
        // A small "Solved" plate, shown once the puzzle is done and on every later entry: a done
        // close-up whose puzzle is not made again (a saved game read back) may draw nothing.
        bool plate = false;
        if (!c.pieces.empty()) {
            std::vector<Piece> pieces = c.pieces;
            const std::string bg = (gRoot / ("Data/" + c.scene + "/" + c.scene + "_bg.png")).string();
            cairo_surface_t* picture = cairo_image_surface_create_from_png(bg.c_str());
            // The beetle's pieces are every object of its scene.
            if (c.puzzle != "beetle" && cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
                const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
                // Inside the rim of a round close-up, in the corner of a panel, high on a whole screen.
                const int x = w == h ? w / 2 : w >= 1280 ? w / 2 : w - 92;
                const int y = w == h ? h - 46 : w >= 1280 ? 90 : h - 34;
                pieces.push_back(DonePlate(x, y));
                plate = true;
            }
            cairo_surface_destroy(picture);
            pieces.insert(pieces.end(), c.later.begin(), c.later.end());
            WriteScene(c.scene, pieces);
        }
        std::string chain;
        for (const CloseUp& other : gCloseUps)
            if (other.room == c.room)
                chain += "IFSET=" + other.flag + " ";
        // The global script writes the room's page of the story as it sets the flag, and its
        // message closes whatever box is open: the room's check waits until the last close-up's
        // own message has been read for a while (in <SCENE>_CHECK), or that message is never seen.
        chain += "ACTION=" + c.room + "_DONE";
        const std::string check = ToUpperName(c.scene) + "_CHECK";
        // A close-up whose own script finishes its puzzle says where: "<condition> {DONE}" stands
        // for what SOLVED does, under that condition.
        const std::string shown = plate ? " SHOW=DONE_PLATE" : "";
        // Every ending (a solution or a skip) is told in words: the close-up's own message, or
        // its DIALOG among the further commands of SOLVED.
        std::string further, message = ToUpperName(c.scene) + "_SOLVED";
        for (size_t p = 0; p < c.solved.size();) {
            const size_t space = std::min(c.solved.find(' ', p), c.solved.size());
            const std::string command = c.solved.substr(p, space - p);
            if (command.rfind("DIALOG=", 0) == 0)
                message = command.substr(7);
            else if (!command.empty())
                further += " " + command;
            p = space + 1;
        }
        // Done once: a puzzle may report its solution again (on every arrival, every update), and
        // the player is taken back to the room, where the plaque's lantern shows it finished.
        // The way back starts before the message, which waits for the zoom out to end so that it
        // opens over the room rather than over the shrinking board; the room's check waits with
        // it, so that the room's own message comes after it (in the close-up's action
        // <SCENE>_TOLD, named for the scene so that the delayed command finds it from the room).
        const std::string told = ToUpperName(c.scene) + "_TOLD";
        const std::string back = "NAV=" + c.room + " DELAY=" + kZoomOutDelay + " ACTION=" + told;
        // A held board keeps clicks waiting until its message is due: one more click fell on
        // the room behind once the close-up had gone.
        const std::string away = ToUpperName(c.scene) + "_AWAY";
        char freeze[32] = "";
        if (!c.hold.empty())
            std::snprintf(freeze, sizeof freeze, " FREEZE=%.2f", std::atof(c.hold.c_str()) + std::atof(kZoomOutDelay) + 0.25);
        const std::string done =
            "IFSET=" + c.flag + " BREAK SET=" + c.flag +
            (c.hold.empty() ? " NAV=" + c.room + further + shown + " DELAY=" + kZoomOutDelay + " ACTION=" + told
                            : freeze + further + shown + " DELAY=" + c.hold + " ACTION=" + away);
        // Under a condition the ending runs as an action of its own, named for the scene so that
        // it is the only one found: a condition does not hold back the command a DELAY queues.
        const std::string end = ToUpperName(c.scene) + "_END";
        bool endUsed = false;
        auto fill = [&done, &end, &endUsed](std::string text) {
            for (size_t at; (at = text.find("{DONE}")) != std::string::npos;) {
                // The conditions just before the mark guard every command it stands for.
                size_t start = at;
                while (start > 1 && text[start - 1] == ' ') {
                    const size_t token = text.rfind(' ', start - 2) + 1;
                    if (text.compare(token, 2, "IF") != 0)
                        break;
                    start = token;
                }
                const std::string condition = start < at ? text.substr(start, at - 1 - start) : "";
                endUsed = endUsed || !condition.empty();
                text.replace(start, at + 6 - start, condition.empty() ? done : Guarded(condition, "ACTION=" + end));
            }
            return text;
        };
        // A done puzzle is not made again when a saved game is loaded: the close-up shows what
        // its solution left. (The beetle keeps its pieces, but not a skip.)
        const std::string make = "IFCLEAR=" + c.flag + " ";
        const std::string items = fill(c.extraItems);
        std::string initActions = fill(c.initActions);
        // One ENTER action per item: the plate's line joins a help line the close-up has already.
        std::string plateEnter = plate ? "IFSET=" + c.flag + " SHOWNOW=DONE_PLATE" : "";
        const std::string enterHead = "<action name=\"ENTER\" script=\"";
        const size_t enterAt = initActions.find(enterHead);
        if (!plateEnter.empty() && enterAt != std::string::npos) {
            initActions.insert(initActions.find('"', enterAt + enterHead.size()), " " + plateEnter);
            plateEnter.clear();
        }
        const std::string hint = c.hintAt.empty()
                                     ? CloseUpHint(c.flag, c.carrier, c.scene == "Attic_MoneyBox" ? kCoinsLeft : "")
                                     : CloseUpHint(c.flag, c.hintAt);
        WriteText("Data/Scripts/" + c.scene + ".xml",
                  "<?xml version=\"1.0\"?>\n<items>\n  <item name=\"INIT\" script=\"PARENT=" + c.room +
                      (c.room == "GARDEN" && !c.indoor ? "" : " INDOOR") + "\">\n    <action name=\"SOLVED\" script=\"" + done + "\"/>\n    <action name=\"" +
                      told + "\" script=\"DIALOG=" + message + " DELAY=" + kRoomDoneDelay + " ACTION=" + check +
                      "\"/>\n    <action name=\"" + check + "\" script=\"" + chain + "\"/>\n" +
                      (endUsed ? "    <action name=\"" + end + "\" script=\"" + done + "\"/>\n" : "") +
                      (c.hold.empty() ? "" : "    <action name=\"" + away + "\" script=\"" + back + "\"/>\n") + initActions + hint +
                      (plateEnter.empty() ? "" : "    <action name=\"ENTER\" script=\"" + plateEnter + "\"/>\n") +
                      "  </item>\n  <item name=\"" + c.carrier + "\" script=\"" + make + "PUZZLE=" + c.puzzle +
                      (c.bind.empty() ? "" : " " + c.bind) + (plate ? " IFCLEAR=" + c.flag + " HIDENOW=DONE_PLATE" : "") + "\"/>\n" + items + "</items>\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makegarden <data folder>\n");
        return 2;
    }
    gTool = "makegarden";
    gRoot = argv[1];

    Spider();
    Bug();
    Net();
    ColorSpiders();
    StoneSwap();
    Flowers();
    HooksPair();
    StonesPair();
    Monkeys();
    FishOpen();
    Beetle();
    DiskJigsaw1();
    Maze();
    Escape();
    Suitcase();
    Picklock();
    Chain();
    CoinBox();
    Trash();
    VScroll();
    Plates();
    BarnDoor();
    Trash1();
    Telescope();

    // The garden behind the keeper's cottage: lawn, hedges, the barn whose loft is the attic.
    WriteDrawing("Data/Garden/Garden_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        DuskSeaAndSky(cr, w, h, h * 0.3, false);
        cairo_rectangle(cr, 0, h * 0.3, w, h * 0.7);
        FillVertical(cr, h * 0.3, h, Hex(0x3A5A2A), Hex(0x5A7A3A));
        for (int i = 0; i < 500; ++i) {
            const double t = Hash(i * 13 + 1);
            const double x = Hash(i * 13 + 2) * w, y = h * 0.32 + t * h * 0.68;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + 2 - 4 * Hash(i), y - 4 - 8 * t);
            cairo_set_source_rgba(cr, 0.15, 0.3, 0.1, 0.5);
            cairo_set_line_width(cr, 1 + t);
            cairo_stroke(cr);
        }
        // Hedges along the back.
        for (int i = 0; i < 18; ++i) {
            const double x = i * 70.0;
            cairo_arc(cr, x + 35, h * 0.32, 48 + 10 * Hash(i * 3), M_PI, 2 * M_PI);
            FillVertical(cr, h * 0.22, h * 0.34, Hex(0x2E4A22), Hex(0x1A2E14));
        }
        // The barn on the right, its hay door within the part of the garden a 4:3 view shows,
        // its front wall right of the last column of plaques and their lanterns (nearer, a plaque
        // stood on the barn's wall).
        cairo_move_to(cr, 996, h * 0.55);
        cairo_line_to(cr, 996, h * 0.22);
        cairo_line_to(cr, 1096, h * 0.1);
        cairo_line_to(cr, 1196, h * 0.22);
        cairo_line_to(cr, 1196, h * 0.55);
        cairo_close_path(cr);
        FillVertical(cr, h * 0.1, h * 0.55, Hex(0x8A3A2A), Hex(0x4A1A12), true);
        Outline(cr, 3);
        // The potting shed before the barn, its plank front where the keeper pins the sketches.
        const int front = kSketchY - kSketchH / 2 - 8;
        cairo_move_to(cr, 712, front);
        cairo_line_to(cr, 868, front - 40);
        cairo_line_to(cr, 1025, front);
        cairo_close_path(cr);
        SetColor(cr, Hex(0x3A2A1E));
        cairo_fill_preserve(cr);
        Outline(cr, 2);
        cairo_rectangle(cr, 722, front, 293, 346 - front);
        FillVertical(cr, front, 346, Hex(0x7A6248), Hex(0x4A3A28), true);
        Outline(cr, 2.5);
        for (int x = 722 + 23; x < 1015; x += 23) {
            cairo_move_to(cr, x, front + 2);
            cairo_line_to(cr, x, 344);
        }
        cairo_set_source_rgba(cr, 0.15, 0.1, 0.05, 0.5);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // A gravel path winding from the front to the barn.
        cairo_move_to(cr, w * 0.4, h);
        cairo_curve_to(cr, w * 0.5, h * 0.8, w * 0.72, h * 0.7, w * 0.8, h * 0.56);
        cairo_set_source_rgba(cr, 0.75, 0.7, 0.6, 0.7);
        cairo_set_line_width(cr, 40);
        cairo_stroke(cr);
    });
    WriteDrawing("Data/Attic/Attic_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        Room(cr, w, h, Hex(0x5A4030), Hex(0x6A5038), true);
        // Rafters under the roof.
        for (int i = 0; i < 6; ++i) {
            cairo_move_to(cr, 0, 40 + i * 10);
            cairo_line_to(cr, w / 2.0, -60 + i * 10);
            cairo_line_to(cr, w, 40 + i * 10);
        }
        cairo_set_source_rgba(cr, 0.15, 0.08, 0.04, 0.8);
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    });
    gGarden.pieces.push_back(Art("TO_ATTIC", 120, 120, 1085, 290, [](cairo_t* cr, int w, int h) {
        // The barn's hay door high in the gable.
        cairo_rectangle(cr, 20, 10, w - 40, h - 20);
        FillVertical(cr, 10, h - 10, Hex(0x3A1A10), Hex(0x1A0A06), true);
        Outline(cr, 3);
        DirectionArrow(cr, w, h, -M_PI / 2);
    }));
    gGarden.items += "  <item name=\"TO_ATTIC\" script=\"CURSOR=up\"><action name=\"CLICK\" script=\"NAV=ATTIC\"/></item>\n";
    // Behind the puzzles: a fountain by the hedges, a tree shedding leaves, a branch trembling in
    // the wind and fireflies over the lawn. The fountain stands still: its jet's spray rose as a
    // white column to the top of the screen, and stood behind the message of every close-up
    // the player came back from.
    gGarden.pieces.push_back(Art("LIGHTING_FOUNTAIN", 110, 190, 604, 193, Fountain));
    gGarden.pieces.push_back(Art("LIGHTING_FOUNTAIN_JET", 12, 12, 604, 104, Mote(Hex(0xE0F0FF), Hex(0x80A0E0))));
    gGarden.pieces.push_back(Art("EFFECT_LEAF_TREE", 260, 180, 170, 150, TreeCrown));
    gGarden.pieces.push_back(Art("EFFECT_MOVING_LEAF_BRANCH", 200, 110, 400, 60, LeafyBranch));
    gGarden.pieces.push_back(Art("EFFECT_FLY_FIREFLY", 12, 12, 880, 180, Mote(Hex(0xF0FFB0), Hex(0xA0D040))));
    WriteRoom("GARDEN", "Garden", "COVE", gGarden.pieces, gGarden.items, " HIDENOW=LIGHTING_FOUNTAIN_JET");
    WriteRoom("ATTIC", "Attic", "GARDEN", gAttic.pieces, gAttic.items, "");
    WriteCloseUps();

    Lang("GARDEN", "The keeper's garden");
    Lang("ATTIC", "The barn's loft");
    std::string scripts;
    for (const char* s : {"Garden", "Attic"})
        scripts += std::string("  <script name=\"") + s + "\"/>\n";
    for (const CloseUp& c : gCloseUps)
        scripts += "  <script name=\"" + c.scene + "\"/>\n";
    AppendToXml("Data/Scripts/all.xml", "</scripts>", scripts);
    gLang += WriteJournalClues(gJournalClues, gLang);
    AppendToXml("Data/Lang/Eng/lang.xml", "</variables>", gLang);
    if (!gItems.empty())
        AppendToXml("Data/Scripts/main.xml", "</items>", gItems);

    if (!gOk)
        return 1;
    std::printf("makegarden: wrote %s\n", gRoot.string().c_str());
    std::string scenes;
    for (const std::string& scene : gScenes)
        scenes += " " + scene;
    std::printf("makegarden: scenes to pack:%s\n", scenes.c_str());
    return 0;
}
