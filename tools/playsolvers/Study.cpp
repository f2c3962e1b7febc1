// Solvers of the keeper's study and the cellar under it.
#include "playsolvers/Solver.h"

#include "game/puzzles/CArcSwap.h"
#include "game/puzzles/CBomb.h"
#include "game/puzzles/CBookSwap.h"
#include "game/puzzles/CBricks.h"
#include "game/puzzles/CColorSwap.h"
#include "game/puzzles/CDiskJigsaw.h"
#include "game/puzzles/CFireBox.h"
#include "game/puzzles/CGooPuzzle.h"
#include "game/puzzles/CKeypadlock.h"
#include "game/puzzles/COnOffLock.h"
#include "game/puzzles/CPiano.h"
#include "game/puzzles/CPictureTurn.h"
#include "game/puzzles/CPressure.h"
#include "game/puzzles/CRingPuzzle.h"
#include "game/puzzles/CSafe1Puzzle.h"
#include "game/puzzles/CSafePuzzle.h"
#include "game/puzzles/CSokoban.h"
#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/CSwitch.h"
#include "game/puzzles/CTokenBox.h"
#include "game/puzzles/CUVLamp.h"
#include "game/puzzles/CValves.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <queue>
#include <unordered_map>
#include <string>
#include <vector>

namespace PlaySolvers {

namespace {

// The running game takes input between its updates, and may run two updates before it next reads
// it: a press or a release shows in the puzzle only a frame later than in a test that hands it
// over at once. This hand lets one more frame pass after each release, so that what a solver
// reads after a click or a drag is what the click made.
class SteadyHand : public Hand {
public:
    explicit SteadyHand(Hand& inner) : mInner(inner) {}
    void Move(int x, int y) override { mInner.Move(x, y); }
    void Down(int x, int y, int button) override { mInner.Down(x, y, button); }
    void Up(int x, int y, int button) override
    {
        mInner.Up(x, y, button);
        mInner.Frames(1);
    }
    void Frames(int count) override { mInner.Frames(count); }

private:
    Hand& mInner;
};

Solver Steadied(bool (*solve)(CEventListener&, Orvo::QelFile&, Hand&))
{
    return [solve](CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand) {
        SteadyHand steady(hand);
        return solve(puzzle, scene, steady);
    };
}

// A click on the centre of the named object, false when the scene has none.
bool ClickObject(Orvo::QelFile& scene, Hand& hand, const std::string& name, int dx = 0, int dy = 0)
{
    const Orvo::SceneObject* o = scene.FindObject(name.c_str());
    if (!o)
        return false;
    hand.Click(scene.offsetX + int(o->x) + dx, scene.offsetY + int(o->y) + dy);
    return true;
}

// Presses the up or down button of a wheel of `size` positions the short way round until `now`
// reads `goal`; false when the wheel stops following.
template <typename Read>
bool TurnWheel(Orvo::QelFile& scene, Hand& hand, Read now, int goal, int size, const std::string& up,
               const std::string& down)
{
    for (int presses = 0; now() != goal; ++presses) {
        if (presses > size)
            return false;
        const int forward = ((goal - now()) % size + size) % size;
        if (!ClickObject(scene, hand, forward <= size / 2 ? up : down))
            return false;
    }
    return true;
}

bool SolveSafe(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* safe = dynamic_cast<CSafePuzzle*>(&puzzle);
    if (!safe)
        return false;
    for (int i = 0; i < 6; ++i) {
        const std::string n = std::to_string(i + 1);
        if (!TurnWheel(scene, hand, [&] { return safe->digits[i]; }, CSafePuzzle::kTarget[i], 10, n + "_up",
                       n + "_down"))
            return false;
    }
    return true;
}

bool SolveStrongbox(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* box = dynamic_cast<CSafe1Puzzle*>(&puzzle);
    if (!box)
        return false;
    for (size_t i = 0; i < box->word.size() && i < 5; ++i) {
        const std::string stem = "button_" + std::to_string(5 - i) + "_";
        if (!TurnWheel(scene, hand, [&] { return box->letters[i] - 'A'; }, box->word[i] - 'A', 26, stem + "1",
                       stem + "2"))
            return false;
    }
    return true;
}

// Each volume in turn: click it, then the book standing where it belongs.
bool SolveBooks(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* books = dynamic_cast<CBookSwap*>(&puzzle);
    if (!books)
        return false;
    for (int n = 1; n <= 5; ++n) {
        const Orvo::SceneObject* book = scene.FindObject(std::to_string(n).c_str());
        if (!book)
            return false;
        if (int(book->x) == int(book->homeX))
            continue;
        for (int m = 1; m <= 5; ++m) {
            const Orvo::SceneObject* other = scene.FindObject(std::to_string(m).c_str());
            if (other && int(other->x) == int(book->homeX)) {
                ClickObject(scene, hand, std::to_string(n));
                ClickObject(scene, hand, std::to_string(m));
                break;
            }
        }
    }
    return books->solved;
}


// Presses at (grabX, grabY) on a piece that turns about its centre, carries the pointer out to
// `reach` pixels in the same direction and swings it round in small steps until the watched
// angle (the piece's own) is within `tolerance` of `target`, then lets go. The sense is found by
// watching.
bool TurnTo(Orvo::QelFile& scene, Hand& hand, const Orvo::SceneObject& piece, int grabX, int grabY, float target,
            float tolerance = 2.0f, float reach = 220.0f, const std::function<float()>& watched = {})
{
    const float cx = float(scene.offsetX) + piece.x, cy = float(scene.offsetY) + piece.y;
    auto off = [&] {
        return watched ? std::fabs(target - watched()) : std::fabs(std::remainder(target - piece.angle, 360.0f));
    };
    auto moveTo = [&](float phi) {
        const int x = int(std::lround(cx + reach * std::cos(phi))), y = int(std::lround(cy + reach * std::sin(phi)));
        hand.Move(x, y);
        hand.Frames(1);
        return std::make_pair(x, y);
    };
    hand.Move(grabX, grabY);
    hand.Frames(1);
    hand.Down(grabX, grabY, 1);
    hand.Frames(1);
    float phi = std::atan2(float(grabY) - cy, float(grabX) - cx);
    std::pair<int, int> at = moveTo(phi);
    float sense = 1.0f;
    int reversals = 0;
    // The game shows a move a frame or two late: the sense turns only when the piece has clearly
    // gone away from its best, and then the moves still on their way are let in first.
    float best = off();
    for (int step = 0; step < 3000 && off() > tolerance; ++step) {
        const float degrees = std::fmax(0.2f, std::fmin(off() * 0.5f, 4.0f));
        phi += sense * degrees * 3.14159265f / 180.0f;
        at = moveTo(phi);
        const float now = off();
        if (now < best) {
            best = now;
        } else if (now > best + 2 * degrees + 0.5f) {
            sense = -sense;
            if (++reversals > 20)
                break;
            hand.Frames(2);
            best = off();
        }
    }
    const bool reached = off() <= tolerance;
    hand.Up(at.first, at.second, 1);
    hand.Frames(1);
    return reached;
}

// Concentric rings "RING_1" (outer) to "RING_n": each grabbed on the right between its own edge
// and the next ring's, and turned upright.
template <typename Done>
bool TurnRingsUpright(Orvo::QelFile& scene, Hand& hand, Done done)
{
    for (int round = 0; round < 3 && !done(); ++round)
        for (int i = 1; !done(); ++i) {
            const Orvo::SceneObject* ring = scene.FindObject(("RING_" + std::to_string(i)).c_str());
            if (!ring)
                break;
            const Orvo::SceneObject* inner = scene.FindObject(("RING_" + std::to_string(i + 1)).c_str());
            const int outer = scene.GetRectWidth(ring->frame) / 2;
            const int innerR = inner ? scene.GetRectWidth(inner->frame) / 2 : 0;
            if (std::fabs(std::remainder(ring->angle, 360.0f)) < 1)
                continue;
            const int x = scene.offsetX + int(ring->x) + (outer + innerR) / 2, y = scene.offsetY + int(ring->y);
            TurnTo(scene, hand, *ring, x, y, 0);
            hand.Frames(40);
        }
    for (int frame = 0; frame < 600 && !done(); ++frame)
        hand.Frames(1);
    return done();
}

bool SolveRose(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* rings = dynamic_cast<CRingPuzzle*>(&puzzle);
    return rings && TurnRingsUpright(scene, hand, [&] { return rings->IsSolved(); });
}

bool SolveDisk(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* disk = dynamic_cast<CDiskJigsaw*>(&puzzle);
    return disk && TurnRingsUpright(scene, hand, [&] { return disk->IsSolved(); });
}

// Every "PIC" tile grabbed a third of the way to its right edge and turned upright.
bool SolvePainting(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* picture = dynamic_cast<CPictureTurn*>(&puzzle);
    if (!picture)
        return false;
    for (int round = 0; round < 3 && !picture->IsSolved(); ++round) {
        for (Orvo::SceneObject* o : scene.objects) {
            if (!o->piece || std::fabs(std::remainder(o->angle, 360.0f)) < 1)
                continue;
            const int x = scene.offsetX + int(o->x) + scene.GetRectWidth(o->frame) / 3, y = scene.offsetY + int(o->y);
            TurnTo(scene, hand, *o, x, y, 0);
            hand.Frames(40);
        }
        hand.Frames(60);
    }
    return picture->IsSolved();
}

// A colouring of the panes with exactly the colours there are, no two joined panes alike.
bool Recolour(int colour[19], std::map<int, int>& left, int pane)
{
    if (pane > 18)
        return true;
    for (auto& [c, count] : left) {
        if (count == 0)
            continue;
        bool ok = true;
        for (int q = 1; q < pane && ok; ++q)
            for (int m = 0; CColorSwap::kNeighbours[q][m] && ok; ++m)
                ok = !(CColorSwap::kNeighbours[q][m] == pane && colour[q] == c);
        for (int m = 0; CColorSwap::kNeighbours[pane][m] && ok; ++m) {
            const int q = CColorSwap::kNeighbours[pane][m];
            ok = !(q > 0 && q < pane && colour[q] == c);
        }
        if (!ok)
            continue;
        colour[pane] = c;
        --count;
        if (Recolour(colour, left, pane + 1))
            return true;
        ++count;
    }
    return false;
}

bool SolveWindow(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* window = dynamic_cast<CColorSwap*>(&puzzle);
    if (!window)
        return false;
    auto tint = [&](int n) {
        const Orvo::SceneObject* o = scene.FindObject(std::to_string(n).c_str());
        return o ? (o->tintR << 16) | (o->tintG << 8) | o->tintB : -1;
    };
    std::map<int, int> left;
    for (int n = 1; n <= 18; ++n)
        ++left[tint(n)];
    int goal[19] = {};
    if (!Recolour(goal, left, 1))
        return false;
    for (int n = 1; n <= 18 && !window->solved; ++n) {
        if (tint(n) == goal[n])
            continue;
        int from = n + 1;
        while (from <= 18 && (tint(from) != goal[n] || tint(from) == goal[from]))
            ++from;
        if (from > 18)
            return false;
        ClickObject(scene, hand, std::to_string(n));
        ClickObject(scene, hand, std::to_string(from));
    }
    return window->solved;
}

// Lights out on three rows of four: the presses that turn every tile to side 1, found by trying
// every set of presses.
bool SolveTiles(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* tiles = dynamic_cast<CSwitch*>(&puzzle);
    if (!tiles)
        return false;
    const int rows = CSwitch::kRows, columns = CSwitch::kColumns, count = CSwitch::kTiles;
    int start = 0;
    for (int i = 0; i < count; ++i)
        if (tiles->TileAt(i + 1).target != 1)
            start |= 1 << i;
    int presses = -1;
    for (int set = 0; set < (1 << count) && presses < 0; ++set) {
        int state = start;
        for (int i = 0; i < count; ++i) {
            if (!(set & 1 << i))
                continue;
            const int r = i / columns, c = i % columns;
            state ^= 1 << i;
            if (r > 0)
                state ^= 1 << (i - columns);
            if (r + 1 < rows)
                state ^= 1 << (i + columns);
            if (c > 0)
                state ^= 1 << (i - 1);
            if (c + 1 < columns)
                state ^= 1 << (i + 1);
        }
        if (state == 0)
            presses = set;
    }
    if (presses < 0)
        return false;
    for (int i = 0; i < count; ++i)
        if (presses & 1 << i) {
            ClickObject(scene, hand, std::to_string(i + 1) + "_1");
            hand.Frames(40);
        }
    for (int frame = 0; frame < 200 && !tiles->IsSolved(); ++frame)
        hand.Frames(1);
    return tiles->IsSolved();
}

// Listens while the piano plays and plays each stage back; the last stage it plays alone.
bool SolvePiano(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* piano = dynamic_cast<CPiano*>(&puzzle);
    if (!piano)
        return false;
    // A card over the keys holds the tune until it is clicked away.
    if (const Orvo::SceneObject* card = scene.FindObject("Wind_Rose"); card && !card->hidden) {
        ClickObject(scene, hand, "Wind_Rose");
        hand.Frames(10);
    }
    for (int frame = 0; frame < 20000; ++frame) {
        if (piano->stageLength == -1 && !piano->playing)
            return true;
        if (piano->playing || piano->wrongTimer > 0 || piano->stageLength == -1) {
            hand.Frames(1);
            continue;
        }
        hand.Frames(20);
        ClickObject(scene, hand, std::to_string(CPiano::kMelody[piano->entered] - 'a' + 1));
    }
    return false;
}


bool SolveChest(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* chest = dynamic_cast<CKeypadlock*>(&puzzle);
    if (!chest)
        return false;
    for (int key : CKeypadlock::kTarget)
        ClickObject(scene, hand, std::to_string(key));
    return chest->solved;
}

// The presses (a set of at most `count` buttons) that clear every bit of `start`, where a press
// of button i flips the bits of flips(i); -1 when none does.
int FindPresses(int count, int start, const std::function<int(int)>& flips)
{
    for (int set = 0; set < (1 << count); ++set) {
        int state = start;
        for (int i = 0; i < count; ++i)
            if (set & 1 << i)
                state ^= flips(i);
        if (state == 0)
            return set;
    }
    return -1;
}

// The cupboard's wires as drawn: the buttons each press flips besides itself.
const int kLockWires[10][5] = {
    {0}, {2, 0}, {1, 9, 3, 0}, {2, 4, 0}, {3, 5, 9, 0}, {4, 6, 9, 0},
    {5, 7, 0}, {8, 6, 0}, {9, 7, 0}, {2, 4, 5, 8, 0},
};

bool SolveCupboard(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* lock = dynamic_cast<COnOffLock*>(&puzzle);
    if (!lock)
        return false;
    int dark = 0; // a bit for every button still up (visible)
    for (int n = 1; n <= 9; ++n) {
        const Orvo::SceneObject* o = scene.FindObject(("BUTTON_" + std::to_string(n)).c_str());
        if (!o)
            return false;
        if (!o->invisible)
            dark |= 1 << (n - 1);
    }
    const int presses = FindPresses(9, dark, [](int i) {
        int bits = 1 << i;
        for (const int* m = kLockWires[i + 1]; *m; ++m)
            bits ^= 1 << (*m - 1);
        return bits;
    });
    if (presses < 0)
        return false;
    for (int i = 0; i < 9; ++i)
        if (presses & 1 << i)
            ClickObject(scene, hand, "BUTTON_" + std::to_string(i + 1));
    return lock->solved;
}

bool SolveClock(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* clock = dynamic_cast<CBomb*>(&puzzle);
    if (!clock)
        return false;
    ClickObject(scene, hand, "RESET");
    for (int digit : CBomb::kCode)
        ClickObject(scene, hand, std::to_string(digit));
    return clock->finished;
}

bool SolveValves(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* valves = dynamic_cast<CValves*>(&puzzle);
    if (!valves)
        return false;
    int lit = 0;
    for (int n = 1; n <= CValves::kValves; ++n)
        if (valves->LightOn(n))
            lit |= 1 << (n - 1);
    const int presses = FindPresses(CValves::kValves, lit, [](int i) {
        int bits = 0;
        for (int light : CValves::kLights[i])
            bits ^= 1 << (light - 1);
        return bits;
    });
    if (presses < 0)
        return false;
    for (int i = 0; i < CValves::kValves; ++i)
        if (presses & 1 << i)
            ClickObject(scene, hand, "v" + std::to_string(i + 1));
    for (int frame = 0; frame < 600 && !valves->IsSolved(); ++frame)
        hand.Frames(1);
    return valves->IsSolved();
}


// The arcs of each ring: arc p shows at (p - 1) * 45 - angle degrees clockwise from the top. Arc 1
// stays; every other arc is swapped into the place that makes its ring whole around it.
bool SolveArcs(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* arcs = dynamic_cast<CArcSwap*>(&puzzle);
    if (!arcs)
        return false;
    auto name = [](int p, int ring) { return "PIECE_" + std::to_string(p) + "_" + std::to_string(ring); };
    auto shown = [&](int p, int ring) {
        const Orvo::SceneObject* o = scene.FindObject(name(p, ring).c_str());
        const int at = int(std::lround((p - 1) * 45 - o->angle));
        return ((at % 360) + 360) % 360;
    };
    auto clickAt = [&](int degrees, int ring) {
        const double radius = ring == 1 ? 176 : 101, a = degrees * 3.14159265358979 / 180.0;
        const Orvo::SceneObject* any = scene.FindObject(name(1, ring).c_str());
        hand.Click(scene.offsetX + int(any->x + radius * std::sin(a)), scene.offsetY + int(any->y - radius * std::cos(a)));
    };
    for (int ring = 1; ring <= 2; ++ring) {
        for (int p = 1; p <= 8; ++p)
            if (!scene.FindObject(name(p, ring).c_str()))
                return false;
        const int turn = ((shown(1, ring)) % 360 + 360) % 360;
        for (int p = 2; p <= 8 && !arcs->solved; ++p) {
            const int want = ((p - 1) * 45 + turn) % 360;
            if (shown(p, ring) == want)
                continue;
            clickAt(shown(p, ring), ring);
            clickAt(want, ring);
        }
    }
    return arcs->solved;
}


// Wheels 4, 1, 3 and 2 in turn, each turned until its own needle shows the reading of the hint
// card: a wheel moves one other wheel's needle, and only needles not yet set.
bool SolveBoiler(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* boiler = dynamic_cast<CPressure*>(&puzzle);
    if (!boiler)
        return false;
    for (int n : {4, 1, 3, 2}) {
        if (boiler->IsSolved())
            break;
        const Orvo::SceneObject* wheel = scene.FindObject(("WHEEL_" + std::to_string(n)).c_str());
        const Orvo::SceneObject* needle = scene.FindObject(("ARROW_" + std::to_string(n)).c_str());
        if (!wheel || !needle)
            return false;
        const int x = scene.offsetX + int(wheel->x) + 30, y = scene.offsetY + int(wheel->y) - 30;
        TurnTo(scene, hand, *wheel, x, y, float(CPressure::kTargetReadings[n - 1]), 1.0f, 200.0f,
               [needle] { return needle->angle; });
        hand.Frames(2);
    }
    for (int frame = 0; frame < 100 && !boiler->IsSolved(); ++frame)
        hand.Frames(1);
    return boiler->IsSolved();
}


// Drags the named brick by (dx, dy) from its centre in small steps along one axis.
void Slide(Orvo::QelFile& scene, Hand& hand, const std::string& name, int dx, int dy)
{
    const Orvo::SceneObject* o = scene.FindObject(name.c_str());
    if (!o)
        return;
    const int x = scene.offsetX + int(o->x), y = scene.offsetY + int(o->y);
    hand.Drag(x, y, x + dx, y + dy, std::max(std::abs(dx), std::abs(dy)) / 4);
    hand.Frames(2);
}

// The bar across the top of the first column's gap: bricks 3, 2 and 5 make way, then the gold
// brick slides down and out.
bool SolveBricks(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* bricks = dynamic_cast<CBricks*>(&puzzle);
    if (!bricks)
        return false;
    Slide(scene, hand, "BLOCK_3", 140, 0);
    Slide(scene, hand, "BLOCK_2", 70, 0);
    Slide(scene, hand, "BLOCK_5", 70, 0);
    Slide(scene, hand, "BLOCK_1", 0, 420);
    return bricks->IsSolved();
}


// The lamp (switched on in the close-up first) swept slowly over the wall to the ink; the
// writing sits at (858, 607) on the wall, drawn shifted by the scene's offset (128 px left in the
// 4:3 view).
bool SolveUvWall(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* lamp = dynamic_cast<CUVLamp*>(&puzzle);
    if (!lamp || !scene.uvLampOn)
        return false;
    const int fromX = scene.offsetX + 400, fromY = scene.offsetY + 300;
    const int toX = scene.offsetX + 858, toY = scene.offsetY + 607;
    for (int step = 0; step <= 30 && !lamp->IsDone(); ++step) {
        hand.Move(fromX + (toX - fromX) * step / 30, fromY + (toY - fromY) * step / 30);
        hand.Frames(2);
    }
    return lamp->IsDone();
}


// Each jar carried to a free shelf place of its side: F1 to F7 right of x 225, F8 to F12 left.
bool SolveJars(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    if (!dynamic_cast<CGooPuzzle*>(&puzzle))
        return false;
    std::vector<const Orvo::SceneObject*> left, right;
    for (int n = 1; n <= 12; ++n)
        if (const Orvo::SceneObject* spot = scene.FindObject(("STATIC_T" + std::to_string(n)).c_str()))
            (spot->x > 225 ? right : left).push_back(spot);
    for (int n = 1; n <= 12; ++n) {
        const Orvo::SceneObject* jar = scene.FindObject(("F" + std::to_string(n)).c_str());
        std::vector<const Orvo::SceneObject*>& side = n <= 6 || (n == 7 && left.size() < 6) ? right : left;
        if (!jar || side.empty())
            return false;
        const Orvo::SceneObject* spot = side.back();
        side.pop_back();
        const int fromX = scene.offsetX + int(jar->x), fromY = scene.offsetY + int(jar->y);
        const int toX = scene.offsetX + int(spot->x), toY = scene.offsetY + int(spot->y);
        hand.Click(fromX, fromY);
        for (int step = 1; step <= 10; ++step) {
            hand.Move(fromX + (toX - fromX) * step / 10, fromY + (toY - fromY) * step / 10);
            hand.Frames(1);
        }
        hand.Click(toX, toY);
        if (int(jar->x) != int(spot->x) || int(jar->y) != int(spot->y))
            return false;
    }
    return true;
}


// Each scattered piece (its track not at the start) carried home and set down.
bool SolveStove(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* stove = dynamic_cast<CFireBox*>(&puzzle);
    if (!stove)
        return false;
    for (Orvo::SceneObject* o : scene.objects) {
        if (stove->solved)
            break;
        if (!o->track || o->track->time == 0)
            continue;
        const int fromX = scene.offsetX + int(o->x), fromY = scene.offsetY + int(o->y);
        const int toX = scene.offsetX + int(o->homeX), toY = scene.offsetY + int(o->homeY);
        hand.Click(fromX, fromY);
        for (int step = 1; step <= 10; ++step) {
            hand.Move(fromX + (toX - fromX) * step / 10, fromY + (toY - fromY) * step / 10);
            hand.Frames(1);
        }
        hand.Click(toX, toY);
    }
    return stove->solved;
}


// The token box as places: ring places 0..14 (angle 24 i; place 0 is also the bar's middle),
// bar places 15..18 for offsets -4..-1 and 19..22 for offsets 1..4. A place holds nothing (0), a
// plain token (1) or special k (1 + k).
using Box = std::array<uint8_t, 23>;

int BarPlace(int offset)
{
    return offset == 0 ? 0 : offset < 0 ? 19 + offset : 18 + offset;
}

uint64_t Key(const Box& b)
{
    uint64_t k = 0;
    for (uint8_t v : b)
        k = k * 6 + v;
    return k;
}

// The box after a move: 0 ring +24 degrees, 1 ring -24, 2 bar one place left (offset + 1),
// 3 bar one place right; false when the bar is blocked.
bool Move(const Box& b, int move, Box& out)
{
    out = b;
    if (move < 2) {
        for (int i = 0; i < 15; ++i)
            out[size_t((i + (move == 0 ? 1 : 14)) % 15)] = b[size_t(i)];
        return true;
    }
    const int dir = move == 2 ? 1 : -1;
    if (b[size_t(BarPlace(4 * dir))])
        return false;
    for (int o = -4; o <= 4; ++o)
        out[size_t(BarPlace(o))] = 0;
    for (int o = -4; o <= 4; ++o)
        if (o + dir >= -4 && o + dir <= 4)
            out[size_t(BarPlace(o + dir))] = b[size_t(BarPlace(o))];
    return true;
}

// How far the specials are from home (special k belongs at offset 5 - k).
int Distance(const Box& b)
{
    int d = 0;
    for (int i = 0; i < 23; ++i) {
        if (b[size_t(i)] < 2)
            continue;
        const int home = 5 - (b[size_t(i)] - 1);
        if (i < 15)
            d += std::min(i, 15 - i) + home + 1;
        else {
            const int offset = i < 19 ? i - 19 : i - 18;
            d += offset == home ? 0 : std::abs(offset - home) + 3;
        }
    }
    return d;
}

// A short way home, found by a weighted best-first search; empty when none turned up.
std::vector<int> PlanTokens(const Box& start)
{
    struct Seen {
        uint64_t parent;
        int move;
    };
    std::unordered_map<uint64_t, Seen> seen;
    using Entry = std::pair<double, std::pair<int, Box>>;
    auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    seen[Key(start)] = {0, -1};
    open.push({double(Distance(start)), {0, start}});
    for (int expanded = 0; !open.empty() && expanded < 400000; ++expanded) {
        const auto [cost, node] = open.top();
        open.pop();
        const Box& b = node.second;
        if (Distance(b) == 0) {
            std::vector<int> moves;
            for (uint64_t k = Key(b); seen[k].move >= 0; k = seen[k].parent)
                moves.push_back(seen[k].move);
            std::reverse(moves.begin(), moves.end());
            return moves;
        }
        for (int m = 0; m < 4; ++m) {
            Box next;
            if (!Move(b, m, next) || seen.count(Key(next)))
                continue;
            seen[Key(next)] = {Key(b), m};
            open.push({0.3 * (node.first + 1) + Distance(next), {node.first + 1, next}});
        }
    }
    return {};
}

// Plays one move: presses on a token of the ring or the bar and carries the pointer until the
// token has gone (nearly) one place, then lets go and waits for the tokens to settle.
bool PlayTokenMove(CTokenBox& box, Orvo::QelFile& scene, Hand& hand, int move)
{
    std::vector<CTokenBox::BoxToken>& tokens = box.Tokens();
    const bool ring = move < 2;
    int grab = -1;
    for (size_t i = 0; i < tokens.size() && grab < 0; ++i)
        if (ring ? tokens[i].offset == 0 && tokens[i].angle >= 48 && tokens[i].angle <= 312
                 : tokens[i].angle == 0 && tokens[i].offset != 0)
            grab = int(i);
    if (grab < 0 && !ring)
        for (size_t i = 0; i < tokens.size() && grab < 0; ++i)
            if (tokens[i].angle == 0 && tokens[i].offset == 0)
                grab = int(i);
    if (grab < 0)
        return false;
    const CTokenBox::BoxToken& t = tokens[size_t(grab)];
    const float start = ring ? t.angle : t.offset;
    // Ring tokens settle to the nearer place: ending 0.4 degrees past in the positive sense keeps
    // them off 360. Bar tokens stop just short of the next place (so that none passes the bar's
    // end) and settle onto it.
    const float goal = start + (ring ? (move == 0 ? 24.0f : -24.0f) + 0.4f : (move == 2 ? 0.96f : -0.96f));
    auto reached = [&] {
        const float now = ring ? t.angle : t.offset;
        const float left = ring ? std::remainder(goal - now, 360.0f) : goal - now;
        return goal > start ? left <= 0 : left >= 0;
    };
    int x = scene.offsetX + t.x, y = scene.offsetY + t.y;
    // A press the game does not take yet (a message still fading) is tried again, as a player would.
    for (int attempt = 0; attempt < 30 && !box.IsPressed(); ++attempt) {
        if (attempt > 0) {
            hand.Up(x, y, 1);
            hand.Frames(10);
            x = scene.offsetX + t.x;
            y = scene.offsetY + t.y;
        }
        hand.Move(x, y);
        hand.Frames(1);
        hand.Down(x, y, 1);
        for (int frame = 0; frame < 3 && !box.IsPressed(); ++frame)
            hand.Frames(1);
    }
    if (!box.IsPressed()) {
        hand.Up(x, y, 1);
        return false;
    }
    const float cx = float(scene.offsetX) + 459, cy = float(scene.offsetY) + 302;
    // A ring token at angle a sits at 180 - a degrees round the centre on the screen, so the
    // pointer swings against the angle's sense. The game answers a frame or two late, so the sense
    // is not judged step by step; only a turn clearly the wrong way round changes it, once.
    float phi = std::atan2(float(y) - cy, float(x) - cx), sense = goal > start ? -1.0f : 1.0f;
    bool turnedBack = false;
    for (int step = 0; step < 600 && !reached(); ++step) {
        if (ring) {
            // Finer as the token nears its goal, so that it never passes it by much.
            const float left = std::fabs(std::remainder(goal - (ring ? t.angle : t.offset), 360.0f));
            phi += sense * std::fmax(0.05f, std::fmin(left * 0.5f, 0.5f)) * 3.14159265f / 180.0f;
            x = int(std::lround(cx + 138 * std::cos(phi)));
            y = int(std::lround(cy + 138 * std::sin(phi)));
        } else {
            x += move == 2 ? -1 : 1;
        }
        hand.Move(x, y);
        hand.Frames(1);
        if (ring && !turnedBack && std::remainder(t.angle - start, 360.0f) * (goal - start) < -2.0f) {
            sense = -sense;
            turnedBack = true;
        }
    }
    const bool moved = reached();
    hand.Up(x, y, 1);
    for (int frame = 0; frame < 60; ++frame)
        hand.Frames(1);
    return moved;
}

bool SolveTokenBox(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* box = dynamic_cast<CTokenBox*>(&puzzle);
    if (!box)
        return false;
    // The socket's cover fades out first.
    for (int frame = 0; frame < 300 && !box->IsInPlay(); ++frame)
        hand.Frames(1);
    if (!box->IsInPlay())
        return false;
    Box start{};
    for (const CTokenBox::BoxToken& t : box->Tokens()) {
        const int place = t.offset != 0 ? BarPlace(int(std::lround(t.offset))) : int(std::lround(t.angle / 24)) % 15;
        start[size_t(place)] = uint8_t(t.kind >= 1 && t.kind <= 4 ? 1 + t.kind : 1);
    }
    for (int move : PlanTokens(start)) {
        if (box->IsSolved())
            break;
        if (!PlayTokenMove(*box, scene, hand, move))
            return false;
    }
    for (int frame = 0; frame < 100 && !box->IsSolved(); ++frame)
        hand.Frames(1);
    return box->IsSolved();
}


// The box pusher: a breadth-first search over the keeper's cell and the crates' cells for the
// shortest run of steps, each then taken by clicking its arrow.
bool SolveCrates(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* board = dynamic_cast<CSokoban*>(&puzzle);
    if (!board)
        return false;
    for (int frame = 0; frame < 10 && board->cells.empty(); ++frame)
        hand.Frames(1);
    const int count = int(board->cells.size());
    if (count == 0 || count > 255 || board->walkerCell < 0)
        return false;
    // A state: the keeper's cell, then each crate's cell (255 for a crate the level lacks).
    using State = std::array<uint8_t, 5>;
    State start{uint8_t(board->walkerCell), 255, 255, 255, 255};
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < 4; ++j)
            if (board->cells[size_t(i)].box[j])
                start[size_t(1 + j)] = uint8_t(i);
    auto key = [](const State& s) { return uint64_t(s[0]) | uint64_t(s[1]) << 8 | uint64_t(s[2]) << 16 | uint64_t(s[3]) << 24 | uint64_t(s[4]) << 32; };
    auto crateAt = [](const State& s, int cell) {
        for (int j = 1; j <= 4; ++j)
            if (s[size_t(j)] == cell)
                return j;
        return 0;
    };
    auto home = [&](const State& s) {
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < count; ++i)
                if (board->cells[size_t(i)].place[j] && s[size_t(1 + j)] != i)
                    return false;
        return true;
    };
    std::unordered_map<uint64_t, std::pair<uint64_t, int>> from{{key(start), {0, -1}}};
    std::queue<State> open;
    open.push(start);
    std::vector<int> steps;
    while (!open.empty()) {
        const State s = open.front();
        open.pop();
        if (home(s)) {
            for (uint64_t k = key(s); from[k].second >= 0; k = from[k].first)
                steps.push_back(from[k].second);
            std::reverse(steps.begin(), steps.end());
            break;
        }
        for (int d = 0; d < 4; ++d) {
            const int n = IsoBoard::Neighbour(s[0], d, board->width, board->height);
            if (n < 0 || board->cells[size_t(n)].blocked)
                continue;
            State next = s;
            next[0] = uint8_t(n);
            if (const int j = crateAt(s, n)) {
                const int to = IsoBoard::Neighbour(n, d, board->width, board->height);
                if (to < 0 || board->cells[size_t(to)].blocked || crateAt(s, to))
                    continue;
                next[size_t(j)] = uint8_t(to);
            }
            if (from.emplace(key(next), std::make_pair(key(s), d)).second)
                open.push(next);
        }
    }
    if (steps.empty())
        return false;
    for (int d : steps) {
        const int n = IsoBoard::Neighbour(board->walkerCell, d, board->width, board->height);
        const Orvo::SceneObject* arrow = board->arrows[d];
        if (n < 0 || !arrow)
            return false;
        const SokobanCell& cell = board->cells[size_t(n)];
        hand.Click(scene.offsetX + cell.screenX,
                   scene.offsetY + cell.screenY - IsoBoard::FrameHeight(&scene, const_cast<Orvo::SceneObject*>(arrow)) / 2 - 30);
        for (int frame = 0; frame < 100 && board->walk.moveProgress > 0; ++frame)
            hand.Frames(1);
        hand.Frames(2);
    }
    return board->solved;
}

} // namespace

std::vector<Entry> StudySolvers()
{
    return {
        {"safe", Steadied(SolveSafe)},
        {"safe1", Steadied(SolveStrongbox)},
        {"BookSwap", Steadied(SolveBooks)},
        {"ring", Steadied(SolveRose)},
        {"diskjigsaw", Steadied(SolveDisk)},
        {"PictureTurn", Steadied(SolvePainting)},
        {"colorswap", Steadied(SolveWindow)},
        {"switch", Steadied(SolveTiles)},
        {"piano", Steadied(SolvePiano)},
        {"ArcSwap", Steadied(SolveArcs)},
        {"TokenBox", Steadied(SolveTokenBox)},
        {"keypadlock", Steadied(SolveChest)},
        {"onofflock", Steadied(SolveCupboard)},
        {"bomb", Steadied(SolveClock)},
        {"valves", Steadied(SolveValves)},
        {"Pressure", Steadied(SolveBoiler)},
        {"bricks", Steadied(SolveBricks)},
        {"uv_lamp", Steadied(SolveUvWall)},
        {"Goo", Steadied(SolveJars)},
        {"FireBox", Steadied(SolveStove)},
        {"sokoban", Steadied(SolveCrates)},
    };
}

} // namespace PlaySolvers
