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
    const long long dx = 858LL - mScene->lightX, dy = 607LL - mScene->lightY;
    if (dy * dy + dx * dx < 10000) {
        done = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

ORVO_REGISTER_PUZZLE(UVLamp, "uv_lamp", [](Orvo::QelFile* s) -> CEventListener* { return new CUVLamp(s); });
