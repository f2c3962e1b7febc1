// Three levers, each in its own gate: dragging one moves every lever whose gate allows the same
// move. A lamp glows over each lever resting in its solution cell; all three open the box. The
// box stays shut, its middle lever missing, while "TARGET_LEVER" is shown.
#pragma once

#include "game/puzzles/LeverState.h"
#include "game/shell/CEventListener.h"

#include <string>

namespace Orvo {
class SceneObject;
}

class CLeverBox : public CEventListener {
public:
    static constexpr int kLevers = 3;

    explicit CLeverBox(Orvo::QelFile* scene);
    ~CLeverBox() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    // One move of one lever; every drag ends here, moved or not.
    bool TryMove(int lever, int direction);
    // The dragged lever's move, followed by the same move of each other lever its gate allows.
    void MoveLevers(int selected, int direction);

    const LeverState& Lever(int i) const { return levers[i]; }
    int Selected() const { return drag.selected; }
    bool Dragging() const { return drag.dragging; }
    bool IsSolved() const { return solved; }

private:
    // "TARGET_LEVER" shown: the middle lever is not there yet.
    bool Waiting() const;

    bool solved = false;
    LeverState levers[kLevers];
    LeverBoxes::LeverDrag drag;
    Orvo::SceneObject* handles[4] = {}; // "HANDLER0", "HANDLER90", "HANDLER180", "HANDLER270"
    Orvo::SceneObject* lever = nullptr;
    Orvo::SceneObject* leverActive = nullptr;
    Orvo::SceneObject* lamps[kLevers] = {};
    Orvo::SceneObject* targetLever = nullptr;
};
