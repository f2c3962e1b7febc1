// Three dials that turn on by 30 degrees per click until they show the panel's combination.
#pragma once

#include "game/shell/CEventListener.h"

class CTVPanelPuzzle : public CEventListener {
public:
    // The combination the three dials must show, in degrees.
    static constexpr int kTargets[3] = {90, 210, 300};

    explicit CTVPanelPuzzle(Orvo::QelFile* scene);
    ~CTVPanelPuzzle() override;

    void Update(float) override {}
    void Draw(Orvo::Graphics*) override {}
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int, int, int) override {}

private:
    int pointerX = 0, pointerY = 0;
};
