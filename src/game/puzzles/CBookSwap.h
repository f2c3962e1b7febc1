#pragma once

#include "game/shell/CEventListener.h"

// Five books whose places on the shelf are swapped pairwise until each stands at home.
class CBookSwap : public CEventListener {
public:
    explicit CBookSwap(Orvo::QelFile* scene);
    ~CBookSwap() override;

    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    bool solved = false;
    int selection = -1;

private:
    void TintPass();
    void TestHome();
};
