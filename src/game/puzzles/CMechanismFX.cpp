/*
 * Draws a fire out of two scene objects, both driven by one clock. Update only advances that
 * clock, and Draw turns it into alpha and scale, so nothing is stored per flame.
 */
#include "game/puzzles/CMechanismFX.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/scene/QelFile.h"

#include <algorithm>

CMechanismFX::CMechanismFX(Orvo::QelFile* scene) : CEventListener(1001, scene) {}

CMechanismFX::~CMechanismFX() = default;

void CMechanismFX::Update(float dt)
{
    time += dt * 0.005f;
}

void CMechanismFX::Draw(Orvo::Graphics* g)
{
    if (!mScene)
        return;
    Orvo::SceneObject* fire = mScene->FindObject("SKELETON_HAND_FIRE");
    Orvo::SceneObject* flicker = mScene->FindObject("SKELETON_HAND_FIRE_FX");
    const float t = time;
    // Negative until the clock passes 1, which holds the second flame back, then climbs to 1 as
    // the clock reaches 2.
    const float a = std::min(t - 1, 1.0f);
    if (fire) {
        fire->hidden = false;
        fire->alpha = std::min(t * 64, 255.0f);
        fire->additive = true;
    }
    if (a > 0 && flicker) {
        flicker->hidden = false;
        flicker->additive = true;
        // Fresh random values every draw make the flame flicker.
        int r1 = Orvo::CrtRand() % 255;
        int r2 = Orvo::CrtRand() % 255;
        // At full growth the scale jitters between 123.5 and just under 130.
        flicker->scale = (r1 / 255.0f * 0.05f + a * 0.95f) * 130;
        flicker->alpha = (r2 / 255.0f * 0.2f + a * 0.8f) * 255 * 0.5f;
        flicker->InvalidateQuad();
        flicker->Draw(g, mScene->atlasImage, mScene);
    }
    // Drawn last so that it lies over the flicker.
    if (fire)
        fire->Draw(g, mScene->atlasImage, mScene);
}

ORVO_REGISTER_PUZZLE(MechanismFX, "MechanismFX",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CMechanismFX(s); });
