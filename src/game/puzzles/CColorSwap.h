#pragma once

#include "game/shell/CEventListener.h"

// Eighteen pieces of a stained-glass window that swap colours until no two neighbours match.
class CColorSwap : public CEventListener {
public:
    explicit CColorSwap(Orvo::QelFile* scene);

    // The pieces whose colour each piece must not share, tested as written (0 ends a list).
    static const int kNeighbours[19][8];
    ~CColorSwap() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override;
    std::string GetInstructions() override;

    bool solved = false;
    int selection = -1;
    float clock = 0;

private:
    void TestSolved();
};
