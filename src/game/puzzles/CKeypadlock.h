#pragma once

#include "game/shell/CEventListener.h"

// Five keys on a chest that stay down; the right three open it, a wrong one pops all keys.
class CKeypadlock : public CEventListener {
public:
    explicit CKeypadlock(Orvo::QelFile* scene);
    ~CKeypadlock() override;

    void Draw(Orvo::Graphics*) override {}
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    // The keys that open the chest (game content, matching the clue in the scene).
    static constexpr int kTarget[3] = {2, 3, 5};

    bool solved = false;
    int mouseX = 0, mouseY = 0;

private:
    bool ChestClosed() const;
};
