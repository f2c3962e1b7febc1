// Four coloured levers share one gate; a lever moves alone and never into a cell another lever
// holds. The levers change sides: solved when each rests in its home cell.
#pragma once

#include "game/puzzles/LeverState.h"
#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CLeverBox1 : public CEventListener {
public:
    static constexpr int kLevers = 4;

    explicit CLeverBox1(Orvo::QelFile* scene);
    ~CLeverBox1() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    // One move of one lever, refused into an occupied cell; every drag ends here.
    bool TryMove(int lever, int direction);
    void MoveLever(int selected, int direction);

    const LeverState& Lever(int i) const { return levers[i]; }
    int Selected() const { return drag.selected; }
    bool Dragging() const { return drag.dragging; }
    bool IsSolved() const { return solved; }

private:
    bool solved = false;
    LeverState levers[kLevers];
    LeverBoxes::LeverDrag drag;
    Orvo::SceneObject* images[kLevers] = {}; // by colour: red, green, blue, yellow
};
