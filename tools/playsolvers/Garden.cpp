// Solvers of the keeper's garden and the barn's attic.
#include "playsolvers/Solver.h"

#include "game/puzzles/CBeetlePuzzle.h"
#include "game/puzzles/CBugPuzzle.h"
#include "game/puzzles/CChain.h"
#include "game/puzzles/CCoinBox.h"
#include "game/puzzles/CEscape.h"
#include "game/puzzles/CFishOpen.h"
#include "game/puzzles/PathMask.h"
#include "game/puzzles/CColorSpiders.h"
#include "game/puzzles/CFlowersPuzzle.h"
#include "game/puzzles/CMaze.h"
#include "game/puzzles/CPicklock.h"
#include "game/puzzles/CPlates.h"
#include "game/puzzles/CSuitcasePuzzle.h"
#include "game/puzzles/CTelescope.h"
#include "game/puzzles/CNet.h"
#include "game/puzzles/CSpider.h"
#include "game/puzzles/CStoneSwap.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <queue>
#include <vector>

namespace PlaySolvers {

namespace {

// Where a named object of the open close-up is on the screen.
bool At(Orvo::QelFile& scene, const std::string& name, int& x, int& y)
{
    const Orvo::SceneObject* o = scene.FindObject(name.c_str());
    if (!o)
        return false;
    x = scene.offsetX + int(o->x);
    y = scene.offsetY + int(o->y);
    return true;
}

bool ClickObject(Orvo::QelFile& scene, Hand& hand, const std::string& name, int dx = 0, int dy = 0)
{
    int x, y;
    if (!At(scene, name, x, y))
        return false;
    hand.Click(x + dx, y + dy);
    return true;
}

// A limb drawn out from the centre it turns about, to the left (side -1) or right (side 1):
// clicked `reach` pixels out along it, where it shows clear of the body. Angles turn
// counter-clockwise on the screen.
bool ClickLimb(Orvo::QelFile& scene, Hand& hand, const std::string& name, int side, float reach)
{
    const Orvo::SceneObject* o = scene.FindObject(name.c_str());
    if (!o)
        return false;
    const float a = o->angle * 3.14159265f / 180.0f;
    hand.Click(scene.offsetX + int(std::lround(o->x + side * reach * std::cos(a))),
               scene.offsetY + int(std::lround(o->y - side * reach * std::sin(a))));
    return true;
}

// Legs on the outside move first so that the inner ones have room to pass.
bool SolveSpider(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* spider = dynamic_cast<CSpider*>(&puzzle);
    if (!spider)
        return false;
    for (int round = 0; round < 500 && !spider->IsSolved(); ++round)
        for (int k : {0, 7, 1, 6, 2, 5, 3, 4})
            if (spider->LegAngle(k) != CSpider::kTargetPose[k]) {
                if (!ClickLimb(scene, hand, "LEG_" + std::to_string(k + 1), k < 4 ? -1 : 1, 110))
                    return false;
                break;
            }
    return spider->IsSolved();
}

// The thighs first (they carry the shins), each clicked round to its setting and left to settle.
bool SolveBug(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* bug = dynamic_cast<CBugPuzzle*>(&puzzle);
    if (!bug)
        return false;
    for (int i : {6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5}) {
        const CBugPuzzle::Leg& leg = bug->LegAt(i);
        for (int clicks = 0; leg.setting != leg.target; ++clicks) {
            if (clicks > 4 || !ClickLimb(scene, hand, leg.name, i % 6 < 3 ? -1 : 1, i < 6 ? 38 : 42))
                return false;
            hand.Frames(45);
        }
    }
    for (int frame = 0; frame < 300 && !bug->IsSolved(); ++frame)
        hand.Frames(1);
    return bug->IsSolved();
}

// The rope on top is the last one still lying in the scene's order.
bool SolveNet(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* net = dynamic_cast<CNet*>(&puzzle);
    if (!net)
        return false;
    for (int round = 0; round < 64 && !net->IsSolved(); ++round) {
        int top = -1;
        for (int i = 0; i < scene.ObjectCount(); ++i)
            if (scene.objects[i]->piece && !scene.objects[i]->hidden)
                top = i;
        if (top < 0)
            break;
        hand.Click(scene.offsetX + int(scene.objects[top]->x), scene.offsetY + int(scene.objects[top]->y));
        hand.Frames(10);
    }
    hand.Frames(2);
    return net->IsSolved();
}

// Each loose dial clicked round until it shows its figure of the number.
bool SolveSuitcase(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* lock = dynamic_cast<CSuitcasePuzzle*>(&puzzle);
    if (!lock)
        return false;
    static const int kDialX[7] = {160, 213, 264, 315, 368, 420, 471};
    for (int dial = 0; dial < 7; ++dial) {
        if (CSuitcasePuzzle::IsFixed(dial))
            continue;
        for (int clicks = 0; lock->shown[dial] != CSuitcasePuzzle::kTarget[dial]; ++clicks) {
            if (clicks > 8)
                return false;
            hand.Click(scene.offsetX + kDialX[dial], scene.offsetY + 274);
            hand.Frames(20);
        }
    }
    for (int dial = 0; dial < 7; ++dial)
        if (lock->shown[dial] != CSuitcasePuzzle::kTarget[dial])
            return false;
    return true;
}

// Each pin in turn lifted by a drag of 30 pixels a notch.
bool SolvePicklock(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* lock = dynamic_cast<CPicklock*>(&puzzle);
    if (!lock)
        return false;
    for (int bar = 0; bar < CPicklock::kBars; ++bar) {
        hand.Frames(60); // the pins settle
        int x, y;
        if (lock->CurrentBar() != bar || !At(scene, "BAR" + std::to_string(bar + 1), x, y))
            return false;
        hand.Drag(x, y, x, y + 30 * (CPicklock::kCode[bar] - 4), 6);
    }
    hand.Frames(5);
    return lock->IsSolved();
}

// The key drawn along the chain in short steps, right to the end.
bool SolveChain(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* chain = dynamic_cast<CChain*>(&puzzle);
    if (!chain)
        return false;
    const int x0 = scene.offsetX + chain->startX, y0 = scene.offsetY + chain->startY;
    hand.Move(x0, y0);
    hand.Frames(1);
    hand.Down(x0, y0, 1);
    hand.Frames(1);
    for (float s = 0; s < chain->totalLength && !chain->solved; s += 10.0f) {
        int x = 0, y = 0, direction = 0;
        chain->PointAtFraction(s / chain->totalLength, x, y, direction);
        hand.Move(scene.offsetX + x, scene.offsetY + y);
        hand.Frames(1);
    }
    const ChainPoint end = chain->Vertices().back();
    hand.Move(scene.offsetX + end.x, scene.offsetY + end.y);
    hand.Frames(1);
    hand.Up(scene.offsetX + end.x, scene.offsetY + end.y, 1);
    hand.Frames(1);
    return chain->solved;
}

// The shortest list of knots to click, found by a breadth-first search over the web's layouts,
// then played with the walk between clicks.
bool SolveColorSpiders(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* web = dynamic_cast<CColorSpiders*>(&puzzle);
    if (!web)
        return false;
    using Layout = std::array<int, CColorSpiders::kNodes>;
    Layout from{}, goal{};
    for (int n = 0; n < CColorSpiders::kNodes; ++n) {
        from[n] = web->NodeAt(n).occupant;
        goal[n] = n;
    }
    std::map<Layout, std::pair<Layout, int>> seen;
    std::queue<Layout> open;
    seen[from] = {from, -1};
    open.push(from);
    while (!open.empty() && !seen.count(goal)) {
        const Layout cur = open.front();
        open.pop();
        const int gap = int(std::find(cur.begin(), cur.end(), 0) - cur.begin());
        for (int b : web->NodeAt(gap).neighbours) {
            if (b < 0)
                continue;
            Layout next = cur;
            std::swap(next[gap], next[b]);
            if (seen.emplace(next, std::make_pair(cur, b)).second)
                open.push(next);
        }
    }
    if (!seen.count(goal))
        return false;
    std::vector<int> clicks;
    for (Layout l = goal; l != from; l = seen.at(l).first)
        clicks.insert(clicks.begin(), seen.at(l).second);
    for (int node : clicks) {
        for (int wait = 0; web->IsWalking() && wait < 300; ++wait)
            hand.Frames(1);
        if (!ClickObject(scene, hand, "B" + std::to_string(node)))
            return false;
        hand.Frames(70);
    }
    for (int wait = 0; !web->IsSolved() && wait < 300; ++wait)
        hand.Frames(1);
    return web->IsSolved();
}

// The stones always start in the same sockets: a fixed plan of quarter turns (T) and stones
// taken up or set down (O, G, B), each step waited out.
bool SolveStoneSwap(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* gear = dynamic_cast<CStoneSwap*>(&puzzle);
    if (!gear)
        return false;
    for (const char* c = "BTBTGTTGTBTBTOTTOTBTB"; *c; ++c) {
        const bool ok = *c == 'T' ? ClickObject(scene, hand, "GEAR")
                                  : ClickObject(scene, hand, *c == 'O' ? "ORANGE" : *c == 'G' ? "GREEN" : "BLUE");
        if (!ok)
            return false;
        for (int wait = 0; wait < 600 && (gear->Turning() || gear->Moving()); ++wait)
            hand.Frames(1);
    }
    return gear->IsSolved();
}

// The bed deals its flowers from the game's shared random numbers when each round begins, and a
// replay of the recorded clicks may be dealt other flowers. So the solver does not click the pair
// it sees: it clicks every pair of places in turn, which finds two alike in any round. A round
// begins at most 100 updates after the last pair was found, while a sweep goes on; the sweep
// after the one it began in lies wholly in it, so five sweeps finish the three rounds whatever
// was dealt. The sweeps stop at the third round's pair.
bool SolveFlowers(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* bed = dynamic_cast<CFlowersPuzzle*>(&puzzle);
    if (!bed)
        return false;
    const int count = 20;
    auto press = [&](int f) {
        const int x = scene.offsetX + CFlowersPuzzle::CentreX(f), y = scene.offsetY + CFlowersPuzzle::CentreY(f);
        hand.Down(x, y, 1);
        hand.Up(x, y, 1);
        hand.Frames(1);
    };
    hand.Frames(90);
    // Once the third round's pair is found the bed is done, and its close-up is left: no more
    // presses, which would land on the room.
    auto done = [bed] { return bed->stage >= 3 && bed->matched; };
    for (int sweep = 0; sweep < 5 && !done(); ++sweep)
        for (int i = 0; i < count && !done(); ++i)
            for (int j = i + 1; j < count && !done(); ++j) {
                press(i);
                press(j);
            }
    // The last pair shrinks away before the bed reports it solved (a second of updates).
    for (int wait = 0; wait < 600 && bed->timer > 0; ++wait)
        hand.Frames(1);
    hand.Frames(5);
    return bed->matched && bed->stage == 3 && bed->timer <= 0;
}

// Pairs of pieces "<prefix>_<pair>-1" and "-2": each pair clicked in turn.
Solver PairSolver(const char* prefix, int pairs)
{
    return [prefix, pairs](CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand) {
        for (int p = 1; p <= pairs; ++p)
            for (int side = 1; side <= 2; ++side) {
                const std::string name = std::string(prefix) + "_" + std::to_string(p) + "-" + std::to_string(side);
                if (!ClickObject(scene, hand, name))
                    return false;
            }
        hand.Frames(5);
        return !puzzle.IsInPlay();
    };
}

// The three monkeys pressed in the saying's order: the one covering its eyes, its ears, its mouth.
bool SolveMonkeys(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    for (const char* name : {"MONKEY_EYES", "MONKEY_EARS", "MONKEY_MOUTH"}) {
        if (!ClickObject(scene, hand, name))
            return false;
        hand.Frames(10);
    }
    return !puzzle.IsInPlay();
}

// Carries a piece held by the pointer along a planned way: the pointer moves two pixels an
// update toward a point a little ahead of the piece's pin, so the piece follows the groove.
bool GuideAlong(Orvo::QelFile& scene, Hand& hand, Orvo::SceneObject* piece, float pinX, float pinY,
                const std::vector<std::pair<int, int>>& path, int& pointerX, int& pointerY, const std::function<bool()>& done)
{
    size_t next = 0;
    for (int step = 0; step < 6000 && !done(); ++step) {
        const float px = piece->x - pinX, py = piece->y - pinY;
        while (next + 1 < path.size() && std::abs(path[next].first - px) < 4 && std::abs(path[next].second - py) < 4)
            ++next;
        const size_t ahead = std::min(path.size() - 1, next + 3);
        const int dx = std::clamp(int(std::lround(path[ahead].first - px)), -2, 2);
        const int dy = std::clamp(int(std::lround(path[ahead].second - py)), -2, 2);
        pointerX += dx == 0 && dy == 0 ? 1 : dx;
        pointerY += dy;
        // One motion an update: the running game also reports the pointer where it rests each
        // update, so several motions in one update reach the piece as one long jump, which the
        // groove's wall stops (or which carries it backwards whole).
        hand.Move(scene.offsetX + pointerX, scene.offsetY + pointerY);
        hand.Frames(1);
    }
    return done();
}

bool SolveFishOpen(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* box = dynamic_cast<CFishOpen*>(&puzzle);
    Orvo::SceneObject* knob = scene.FindObject("knob");
    Orvo::SceneObject* mask = scene.FindObject("path");
    if (!box || !knob || !mask)
        return false;
    const auto path = PlanThroughMask(scene, mask, int(knob->x - CFishOpen::kPinX), int(knob->y - CFishOpen::kPinY),
                                      int(CFishOpen::kEndX), int(CFishOpen::kEndY), 7);
    if (path.empty())
        return false;
    // The brass knob is drawn round its pin: that is where a player takes hold of it.
    int x = int(knob->x - CFishOpen::kPinX), y = int(knob->y - CFishOpen::kPinY);
    hand.Move(scene.offsetX + x, scene.offsetY + y);
    hand.Frames(1);
    hand.Down(scene.offsetX + x, scene.offsetY + y, 1);
    hand.Frames(1);
    const bool arrived = GuideAlong(scene, hand, knob, CFishOpen::kPinX, CFishOpen::kPinY, path, x, y, [box] { return box->solved; });
    hand.Up(scene.offsetX + x, scene.offsetY + y, 1);
    hand.Frames(2);
    return arrived;
}

// Every coin guided along its groove to the slot, where it drops in.
bool SolveCoinBox(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* box = dynamic_cast<CCoinBox*>(&puzzle);
    Orvo::SceneObject* mask = scene.FindObject("path");
    if (!box || !mask)
        return false;
    for (const char* name : {"COIN1", "COIN2", "COIN3"}) {
        Orvo::SceneObject* coin = scene.FindObject(name);
        if (!coin)
            return false;
        // Already in the slot (a game saved with it there).
        if (coin->alpha == 0)
            continue;
        const auto path = PlanThroughMask(scene, mask, int(coin->x), int(coin->y), int(CCoinBox::kSlotX),
                                          int(CCoinBox::kSlotY), 7);
        if (path.empty())
            return false;
        int x = int(coin->x), y = int(coin->y);
        // A press the screen does not pass on to the box (as once just after a coin dropped in)
        // is given again a moment later, as a player does when the coin stayed put.
        for (int tries = 0; tries < 20 && box->carried != coin; ++tries) {
            hand.Move(scene.offsetX + x, scene.offsetY + y);
            hand.Frames(1);
            hand.Down(scene.offsetX + x, scene.offsetY + y, 1);
            hand.Frames(1);
            if (box->carried != coin) {
                hand.Up(scene.offsetX + x, scene.offsetY + y, 1);
                hand.Frames(30);
            }
        }
        if (box->carried != coin)
            return false;
        const bool arrived = GuideAlong(scene, hand, coin, 0, 0, path, x, y, [box] { return box->carried == nullptr; });
        hand.Up(scene.offsetX + x, scene.offsetY + y, 1);
        hand.Frames(30);
        if (!arrived)
            return false;
    }
    return true;
}

// The junk lifted out of the barrel piece by piece, top first, and set down by the rim; then the
// thing at the bottom is taken.
bool SolveTrash(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    for (int i = 5; i >= 1; --i) {
        if (!ClickObject(scene, hand, "JUNK_" + std::to_string(i)))
            return false;
        const double a = i * 2 * 3.14159265 / 5;
        const int x = scene.offsetX + 275 + int(160 * std::cos(a)), y = scene.offsetY + 275 + int(160 * std::sin(a));
        for (int k = 1; k <= 6; ++k)
            hand.Move(x, y);
        hand.Click(x, y);
    }
    hand.Frames(5);
    return ClickObject(scene, hand, "SPOOL");
}

// The loose logs dragged off the pile, top first; then the trowel under them is taken.
bool SolveTrash1(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    const char* logs[] = {"LOG_D", "LOG_C", "LOG_B", "LOG_A"};
    for (int i = 0; i < 4; ++i) {
        int x, y;
        if (!At(scene, logs[i], x, y))
            return false;
        hand.Drag(x, y, scene.offsetX + 480, scene.offsetY + 220 + 50 * i, 10);
    }
    hand.Frames(5);
    return ClickObject(scene, hand, "TROWEL");
}

// The view climbs the ladder until the nest on the beam shows, and the nest is searched.
bool SolveVScroll(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    if (!ClickObject(scene, hand, "LOOK_UP"))
        return false;
    hand.Frames(240);
    (void)puzzle;
    return ClickObject(scene, hand, "NEST");
}

// Each loose piece taken up, turned upright by right clicks and carried home, where it snaps in;
// then the whole picture fades in.
bool SolveBeetle(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* jigsaw = dynamic_cast<CBeetlePuzzle*>(&puzzle);
    if (!jigsaw)
        return false;
    // A click on the close-up frame's Restart or Close button or on the HUD's panels would not
    // reach a piece there (or would restart). The places are in the scene's own coordinates
    // and cover both views: the 4:3 view sets the scene 16 pixels higher and its Restart button,
    // help panel and side panels higher still, the Menu panel over the scene's left edge.
    auto clear = [&](int px, int py) {
        const bool restart = std::abs(px - 512) < 64 && py > 570 && py < 636;
        const bool close = px > 970 && py < 60;
        const bool help = py > 615;
        const bool panels = (px < 125 && py > 560) || (px > 865 && py > 580);
        return !restart && !close && !help && !panels;
    };
    // A torn piece may be clear at its centre: the point nearest it where the piece is drawn.
    auto grip = [&](Orvo::SceneObject* piece, int& x, int& y) {
        Orvo::Image* image = scene.atlasImage ? scene.atlasImage : piece->ownImage;
        for (int r = 0; r <= 60; r += 2)
            for (int oy = -r; oy <= r; oy += 2)
                for (int ox = -r; ox <= r; ox += 2) {
                    if (std::max(std::abs(ox), std::abs(oy)) != r)
                        continue;
                    const int px = int(piece->x) + ox, py = int(piece->y) + oy;
                    if (clear(px, py) && piece->GetPixelAt(px, py, image, &scene, false) > 128) {
                        x = scene.offsetX + px;
                        y = scene.offsetY + py;
                        return true;
                    }
                }
        return false;
    };
    for (int round = 0; round < 64; ++round) {
        // The loose pieces, topmost first; the first with a point to take it by is taken (a
        // piece lying over that point is taken instead, and goes home just as well).
        std::vector<Orvo::SceneObject*> loose;
        for (Orvo::SceneObject* o : scene.objects)
            if (o->piece && !(o->flags & Orvo::kFlagStatic))
                loose.insert(loose.begin(), o);
        if (loose.empty())
            break;
        int x = 0, y = 0;
        bool found = false;
        for (Orvo::SceneObject* o : loose)
            if ((found = grip(o, x, y)))
                break;
        if (!found)
            return false;
        hand.Click(x, y);
        if (jigsaw->held < 0)
            return false;
        Orvo::SceneObject* piece = scene.objects[size_t(jigsaw->held)];
        if (piece->angle != 0) {
            // A turn puts the piece's centre on the pointer; it is turned in the middle of the
            // picture, where no edge holds it back. (Near an edge the next motion would pull it
            // in, a motion that a replay, which keeps only the motions that move, never makes.)
            const int midX = scene.offsetX + 512, midY = scene.offsetY + 320;
            for (int k = 1; k <= 10; ++k) {
                hand.Move(x + (midX - x) * k / 10, y + (midY - y) * k / 10);
                hand.Frames(1);
            }
            x = midX;
            y = midY;
        }
        for (int turns = 0; piece->angle != 0; ++turns) {
            if (turns > 4)
                return false;
            hand.Click(x, y, -1);
        }
        // A carried piece follows the pointer's motion: the pointer goes the piece's own way home.
        const int toX = x + int(piece->homeX - piece->x), toY = y + int(piece->homeY - piece->y);
        for (int k = 1; k <= 10; ++k) {
            hand.Move(x + (toX - x) * k / 10, y + (toY - y) * k / 10);
            hand.Frames(1);
        }
        hand.Click(toX, toY);
        hand.Frames(2);
    }
    // The whole picture fades in over the pieces.
    const Orvo::SceneObject* final = scene.FindObject("FINAL");
    for (int frame = 0; frame < 400 && final && final->hidden; ++frame)
        hand.Frames(1);
    hand.Frames(120);
    return final && !final->hidden;
}

// The pegs are built in order bottom up, each wanted plate dug out from under the fewest others;
// spare plates park on any other peg with room, the unsorted ones first.
bool SolvePlates(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* dresser = dynamic_cast<CPlates*>(&puzzle);
    if (!dresser)
        return false;
    if (!dresser->IsInPlay() && !ClickObject(scene, hand, "CLOTH"))
        return false;
    hand.Frames(30);
    auto atTarget = [&](int k, int count) {
        const std::vector<int>& pl = dresser->Peg(k).plates;
        for (int s = 0; s < count; ++s)
            if (s >= int(pl.size()) || pl[size_t(s)] != CPlates::kTargets[3 * k + s])
                return false;
        return true;
    };
    auto parking = [&](int k, int j) {
        for (int pass = 0; pass < 2; ++pass)
            for (int m = 0; m < CPlates::kPegs; ++m)
                if (m != k && m != j && (pass == 1 || m > k) && dresser->Peg(m).plates.size() < CPlates::kMaxPlates)
                    return m;
        return -1;
    };
    auto nextMove = [&]() -> std::pair<int, int> {
        int k = 0;
        while (k < CPlates::kPegs && atTarget(k, 3))
            ++k;
        if (k == CPlates::kPegs)
            return {-1, -1};
        int s = 0;
        while (atTarget(k, s + 1))
            ++s;
        if (int(dresser->Peg(k).plates.size()) > s)
            return {k, parking(k, k)};
        const int colour = CPlates::kTargets[3 * k + s];
        int best = -1, above = 99;
        for (int m = 0; m < CPlates::kPegs; ++m) {
            const std::vector<int>& pl = dresser->Peg(m).plates;
            for (int i = m < k ? 3 : 0; m != k && i < int(pl.size()); ++i)
                if (pl[size_t(i)] == colour && int(pl.size()) - 1 - i < above) {
                    best = m;
                    above = int(pl.size()) - 1 - i;
                }
        }
        if (best < 0)
            return {-1, -1};
        return above == 0 ? std::make_pair(best, k) : std::make_pair(best, parking(k, best));
    };
    auto clickPeg = [&](int peg) {
        const PlatePeg& pg = dresser->Peg(peg);
        const int top = pg.plates.empty() ? 0 : int(pg.plates.size()) - 1;
        hand.Click(scene.offsetX + pg.x, scene.offsetY + pg.y - 15 * top);
    };
    for (int moves = 0; moves < 200 && !dresser->IsSolved(); ++moves) {
        const std::pair<int, int> move = nextMove();
        if (move.first < 0 || move.second < 0)
            return false;
        clickPeg(move.first);
        if (dresser->SelectedPeg() != move.first)
            return false;
        clickPeg(move.second);
        for (int wait = 0; wait < 120 && dresser->Dropping(); ++wait)
            hand.Frames(1);
    }
    return dresser->IsSolved();
}

// Bars pushed as far as they go, in an order found by hand for the hay door's layout; the bolt
// last, out at the right.
bool SolveBarnDoor(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    const struct {
        const char* bar;
        int dx, dy;
    } pushes[] = {{"BLOCK_4", -200, 0}, {"BLOCK_2", 0, 300}, {"BLOCK_3", 0, 300}, {"BLOCK_1", 400, 0}};
    for (const auto& push : pushes) {
        int x, y;
        if (!At(scene, push.bar, x, y))
            return false;
        hand.Drag(x, y, x + push.dx, y + push.dy, 40);
        hand.Frames(5);
    }
    return !puzzle.IsInPlay();
}

// The view panned by holding the arrows: across until the lamp is level with the cross-hair,
// then up or down onto it. The sought point is where the picture's centre stands in the scene.
bool SolveTelescope(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* glass = dynamic_cast<CTelescope*>(&puzzle);
    const Orvo::SceneObject* wall = scene.FindObject("WALL");
    if (!glass || !wall)
        return false;
    const float goalX = 958, goalY = 367;
    auto hold = [&](const char* button, const std::function<bool()>& there) {
        int x, y;
        if (!At(scene, button, x, y))
            return false;
        hand.Move(x, y);
        hand.Frames(1);
        hand.Down(x, y, 1);
        for (int frame = 0; frame < 2000 && !there() && !glass->IsDone(); ++frame)
            hand.Frames(1);
        hand.Up(x, y, 1);
        hand.Frames(1);
        return true;
    };
    // The picture moves against the view: "left" moves it right.
    if (wall->x < goalX - 20 && !hold("LU", [&] { return wall->x >= goalX - 20; }))
        return false;
    if (wall->x > goalX + 20 && !hold("RU", [&] { return wall->x <= goalX + 20; }))
        return false;
    if (wall->y < goalY - 20 && !hold("UU", [&] { return wall->y >= goalY - 20; }))
        return false;
    if (wall->y > goalY + 20 && !hold("DU", [&] { return wall->y <= goalY + 20; }))
        return false;
    hand.Frames(2);
    return glass->IsDone();
}

// Turns a ring about its centre by hand: presses at (grabX, grabY) on it, swings the pointer
// round the centre far out (so whole pixels turn finely) watching the ring's angle, and lets go
// within half a degree of the target.
bool TurnTo(Orvo::QelFile& scene, Hand& hand, const Orvo::SceneObject& ring, int grabX, int grabY, float target)
{
    const float cx = float(scene.offsetX) + ring.x, cy = float(scene.offsetY) + ring.y;
    const float reach = 300.0f;
    auto off = [&] { return std::fabs(std::remainder(target - ring.angle, 360.0f)); };
    int atX = grabX, atY = grabY;
    auto moveTo = [&](float phi) {
        atX = int(std::lround(cx + reach * std::cos(phi)));
        atY = int(std::lround(cy + reach * std::sin(phi)));
        hand.Move(atX, atY);
    };
    hand.Move(grabX, grabY);
    hand.Frames(1);
    hand.Down(grabX, grabY, 1);
    float phi = std::atan2(float(grabY) - cy, float(grabX) - cx);
    moveTo(phi);
    float sense = 1.0f;
    int reversals = 0;
    for (int step = 0; step < 5000 && off() > 0.5f; ++step) {
        const float before = off();
        const float degrees = std::fmax(0.05f, std::fmin(before * 0.5f, 3.0f));
        phi += sense * degrees * 3.14159265f / 180.0f;
        // An update after each motion: the ring must have turned before its angle is read.
        moveTo(phi);
        hand.Frames(1);
        if (off() > before + 1e-3f) {
            sense = -sense;
            if (++reversals > 20)
                break;
        }
    }
    const bool reached = off() <= 0.5f;
    hand.Up(atX, atY, 1);
    hand.Frames(1);
    return reached;
}

// The three rings turned until the stones line up due north (90 degrees), each grabbed on a
// bare part of its band, away from the stones.
bool SolveSundial(CEventListener&, Orvo::QelFile& scene, Hand& hand)
{
    const int band[3] = {28, 92, 165};
    for (int n = 1; n <= 3; ++n) {
        const Orvo::SceneObject* ring = scene.FindObject(("RING_" + std::to_string(n)).c_str());
        if (!ring)
            return false;
        int grabX = 0, grabY = 0;
        for (int k = 0; k < 12; ++k) {
            const double a = k * 3.14159265 / 6;
            grabX = int(ring->x + band[n - 1] * std::cos(a));
            grabY = int(ring->y + band[n - 1] * std::sin(a));
            bool clear = true;
            for (int m = 1; m <= 3; ++m) {
                const Orvo::SceneObject* stone = scene.FindObject((std::to_string(m) + "_STONE").c_str());
                if (stone && std::abs(stone->x - grabX) < 30 && std::abs(stone->y - grabY) < 30)
                    clear = false;
            }
            if (clear)
                break;
        }
        if (!TurnTo(scene, hand, *ring, scene.offsetX + grabX, scene.offsetY + grabY, 90))
            return false;
        hand.Frames(60);
    }
    hand.Frames(10);
    return true;
}

// The way through the hedges found breadth-first over the cells a player sees, then walked a
// cell at a time by clicking on the next cell (the puzzle takes the cell nearest a point 35
// pixels above the click as the aim).
bool SolveMaze(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* maze = dynamic_cast<CMaze*>(&puzzle);
    if (!maze || maze->width <= 0 || maze->walkerCell < 0)
        return false;
    const int w = maze->width, h = maze->height, count = int(maze->cells.size());
    const int goal = 14;
    std::vector<int> from(size_t(count), -1);
    std::queue<int> open;
    from[size_t(maze->walkerCell)] = maze->walkerCell;
    open.push(maze->walkerCell);
    while (!open.empty() && from[size_t(goal)] < 0) {
        const int at = open.front();
        open.pop();
        const int c = at % w, r = at / w;
        const int next[4][2] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h)
                continue;
            const int cell = n[1] * w + n[0];
            if (maze->cells[size_t(cell)].bush || from[size_t(cell)] >= 0)
                continue;
            from[size_t(cell)] = at;
            open.push(cell);
        }
    }
    if (from[size_t(goal)] < 0)
        return false;
    std::vector<int> path;
    for (int at = goal; at != maze->walkerCell; at = from[size_t(at)])
        path.insert(path.begin(), at);
    for (int cell : path) {
        const int c = cell % w, r = cell / w;
        const int x = maze->originX + (c * maze->cellStepX) / 2 - (r * maze->cellStepX) / 2;
        const int y = maze->originY + (c * maze->cellStepY) / 2 + (r * maze->cellStepY) / 2;
        hand.Click(scene.offsetX + x, scene.offsetY + y - 35);
        for (int wait = 0; wait < 120 && maze->walkerCell != cell; ++wait)
            hand.Frames(1);
        if (maze->walkerCell != cell)
            return false;
    }
    return maze->walkerCell == goal;
}

// The vole always starts in the middle of an empty patch and runs by a fixed rule, so one plan
// of beds to cover catches it; found offline by a beam search over the rule's answers. Each
// click waits for the vole's step.
bool SolveEscape(CEventListener& puzzle, Orvo::QelFile& scene, Hand& hand)
{
    auto* patch = dynamic_cast<CEscape*>(&puzzle);
    if (!patch || patch->mouseColumn != 6 || patch->mouseRow != 5)
        return false;
    static const int kPlan[][2] = {{5, 7}, {7, 4}, {4, 4},  {7, 6},  {5, 3},  {4, 6}, {7, 7},
                                   {3, 7}, {4, 3}, {6, 2},  {8, 1},  {11, 5}, {11, 2}, {10, 4},
                                   {10, 6}, {9, 7}, {11, 6}, {9, 5}, {9, 6}};
    bool caught = false;
    for (const auto& bed : kPlan) {
        if (patch->IsBlocked(bed[0], bed[1]))
            return false;
        // Each bed is drawn round the vole's standing point, up and left of the cell's centre.
        hand.Click(scene.offsetX + CEscape::CellX(bed[0]) - 5, scene.offsetY + CEscape::CellY(bed[0], bed[1]) - 15);
        if (!patch->IsBlocked(bed[0], bed[1]))
            return false;
        // The cloche falls, then the vole takes its step (or has nowhere to go).
        for (int wait = 0; wait < 200 && (patch->turnPending || patch->mouseColumn != patch->targetColumn ||
                                          patch->mouseRow != patch->targetRow);
             ++wait)
            hand.Frames(1);
        caught = true;
        for (int d = 0; d < 6; ++d) {
            int c, r;
            if (!CEscape::Neighbour(patch->mouseColumn, patch->mouseRow, d, c, r) || !patch->IsBlocked(c, r))
                caught = false;
        }
        if (caught)
            break;
    }
    hand.Frames(5);
    return caught;
}

} // namespace

// Breadth-first over the mask's pixels, as a player traces the groove by eye.
std::vector<std::pair<int, int>> PlanThroughMask(Orvo::QelFile& scene, Orvo::SceneObject* mask, int fromX, int fromY,
                                                 int toX, int toY, int margin)
{
    const int w = scene.GetRectWidth(mask->frame), h = scene.GetRectHeight(mask->frame);
    const int left = int(mask->x) - w / 2, top = int(mask->y) - h / 2;
    auto open = [&](int x, int y) { return PathMask::Alpha(&scene, mask, float(x), float(y)) > 128; };
    auto free = [&](int x, int y) {
        return open(x, y) && open(x - margin, y) && open(x + margin, y) && open(x, y - margin) && open(x, y + margin);
    };
    std::vector<int> from(size_t(w * h), -1);
    std::queue<int> queue;
    auto index = [&](int x, int y) { return (y - top) * w + (x - left); };
    auto inside = [&](int x, int y) { return x >= left && x < left + w && y >= top && y < top + h; };
    if (!inside(fromX, fromY))
        return {};
    from[size_t(index(fromX, fromY))] = index(fromX, fromY);
    queue.push(index(fromX, fromY));
    int found = -1;
    while (!queue.empty() && found < 0) {
        const int at = queue.front();
        queue.pop();
        const int x = left + at % w, y = top + at / w;
        if (std::abs(x - toX) <= 2 && std::abs(y - toY) <= 2) {
            found = at;
            break;
        }
        for (const auto& d : {std::pair<int, int>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + d.first, ny = y + d.second;
            if (!inside(nx, ny) || from[size_t(index(nx, ny))] >= 0 || !free(nx, ny))
                continue;
            from[size_t(index(nx, ny))] = at;
            queue.push(index(nx, ny));
        }
    }
    std::vector<std::pair<int, int>> path;
    for (int at = found; at >= 0; at = from[size_t(at)]) {
        path.insert(path.begin(), {left + at % w, top + at / w});
        if (from[size_t(at)] == at)
            break;
    }
    return path;
}

std::vector<Entry> GardenSolvers()
{
    return {
        {"spider", SolveSpider},
        {"bug", SolveBug},
        {"Net", SolveNet},
        {"colorspiders", SolveColorSpiders},
        {"StoneSwap", SolveStoneSwap},
        {"flowers", SolveFlowers},
        {"HooksPair", PairSolver("Fish", 9)},
        {"Monkeys", SolveMonkeys},
        {"beetle", SolveBeetle},
        {"diskjigsaw1", SolveSundial},
        {"maze", SolveMaze},
        {"Escape", SolveEscape},
        {"Fishopen", SolveFishOpen},
        {"Trash1", SolveTrash1},
        {"CoinBox", SolveCoinBox},
        {"Trash", SolveTrash},
        {"VScroll", SolveVScroll},
        {"Plates", SolvePlates},
        {"barndoor", SolveBarnDoor},
        {"telescope", SolveTelescope},
        {"StonesPair", PairSolver("Stone", 17)},
        {"suitcase", SolveSuitcase},
        {"picklock", SolvePicklock},
        {"chain", SolveChain},
    };
}

} // namespace PlaySolvers
