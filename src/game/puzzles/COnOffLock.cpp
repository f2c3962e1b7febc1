/*
 * Runs a lights puzzle whose state lives in the scene: a button object that is invisible counts as
 * on. The constructor scrambles the buttons with random presses, MouseDown applies the player's
 * press, and MouseUp counts the lit buttons and opens the chest at nine. Presses and the count are
 * ignored unless the chain is shown.
 */
#include "game/puzzles/COnOffLock.h"

#include "app/Random.h"
#include "game/puzzles/ButtonChest.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cstring>
#include <string>

ORVO_REGISTER_PUZZLE(OnOffLock, "onofflock", [](Orvo::QelFile* s) -> CEventListener* { return new COnOffLock(s); });

namespace {

// The buttons each button toggles besides itself; 0 ends a list.
const int kNeighbours[10][5] = {
    {0}, {2, 0}, {1, 9, 3, 0}, {2, 4, 0}, {3, 5, 9, 0}, {4, 6, 9, 0},
    {5, 7, 0}, {8, 6, 0}, {9, 7, 0}, {2, 4, 5, 8, 0},
};

// A button missing from the scene is passed over.
void Toggle(Orvo::QelFile* scene, int button)
{
    Orvo::SceneObject* o = scene ? scene->FindObject(("BUTTON_" + std::to_string(button)).c_str()) : nullptr;
    if (o)
        o->invisible = !o->invisible;
}

} // namespace

COnOffLock::COnOffLock(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    // Each round does what a player's press does. A press undoes itself when repeated, so drawing
    // the same button twice cancels out.
    for (int i = 0; i < 3; ++i) {
        int n = Orvo::CrtRand() % 9 + 1;
        Toggle(scene, n);
        // Row n starts with the first neighbour, and the 0 stops the walk. For button 2 this
        // toggles 1, 9 and 3.
        for (const int* m = kNeighbours[n]; *m; ++m)
            Toggle(scene, *m);
    }
}

COnOffLock::~COnOffLock() = default;

bool COnOffLock::ChainShown() const
{
    return ButtonChest::Shown(mScene, "CHAIN");
}

void COnOffLock::MouseMove(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

void COnOffLock::MouseDown(int x, int y, int)
{
    if (solved || !ChainShown())
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0)
        return;
    const char* name = mScene->GetObjectName(hit);
    // The button number is the eighth character: "BUTTON_n".
    if (!name || name[0] != 'B' || std::strlen(name) < 8 || name[7] < '1' || name[7] > '9')
        return;
    int n = name[7] - '0';
    // The pressed button is not in its own row, so it is toggled here. Pressing 1 flips 1 and 2.
    mScene->objects[hit]->invisible = !mScene->objects[hit]->invisible;
    for (const int* m = kNeighbours[n]; *m; ++m)
        Toggle(mScene, *m);
    Puzzles::PlaySound("BTN_PUSH");
}

void COnOffLock::MouseUp(int, int, int)
{
    if (solved || !ChainShown())
        return;
    // Counted on release, so the last press shows its lights before the chest opens.
    int on = 0;
    for (int i = 0; i < mScene->ObjectCount(); ++i)
        if (mScene->objects[size_t(i)]->invisible && ButtonChest::NameStartsWith(mScene, i, "Button_"))
            ++on;
    if (on != 9)
        return;
    ButtonChest::Open(mScene);
    solved = true;
}

bool COnOffLock::IsInPlay()
{
    return !solved && ChainShown();
}

std::string COnOffLock::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "CHESTBUTTONS");
}
