// Press, drag and release objects inside the 640 x 480 frame (a carried object's centre stays
// within it); "CIRCLE_3" and "LOG" stay put.
// The location's script decides when it is done.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CTrash1Puzzle : public CEventListener {
public:
    explicit CTrash1Puzzle(Orvo::QelFile* scene);
    ~CTrash1Puzzle() override;

    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    static constexpr int kFrameWidth = 640, kFrameHeight = 480;

    Orvo::SceneObject* carried = nullptr;
    int lastX = 0, lastY = 0;
};
