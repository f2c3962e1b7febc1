/*
 * Lets bricks be dragged along one axis at a time until the target reaches the exit. The "BLOCK"
 * objects are invisible pieces that take the drag, and Update carries their displacement over to
 * the visible partners whose names have a leading underscore. MouseDown starts a drag only while
 * the puzzle is in play, MouseMove chooses the axis and bounds and detects the win, and MouseUp
 * ends the drag.
 */
#include "game/puzzles/CBricks.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/SlidingLanes.h"
#include "game/scene/QelFile.h"
#include "game/script/ScriptRecords.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

CBricks::CBricks(Orvo::QelFile* scene) : CEventListener(1010, scene)
{
    ResetLayout();
}

CBricks::~CBricks() = default;

void CBricks::ResetLayout()
{
    if (!mScene)
        return;
    SlidingLanes::PutHome(*mScene);
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        Orvo::SceneObject* o = mScene->objects[i];
        const char* name = mScene->GetObjectName(i);
        // The prefix test leaves out the "_BLOCK" partners, which must stay visible and must not
        // be taken as pieces.
        o->piece = name && std::strncmp(name, "BLOCK", 5) == 0;
        if (o->piece)
            o->invisible = true;
    }
    target = mScene->FindObject("BLOCK_1");
}

// The flag is read through the clear-test: a false IFCLEAR means it is set.
bool CBricks::SpringUsed()
{
    return !Puzzles::ExecuteCommand(SC_IFCLEAR, "SPRINGUSED");
}

bool CBricks::IsInPlay()
{
    return SpringUsed() && !solved;
}

bool CBricks::Skip()
{
    solved = true;
    return false;
}

std::string CBricks::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "BRICKS_INSTRUCTIONS");
}

void CBricks::Update(float dt)
{
    time += dt * 0.01f;
    cooldown -= dt * 0.01f;
    if (!mScene)
        return;
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        const Orvo::SceneObject* p = mScene->objects[i];
        if (!p->piece)
            continue;
        // The name can't be null here, because ResetLayout sets piece only on named objects.
        Orvo::SceneObject* brick = mScene->FindObject((std::string("_") + mScene->GetObjectName(i)).c_str());
        if (!brick)
            continue;
        // The partner gets the piece's offset from home, not its position, so the two may have
        // different home points. A piece 40 px right of its home puts its brick 40 px right of its
        // own.
        brick->x = brick->homeX + (p->x - p->homeX);
        brick->y = brick->homeY + (p->y - p->homeY);
    }
}

void CBricks::Draw(Orvo::Graphics* g)
{
    if (!g || !mScene || !SpringUsed())
        return;
    Orvo::SceneObject* brick = mScene->FindObject("_BLOCK_1");
    if (!brick)
        return;
    brick->additive = true;
    // The alpha swings between 1 and 255, about once every 1.26 seconds. Blending and alpha are
    // put back after the draw so that the glow does not leak into other drawing of this brick.
    brick->alpha = 128 + 127 * std::sin(5 * time);
    brick->Draw(g, mScene->atlasImage ? mScene->atlasImage : brick->ownImage, mScene);
    brick->additive = false;
    brick->alpha = 255;
}

void CBricks::MouseDown(int x, int y, int)
{
    if (!mScene || !IsInPlay())
        return;
    drag.Start(mScene, x, y);
}

void CBricks::MouseMove(int x, int y)
{
    Orvo::SceneObject* dragged = drag.dragged;
    if (!dragged || !mScene)
        return;
    const int dx = x - drag.lastX, dy = y - drag.lastY;
    // The sound needs a jump of more than 10 px on either axis and plays at most about once a
    // second, since Update has to bring cooldown from 1 to below zero first.
    if ((std::abs(dx) > 10 || std::abs(dy) > 10) && cooldown < 0) {
        cooldown = 1;
        Puzzles::PlaySound("wood_slide1");
    }
    // The axis and its bounds are taken afresh for every move: the larger part of the motion.
    drag.horizontal = std::abs(dy) < std::abs(dx);
    if (drag.horizontal) {
        drag.low = 123;
        drag.high = 458;
    } else {
        // The exit at the bottom left opens only for the target brick.
        drag.low = 95;
        // The target must also be far enough left, at x below 164, or it gets the same lower limit
        // of 374 as the others.
        drag.high = dragged == target && dragged->x < 164 ? 494 : 374;
    }
    SlidingLanes::Narrow(*mScene, *dragged, drag.horizontal, drag.low, drag.high);
    // The win needs the target stopped at the high end of a vertical move with the bound still 494
    // after Narrow, so a stop at any nearer bound does not count.
    if (drag.Move(*mScene, x, y, true) == SlidingLanes::AxisDrag::kHigh && !drag.horizontal && dragged == target &&
        drag.high == 494 && !solved) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

void CBricks::MouseUp(int x, int y, int)
{
    if (drag.End(x, y))
        Puzzles::PlaySound("slide");
}

ORVO_REGISTER_PUZZLE(Bricks, "bricks", [](Orvo::QelFile* s) -> CEventListener* { return new CBricks(s); });
