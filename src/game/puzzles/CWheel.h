// A wheel of eight places, each holding a big or a small part that stands out or in. The hub
// button turns the out/in pattern one place around the wheel; two clicks on parts exchange their
// kinds. Solved when every place shows the kind and extension the hint picture gives.
#pragma once

#include "game/puzzles/HintPicture.h"
#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

struct WheelPart {
    bool big = false;
    float shownExtension = 0;
    float extension = 0;
    float targetExtension = 0;
    bool homeBig = false;
};

class CWheel : public CEventListener {
public:
    static constexpr int kParts = 8;

    explicit CWheel(Orvo::QelFile* scene);
    ~CWheel() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void DrawOverlay(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    const WheelPart& Part(int i) const { return parts[i]; }
    int Selected() const { return selected; }
    int Hovered() const { return hovered; }
    bool IsSolved() const { return solved; }
    float ShownAngle() const { return shownAngle; }
    float LogicalAngle() const { return logicalAngle; }
    const HintPicture& GetHint() const { return hint; }

private:
    void Turn(bool snap);
    bool ButtonHovered() const;

    WheelPart parts[kParts];
    int selected = -1;
    int hovered = -1;
    int pointerX = 0, pointerY = 0;
    bool solved = false;
    float time = 0;
    float shownAngle = 0, logicalAngle = 0;
    Orvo::SceneObject* big = nullptr;
    Orvo::SceneObject* small = nullptr;
    Orvo::SceneObject* hub = nullptr;
    Orvo::SceneObject* button = nullptr;
    Orvo::SceneObject* cover = nullptr;
    HintPicture hint{"Data/pics/WHEELSOLUTION_HINT"};
};
