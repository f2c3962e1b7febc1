/*
 * Lets the pointer pick up a scene object and pull it along a mask to a slot. MouseDown sets
 * carried, MouseMove moves the object through PathMask and tests for arrival, and arrival or
 * MouseUp clears it.
 */
#include "game/puzzles/CCoinBox.h"

#include "app/Strings.h"
#include "game/puzzles/PathMask.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

ORVO_REGISTER_PUZZLE(CoinBox, "CoinBox", [](Orvo::QelFile* s) -> CEventListener* { return new CCoinBox(s); });

CCoinBox::CCoinBox(Orvo::QelFile* scene) : CEventListener(1201, scene)
{
    // The path is a mask only.
    if (Orvo::SceneObject* path = scene ? scene->FindObject("path") : nullptr)
        path->Hide(false);
}

CCoinBox::~CCoinBox() = default;

void CCoinBox::MouseDown(int x, int y, int)
{
    if (carried || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    carried = mScene->objects[hit];
    Puzzles::PlaySound("coin_slide");
}

void CCoinBox::MouseMove(int x, int y)
{
    if (!mScene)
        return;
    PathMask::Step(mScene, mScene->FindObject("path"), carried, x - mScene->offsetX, y - mScene->offsetY, lastX,
                   lastY, 0.0f, 0.0f);
    if (!carried)
        return;
    // Arrival means strictly less than 20 px from the slot: an offset of (12, 15) gives 369 and
    // counts, (12, 16) gives 400 and does not.
    const float ex = carried->x - kSlotX, ey = carried->y - kSlotY;
    if (ex * ex + ey * ey < 400.0f) {
        const char* name = Orvo::DisplayNameOf(mScene->GetName(carried->nameIndex));
        // Let go before the action runs, so further moves neither drag the coin on nor report it
        // again.
        carried = nullptr;
        Puzzles::RunInitAction("SOLVED_" + Orvo::ToUpper(name ? name : ""));
    }
}

void CCoinBox::MouseUp(int, int, int)
{
    carried = nullptr;
}
