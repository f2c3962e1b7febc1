#include "game/puzzles/CUVLamp.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

CUVLamp::CUVLamp(Orvo::QelFile* scene) : CEventListener(1001, scene) {}

CUVLamp::~CUVLamp() = default;

void CUVLamp::Update(float)
{
    if (done || !mScene || !mScene->uvLampOn)
        return;
    const Orvo::SceneObject* dark = mScene->FindObject("EFFECT_DARK");
    if (!dark || dark->hidden)
        return;
    // The spot follows the pointer in view pixels; the mark is a place on the wall, which the
    // scene draws shifted by its offset (the 4:3 view shows the wall's middle, 128 px in).
    const long long dx = 858LL - (mScene->lightX - mScene->offsetX);
    const long long dy = 607LL - (mScene->lightY - mScene->offsetY);
    if (dy * dy + dx * dx < 10000) {
        done = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

ORVO_REGISTER_PUZZLE(UVLamp, "uv_lamp", [](Orvo::QelFile* s) -> CEventListener* { return new CUVLamp(s); });
