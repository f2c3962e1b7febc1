/*
 * Runs a keypad of push buttons that opens a chest once the right three keys are down. MouseDown
 * presses a key by hiding its button object, and MouseUp reads the pressed keys back from those
 * hidden objects, so the scene itself holds the combination entered so far. Both do nothing once
 * the chest is open.
 */
#include "game/puzzles/CKeypadlock.h"

#include "game/puzzles/ButtonChest.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cstring>
#include <string>

ORVO_REGISTER_PUZZLE(Keypadlock, "keypadlock", [](Orvo::QelFile* s) -> CEventListener* { return new CKeypadlock(s); });

namespace {

bool InTarget(int key)
{
    for (int t : CKeypadlock::kTarget)
        if (t == key)
            return true;
    return false;
}

} // namespace

CKeypadlock::CKeypadlock(Orvo::QelFile* scene) : CEventListener(1001, scene) {}

CKeypadlock::~CKeypadlock() = default;

bool CKeypadlock::ChestClosed() const
{
    return ButtonChest::Shown(mScene, "Static_Chest_Closed");
}

void CKeypadlock::MouseMove(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

void CKeypadlock::MouseDown(int x, int y, int)
{
    if (solved || !ChestClosed())
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0)
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!name || name[0] < '0' || name[0] > '9')
        return;
    // The clicked object's name starts with the digit, and the button to hide is another object: a
    // click on "3..." hides "button_3".
    if (Orvo::SceneObject* key = mScene->FindObject((std::string("button_") + name[0]).c_str())) {
        key->hidden = true;
        key->alpha = 0;
    }
    Puzzles::PlaySound("BTN_PUSH");
}

void CKeypadlock::MouseUp(int, int, int)
{
    if (solved || !ChestClosed())
        return;
    bool down[6] = {};
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        // Several hidden objects with the same number set the same entry, so a key counts once.
        const char* name = mScene->GetObjectName(i);
        // The key number is the eighth character; names too short or outside 1..5 are no keys.
        if (mScene->objects[size_t(i)]->hidden && ButtonChest::NameStartsWith(mScene, i, "button_") &&
            std::strlen(name) >= 8 && name[7] >= '1' && name[7] <= '5')
            down[name[7] - '0'] = true;
    }
    int count = 0;
    for (int k = 1; k <= 5; ++k) {
        if (!down[k])
            continue;
        // One wrong key brings all buttons back up, the right ones included, and the entry starts
        // anew.
        if (!InTarget(k)) {
            Puzzles::PlaySound("BTN_POP");
            for (int i = 0; i < mScene->ObjectCount(); ++i)
                if (ButtonChest::NameStartsWith(mScene, i, "button_"))
                    mScene->objects[size_t(i)]->Show(false);
            return;
        }
        ++count;
    }
    // With fewer right keys the buttons stay down and the next press adds to them. The order of
    // pressing does not matter.
    if (count != 3)
        return;
    ButtonChest::Open(mScene);
    solved = true;
}
