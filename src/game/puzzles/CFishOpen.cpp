/*
 * Leads a knob along a mask until its pin reaches the end point. MouseDown grabs it, each mouse
 * move hands it to PathMask::Step, and MouseUp or the win lets go.
 */
#include "game/puzzles/CFishOpen.h"

#include "app/Strings.h"
#include "game/puzzles/PathMask.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

ORVO_REGISTER_PUZZLE(FishOpen, "Fishopen", [](Orvo::QelFile* s) -> CEventListener* { return new CFishOpen(s); });

CFishOpen::CFishOpen(Orvo::QelFile* scene) : CEventListener(1201, scene) {}

CFishOpen::~CFishOpen() = default;

void CFishOpen::MouseDown(int x, int y, int)
{
    if (solved || carried || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!name || Orvo::ToUpper(name) != "KNOB")
        return;
    carried = mScene->objects[hit];
    Puzzles::PlaySound("wood_slide");
}

void CFishOpen::MouseMove(int x, int y)
{
    if (!mScene)
        return;
    PathMask::Step(mScene, mScene->FindObject("path"), carried, x - mScene->offsetX, y - mScene->offsetY, lastX,
                   lastY, kPinX, kPinY);
    if (!carried)
        return;
    // The pin must come within 10 px of the end: a knob at (473, 453) gives 6 and 7, and 36 + 49 =
    // 85 is below 100.
    const float ex = carried->x - kPinX - kEndX, ey = carried->y - kPinY - kEndY;
    if (ex * ex + ey * ey < 100.0f) {
        solved = true;
        // Dropped before the action runs, so later moves return early and do not run SOLVED again.
        carried = nullptr;
        Puzzles::RunInitAction("SOLVED");
    }
}

void CFishOpen::MouseUp(int, int, int)
{
    carried = nullptr;
}
