// The radar screen's two puzzles: two dials to tune to the pair the hint picture gives (reported
// as SOLVED2), and nineteen shuffled wires swapped two at a time back to their places (SOLVED).
#pragma once

#include "game/puzzles/HintPicture.h"
#include "game/shell/CEventListener.h"

#include <memory>

namespace Orvo {
class ParticleEmitter;
}

class CSwapWires : public CEventListener {
public:
    static constexpr int kWires = 19;
    // The tuned pair the hint picture gives away.
    static constexpr int kTunedLeft = 16;
    static constexpr int kTunedRight = 130;

    explicit CSwapWires(Orvo::QelFile* scene);
    ~CSwapWires() override;

    void Update(float dt) override;
    void PreDraw(Orvo::Graphics* g) override;
    void Draw(Orvo::Graphics* g) override;
    void DrawOverlay(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    int LeftDial() const { return leftDial; }
    int RightDial() const { return rightDial; }
    int ScaleIndex() const { return scaleIndex; }
    bool IsTuned() const { return tuned; }
    bool IsSolved() const { return solved; }
    int Selected() const { return selected; }
    const Orvo::ParticleEmitter& GetEmitter() const { return *emitter; }
    const HintPicture& GetHint() const { return hint; }

private:
    void SwapWires(int a, int b);
    int WireIndex(int number) const;
    bool ShowsTunedPair() const { return leftDial == kTunedLeft && rightDial == kTunedRight; }
    void Burst(int objectIndex);
    void TestSolved();

    std::unique_ptr<Orvo::ParticleEmitter> emitter;
    int leftDial = 32;
    int rightDial = 80;
    int scaleTable[5] = {85, 65, 100, 75, 95};
    int scaleIndex = 2;
    bool tuned = false;
    bool solved = false;
    int selected = -1;
    int pointerX = 0, pointerY = 0;
    HintPicture hint{"Data/pics/freq_hint"};
};
