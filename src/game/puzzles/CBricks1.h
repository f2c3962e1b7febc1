// Metal bars dragged along their long axis; a bar that reaches its own hole sinks into it, and
// the lock opens when every bar has sunk. Works only while the lid is off.
#pragma once

#include "game/puzzles/SlidingLanes.h"
#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CBricks1 : public CEventListener {
public:
    explicit CBricks1(Orvo::QelFile* scene);
    ~CBricks1() override;

    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    const Orvo::SceneObject* Dragged() const { return drag.dragged; }
    bool IsSolved() const { return solved; }
    int LowBound() const { return drag.low; }
    int HighBound() const { return drag.high; }
    int HoleBound() const { return holeBound; }

private:
    void ResetLayout();
    bool LidOff() const;
    void Sink();
    bool AtHole() const;
    void TestSolved();

    SlidingLanes::AxisDrag drag;
    int holeBound = -1;
    bool solved = false;
};
