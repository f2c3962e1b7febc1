#pragma once

#include "game/shell/CEventListener.h"

// Six digit wheels with up and down buttons; every press reports whether the code is right.
class CSafePuzzle : public CEventListener {
public:
    explicit CSafePuzzle(Orvo::QelFile* scene);
    ~CSafePuzzle() override;

    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    // The combination (game content, given by the "pass" clue).
    static constexpr int kTarget[6] = {4, 7, 2, 9, 1, 5};

    int digits[6] = {};
    int mouseX = 0, mouseY = 0;
};
