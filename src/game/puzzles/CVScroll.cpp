#include "game/puzzles/CVScroll.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/scene/QelFile.h"

#include <algorithm>
#include <cmath>

CVScroll::CVScroll(Orvo::QelFile* scene) : CEventListener(1001, scene) {}

CVScroll::~CVScroll() = default;

void CVScroll::Update(float dt)
{
    float target = towardZero ? -10.0f : 10.0f;
    // The speed eases toward its target by dt of the gap; a step of more than the whole gap would
    // overshoot and swing ever wider on long frames, so one update closes the gap at most.
    speed += (target - speed) * std::min(dt, 1.0f);
    offset = std::clamp(offset + speed * dt, 0.0f, 800.0f);
}

void CVScroll::Draw(Orvo::Graphics*)
{
    // Takes effect from the next frame: the scene has been drawn already.
    if (mScene)
        mScene->offsetY = int(std::trunc(-offset));
}

void CVScroll::Notify(const char* text)
{
    if (!text)
        return;
    if (text[0] == '0')
        towardZero = false;
    else if (text[0] == '1')
        towardZero = true;
}

ORVO_REGISTER_PUZZLE(VScroll, "VScroll", [](Orvo::QelFile* s) -> CEventListener* { return new CVScroll(s); });
