// Writes the lighthouse keeper's workshop and the radio room above it: the two rooms, a close-up
// for each of their puzzles with its script, the texts, the clues on the walls and the hint
// pictures. Runs after makesample, whose language table and script list it extends.
//
//   makeworkshop <data folder>
//
// Then: qelpack for every scene it lists on its last output line.
#include <cstdio>
#include <string>
#include <vector>

#include "sampleart/JournalClues.h"
#include "workshop/Art.h"
#include "workshop/RadioCloseUps.h"
#include "workshop/WorkshopCloseUps.h"

using namespace WorkshopArt;

namespace {

// Writes a close-up: background, scene, script.
void WriteCloseUp(const RoomPlan& room, const CloseUp& plan)
{
    // A close-up whose solution shows nothing of its own gets a "Solved" plate, so that once done
    // it reads as done, its puzzle not made again after a saved game is read back.
    CloseUp c = plan;
    if (c.reward.empty() && !c.flag.empty()) {
        c.reward = "DONE_PLATE";
        c.pieces.push_back(Art("DONE_PLATE", 160, 70, c.plateX, c.plateY, Plate(Hex(0x806040), "Solved", 20)));
    }
    WriteDrawing("Data/" + c.scene + "/" + c.scene + "_bg.png", c.width, c.height, c.background);
    WriteScene(c.scene, c.pieces);
    std::string all;
    for (const CloseUp& other : room.closeUps)
        if (!other.flag.empty())
            all += " IFSET=" + other.flag;
    // Done once (a puzzle may report its solution again). The close-up stays open a moment so
    // that what the solution shows is seen, then zooms out; the message waits for the zoom out,
    // which would put away a message opened before it, so that it opens over the room rather than
    // over the shrinking board. The room's check waits after it, so that the room's own done
    // message comes later still. A skip leaves at once: a skipped board has nothing to show.
    const std::string scene = Upper(c.scene);
    std::string finish = "IFSET=" + c.flag + " BREAK SET=" + c.flag + c.solved;
    std::string bind = c.hostExtra;
    for (const std::string& piece : c.endPieces) {
        finish += " SHOWNOW=" + piece;
        bind += " IFCLEAR=" + c.flag + " HIDENOW=" + piece;
    }
    if (!c.reward.empty()) {
        finish += " SHOW=" + c.reward;
        bind += " IFCLEAR=" + c.flag + " HIDENOW=" + c.reward;
    }
    const std::string leave = " ACTION=" + scene + "_LEAVE";
    const std::string solved = finish + " DELAY=" + c.hold + leave;
    std::string text = "<?xml version=\"1.0\"?>\n<items>\n";
    // The close-ups are bound before their room, so PARENT finds no room to copy the drone from.
    text += "  <item name=\"INIT\" script=\"PARENT=" + Upper(room.scene) + " INDOOR DRONE=0\">\n";
    if (!c.flag.empty()) {
        text += "    <action name=\"" + c.solvedAction + "\" script=\"" + solved + "\"/>\n";
        // A skip reports SOLVED and then SKIP: a close-up whose puzzle reports its solution under
        // another name ends through SKIP as a solution ends it, or a skip would leave it undone.
        text += "    <action name=\"SKIP\" script=\"" + (c.solvedAction == "SOLVED" ? "" : finish + " ") +
                (c.skipped.empty() ? "" : c.skipped.substr(1) + " ") + leave.substr(1) + "\"/>\n";
        // Left once: the leave a solution holds back finds the close-up already left after a skip.
        text += "    <action name=\"" + scene + "_LEAVE\" script=\"IFSET=" + scene + "_LEFT BREAK SET=" + scene +
                "_LEFT NAV=" + Upper(room.scene) + " DELAY=" + kZoomOutDelay + " ACTION=" + scene + "_TOLD\"/>\n";
        // A message opened while one is up replaces its text: the room's own done message
        // (which waits a moment more of its own) gives the close-up's time to be read first.
        text += "    <action name=\"" + scene + "_TOLD\" script=\"DIALOG=" + scene + "_SOLVED DELAY=2.5 ACTION=" + scene +
                "_ROOM\"/>\n";
        text += "    <action name=\"" + scene + "_ROOM\" script=\"" + all.substr(1) + " ACTION=" + room.doneFlag + "\"/>\n";
    }
    text += c.extraActions;
    if (c.extraActions.find("\"HINT\"") == std::string::npos)
        text += CloseUpHint(c.flag, c.host, c.needsFirst);
    text += "  </item>\n";
    // A done puzzle is not made again when a saved game is loaded: it keeps no play of its own,
    // and the close-up shows what its solution left. The gears keep theirs and come back done.
    const std::string make = c.flag.empty() || c.puzzle == "gears" ? "" : "IFCLEAR=" + c.flag + " ";
    text += "  <item name=\"" + c.host + "\" script=\"" + make + "PUZZLE=" + c.puzzle + bind + "\"/>\n";
    if (!c.solvedBy.empty())
        text += "  <item name=\"" + c.solvedBy + "\"><action name=\"CLICK\" script=\"" + solved + "\"/></item>\n";
    text += c.items;
    text += "</items>\n";
    WriteText("Data/Scripts/" + c.scene + ".xml", text);
}

// A note on the room's wall that a close-up's puzzle wants read first.
struct NeededNote {
    const char* closeUpFlag;
    const char* readFlag;
    const char* object;
};

// The lamp on the corner of a done close-up's entry, so that the room shows which ones are done
// (the tally board only counts them). Static: clicks on the corner still reach the entry.
std::string DoneMark(const CloseUp& c)
{
    return "STATIC_DONE_" + std::string(c.entry.name);
}

// The thumbnail of a done close-up's finished board, over its entry (static: clicks still reach
// the entry below).
std::string FinishedView(const CloseUp& c)
{
    return "STATIC_END_" + std::string(c.entry.name).substr(3);
}

void AddFinishedViews(const RoomPlan& room, std::vector<Piece>& pieces)
{
    for (const CloseUp& c : room.closeUps)
        if (c.finished && !c.flag.empty()) {
            const Drawing background = c.background, finished = c.finished;
            pieces.push_back(Art(Name(FinishedView(c)), c.entry.w, c.entry.h, c.entry.x, c.entry.y,
                                 Preview([background, finished](cairo_t* cr, int w, int h) {
                                     background(cr, w, h);
                                     finished(cr, w, h);
                                 }, c.label, c.thumbnail)));
        }
}

void AddDoneMarks(const RoomPlan& room, std::vector<Piece>& pieces)
{
    for (const CloseUp& c : room.closeUps)
        if (!c.flag.empty())
            pieces.push_back(Art(Name(DoneMark(c)), 30, 30,
                                 c.markLeft ? c.entry.x - c.entry.w / 2 + 8 : c.entry.x + c.entry.w / 2 - 8,
                                 c.entry.y - c.entry.h / 2 + 8,
                                 TallyLamp(true)));
}

// A room's script: the way back, the close-ups, the tally lamps lit on entry, extra items. The
// hint marks the first close-up not yet done (each mark replaces the one before, so the first is
// written last), or the note it wants read first.
void WriteRoomScript(const RoomPlan& room, const std::string& back, const std::string& items,
                     const std::vector<NeededNote>& notes = {})
{
    std::string hint;
    for (const CloseUp& c : room.closeUps)
        if (!c.flag.empty())
            hint = " IFCLEAR=" + c.flag + " HINT=" + c.entry.name + hint;
    for (const NeededNote& n : notes)
        hint += std::string(" IFCLEAR=") + n.closeUpFlag + " IFCLEAR=" + n.readFlag + " HINT=" + n.object;
    // Everything to read or click lies within x 128..1152, which the 4:3 view shows with the
    // pointer in the middle: the room stands still there, rather than sliding its notes about.
    std::string enter, init = "INDOOR DRONE=0 PARALLAX=1";
    int lamp = 0;
    for (const CloseUp& c : room.closeUps)
        if (!c.flag.empty()) {
            enter += std::string(enter.empty() ? "" : " ") + "IFSET=" + c.flag + " SHOWNOW=" + Upper(room.scene) +
                     "_LAMP_" + std::to_string(++lamp) + " IFSET=" + c.flag + " SHOWNOW=" + DoneMark(c);
            init += " HIDENOW=" + DoneMark(c);
            if (c.finished) {
                enter += " IFSET=" + c.flag + " SHOWNOW=" + FinishedView(c);
                init += " HIDENOW=" + FinishedView(c);
            }
        }
    std::string text = "<?xml version=\"1.0\"?>\n<items>\n";
    text += "  <item name=\"INIT\" script=\"" + init + "\">\n    <action name=\"ENTER\" script=\"" + enter +
            "\"/>\n";
    if (!hint.empty())
        text += "    <action name=\"HINT\" script=\"" + hint.substr(1) + "\"/>\n";
    text += "  </item>\n";
    text += "  <item name=\"NAV_BACK\" script=\"CURSOR=hand\"><action name=\"CLICK\" script=\"NAV=" + back +
            "\"/></item>\n";
    // A done close-up is not offered again: its entry only says so. One that wants a clue read
    // first says where it is and stays shut, so that it first opens in play, its help showing.
    for (const CloseUp& c : room.closeUps)
        text += "  <item name=\"" + std::string(c.entry.name) + "\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"" +
                (c.flag.empty() ? "" : "IFSET=" + c.flag + " TIP=CLOSEUP_DONE IFSET=" + c.flag + " BREAK ") +
                (c.entryNeeds.empty() ? ""
                                      : "IFCLEAR=" + c.entryNeeds + " TIP=" + c.entryTip + " IFCLEAR=" + c.entryNeeds + " BREAK ") +
                "NAV=" + Upper(c.scene) + "\"/></item>\n";
    text += items;
    text += "</items>\n";
    WriteText("Data/Scripts/" + room.scene + ".xml", text);
}

// The tally board: one lamp a puzzle, lit once it is solved. It hangs below where a two-line
// subtitle reaches (about y 64), so that a note's text never covers it.
constexpr int kTallyY = 98;
// The puzzles a room counts (effects have no flag).
int Counted(const RoomPlan& room)
{
    int n = 0;
    for (const CloseUp& c : room.closeUps)
        n += !c.flag.empty();
    return n;
}

void AddTally(const RoomPlan& room, std::vector<Piece>& pieces, int x, int y)
{
    const int n = Counted(room);
    pieces.push_back(Art(Name(Upper(room.scene) + "_TALLY"), 34 * n + 20, 44, x, y,
                         [n](cairo_t* cr, int w, int h) {
                             RoundedRect(cr, 2, 2, w - 4, h - 4, 8);
                             FillVertical(cr, 0, h, Hex(0x4A3A28), Hex(0x22180E), true);
                             SetColor(cr, Hex(0xB08A48));
                             cairo_set_line_width(cr, 2);
                             cairo_stroke(cr);
                             for (int i = 0; i < n; ++i) {
                                 cairo_save(cr);
                                 cairo_translate(cr, 10 + 34 * i, 5);
                                 TallyLamp(false)(cr, 34, 34);
                                 cairo_restore(cr);
                             }
                         }));
    for (int i = 0; i < n; ++i)
        pieces.push_back(Art(Name(Upper(room.scene) + "_LAMP_" + std::to_string(i + 1)), 34, 34,
                             x - (34 * n + 20) / 2 + 10 + 34 * i + 17, y, TallyLamp(true)));
}

std::string gLang;
std::string gScripts;

void Text(const std::string& id, const std::string& text)
{
    gLang += "  <string name=\"" + id + "\" val=\"" + text + "\"/>\n";
}

// Writes a room's close-ups and the message each one leaves the player with.
void WriteCloseUps(const RoomPlan& room)
{
    for (const CloseUp& c : room.closeUps) {
        WriteCloseUp(room, c);
        if (c.flag.empty())
            continue;
        if (c.told.empty()) {
            std::fprintf(stderr, "makeworkshop: close-up %s has no message for its end\n", c.scene.c_str());
            gOk = false;
        }
        Text(Upper(c.scene) + "_SOLVED", c.told);
    }
}

void WriteRadioRoom()
{
    RoomPlan room{"Radio", "RADIO_DONE", {TvPanel(), ELock(), Computer(), Radio(), SwapWires(), Virus()}};
    WriteCloseUps(room);
    WriteDrawing("Data/Radio/Radio_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        Room(cr, w, h, Hex(0x3A4A5A), Hex(0x4A3A2A), true);
        // The long radio desk.
        cairo_rectangle(cr, 180, 470, 900, 40);
        FillVertical(cr, 470, 510, Hex(0x6A4A2A), Hex(0x3A2814));
        cairo_rectangle(cr, 200, 510, 20, 160);
        cairo_rectangle(cr, 1040, 510, 20, 160);
        SetColor(cr, Hex(0x2A1C10));
        cairo_fill(cr);
    });
    std::vector<Piece> pieces{BackPlaque()};
    for (const CloseUp& c : room.closeUps)
        pieces.push_back(c.entry);
    pieces.push_back(Art("NOTE_TVSIGNS", 90, 110, 470, 230, WallNote("Panel")));
    pieces.push_back(Art("NOTE_TERMINAL", 90, 110, 620, 230, WallNote("Terminal")));
    pieces.push_back(Art("CALENDAR", 100, 120, 1092, 220, WallNote("Calendar")));
    pieces.push_back(Art("NOTE_FREQ", 90, 110, 215, 220, WallNote("Ship")));
    AddTally(room, pieces, 640, kTallyY);
    AddFinishedViews(room, pieces);
    AddDoneMarks(room, pieces);
    WriteScene("Radio", pieces);
    std::string hide;
    for (int i = 0; i < Counted(room); ++i)
        hide += std::string(hide.empty() ? "" : " ") + "HIDENOW=RADIO_LAMP_" + std::to_string(i + 1);
    WriteRoomScript(
        room, "WORKSHOP",
        "  <item name=\"RADIO_TALLY\" script=\"" + hide + "\"/>\n"
        "  <item name=\"NOTE_TVSIGNS\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"" + ReadNote("TVSIGNS_CLUE", "RADIO_NOTE_TVSIGNS", "SET=TVSIGNS") + "\"/></item>\n"
        "  <item name=\"NOTE_TERMINAL\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"" + ReadNote("TERMINAL_CLUE", "RADIO_NOTE_TERMINAL") + "\"/></item>\n"
        "  <item name=\"CALENDAR\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"" + ReadNote("CALENDAR_CLUE", "RADIO_CALENDAR", "SET=12_CABIN_ZI_1") + "\"/></item>\n"
        "  <item name=\"NOTE_FREQ\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"" + ReadNote("FREQ_CLUE", "RADIO_NOTE_FREQ", "SET=HAVE_FREQ") + "\"/></item>\n",
        {{"R_TVPANEL", "TVSIGNS", "NOTE_TVSIGNS"}, {"R_SWAPWIRES", "HAVE_FREQ", "NOTE_FREQ"}, {"R_RADIO", "12_CABIN_ZI_1", "CALENDAR"}});
    Text("RADIO_CALENDAR", "Days circled in red, numbered one to three: the 3rd, the 7th, the 1st. The radio's dials read 0 to 9.");
    Text("RADIO_NOTE_FREQ", "'The supply ship listens on band 16, channel 130. Mend the radar first.'");
    // A virus that meets a growing bubble bursts it without a sound: the help says so, or a
    // bubble left to grow is simply gone a moment after the click.
    Text("VIRUS_INSTRUCTIONS", "Click to blow a bubble under the pointer and click again to drop it: a virus that touches a growing bubble bursts it. Pen each red virus in with bubbles: held still ten seconds, it turns green.");
    Text("SWAP_WIRES_INSTRUCTIONS", "Click two tiles to swap them until the board matches the wiring card beside it. Then tune the band and channel knobs to the ship.");
    Text("RADIO_NOTE_TVSIGNS", "'Panel dials, read like a clock face: the first at nine, the second at five, the third at two.'");
    Text("RADIO_NOTE_TERMINAL", "Pencilled on a slip: 'Terminal access code 5826. Switch the power on first!'");
    Text("TVSIGNS_COMBINATION", "The dials want a combination. Perhaps the operator wrote it down somewhere in the room.");
    Text("ELOCK_INSTRUCTIONS", "Click two bars to swap them. Bring every bar to the yellow mark on its rail.");
    for (const CloseUp& c : room.closeUps)
        gScripts += "  <script name=\"" + c.scene + "\"/>\n";
    gScripts += "  <script name=\"Radio\"/>\n";
}

void WriteWorkshop()
{
    RoomPlan room{"Workshop", "WORKSHOP_DONE", {TokenSwap(), TokenSwap2(), Weights(), TokenSwap1(), LeverBox1(), LeverBox(), Scales(), Lock(0), Lock(1), Gears(), Fuses(), Bricks1(), Wheel(), Stove()}};
    WriteCloseUps(room);
    WriteDrawing("Data/Workshop/Workshop_bg.png", 1280, 800, [](cairo_t* cr, int w, int h) {
        Room(cr, w, h, Hex(0x5A4632), Hex(0x5A4A3A), false);
        // The long workbench.
        cairo_rectangle(cr, 120, 520, 1040, 36);
        FillVertical(cr, 520, 556, Hex(0x8A6A40), Hex(0x4A3420));
        cairo_rectangle(cr, 150, 556, 24, 150);
        cairo_rectangle(cr, 1110, 556, 24, 150);
        SetColor(cr, Hex(0x2A1C10));
        cairo_fill(cr);
        // A pegboard of tools.
        cairo_rectangle(cr, 440, 120, 400, 220);
        FillVertical(cr, 120, 340, Hex(0x9A8060), Hex(0x6A5438));
        for (int y = 135; y < 340; y += 20)
            for (int x = 455; x < 840; x += 20) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, x, y, 2, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
                cairo_fill(cr);
            }
    });
    std::vector<Piece> pieces{BackPlaque()};
    for (const CloseUp& c : room.closeUps)
        pieces.push_back(c.entry);
    pieces.push_back(Art("BLUEPRINT", 150, 120, 355, 200, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 2, 2, w - 4, h - 4);
        FillVertical(cr, 0, h, Hex(0x3A5A9A), Hex(0x203A70), true);
        SetColor(cr, Hex(0xE0E8F0));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, 0, 0);
        WheelPattern(cr, w / 2.0, h / 2.0 + 4, 0.6);
        cairo_restore(cr);
    }));
    pieces.push_back(Art("TO_RADIO", 120, 240, 1075, 330, [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 8, 8, w - 16, h - 8);
        FillVertical(cr, 0, h, Hex(0x4A3A2A), Hex(0x2A1E14), true);
        SetColor(cr, Hex(0x1A1008));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
        SelectFont(cr, Face::Serif, 16, true);
        Label(cr, "Radio room", w / 2.0, 40, Hex(0xF1E4C0));
        DirectionArrow(cr, w, h, -M_PI / 2);
    }));
    AddTally(room, pieces, 640, kTallyY);
    AddFinishedViews(room, pieces);
    AddDoneMarks(room, pieces);
    WriteScene("Workshop", pieces);
    std::string hide;
    for (int i = 0; i < Counted(room); ++i)
        hide += std::string(hide.empty() ? "" : " ") + "HIDENOW=WORKSHOP_LAMP_" + std::to_string(i + 1);
    WriteRoomScript(room, "LIGHTHOUSE",
                    "  <item name=\"WORKSHOP_TALLY\" script=\"" + hide + "\"/>\n"
                    "  <item name=\"BLUEPRINT\" script=\"CURSOR=magnify\"><action name=\"CLICK\" script=\"" + ReadNote("BLUEPRINT_CLUE", "WORKSHOP_BLUEPRINT", "SET=WHEELSOLUTION") + "\"/></item>\n"
                    "  <item name=\"TO_RADIO\" script=\"CURSOR=up\"><action name=\"CLICK\" script=\"NAV=RADIO\"/></item>\n",
                    {{"W_WHEEL", "WHEELSOLUTION", "BLUEPRINT"}});
    Text("WEIGHTS_INSTRUCTIONS", "Drag a weight up or down: 23 moves 31 the opposite way, 31 moves 28 the opposite way, 28 moves 14 the opposite way; 14 moves alone. Hang every block in its brass frame.");
    Text("TOKENSWAP_INSTRUCTIONS", "Click two pieces to swap them. No row and no column may hold two pieces alike.");
    Text("LEVERBOX_INSTRUCTIONS", "Drag a lever one step along its slot; the others follow where they can. A lamp lights when its lever rests in its ring: light all three.");
    Text("WORKSHOP_LEVER_MISSING", "The middle lever is missing: the gate box on the bench holds a spare.");
    Text("SCALES_INSTRUCTIONS", "Click a weight to lift it and click a pan or socket to set it down. Weigh them in pairs, then rack them heaviest to lightest.");
    // The lock's help sits 20 px higher than others: one line, or it runs into the title.
    Text("LOCK_PUZZLE_INSTRUCTIONS", "Drag the bullet: nest it, the small ring and the red ring in one cell.");
    Text("GEARS_PUZZLE_INSTRUCTIONS", "Click a gear to pick it up and click a free rod to set it down. Join the red wheel to the green one.");
    Text("FUSES_INSTRUCTIONS", "Click a fuse to lift it, then click an empty socket to set it in. Every row and column must hold as many fuses as its number.");
    Text("FUSE_MISSED", "A fuse is missing from the box: the spare lies on the bench below it.");
    Text("FUSE_IN", "The spare fuse clicks into its socket.");
    Text("BRICKS1_INSTRUCTIONS", "Slide every bar along its length into its slot.");
    // The clue's notice puts its title before these words: together they keep to two lines.
    Text("WORKSHOP_BLUEPRINT", "Broad and narrow spokes, some pushed out, some drawn in. A copy stays at hand.");
    Text("WHEEL_INSTRUCTIONS", "Click two spokes to swap broad and narrow; each place keeps its length. The red hub button turns the long and short places round one step. Match the blueprint.");
    Text("NEED_WHEELSOLUTION", "The wheel's blueprint is pinned up on the wall: look at it first.");
    Text("CIRCLESWAP_INSTRUCTIONS", "Click two tokens to swap them. Every token belongs under its own number.");
    for (const CloseUp& c : room.closeUps)
        gScripts += "  <script name=\"" + c.scene + "\"/>\n";
    gScripts += "  <script name=\"Workshop\"/>\n";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeworkshop <data folder>\n");
        return 2;
    }
    gTool = "makeworkshop";
    gRoot = argv[1];
    WriteWorkshop();
    WriteRadioRoom();
    gLang += WriteJournalClues({{"BLUEPRINT_CLUE", "The wheel's blueprint", "WORKSHOP_BLUEPRINT"},
                                {"TVSIGNS_CLUE", "The card over the set", "RADIO_NOTE_TVSIGNS"},
                                {"TERMINAL_CLUE", "The operator's reminder", "RADIO_NOTE_TERMINAL"},
                                {"CALENDAR_CLUE", "The operator's calendar", "RADIO_CALENDAR"},
                                {"FREQ_CLUE", "The telegram", "RADIO_NOTE_FREQ"}},
                               gLang);
    AppendToXml("Data/Lang/Eng/lang.xml", "</variables>", gLang);
    AppendToXml("Data/Scripts/all.xml", "</scripts>", gScripts);
    if (!gOk)
        return 1;
    std::printf("makeworkshop: wrote %s\n", gRoot.string().c_str());
    std::string scenes;
    for (const std::string& scene : gScenes)
        scenes += " " + scene;
    std::printf("makeworkshop: scenes to pack:%s\n", scenes.c_str());
    return 0;
}
