// Rings turned by dragging around their centre, snapping to 30-degree steps; once all show the
// same angle they turn home together.
#pragma once

#include "game/puzzles/StepTurning.h"
#include "game/shell/CEventListener.h"

class CRingPuzzle : public CEventListener {
public:
    explicit CRingPuzzle(Orvo::QelFile* scene);
    ~CRingPuzzle() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics*) override {}
    void DrawOverlay(Orvo::Graphics*) override {}
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    // The text is ignored, null included; the call itself links the rings.
    void Notify(const char* text) override;
    std::string GetInstructions() override;

    int RingCount() const { return ringCount; }
    bool IsFinishing() const { return finishing; }
    bool IsSolved() const { return solved; }
    bool IsLinked() const { return linked; }
    const Orvo::SceneObject* Dragged() const { return grip.held; }

private:
    bool SecondRingInvisible() const;

    // Also the base for finding a partner: its number is ringCount minus the dragged ring's
    // position.
    int ringCount = 0;
    Puzzles::TurnGrip grip;
    // Stays set after the first Notify.
    bool linked = false;
    // Set once all rings agree while none is held.
    bool finishing = false;
    bool solved = false;
    // Falls by dt * 0.01, so a value of 1 keeps the slide sound quiet for about 100 units of dt.
    float soundTimer = 0;
};
