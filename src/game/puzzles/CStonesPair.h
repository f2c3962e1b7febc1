/*
 * Declares a pair-matching puzzle that holds its progress in one shared state object and counts as
 * in play only while NORASP is shown and unsolved.
 */
#pragma once

#include "game/puzzles/PairMatching.h"
#include "game/shell/CEventListener.h"

class CStonesPair : public CEventListener {
public:
    explicit CStonesPair(Orvo::QelFile* scene);
    ~CStonesPair() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    Puzzles::PairState state;

private:
    bool NoraspShown() const;
};
