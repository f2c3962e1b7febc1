#pragma once

#include "game/shell/CEventListener.h"

// Six bars whose heights are swapped pairwise until each stands at its home height.
class CELock : public CEventListener {
public:
    explicit CELock(Orvo::QelFile* scene);
    ~CELock() override;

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
