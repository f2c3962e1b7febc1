/*
 * Drags bars along one axis and sinks each into the hole that bears its name plus "_HOLE".
 * MouseDown works out the bounds for the whole drag and notes in holeBound which of them is the
 * hole; MouseMove and MouseUp compare against it, call Sink and then test whether all bars are
 * down. A sunk bar is marked by kFlagStatic, and that flag is what TestSolved counts.
 */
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
    SlidingLanes::PutHome(*mScene);
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        Orvo::SceneObject* o = mScene->objects[i];
        const char* name = mScene->GetObjectName(i);
        // The exact length of seven keeps names such as "BLOCK_1_HOLE" from becoming bars; it also
        // limits the part after "BLOCK" to two characters.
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
    const int index = drag.Start(mScene, x, y);
    if (index < 0)
        return;
    Orvo::SceneObject* bar = drag.dragged;
    drag.TakeLongAxis(*mScene);
    int& low = drag.low;
    int& high = drag.high;
    low = drag.horizontal ? 78 : 97;
    high = drag.horizontal ? 558 : 377;
    // The value from the last drag must go, or a bar without a hole could sink at another bar's
    // bound.
    holeBound = -1;
    const std::string name = mScene->GetObjectName(index);
    if (const Orvo::SceneObject* hole = mScene->FindObject((name + "_HOLE").c_str())) {
        if (drag.horizontal) {
            const int barW = mScene->GetObjectWidth(index);
            // The side from which the bar comes decides which bound is the hole. With the bar's
            // home to the right, a hole at x 200 and a bar 60 wide, low and holeBound both become
            // 140. If the two positions are equal, holeBound stays -1 and this drag can't sink the
            // bar.
            if (bar->homeX > hole->x)
                low = holeBound = int(hole->x - barW);
            else if (bar->homeX < hole->x)
                high = holeBound = int(hole->x + barW);
        } else {
            const int barH = mScene->GetObjectHeight(index);
            if (bar->homeY > hole->y)
                low = holeBound = int(hole->y - barH);
            else if (bar->homeY < hole->y)
                high = holeBound = int(hole->y + barH);
        }
    }
    // Has to follow the hole bounds. holeBound keeps its value, so if a bound is tightened here it
    // no longer equals holeBound, and stopping there does not sink the bar.
    SlidingLanes::Narrow(*mScene, *bar, drag.horizontal, low, high);
}

// The dragged bar drops into its hole; the drag ends with it.
void CBricks1::Sink()
{
    // The flag has to be set before the pointer is cleared, as the bar is reached only through
    // drag.dragged.
    Puzzles::PlaySound("metalslide2");
    drag.dragged->flags |= Orvo::kFlagStatic;
    drag.dragged = nullptr;
}

// True when the dragged bar's end stands at its own hole, whether the pointer pushed it there or
// the player let go with the bar exactly in its slot.
bool CBricks1::AtHole() const
{
    if (!drag.dragged || holeBound < 0)
        return false;
    const int half = drag.horizontal ? SlidingLanes::HalfWidth(*mScene, *drag.dragged)
                                     : SlidingLanes::HalfHeight(*mScene, *drag.dragged);
    // The bounds apply to the bar's ends, so half its size is taken from or added to its position.
    // With a low bound of 140 and a half width of 30, x 170 is at the hole and 171 is not.
    const float pos = drag.horizontal ? drag.dragged->x : drag.dragged->y;
    if (holeBound == drag.low)
        return pos - float(half) <= float(drag.low);
    return holeBound == drag.high && pos + float(half) >= float(drag.high);
}

void CBricks1::TestSolved()
{
    // The any flag keeps a scene without bars from counting as solved.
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
}

void CBricks1::MouseMove(int x, int y)
{
    if (!drag.dragged || !mScene)
        return;
    const SlidingLanes::AxisDrag::Clamp clamp = drag.Move(*mScene, x, y, false);
    const int bound = clamp == SlidingLanes::AxisDrag::kLow ? drag.low : drag.high;
    if (clamp != SlidingLanes::AxisDrag::kFree && bound == holeBound)
        Sink(); // stopped at its own hole: the bar cannot be taken again
    TestSolved();
}

void CBricks1::MouseUp(int x, int y, int)
{
    // This must run before drag.End, while the dragged bar and its bounds are still there to test.
    if (mScene && AtHole()) {
        Sink();
        TestSolved();
    }
    if (drag.End(x, y))
        Puzzles::PlaySound("metalslide1");
}

ORVO_REGISTER_PUZZLE(Bricks1, "bricks1", [](Orvo::QelFile* s) -> CEventListener* { return new CBricks1(s); });
