// A knob dragged along a path mask to a fixed end point.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CFishOpen : public CEventListener {
public:
    explicit CFishOpen(Orvo::QelFile* scene);
    ~CFishOpen() override;

    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    // The knob is led by a pin this far up and left of its centre.
    static constexpr float kPinX = 20.0f, kPinY = 10.0f;
    static constexpr float kEndX = 447.0f, kEndY = 436.0f;

    Orvo::SceneObject* carried = nullptr;
    int lastX = 0, lastY = 0;
    bool solved = false;
};
