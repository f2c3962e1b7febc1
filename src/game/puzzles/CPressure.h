// Four coupled wheels, each turning a gauge needle (and wheels 1, 3 and 4 also turning a partner
// wheel with its needle); when the needles stand near their target readings the pressure float
// rises and the puzzle is solved. Needles and float quiver, but only in the drawing.
#pragma once

#include "game/puzzles/HintPicture.h"
#include "game/shell/CEventListener.h"

#include <vector>

namespace Orvo {
class SceneObject;
}

class CPressure : public CEventListener {
public:
    // The needle angles the hint picture gives away, needles 1 to 4.
    static const int kTargetReadings[4];

    explicit CPressure(Orvo::QelFile* scene);
    ~CPressure() override;

    void Update(float dt) override;
    void PreDraw(Orvo::Graphics* g) override;
    void Draw(Orvo::Graphics* g) override;
    void DrawOverlay(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void Notify(const char* text) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    bool IsSolved() const { return solved; }
    const Orvo::SceneObject* Held() const { return held; }
    int InputEnabled() const { return inputEnabled; }
    // 0.1 (far off) to 0.95 (all on target), from the needles' current angles.
    float Pressure() const;
    const HintPicture& GetHint() const { return hint; }

private:
    struct Needle {
        Orvo::SceneObject* object;
        float quiver;
        float setAside;
    };

    bool Off() const;
    Orvo::SceneObject* Wheel(int i) const { return wheels[i]; }
    Orvo::SceneObject* Arrow(int i) const;
    float PointerAngle(int x, int y, float fallback) const;
    static void TurnNeedle(Orvo::SceneObject* arrow, float by);

    bool solved = false;
    Orvo::SceneObject* wheels[4] = {};
    float lastAngles[4] = {};
    std::vector<Needle> needles;
    float floaterQuiver = 0;
    bool setAside = false;
    Orvo::SceneObject* held = nullptr;
    float grabOffset = 0;
    int inputEnabled = 1;
    float valveCooldown = 0;
    HintPicture hint{"Data/pics/Pressure_hint"};
};
