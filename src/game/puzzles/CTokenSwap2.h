/*
 * Declares the eleven-token swap puzzle, whose selection, clock and other progress live in a
 * single TokenState shared with the common token functions.
 */
#pragma once

#include "game/puzzles/TokenGlide.h"
#include "game/shell/CEventListener.h"

class CTokenSwap2 : public CEventListener {
public:
    explicit CTokenSwap2(Orvo::QelFile* scene);
    ~CTokenSwap2() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;

    Puzzles::TokenState state;
};
