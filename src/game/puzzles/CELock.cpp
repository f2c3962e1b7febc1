/*
 * Lets the player bring six bars to their home heights by swapping two at a time. The constructor
 * trades the heights in pairs; after that the first click stores a bar in selection, and the
 * second swaps the two y values, clears selection and tests for the win. Clicks count only while
 * DOOR_CLOSED is hidden and solved is false.
 */
#include "game/puzzles/CELock.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <string>
#include <utility>

ORVO_REGISTER_PUZZLE(ELock, "elock", [](Orvo::QelFile* s) -> CEventListener* { return new CELock(s); });

namespace {

Orvo::SceneObject* Bar(Orvo::QelFile* scene, int n)
{
    return scene ? scene->FindObject(std::to_string(n).c_str()) : nullptr;
}

void SwapY(Orvo::SceneObject* a, Orvo::SceneObject* b)
{
    // A bar swapped with itself stays put, so a second click on the selected bar only deselects
    // it.
    if (a && b)
        std::swap(a->y, b->y);
}

} // namespace

CELock::CELock(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    TintPass();
    // Bar 1 trades heights with 6, 2 with 5 and 3 with 4; the same three swaps undo it.
    SwapY(Bar(scene, 1), Bar(scene, 6));
    SwapY(Bar(scene, 2), Bar(scene, 5));
    SwapY(Bar(scene, 3), Bar(scene, 4));
}

CELock::~CELock() = default;

// Greys every bar but the selected one and counts the bars at home height.
void CELock::TintPass()
{
    for (int n = 1; n <= 6; ++n)
        if (Orvo::SceneObject* o = Bar(mScene, n)) {
            const int level = mScene->PositionOf(o) == selection ? 255 : 128;
            o->tintR = o->tintG = o->tintB = level;
        }
}

void CELock::TestHome()
{
    int home = 0;
    // Heights are compared as whole pixels, and a bar that is not found keeps the count below 6.
    for (int n = 1; n <= 6; ++n)
        if (Orvo::SceneObject* o = Bar(mScene, n))
            home += int(o->y) == int(o->homeY);
    if (home == 6) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

void CELock::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    Orvo::SceneObject* door = mScene->FindObject("DOOR_CLOSED");
    if (!door || !door->hidden)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0)
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!name || name[0] < '1' || name[0] > '6')
        return;
    Puzzles::PlaySound("metalbar_click");
    if (selection < 0) {
        selection = hit;
        TintPass();
        return;
    }
    SwapY(mScene->objects[hit], mScene->objects[selection]);
    // Cleared before TintPass, which would otherwise leave this bar bright.
    selection = -1;
    TintPass();
    TestHome();
}

bool CELock::IsInPlay()
{
    Orvo::SceneObject* door = mScene ? mScene->FindObject("DOOR_CLOSED") : nullptr;
    return !solved && door && door->hidden;
}

bool CELock::Skip()
{
    solved = true;
    return false;
}

std::string CELock::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "ELOCK_INSTRUCTIONS");
}
