#pragma once

#include "game/shell/CEventListener.h"

// Two rings of eight arcs; swapping two arcs of a ring exchanges their places by turning them.
class CArcSwap : public CEventListener {
public:
    explicit CArcSwap(Orvo::QelFile* scene);
    ~CArcSwap() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override { return false; }
    std::string GetInstructions() override;

    bool solved = false;
    int selection = -1;
    float clock = 0;

private:
    void Exchange(int a, int b);
    void TestSolved();
};
