// Coins dragged through a path mask to a slot; each coin that arrives reports under its own
// name ("SOLVED_" + the name in upper case) and is let go there.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CCoinBox : public CEventListener {
public:
    explicit CCoinBox(Orvo::QelFile* scene);
    ~CCoinBox() override;

    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    static constexpr float kSlotX = 275.0f, kSlotY = 275.0f;

    Orvo::SceneObject* carried = nullptr;
    int lastX = 0, lastY = 0;
};
