/*
 * Shows seven dials with eight faces each and runs the "SOLVED" action when a finished turn leaves
 * all of them on the target. A click changes only the pending value and starts a timer; Update
 * copies pending to shown when the turn ends. Further clicks are ignored until then, so one dial
 * turns at a time.
 */
#include "game/puzzles/CSuitcasePuzzle.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cmath>
#include <string>

ORVO_REGISTER_PUZZLE(Suitcase, "suitcase",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CSuitcasePuzzle(s); });

namespace {

const int kDialX[7] = {160, 213, 264, 315, 368, 420, 471};
const int kDialY = 274;

} // namespace

CSuitcasePuzzle::CSuitcasePuzzle(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int i = 0; i < 7; ++i)
        shown[i] = pending[i] = Orvo::CrtRand() % 8;
    for (int i = 0; i < 7; ++i)
        if (IsFixed(i))
            shown[i] = pending[i] = kTarget[i];
    if (!scene)
        return;
    for (int v = 0; v < 8; ++v)
        if ((faces[v] = scene->FindObject(("DIAL_" + std::to_string(v)).c_str())))
            faces[v]->hidden = true;
    if ((blur = scene->FindObject("DIAL_BLUR")))
        blur->hidden = true;
}

CSuitcasePuzzle::~CSuitcasePuzzle() = default;

void CSuitcasePuzzle::MouseMove(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

void CSuitcasePuzzle::MouseDown(int x, int y, int)
{
    if (timer > 0 || !mScene)
        return;
    int sx = x - mScene->offsetX;
    int sy = y - mScene->offsetY;
    if (sy < 192 || sy > 350)
        return;
    int dial = -1;
    for (int i = 0; i < 7 && dial < 0; ++i)
        if (kDialX[i] - 20 < sx && sx < kDialX[i] + 20)
            dial = i;
    if (dial < 0)
        return;
    ++pending[dial];
    // A fixed dial is put back on its target value, yet the sound and the blur still play, and it
    // ends on the same face.
    if (IsFixed(dial)) {
        pending[dial] = kTarget[dial];
        Puzzles::ShowTopMessage(Puzzles::GetString("CRYPTEX_FIXED"));
    }
    if (pending[dial] > 7)
        pending[dial] = 0;
    Puzzles::PlaySound("SUITCASE_BUTTON");
    timer = 0.5f;
    turning = dial;
}

void CSuitcasePuzzle::Update(float dt)
{
    clock += dt * 0.01f;
    if (timer <= 0)
        return;
    float before = timer;
    timer -= dt * 0.02f;
    // The turn ends when the timer passes 0.25, about 12.5 units of dt after the click. Testing
    // for the crossing also catches a long frame that jumps well below it.
    if (before > 0.25f && timer <= 0.25f) {
        timer = 0;
        bool right = true;
        for (int i = 0; i < 7; ++i) {
            shown[i] = pending[i];
            right = right && shown[i] == kTarget[i];
        }
        if (right)
            Puzzles::RunInitAction("SOLVED");
    }
}

void CSuitcasePuzzle::Draw(Orvo::Graphics* g)
{
    if (!mScene)
        return;
    bool blinkOn = int(clock * 10) % 2 == 1;
    for (int i = 0; i < 7; ++i) {
        // Values are kept within 0..7, so the face index is always valid.
        Orvo::SceneObject* face = faces[shown[i] & 7];
        if (!face)
            continue;
        face->x = float(kDialX[i]);
        face->y = float(kDialY);
        face->Draw(g, nullptr, mScene);
        if (IsFixed(i) && blinkOn) {
            // A second, additive pass makes fixed dials blink. Both values must be restored,
            // because dials showing the same number share this one face object.
            face->additive = true;
            face->alpha = 64;
            face->Draw(g, nullptr, mScene);
            face->additive = false;
            face->alpha = 255;
        }
    }
    if (timer > 0 && blur && turning >= 0) {
        blur->x = float(kDialX[turning]);
        blur->y = float(kDialY);
        // Fades the blur in: at 0.5 the sine is 0, and near 0.25 it is almost 1, giving an alpha
        // close to 255 just before the new face replaces it.
        blur->alpha = std::sin(timer * 2.0f * float(M_PI)) * 255.0f;
        blur->Draw(g, nullptr, mScene);
    }
}

std::string CSuitcasePuzzle::GetInstructions()
{
    return Puzzles::GetString("CRYPTEX_INSTRUCTIONS");
}
