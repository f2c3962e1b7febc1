// Three invisible rings that start turned by whole 45-degree steps and carry the picture pieces
// named "1...", "2..." and "3..." round with them; a dragged ring glides to the nearer step when
// let go. Each angle at which the rings come to agree is reported once, as the action "ANG" +
// angle, and the location's script decides which one opens it.
#pragma once

#include "game/puzzles/StepTurning.h"
#include "game/shell/CEventListener.h"

#include <string>

class CDiskJigsaw1 : public CEventListener {
public:
    explicit CDiskJigsaw1(Orvo::QelFile* scene);
    ~CDiskJigsaw1() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override { return true; }
    bool Skip() override;
    std::string GetInstructions() override;

    // Puts every satellite at its ring's home, turned with the ring.
    void CarrySatellites();

    const Orvo::SceneObject* Held() const { return grip.held; }
    bool AgreementReported() const { return reported; }

private:
    Orvo::SceneObject* Ring(int n) const;

    Puzzles::TurnGrip grip;
    bool skipRun = false;
    bool reported = false;
    float soundTimer = 0;
};
