/*
 * Turns twelve legs towards their chosen settings and solves the puzzle once all have come to rest
 * on their targets. A click changes only a leg's setting; Update then turns the scene object by at
 * most dt degrees a call and moves each first-row leg along with its parent. After solving, Update
 * instead lifts the legs, the leaf and the bug together until rise reaches 265.
 */
#include "game/puzzles/CBugPuzzle.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cmath>

CBugPuzzle::CBugPuzzle(Orvo::QelFile* scene) : CEventListener(1000, scene)
{
    for (int i = 0; i < kLegs; ++i) {
        Leg& leg = legs[i];
        leg.name = "Leg_" + std::to_string(i / 6 + 1) + "_" + std::to_string(i % 6 + 1);
        leg.setting = (Orvo::CrtRand() % 3) * 30 - 30;
        leg.target = kTargets[i];
        // Legs 0 to 5 hang on legs 6 to 11, so "Leg_1_1" follows "Leg_2_1"; the second row has no
        // parent.
        leg.parent = i < 6 ? i + 6 : -1;
    }
    // Two large steps bring the legs to their random settings at once. Children are handled before
    // their parents, so the first pass still sees the parents' old angles and the second lets the
    // children catch up.
    Update(100);
    Update(100);
}

CBugPuzzle::~CBugPuzzle() = default;

void CBugPuzzle::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
}

void CBugPuzzle::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    std::string name = Puzzles::HitTestName(mScene, x, y);
    for (Leg& leg : legs) {
        if (leg.name != name)
            continue;
        Puzzles::PlaySound("BTN");
        // The up flag makes the setting travel back and forth instead of jumping from one end to
        // the other. From 30 with up at 0, the clicks give 0, -30, 0, 30, and then 0 again.
        if (leg.up) {
            if (leg.setting == 30) {
                leg.setting = 0;
                leg.up = 0;
            } else {
                leg.setting += 30;
            }
        } else if (leg.setting == -30) {
            leg.setting = 0;
            leg.up = 1;
        } else {
            leg.setting -= 30;
        }
        return;
    }
}

void CBugPuzzle::Update(float dt)
{
    if (!mScene)
        return;
    if (solved) {
        if (rise >= 265)
            return;
        for (const Leg& leg : legs)
            if (Orvo::SceneObject* o = mScene->FindObject(leg.name.c_str()))
                o->y -= dt;
        for (const char* name : {"LEAF", "BUG"})
            if (Orvo::SceneObject* o = mScene->FindObject(name))
                o->y -= dt;
        rise += dt;
        return;
    }
    bool moved = false;
    for (const Leg& leg : legs) {
        Orvo::SceneObject* o = mScene->FindObject(leg.name.c_str());
        if (!o)
            continue;
        int px = pointerX - mScene->offsetX, py = pointerY - mScene->offsetY;
        if (o->GetPixelAt(px, py, mScene->atlasImage ? mScene->atlasImage : o->ownImage, mScene, false) > 0)
            Puzzles::SetCursor("hand");
        float goal = float(leg.setting);
        const Orvo::SceneObject* parent =
            leg.parent >= 0 ? mScene->FindObject(legs[leg.parent].name.c_str()) : nullptr;
        if (parent) {
            // Turns the child's home offset about the parent's home point. At parent angle 0 this
            // gives the child's own home; a child 100 px straight above stands 50 px left and
            // about 87 px above at angle 30.
            float t = (-parent->angle - 90) * 3.14159265f / 180;
            float u = parent->homeY - o->homeY;
            float v = o->homeX - parent->homeX;
            o->x = std::cos(t) * u - std::sin(t) * v + parent->homeX;
            o->y = std::sin(t) * u + std::cos(t) * v + parent->homeY;
            // The child's setting is relative to its parent, so its angle on screen can reach 60
            // degrees either way.
            goal = parent->angle + leg.setting;
        }
        if (o->angle < goal) {
            // Clamping to the goal stops a large dt from overshooting and making the leg swing
            // about it.
            o->angle = std::fmin(o->angle + dt, goal);
            moved = true;
        } else if (o->angle > goal) {
            o->angle = std::fmax(o->angle - dt, goal);
            moved = true;
        }
    }
    // The solution is tested only in a pass where no leg turned, so the last turn is seen to its
    // end before the rise begins.
    if (moved)
        return;
    for (const Leg& leg : legs)
        if (leg.setting != leg.target)
            return;
    solved = true;
    Puzzles::RunInitAction("SOLVED");
}

bool CBugPuzzle::Skip()
{
    solved = true;
    return false;
}

std::string CBugPuzzle::GetInstructions()
{
    return Puzzles::Instructions(!solved, "BUG_PUZZLE_INSTRUCTIONS");
}

ORVO_REGISTER_PUZZLE(Bug, "bug", [](Orvo::QelFile* s) -> CEventListener* { return new CBugPuzzle(s); });
