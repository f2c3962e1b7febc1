/*
 * Runs a sliding puzzle on a graph of eight nodes with exactly one gap. An occupant is a spider's
 * number and 0 means empty, so node 0 must end up empty. MouseDown starts a walk into the gap and
 * Update advances it; the occupants change and the solved test runs on arrival, in MoveInstantly.
 * While walkFrom is 0 or more, further clicks are ignored.
 */
#include "game/puzzles/CColorSpiders.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneTypes.h"

#include <cmath>
#include <cstdio>

namespace {

// -1 fills unused neighbour places. The links must run both ways, as 0 lists 3 and 3 lists 0, or a
// spider could not walk back.
struct WebNode {
    int angle;
    int neighbours[3];
};

const WebNode kWeb[CColorSpiders::kNodes] = {
    {270, {7, 5, 3}}, {0, {4, 6, -1}},  {45, {3, 6, -1}},   {90, {2, 0, 4}},
    {135, {3, 1, 7}}, {180, {7, 0, -1}}, {225, {1, 2, -1}}, {315, {0, 4, 5}},
};

Orvo::SceneObject* Find(Orvo::QelFile* scene, const char* pattern, int n)
{
    if (!scene)
        return nullptr;
    char name[16];
    std::snprintf(name, sizeof name, pattern, n);
    return scene->FindObject(name);
}

} // namespace

CColorSpiders::CColorSpiders(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int n = 0; n < kNodes; ++n) {
        Node& node = nodes[n];
        node.home = n;
        node.occupant = n;
        node.angle = kWeb[n].angle;
        for (int k = 0; k < 3; ++k)
            node.neighbours[k] = kWeb[n].neighbours[k];
        node.spider = Find(scene, "S%d", n);
        node.glow = Find(scene, "F%d", n);
        node.base = Find(scene, "B%d", n);
        if (node.glow)
            node.glow->flags |= Orvo::kFlagStatic;
    }
    // Shuffles by legal moves from the solved layout, so the puzzle can be solved by walking back.
    // Each node is next to the gap at its turn: 3 moves into 0, 2 into 3, 6 into 2, and so on. The
    // last move empties node 0 again and leaves spiders 4, 6, 2, 7, 3, 1, 5 on nodes 1 to 7.
    for (int a : {3, 2, 6, 1, 4, 7, 5, 0})
        MoveInstantly(a);
}

CColorSpiders::~CColorSpiders() = default;

int CColorSpiders::EmptyNeighbour(int a) const
{
    int found = -1;
    for (int b : nodes[a].neighbours)
        if (b >= 0 && nodes[b].occupant == 0)
            found = b;
    return found;
}

// Does nothing for a node without an empty neighbour, and that includes the empty node itself.
void CColorSpiders::StartWalk(int a)
{
    int to = EmptyNeighbour(a);
    if (to < 0)
        return;
    walkFrom = a;
    walkTo = to;
    progress = 0;
}

void CColorSpiders::MoveInstantly(int a)
{
    // Takes the first empty neighbour where EmptyNeighbour takes the last; with a single gap both
    // give the same node, so the spider lands where its walk led.
    for (int b : nodes[a].neighbours) {
        if (b >= 0 && nodes[b].occupant == 0) {
            nodes[b].occupant = nodes[a].occupant;
            nodes[a].occupant = 0;
            break;
        }
    }
    bool all = true;
    for (const Node& n : nodes)
        all = all && n.occupant == n.home;
    if (all)
        solved = true;
}

void CColorSpiders::PlaceSpider(int node, float angle)
{
    int k = nodes[node].occupant;
    if (k <= 0 || k >= kNodes)
        return;
    Orvo::SceneObject* s = nodes[k].spider;
    const Orvo::SceneObject* b = nodes[node].base;
    if (!s)
        return;
    s->angle = angle;
    if (b) {
        s->x = b->x;
        s->y = b->y;
    }
}

void CColorSpiders::Update(float dt)
{
    clock += dt * 0.01f;
    if (solved) {
        spin += dt * 2;
        if (spin > 360)
            spin = 360;
    }
    for (int n = 0; n < kNodes; ++n) {
        Node& node = nodes[n];
        if (node.glow) {
            // The glow of a matching node pulses in alpha between 128 and 256, five times as fast
            // once solved; node 0 matches while it is empty.
            if (node.occupant == node.home)
                node.glow->alpha = std::fabs(std::sin(clock * (solved ? 20.0f : 4.0f)) * 128) + 128;
            else {
                node.glow->alpha -= dt * 4;
                if (node.glow->alpha < 0)
                    node.glow->alpha = 0;
            }
        }
        if (node.occupant != 0)
            PlaceSpider(n, 360.0f - node.angle + spin);
    }
    if (walkFrom < 0)
        return;
    progress += dt * 0.01f;
    if (progress >= 1) {
        int to = walkTo;
        MoveInstantly(walkFrom);
        // The loop above has just put the spider back on the node it left, so without this it
        // would jump back there for one frame.
        PlaceSpider(to, 360.0f - nodes[to].angle);
        walkFrom = walkTo = -1;
        if (solved)
            Puzzles::RunInitAction("SOLVED");
        return;
    }
    int k = nodes[walkFrom].occupant;
    if (k <= 0 || k >= kNodes || !nodes[k].spider)
        return;
    // Overrides the place the loop gave the walker, which still counts as the occupant of
    // walkFrom. A quarter of the way from angle 90 to 270 it shows 360 - 135 = 225.
    Orvo::SceneObject* s = nodes[k].spider;
    const Orvo::SceneObject* from = nodes[walkFrom].base;
    const Orvo::SceneObject* to = nodes[walkTo].base;
    if (from && to) {
        s->x = from->x + progress * (to->x - from->x);
        s->y = from->y + progress * (to->y - from->y);
    }
    float a0 = float(nodes[walkFrom].angle), a1 = float(nodes[walkTo].angle);
    s->angle = 360.0f - (a0 + (a1 - a0) * progress);
}

void CColorSpiders::MouseDown(int x, int y, int)
{
    if (solved || walkFrom >= 0 || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    const Orvo::SceneObject* o = mScene->objects[hit];
    for (int i = 0; i < kNodes; ++i) {
        if (nodes[i].base && nodes[i].base == o) {
            Puzzles::PlaySound("glass_click");
            StartWalk(i);
            return;
        }
        // Here i is a spider's number, not a node, so the node it stands on has to be looked up.
        if (nodes[i].spider && nodes[i].spider == o) {
            for (int j = 0; j < kNodes; ++j) {
                if (nodes[j].occupant == i) {
                    Puzzles::PlaySound("glass_click");
                    StartWalk(j);
                    break;
                }
            }
            return;
        }
    }
}

bool CColorSpiders::Skip()
{
    solved = true;
    return false;
}

std::string CColorSpiders::GetInstructions()
{
    return Puzzles::Instructions(!solved, "COLOR_SPIDERS");
}

ORVO_REGISTER_PUZZLE(ColorSpiders, "colorspiders",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CColorSpiders(s); });
