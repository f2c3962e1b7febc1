/*
 * Lets the player click ropes away from the top layer down. The constructor marks the ropes as
 * pieces, and the other methods go by that mark. MouseDown either hides the clicked rope or starts
 * a flash, which PreDraw shows as a tint and Update times. Update also watches for the last rope
 * to go.
 */
#include "game/puzzles/CNet.h"

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cmath>

namespace {

void ResetTint(Orvo::SceneObject* o)
{
    if (o)
        o->tintR = o->tintG = o->tintB = 255;
}

} // namespace

CNet::CNet(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    if (!mScene)
        return;
    for (int i = 0; i < mScene->ObjectCount(); ++i) {
        const char* name = mScene->GetObjectName(i);
        if (name && Orvo::StartsWithNoCase(name, "ROPE", 4))
            mScene->objects[i]->piece = true;
    }
}

CNet::~CNet() = default;

// The index starts at 0 before a flash has happened, so the range check also covers a scene with
// no objects.
Orvo::SceneObject* CNet::FlashingObject() const
{
    return mScene && flashing >= 0 && flashing < mScene->ObjectCount() ? mScene->objects[flashing] : nullptr;
}

bool CNet::Skip()
{
    // Setting this first makes Update return early, so a skip does not run the SOLVED action from
    // there.
    solved = true;
    if (mScene)
        for (Orvo::SceneObject* o : mScene->objects)
            if (o->piece)
                o->Hide(false);
    return false;
}

std::string CNet::GetInstructions()
{
    return Puzzles::Instructions(!solved, "NET_INSTRUCTIONS");
}

void CNet::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    const int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount() || !mScene->objects[hit]->piece)
        return;
    // A rope that is still fading out lies over the ones below all the same.
    for (int i = hit + 1; i < mScene->ObjectCount(); ++i) {
        // Overlap is not tested: a later rope blocks wherever it lies, so ropes come off from the
        // highest scene index to the lowest.
        const Orvo::SceneObject* o = mScene->objects[i];
        if (o->piece && !o->hidden) {
            // A rope cut short in its flash would keep its dimmed tint.
            if (hit != flashing)
                ResetTint(FlashingObject());
            flashing = hit;
            flashTime = 0.5f;
            return;
        }
    }
    Puzzles::PlaySound("rope");
    mScene->objects[hit]->Hide(true);
}

void CNet::PreDraw(Orvo::Graphics*)
{
    if (solved || flashTime <= 0)
        return;
    // The tint swings between 255 and 205.
    if (Orvo::SceneObject* o = FlashingObject())
        o->tintR = o->tintG = o->tintB = int(255 - std::fabs(std::sin(flashTime * 10)) * 50);
}

void CNet::Update(float dt)
{
    if (solved || !mScene)
        return;
    if (flashTime > 0) {
        // A flash of 0.5 lasts 50 units of dt.
        flashTime -= dt * 0.01f;
        if (flashTime <= 0)
            ResetTint(FlashingObject());
    }
    // Fading ropes still count, so the puzzle is solved only after the last one is hidden.
    for (const Orvo::SceneObject* o : mScene->objects)
        if (o->piece && !o->hidden)
            return;
    solved = true;
    Puzzles::RunInitAction("SOLVED");
}

ORVO_REGISTER_PUZZLE(Net, "Net", [](Orvo::QelFile* s) -> CEventListener* { return new CNet(s); });
