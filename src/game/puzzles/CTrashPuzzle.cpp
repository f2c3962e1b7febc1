/*
 * Carries one scene object between two clicks, with no need to hold the button. MouseMove puts the
 * object at the pointer, keeps it within a circle, and drops it once it has begun to fade.
 */
#include "game/puzzles/CTrashPuzzle.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cmath>

ORVO_REGISTER_PUZZLE(Trash, "Trash", [](Orvo::QelFile* s) -> CEventListener* { return new CTrashPuzzle(s); });

CTrashPuzzle::CTrashPuzzle(Orvo::QelFile* scene) : CEventListener(1201, scene) {}

CTrashPuzzle::~CTrashPuzzle() = default;

void CTrashPuzzle::MouseDown(int x, int y, int)
{
    if (carried) {
        carried = nullptr;
        return;
    }
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit >= 0 && hit < mScene->ObjectCount())
        carried = mScene->objects[hit];
}

void CTrashPuzzle::MouseMove(int x, int y)
{
    if (!carried || !mScene)
        return;
    carried->x = float(x - mScene->offsetX);
    carried->y = float(y - mScene->offsetY);
    const float vx = carried->x - kCentreX, vy = carried->y - kCentreY;
    const float d2 = vx * vx + vy * vy;
    // Beyond the circle the object is pulled back along the line to the centre: a pointer 410 px
    // to the right gives x = 275 + 410 * 205 / 410 = 480. The division is sound because d exceeds
    // the radius here.
    if (d2 > kRadius * kRadius) {
        const float d = std::sqrt(d2);
        carried->x = kCentreX + vx * kRadius / d;
        carried->y = kCentreY + vy * kRadius / d;
    }
    // The script hiding the object ends the carry.
    if (carried->alpha < 255.0f)
        carried = nullptr;
}

void CTrashPuzzle::Draw(Orvo::Graphics* g)
{
    if (carried && g && mScene)
        carried->Draw(g, mScene->atlasImage, mScene);
}
