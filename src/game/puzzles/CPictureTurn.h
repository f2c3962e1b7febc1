// Picture pieces turned by dragging around their centre, snapping to 30-degree steps; solved
// when every piece stands upright.
#pragma once

#include "game/puzzles/StepTurning.h"
#include "game/shell/CEventListener.h"

class CPictureTurn : public CEventListener {
public:
    explicit CPictureTurn(Orvo::QelFile* scene);
    ~CPictureTurn() override;

    void Update(float dt) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    bool IsSolved() const { return solved; }
    float Rise() const { return rise; }
    const Orvo::SceneObject* Dragged() const { return grip.held; }

private:
    Puzzles::TurnGrip grip;
    bool solved = false;
    float soundTimer = 0;
    float rise = 0;
};
