/*
 * Declares a pair-matching puzzle that holds only the state of its board and leaves the rules to
 * the shared pair functions.
 */
#pragma once

#include "game/puzzles/PairMatching.h"
#include "game/shell/CEventListener.h"

class CHooksPair : public CEventListener {
public:
    explicit CHooksPair(Orvo::QelFile* scene);
    ~CHooksPair() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    Puzzles::PairState state;
};
