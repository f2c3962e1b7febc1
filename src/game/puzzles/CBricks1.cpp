#include "game/puzzles/CBricks1.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/SlidingLanes.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneTypes.h"

#include <cstdlib>
#include <cstring>
#include <string>

CBricks1::CBricks1(Orvo::QelFile* scene) : CEventListener(1010, scene)
{
    ResetLayout();
}

CBricks1::~CBricks1() = default;

void CBricks1::ResetLayout()
{
    if (!mScene)
        return;
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        Orvo::SceneObject* o = mScene->objects[i];
        o->x = o->homeX;
        o->y = o->homeY;
        const char* name = mScene->GetObjectName(i);
        o->piece = name && std::strlen(name) == 7 && std::strncmp(name, "BLOCK", 5) == 0;
    }
}

// A scene without the lid has nothing covering the bars.
bool CBricks1::LidOff() const
{
    const Orvo::SceneObject* lid = mScene ? mScene->FindObject("Krishka") : nullptr;
    return !lid || lid->hidden;
}

bool CBricks1::IsInPlay()
{
    return mScene && LidOff() && !solved;
}

bool CBricks1::Skip()
{
    solved = true;
    return false;
}

std::string CBricks1::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "BRICKS1_INSTRUCTIONS");
}

void CBricks1::MouseDown(int x, int y, int)
{
    if (!IsInPlay())
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount() || !mScene->objects[hit]->piece)
        return;
    Orvo::SceneObject* bar = mScene->objects[hit];
    dragged = bar;
    pressX = lastX = x;
    pressY = lastY = y;
    const int w = SlidingLanes::HalfWidth(*mScene, *bar), h = SlidingLanes::HalfHeight(*mScene, *bar);
    horizontal = 2 * h < 2 * w;
    if (mScene->HasRect(bar->frame))
        horizontal = mScene->GetRectHeight(bar->frame) < mScene->GetRectWidth(bar->frame);
    low = horizontal ? 78 : 97;
    high = horizontal ? 558 : 377;
    holeBound = -1;
    const std::string name = mScene->GetObjectName(hit);
    if (const Orvo::SceneObject* hole = mScene->FindObject((name + "_HOLE").c_str())) {
        if (horizontal) {
            const int barW = mScene->GetObjectWidth(hit);
            if (bar->homeX > hole->x)
                low = holeBound = int(hole->x - barW);
            else if (bar->homeX < hole->x)
                high = holeBound = int(hole->x + barW);
        } else {
            const int barH = mScene->GetObjectHeight(hit);
            if (bar->homeY > hole->y)
                low = holeBound = int(hole->y - barH);
            else if (bar->homeY < hole->y)
                high = holeBound = int(hole->y + barH);
        }
    }
    SlidingLanes::Narrow(*mScene, *bar, horizontal, low, high);
}

void CBricks1::MouseMove(int x, int y)
{
    if (!dragged || !mScene)
        return;
    const int half = horizontal ? SlidingLanes::HalfWidth(*mScene, *dragged) : SlidingLanes::HalfHeight(*mScene, *dragged);
    float& pos = horizontal ? dragged->x : dragged->y;
    pos += float(horizontal ? x - lastX : y - lastY);
    bool clamped = false;
    int bound = 0;
    if (pos - half < low) {
        pos = float(low + half);
        clamped = true;
        bound = low;
    } else if (pos + half > high) {
        pos = float(high - half);
        clamped = true;
        bound = high;
    }
    if (clamped && bound == holeBound) {
        Puzzles::PlaySound("metalslide2");
        dragged->flags |= Orvo::kFlagStatic;
        dragged = nullptr;
    }
    bool all = true, any = false;
    for (const Orvo::SceneObject* o : mScene->objects)
        if (o->piece) {
            any = true;
            all = all && (o->flags & Orvo::kFlagStatic);
        }
    if (any && all && !solved) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
    lastX = x;
    lastY = y;
}

void CBricks1::MouseUp(int x, int y, int)
{
    if (!dragged)
        return;
    dragged = nullptr;
    if (std::abs(x - pressX) > 20 || std::abs(y - pressY) > 20)
        Puzzles::PlaySound("metalslide1");
}

ORVO_REGISTER_PUZZLE(Bricks1, "bricks1", [](Orvo::QelFile* s) -> CEventListener* { return new CBricks1(s); });
