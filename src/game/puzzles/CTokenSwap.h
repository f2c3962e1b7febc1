/*
 * Declares a token puzzle that passes one shared TokenState to the common token functions and
 * accepts clicks only once a scene object has been hidden.
 */
#pragma once

#include "game/puzzles/TokenGlide.h"
#include "game/shell/CEventListener.h"

class CTokenSwap : public CEventListener {
public:
    explicit CTokenSwap(Orvo::QelFile* scene);
    ~CTokenSwap() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    Puzzles::TokenState state;

private:
    bool CircleHidden() const;
};
