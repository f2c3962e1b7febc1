// Click to pick an object up, click to put it down; a carried object stays inside a circle.
// The location's script decides when it is done.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CTrashPuzzle : public CEventListener {
public:
    explicit CTrashPuzzle(Orvo::QelFile* scene);
    ~CTrashPuzzle() override;

    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;

    static constexpr float kCentreX = 275.0f, kCentreY = 275.0f, kRadius = 205.0f;

    Orvo::SceneObject* carried = nullptr;
};
