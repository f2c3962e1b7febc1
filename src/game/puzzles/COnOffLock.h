#pragma once

#include "game/shell/CEventListener.h"

// Nine lights on a chest; each press toggles a button and its neighbours.
class COnOffLock : public CEventListener {
public:
    explicit COnOffLock(Orvo::QelFile* scene);
    ~COnOffLock() override;

    void Draw(Orvo::Graphics*) override {}
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    std::string GetInstructions() override;

    bool solved = false;
    int mouseX = 0, mouseY = 0;

private:
    bool ChainShown() const;
    void Press(int button);
};
