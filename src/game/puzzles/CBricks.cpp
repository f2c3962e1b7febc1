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
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        Orvo::SceneObject* o = mScene->objects[i];
        o->x = o->homeX;
        o->y = o->homeY;
        const char* name = mScene->GetObjectName(i);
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
        Orvo::SceneObject* brick = mScene->FindObject((std::string("_") + mScene->GetObjectName(i)).c_str());
        if (!brick)
            continue;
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
    brick->alpha = 128 + 127 * std::sin(5 * time);
    brick->Draw(g, mScene->atlasImage ? mScene->atlasImage : brick->ownImage, mScene);
    brick->additive = false;
    brick->alpha = 255;
}

void CBricks::MouseDown(int x, int y, int)
{
    if (!mScene || !IsInPlay())
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount() || !mScene->objects[hit]->piece)
        return;
    dragged = mScene->objects[hit];
    pressX = lastX = x;
    pressY = lastY = y;
}

void CBricks::MouseMove(int x, int y)
{
    if (!dragged || !mScene)
        return;
    const int dx = x - lastX, dy = y - lastY;
    if ((std::abs(dx) > 10 || std::abs(dy) > 10) && cooldown < 0) {
        cooldown = 1;
        Puzzles::PlaySound("wood_slide1");
    }
    const bool horizontal = std::abs(dy) < std::abs(dx);
    if (horizontal) {
        low = 123;
        high = 458;
    } else {
        low = 95;
        high = dragged == target && dragged->x < 164 ? 494 : 374;
    }
    SlidingLanes::Narrow(*mScene, *dragged, horizontal, low, high);
    const int half = horizontal ? SlidingLanes::HalfWidth(*mScene, *dragged) : SlidingLanes::HalfHeight(*mScene, *dragged);
    float& pos = horizontal ? dragged->x : dragged->y;
    pos += float(horizontal ? dx : dy);
    if (pos - half < low)
        pos = float(low + half);
    bool secondClamp = false;
    if (pos + half > high) {
        pos = float(high - half);
        secondClamp = true;
    }
    if (!horizontal && secondClamp && dragged == target && high == 494 && !solved) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
    lastX = x;
    lastY = y;
}

void CBricks::MouseUp(int x, int y, int)
{
    if (!dragged)
        return;
    dragged = nullptr;
    if (std::abs(x - pressX) > 20 || std::abs(y - pressY) > 20)
        Puzzles::PlaySound("slide");
}

ORVO_REGISTER_PUZZLE(Bricks, "bricks", [](Orvo::QelFile* s) -> CEventListener* { return new CBricks(s); });
