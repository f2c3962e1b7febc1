// A picture cut into concentric rings that start turned by whole 30-degree steps. A dragged ring
// glides to the nearer step when let go; once every ring shows the same angle the input locks and
// the rings turn home together, and at home the puzzle reports SOLVED.
#pragma once

#include "game/puzzles/HintPicture.h"
#include "game/puzzles/StepTurning.h"
#include "game/shell/CEventListener.h"

#include <string>

class CDiskJigsaw : public CEventListener {
public:
    explicit CDiskJigsaw(Orvo::QelFile* scene);
    ~CDiskJigsaw() override;

    void Update(float dt) override;
    void DrawOverlay(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    void Notify(const char* text) override;
    std::string GetInstructions() override;

    bool IsSolved() const { return solved; }
    bool IsInputLocked() const { return inputLocked; }
    bool IsHelpAllowed() const { return helpAllowed; }
    bool TurnsBack() const { return turnBack; }
    const Orvo::SceneObject* Held() const { return grip.held; }
    const HintPicture& HelpPicture() const { return helpPicture; }

private:
    bool solved = false;
    bool helpAllowed = true;
    std::string instructionText;
    Puzzles::TurnGrip grip;
    bool inputLocked = false;
    bool skipRun = false;
    float soundTimer = 0;
    HintPicture helpPicture;
    bool turnBack = true;
};
