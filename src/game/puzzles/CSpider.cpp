/*
 * Scrambles the legs with twenty random steps, then moves the clicked leg one step per click until
 * all angles match the pose. Limits are read from the neighbours' current angles, so moving one
 * leg changes how far the next can go.
 */
#include "game/puzzles/CSpider.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <string>

CSpider::CSpider(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int k = 0; k < kLegs; ++k)
        legs[k] = scene ? scene->FindObject(("LEG_" + std::to_string(k + 1)).c_str()) : nullptr;
    for (int i = 0; i < 20; ++i)
        Step(Orvo::CrtRand() % kLegs, false);
}

CSpider::~CSpider() = default;

float CSpider::Angle(int k) const
{
    return legs[k] ? legs[k]->angle : 0.0f;
}

float CSpider::LegAngle(int k) const
{
    return k >= 0 && k < kLegs ? Angle(k) : 0.0f;
}

bool CSpider::Step(int k, bool rebound)
{
    // A missing leg cannot swing.
    if (!legs[k])
        return false;
    float start = legs[k]->angle;
    float a = start;
    bool passed = false;
    if (up[k]) {
        // The bounds keep legs 0 to 3 in rising order from -60 to 30 and legs 4 to 7 in falling
        // order from 60 to -30.
        float bound = k <= 2 ? Angle(k + 1) : k == 3 ? 30.0f : k == 4 ? 60.0f : Angle(k - 1);
        a += 30;
        if (a > bound) {
            a = bound;
            passed = true;
        }
    } else {
        float bound = k == 0 ? -60.0f : k <= 3 ? Angle(k - 1) : k <= 6 ? Angle(k + 1) : -30.0f;
        a -= 30;
        if (a < bound) {
            a = bound;
            passed = true;
        }
    }
    legs[k]->angle = a;
    // A leg stopped by its bound turns round and steps back at once: leg 3 at 30 going up is held
    // at 30, then drops to 0 if leg 2 allows. The rebound flag permits this once, or a leg with
    // equal bounds would recurse forever.
    if (passed) {
        up[k] = !up[k];
        if (!rebound)
            Step(k, true);
    }
    bool match = true;
    for (int i = 0; i < kLegs; ++i)
        match = match && legs[i] && legs[i]->angle == float(kTargetPose[i]);
    if (match)
        solved = true;
    if (solved)
        Puzzles::RunInitAction("SOLVED");
    return legs[k]->angle != start;
}

void CSpider::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    for (int k = 0; k < kLegs; ++k) {
        if (legs[k] && legs[k] == mScene->objects[hit]) {
            if (Step(k, false))
                Puzzles::PlaySound("metal_click");
            return;
        }
    }
}

ORVO_REGISTER_PUZZLE(Spider, "spider", [](Orvo::QelFile* s) -> CEventListener* { return new CSpider(s); });
