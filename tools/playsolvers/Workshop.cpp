// Solvers of the keeper's workshop and the radio room. Each opens the close-up's own cover when it
// is still shut (a player would), then plays the puzzle by clicks and drags, steering by what
// the screen shows.
#include "playsolvers/Solver.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/puzzles/CGears.h"
#include "game/puzzles/CLeverBox.h"
#include "game/puzzles/CLeverBox1.h"
#include "game/puzzles/CRadio.h"
#include "game/puzzles/CScales.h"
#include "game/puzzles/CSwapWires.h"
#include "game/puzzles/CTVPanelPuzzle.h"
#include "game/puzzles/CTokenSwap1.h"
#include "game/puzzles/CVirus.h"
#include "game/puzzles/CWheel.h"
#include "game/puzzles/LeverState.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/shell/CEventListener.h"

namespace PlaySolvers {

namespace {

Orvo::SceneObject* Find(Orvo::QelFile& scene, const std::string& name)
{
    return scene.FindObject(name.c_str());
}

bool Shown(Orvo::QelFile& scene, const std::string& name)
{
    const Orvo::SceneObject* o = Find(scene, name);
    return o && !o->hidden;
}

// A click on the object's centre; false when the scene has no such object.
bool ClickOn(Orvo::QelFile& scene, Hand& hand, const std::string& name, int dx = 0, int dy = 0)
{
    const Orvo::SceneObject* o = Find(scene, name);
    if (!o)
        return false;
    hand.Click(scene.offsetX + int(o->x) + dx, scene.offsetY + int(o->y) + dy);
    return true;
}

// Clicks a cover away and waits for it to fade.
void OpenCover(Orvo::QelFile& scene, Hand& hand, const std::string& name)
{
    for (int tries = 0; tries < 3 && Shown(scene, name); ++tries) {
        ClickOn(scene, hand, name);
        hand.Frames(60);
    }
}

// Lets the game run until nothing in the scene moves any more (a glide, a slide, a fade),
// however long the game's own pace makes it; at least `atLeast` updates.
void Rest(Orvo::QelFile& scene, Hand& hand, int atLeast = 10)
{
    hand.Frames(atLeast);
    auto pose = [&scene] {
        std::vector<float> p;
        for (int i = 0; i < scene.ObjectCount(); ++i) {
            const Orvo::SceneObject* o = scene.objects[size_t(i)];
            p.insert(p.end(), {o->x, o->y, o->angle, o->alpha, o->hidden ? 1.0f : 0.0f});
        }
        return p;
    };
    std::vector<float> last = pose();
    for (int i = 0; i < 200; ++i) {
        hand.Frames(5);
        std::vector<float> now = pose();
        if (now == last)
            return;
        last = std::move(now);
    }
}

bool AtHome(const Orvo::SceneObject* o)
{
    return int(o->x) == int(o->homeX) && int(o->y) == int(o->homeY);
}

// Tokens "1".."count" that swap places by two clicks: each round sends one token home by
// swapping it with the token standing on its home.
bool SwapTokensHome(Orvo::QelFile& scene, Hand& hand, int count, bool byHeightOnly)
{
    for (int round = 0; round < 2 * count; ++round) {
        Rest(scene, hand); // let the last swap glide to rest
        Orvo::SceneObject* away = nullptr;
        int awayName = 0;
        for (int n = 1; n <= count && !away; ++n) {
            Orvo::SceneObject* o = Find(scene, std::to_string(n));
            if (o && (byHeightOnly ? int(o->y) != int(o->homeY) : !AtHome(o))) {
                away = o;
                awayName = n;
            }
        }
        if (!away)
            return true;
        int onHome = 0;
        for (int n = 1; n <= count && !onHome; ++n) {
            const Orvo::SceneObject* o = Find(scene, std::to_string(n));
            if (n != awayName && o && int(o->y) == int(away->homeY) &&
                (byHeightOnly || int(o->x) == int(away->homeX)))
                onHome = n;
        }
        if (!onHome)
            return false;
        ClickOn(scene, hand, std::to_string(awayName));
        ClickOn(scene, hand, std::to_string(onHome));
    }
    hand.Frames(60);
    return false;
}

bool SolveTvPanel(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    for (int d = 0; d < 3; ++d) {
        const std::string name = "DIAL_" + std::to_string(d + 1);
        const Orvo::SceneObject* dial = Find(scene, name);
        if (!dial)
            return false;
        for (int clicks = 0; int(dial->angle) % 360 != CTVPanelPuzzle::kTargets[d]; ++clicks) {
            if (clicks >= 12)
                return false;
            ClickOn(scene, hand, name);
        }
    }
    hand.Frames(10);
    return true;
}

bool SolveELock(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    OpenCover(scene, hand, "DOOR_CLOSED");
    return SwapTokensHome(scene, hand, 6, true);
}

bool SolveComputer(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    if (Shown(scene, "OFF")) {
        ClickOn(scene, hand, "POWER");
        hand.Frames(60);
    }
    // The code the operator pinned on the wall, then enter.
    for (const char* key : {"5", "8", "2", "6", "E"})
        if (!ClickOn(scene, hand, key))
            return false;
    // Granted: the screen blinks for 2 s, then the terminal reports its solution.
    hand.Frames(130);
    return true;
}

bool SolveTokenSwap(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    OpenCover(scene, hand, "No_Circle");
    return SwapTokensHome(scene, hand, 8, false);
}

bool SolveTokenSwap2(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    return SwapTokensHome(scene, hand, 11, false);
}

bool SolveWeights(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    OpenCover(scene, hand, "T14");
    // Each weight pulls only its partner ("23" pulls "31", "31" pulls "28", "28" pulls "14"), so
    // setting them in this order leaves the earlier ones where they are. A weight's block hangs
    // 160 to 240 px below its centre (held by its middle); the frames on the case show where.
    const std::pair<const char*, int> order[] = {{"23", 20}, {"31", -75}, {"28", 20}, {"14", -75}};
    for (const auto& [name, target] : order) {
        const Orvo::SceneObject* w = Find(scene, name);
        if (!w)
            return false;
        const int x = scene.offsetX + int(w->x), y = scene.offsetY + int(w->y) + 200;
        hand.Drag(x, y, x, y + target - int(w->y), 12);
    }
    hand.Frames(10);
    return true;
}

// Any Latin square of the five kinds does; the one needing fewest changes is played.
bool SolveTokenSwap1(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* tray = dynamic_cast<CTokenSwap1*>(&puzzle);
    if (!tray)
        return false;
    auto kindAt = [&](int r, int c) {
        for (const CTokenSwap1::Token& t : tray->tokens)
            if (int(t.row) == r && int(t.column) == c)
                return t.kind;
        return -1;
    };
    int want[5][5] = {};
    int best = 26;
    int perm[5] = {0, 1, 2, 3, 4};
    do {
        for (int a = 1; a < 5; ++a) {
            int changes = 0;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c)
                    changes += kindAt(r, c) != perm[(a * r + c) % 5];
            if (changes < best) {
                best = changes;
                for (int r = 0; r < 5; ++r)
                    for (int c = 0; c < 5; ++c)
                        want[r][c] = perm[(a * r + c) % 5];
            }
        }
    } while (std::next_permutation(perm, perm + 5));
    auto click = [&](int r, int c) { hand.Click(scene.offsetX + 175 + 71 * c, scene.offsetY + 100 + 71 * r); };
    for (int cell = 0; cell < 25; ++cell) {
        const int r = cell / 5, c = cell % 5;
        const int have = kindAt(r, c);
        if (have == want[r][c])
            continue;
        // A later cell holding the wanted kind, best one that wants this cell's kind back.
        int pick = -1;
        for (int other = cell + 1; other < 25; ++other) {
            const int orow = other / 5, ocol = other % 5;
            if (kindAt(orow, ocol) != want[r][c] || kindAt(orow, ocol) == want[orow][ocol])
                continue;
            if (pick < 0 || want[orow][ocol] == have)
                pick = other;
        }
        if (pick < 0)
            return false;
        click(r, c);
        click(pick / 5, pick % 5);
        // The tray draws its own pieces: wait for the swapped pair to reach their cells.
        for (int i = 0; i < 600 && tray->AnyMoving(); ++i)
            hand.Frames(1);
        hand.Frames(5);
    }
    hand.Frames(10);
    return true;
}

// Lets the game run until every lever of the box rests in its cell (a press is taken only then).
template <class Box>
void WaitLevers(const Box& box, Hand& hand)
{
    auto resting = [&box] {
        for (int i = 0; i < Box::kLevers; ++i)
            if (!box.Lever(i).AtRest())
                return false;
        return true;
    };
    for (int i = 0; i < 1000 && !resting(); ++i)
        hand.Frames(1);
}

// A drag of the lever under the pointer one cell in a direction, further than the box's
// threshold. The box finds the lever under the pointer while it draws, and the game may run up
// to ten updates a drawn frame: the pointer rests on the lever longer than that before the press.
template <class Box>
void DragLever(const Box& box, Orvo::QelFile& scene, Hand& hand, int x, int y, int direction, int length)
{
    WaitLevers(box, hand);
    int dx = 0, dy = 0;
    LeverBoxes::DirectionStep(direction, dx, dy);
    hand.Move(scene.offsetX + x, scene.offsetY + y);
    hand.Frames(12);
    hand.Drag(scene.offsetX + x, scene.offsetY + y, scene.offsetX + x + length * dx, scene.offsetY + y + length * dy, 8);
    WaitLevers(box, hand); // slid out, across and back in
}

bool SolveLeverBox1(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* box = dynamic_cast<CLeverBox1*>(&puzzle);
    if (!box)
        return false;
    // Every lever to the socket of its colour across the gate, the fewest moves.
    const int moves[][2] = {{0, kLeverRight}, {0, kLeverDown},  {0, kLeverDown},  {1, kLeverRight},
                            {1, kLeverUp},    {1, kLeverLeft},  {2, kLeverLeft},  {2, kLeverDown},
                            {1, kLeverRight}, {1, kLeverRight}, {2, kLeverLeft},  {3, kLeverLeft},
                            {3, kLeverUp},    {0, kLeverUp},    {0, kLeverRight}, {3, kLeverLeft}};
    for (const auto& m : moves) {
        const LeverState& l = box->Lever(m[0]);
        DragLever(*box, scene, hand, 172 + 96 * int(l.gridX), 112 + 164 * int(l.gridY), m[1], 40);
    }
    return box->IsSolved();
}

bool SolveLeverBox(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* box = dynamic_cast<CLeverBox*>(&puzzle);
    if (!box)
        return false;
    OpenCover(scene, hand, "TARGET_LEVER");
    // The three lamps light at (1, 2), (2, 1), (2, 0); every lever follows the dragged one.
    const int moves[][2] = {{0, kLeverRight}, {1, kLeverDown}, {1, kLeverRight}, {0, kLeverLeft}, {0, kLeverDown},
                            {0, kLeverLeft},  {1, kLeverUp},   {0, kLeverRight}, {0, kLeverDown}};
    for (const auto& m : moves) {
        const LeverState& l = box->Lever(m[0]);
        DragLever(*box, scene, hand, l.baseX + 55 * int(l.gridX), l.baseY + 103 * int(l.gridY), m[1], 70);
    }
    return true;
}

// The rack wants the weights heaviest first; the solver sets them by their masses instead of
// weighing them pair by pair as a player would.
bool SolveScales(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    OpenCover(scene, hand, "TARGET_MAGNET");
    for (int place = 0; place < CScales::kWeights; ++place) {
        int weight = 0;
        while (weight < CScales::kWeights && CScales::kMass[weight] != CScales::kWeights - 1 - place)
            ++weight;
        const Orvo::SceneObject* from = Find(scene, "S" + std::to_string(weight + 1));
        const Orvo::SceneObject* to = Find(scene, "T" + std::to_string(place + 1));
        if (!from || !to)
            return false;
        // The weights start on their own spots, which the scene object marks.
        hand.Click(scene.offsetX + int(from->homeX), scene.offsetY + int(from->homeY));
        hand.Move(scene.offsetX + int(to->x), scene.offsetY + int(to->y));
        hand.Click(scene.offsetX + int(to->x), scene.offsetY + int(to->y));
    }
    hand.Frames(120);
    return true;
}

// Drags the bullet one cell per letter (R, L, U, D), each let come to rest.
bool SolveLock(Orvo::QelFile& scene, Hand& hand, const std::string& moves)
{
    for (char m : moves) {
        const Orvo::SceneObject* bullet = Find(scene, "BULLET");
        if (!bullet)
            return false;
        const int x = scene.offsetX + int(bullet->x), y = scene.offsetY + int(bullet->y);
        const int dx = m == 'R' ? 40 : m == 'L' ? -40 : 0, dy = m == 'D' ? 40 : m == 'U' ? -40 : 0;
        hand.Drag(x, y, x + dx, y + dy, 4);
        Rest(scene, hand);
    }
    hand.Frames(90);
    return true;
}

bool SolveLock1(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    return SolveLock(scene, hand, "RULLDRRDULURDD");
}

bool SolveLock2(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    return SolveLock(scene, hand, "RDLURRDDLUULDRULDDRRUULD");
}

// The chain from the red wheel to the green one: three big gears on these rods.
bool SolveGears(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* board = dynamic_cast<CGears*>(&puzzle);
    if (!board)
        return false;
    OpenCover(scene, hand, "PANEL");
    auto at = [&](const Orvo::SceneObject* o) {
        return std::make_pair(scene.offsetX + int(o->x), scene.offsetY + int(o->y));
    };
    auto carry = [&](const GearWheel* gear, const GearRod& rod) {
        const auto [fx, fy] = at(gear->object);
        const auto [tx, ty] = at(rod.rod);
        hand.Click(fx, fy);
        for (int k = 1; k <= 6; ++k) {
            hand.Move(fx + (tx - fx) * k / 6, fy + (ty - fy) * k / 6);
            hand.Frames(1);
        }
        hand.Click(tx, ty);
    };
    auto freeSpare = [&]() -> const GearRod* {
        for (const GearRod& rod : board->rods)
            if (!rod.gear && rod.rod && rod.usable &&
                !(Find(scene, "ROD_1") == rod.rod || Find(scene, "ROD_2") == rod.rod || Find(scene, "ROD_3") == rod.rod))
                return &rod;
        return nullptr;
    };
    for (const char* chain : {"ROD_1", "ROD_2", "ROD_3"}) {
        const GearRod* rod = board->FindRod(chain);
        if (!rod)
            return false;
        if (rod->gear && rod->gear->radius == 44)
            continue;
        if (rod->gear) { // a small gear in the way goes to a spare rod
            const GearRod* spare = freeSpare();
            if (!spare)
                return false;
            carry(rod->gear, *spare);
        }
        // A big gear not yet in the chain.
        const GearWheel* big = nullptr;
        for (const GearWheel* gear : board->gears) {
            if (gear->fixed || gear->radius != 44 || !gear->object)
                continue;
            const int r = board->RodIndexOfGear(gear);
            const char* on = r >= 0 && board->rods[size_t(r)].rod ? scene.GetObjectName(board->rods[size_t(r)].rod->index) : "";
            const std::string name = on ? on : "";
            if (name != "ROD_1" && name != "ROD_2" && name != "ROD_3") {
                big = gear;
                break;
            }
        }
        if (!big)
            return false;
        carry(big, *board->FindRod(chain));
    }
    // The green wheel turns; its message part comes loose and is taken.
    hand.Frames(120);
    if (!Shown(scene, "MESSAGE_PART"))
        return false;
    ClickOn(scene, hand, "MESSAGE_PART");
    return true;
}

// Places the eight fuses so that every row and column has its count: the arrangement nearest to
// the one in the box, then one fuse at a time from a wrong socket to a wanted empty one.
bool SolveFuses(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    if (Shown(scene, "SPARE_FUSE")) {
        ClickOn(scene, hand, "SPARE_FUSE");
        hand.Frames(60);
    }
    const int rowWants[4] = {1, 2, 3, 2}, columnWants[4] = {2, 2, 1, 3};
    auto socket = [&](int cell) {
        return Find(scene, "STATIC_" + std::to_string(cell / 4 + 1) + "_" + std::to_string(cell % 4 + 1));
    };
    int have = 0;
    for (int cell = 0; cell < 16; ++cell)
        if (const Orvo::SceneObject* o = socket(cell); o && !o->invisible)
            have |= 1 << cell;
    int best = -1, bestShared = -1;
    for (int mask = 0; mask < (1 << 16); ++mask) {
        bool fits = true;
        for (int k = 0; k < 4 && fits; ++k) {
            int row = 0, column = 0;
            for (int j = 0; j < 4; ++j) {
                row += (mask >> (k * 4 + j)) & 1;
                column += (mask >> (j * 4 + k)) & 1;
            }
            fits = row == rowWants[k] && column == columnWants[k];
        }
        const int shared = __builtin_popcount(unsigned(mask & have));
        if (fits && shared > bestShared) {
            best = mask;
            bestShared = shared;
        }
    }
    if (best < 0)
        return false;
    for (int from = 0; from < 16; ++from) {
        if (!(have & (1 << from)) || (best & (1 << from)))
            continue;
        int to = 0;
        while (to < 16 && (!(best & (1 << to)) || (have & (1 << to))))
            ++to;
        if (to == 16)
            return false;
        ClickOn(scene, hand, "STATIC_" + std::to_string(from / 4 + 1) + "_" + std::to_string(from % 4 + 1));
        ClickOn(scene, hand, "STATIC_" + std::to_string(to / 4 + 1) + "_" + std::to_string(to % 4 + 1));
        have = (have & ~(1 << from)) | (1 << to);
    }
    hand.Frames(30);
    return true;
}

// Each bar slides out of the next one's way: the right-hand upright first, then the lower bar,
// the left upright and the top bar.
bool SolveBricks1(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    OpenCover(scene, hand, "Krishka");
    const std::pair<const char*, std::pair<int, int>> order[] = {
        {"BLOCK4_", {0, -200}}, {"BLOCK3_", {300, 0}}, {"BLOCK2_", {0, 200}}, {"BLOCK1_", {-300, 0}}};
    for (const auto& [name, by] : order) {
        const Orvo::SceneObject* bar = Find(scene, name);
        if (!bar)
            return false;
        const int x = scene.offsetX + int(bar->x), y = scene.offsetY + int(bar->y);
        hand.Drag(x, y, x + by.first, y + by.second, 10);
    }
    hand.Frames(10);
    return true;
}

// Turns the hub until the out/in pattern matches, then swaps big and small spokes into place.
bool SolveWheel(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* wheel = dynamic_cast<CWheel*>(&puzzle);
    const Orvo::SceneObject* spoke = Find(scene, "PBIG");
    const Orvo::SceneObject* hub = Find(scene, "R");
    if (!wheel || !spoke || !hub)
        return false;
    const int w = scene.GetRectWidth(spoke->frame), h = scene.GetRectHeight(spoke->frame);
    auto settle = [&] {
        for (int k = 0; k < 200 && wheel->ShownAngle() != wheel->LogicalAngle(); ++k)
            hand.Frames(1);
        hand.Frames(30);
    };
    auto patternFits = [&] {
        for (int i = 0; i < CWheel::kParts; ++i)
            if (wheel->Part(i).extension != wheel->Part(i).targetExtension)
                return false;
        return true;
    };
    // The wheel finds the part under the pointer while it draws, and the game may run up to ten
    // updates a drawn frame: the pointer rests on the part longer than that before the press.
    auto click = [&](int x, int y) {
        hand.Move(x, y);
        hand.Frames(12);
        hand.Click(x, y);
    };
    for (int turns = 0; !patternFits(); ++turns) {
        if (turns >= CWheel::kParts)
            return false;
        click(scene.offsetX + int(hub->x), scene.offsetY + int(hub->y));
        settle();
    }
    // A point on spoke i's outer half, where the wheel's draw puts it.
    auto clickSpoke = [&](int i) {
        const float r = float(-45 * i) * 3.14159265f / 180;
        const float m = std::trunc((0.39f * wheel->Part(i).shownExtension + 0.61f) * float(h / -2)) - 25;
        click(scene.offsetX + int(m * std::sin(r) + 311 + w / 2), scene.offsetY + int(m * std::cos(r) + 244));
    };
    for (int i = 0; i < CWheel::kParts; ++i) {
        if (wheel->Part(i).big == wheel->Part(i).homeBig)
            continue;
        int j = i + 1;
        while (j < CWheel::kParts &&
               (wheel->Part(j).big == wheel->Part(j).homeBig || wheel->Part(j).big == wheel->Part(i).big))
            ++j;
        if (j == CWheel::kParts)
            return false;
        clickSpoke(i);
        clickSpoke(j);
        hand.Frames(5);
    }
    hand.Frames(30);
    return wheel->IsSolved();
}

// Presses on a turning piece and swings the pointer round its centre until the watched angle is
// near the target, then lets go (the piece clicks into its step).
bool TurnBy(Orvo::QelFile& scene, Hand& hand, const Orvo::SceneObject& piece, float target, int reach)
{
    const float cx = float(scene.offsetX) + piece.x, cy = float(scene.offsetY) + piece.y;
    auto off = [&] { return std::fabs(std::remainder(target - piece.angle, 360.0f)); };
    float phi = 0;
    auto at = [&](float a) {
        return std::make_pair(int(std::lround(cx + reach * std::cos(a))), int(std::lround(cy + reach * std::sin(a))));
    };
    auto [x, y] = at(phi);
    hand.Move(x, y);
    hand.Frames(1);
    hand.Down(x, y, 1);
    hand.Frames(1);
    float sense = 1;
    int reversals = 0;
    for (int step = 0; step < 2000 && off() > 4.0f; ++step) {
        const float before = off();
        phi += sense * std::fmin(3.0f, std::fmax(0.5f, before * 0.5f)) * 3.14159265f / 180;
        std::tie(x, y) = at(phi);
        hand.Move(x, y);
        hand.Frames(1);
        if (off() > before + 1e-3f) {
            sense = -sense;
            if (++reversals > 20)
                break;
        }
    }
    hand.Up(x, y, 1);
    hand.Frames(60);
    return off() < 1.0f;
}

bool SolveRadio(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    // The calendar's calling days, one per dial: 3, 7 and 1 under the index.
    for (int n = 1; n <= 3; ++n) {
        const Orvo::SceneObject* disk = Find(scene, "DISK_" + std::to_string(n));
        if (!disk || !ClickOn(scene, hand, "SEL_" + std::to_string(n)))
            return false;
        if (!TurnBy(scene, hand, *disk, float(CRadio::kAnswer[n - 1]), 45))
            return false;
    }
    hand.Frames(30);
    return true;
}

bool SolveSwapWires(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* radar = dynamic_cast<CSwapWires*>(&puzzle);
    if (!radar)
        return false;
    OpenCover(scene, hand, "BACK_PANEL");
    // Tiles P1..P19 home, one swap each.
    for (int round = 0; round < 2 * CSwapWires::kWires; ++round) {
        int away = 0;
        for (int n = 1; n <= CSwapWires::kWires && !away; ++n)
            if (const Orvo::SceneObject* o = Find(scene, "P" + std::to_string(n)); o && !AtHome(o))
                away = n;
        if (!away)
            break;
        const Orvo::SceneObject* a = Find(scene, "P" + std::to_string(away));
        int onHome = 0;
        for (int n = 1; n <= CSwapWires::kWires && !onHome; ++n) {
            const Orvo::SceneObject* o = Find(scene, "P" + std::to_string(n));
            if (n != away && o && int(o->x) == int(a->homeX) && int(o->y) == int(a->homeY))
                onHome = n;
        }
        if (!onHome)
            return false;
        hand.Click(scene.offsetX + int(a->x), scene.offsetY + int(a->y));
        hand.Click(scene.offsetX + int(a->homeX), scene.offsetY + int(a->homeY));
        hand.Frames(5);
    }
    if (!radar->IsSolved())
        return false;
    hand.Frames(10);
    // The ship's pair from the telegram.
    for (int k = 0; k < 8 && radar->LeftDial() != CSwapWires::kTunedLeft; ++k)
        ClickOn(scene, hand, "HANDLE_LEFT");
    for (int k = 0; k < 25 && radar->RightDial() != CSwapWires::kTunedRight; ++k)
        ClickOn(scene, hand, "HANDLE_RIGHT");
    hand.Frames(10);
    return radar->IsTuned();
}

// Grows bubbles in the widest gap between the viruses and lets each fall before a virus reaches
// it, until the pile pins every virus down.
bool SolveVirus(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* dish = dynamic_cast<CVirus*>(&puzzle);
    if (!dish)
        return false;
    using Body = CVirus::VirusBody;
    // Room left between a point and everything else: walls, viruses (with a margin for their
    // motion), bubbles already let go.
    float margin = 40; // narrowed once nothing fits any more
    // Last of all the bubbles start closer to a virus than its reach and are let go small: a
    // virus left bouncing in a pocket of the pile is held only once the pocket is filled.
    auto narrow = [&margin] { margin = margin > 4.5f ? std::max(4.0f, margin * 0.7f) : std::max(-12.0f, margin - 4); };
    auto clearance = [&](float x, float y) {
        float room = std::min({x - 15.0f, 620.0f - x, y - 10.0f, 460.0f - y});
        for (const Body& b : dish->Bodies()) {
            const float d = std::hypot(b.x - x, b.y - y);
            room = std::min(room, b.kind == CVirus::kVirus ? d - 25.0f - margin : d - b.size * b.collision / 2);
        }
        return room;
    };
    auto FreeViruses = [&] {
        int free = 0;
        for (const Body& b : dish->Bodies())
            free += b.kind == CVirus::kVirus && !b.caught;
        return free;
    };
    int stalled = 0;
    // A caught virus has to stay still for ten seconds: once the dish is packed, waiting does it.
    for (int round = 0; round < 600 && !dish->IsSolved(); ++round) {
        const int freeBefore = FreeViruses();
        float bestX = 0, bestY = 0, best = -1;
        for (float y = 30; y <= 440; y += 10)
            for (float x = 35; x <= 600; x += 10)
                if (const float room = clearance(x, y); room > best) {
                    best = room;
                    bestX = x;
                    bestY = y;
                }
        // A smaller bubble would be gone as soon as it is let go.
        if (best < (margin > 0 ? 14 : 12)) {
            narrow();
            hand.Frames(60);
            continue;
        }
        const int px = scene.offsetX + int(bestX), py = scene.offsetY + int(bestY);
        hand.Move(px, py);
        hand.Frames(1);
        hand.Down(px, py, 1);
        hand.Up(px, py, 1);
        for (int frame = 0; frame < 300; ++frame) {
            hand.Frames(1);
            if (dish->Bodies().empty() || dish->Bodies().back().kind != CVirus::kGrowing)
                break;
            const Body& grow = dish->Bodies().back();
            float gap = 1e9f;
            for (const Body& b : dish->Bodies())
                if (b.kind == CVirus::kVirus)
                    gap = std::min(gap, std::hypot(b.x - grow.x, b.y - grow.y) - (grow.size + 50 * 0.8f) / 2);
            if (gap < std::max(2.0f, std::min(30.0f, margin)) || grow.size > std::max(28.0f, 2 * best + 2 * margin)) {
                hand.Down(px, py, 1);
                hand.Up(px, py, 1);
                break;
            }
        }
        // No catch for a long while: the spots left are too timid; come closer to the viruses.
        if (FreeViruses() == freeBefore) {
            if (++stalled >= 30) {
                narrow();
                stalled = 0;
            }
        } else {
            stalled = 0;
        }
        hand.Frames(20);
    }
    // The caught viruses merge and the dish reports.
    for (int frame = 0; frame < 900 && dish->IsSolved() && dish->Bodies().size() > 1; ++frame)
        hand.Frames(1);
    hand.Frames(30);
    return dish->IsSolved();
}

} // namespace

std::vector<Entry> WorkshopSolvers()
{
    return {
        {"tvpanel", SolveTvPanel},
        {"elock", SolveELock},
        {"computer", SolveComputer},
        {"TokenSwap", SolveTokenSwap},
        {"TokenSwap2", SolveTokenSwap2},
        {"Weights", SolveWeights},
        {"TokenSwap1", SolveTokenSwap1},
        {"LeverBox1", SolveLeverBox1},
        {"LeverBox", SolveLeverBox},
        {"scales", SolveScales},
        {"lock1", SolveLock1},
        {"lock2", SolveLock2},
        {"gears", SolveGears},
        {"fuses", SolveFuses},
        {"bricks1", SolveBricks1},
        {"Wheel", SolveWheel},
        {"radio", SolveRadio},
        {"SwapWires", SolveSwapWires},
        {"Virus", SolveVirus},
    };
}

} // namespace PlaySolvers
