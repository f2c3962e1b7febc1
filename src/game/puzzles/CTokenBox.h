// A box with a ring of 15 token places and a bar that crosses it at the ring's leftmost place,
// the junction. Dragging a token turns the ring or slides the bar; tokens change tracks through
// the junction. The four special tokens back on their home places on the bar solve it, and the
// four bolts drop. The box stays closed while "TARGET_TOKEN" shows in the first special's place.
#pragma once

#include "game/shell/CEventListener.h"

#include <vector>

namespace Orvo {
class SceneObject;
}

class CTokenBox : public CEventListener {
public:
    struct BoxToken {
        float angle = 0;  // degrees on the ring; exactly 0 at the junction or on the bar
        float offset = 0; // places on the bar, left positive; exactly 0 on the ring or at the junction
        int homeAngle = 0, homeOffset = 0;
        float previousAngle = 0, previousOffset = 0;
        int x = 0, y = 0; // where it was last drawn, scene coordinates
        int kind = 0;     // 0 plain, 1..4 special
    };
    static constexpr int kTokens = 18;

    explicit CTokenBox(Orvo::QelFile* scene);
    ~CTokenBox() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    // The solved order: plain tokens round the ring from the junction, the specials on the bar.
    void ResetTokens();
    // Where a token at this angle and offset is drawn, scene coordinates.
    static void TokenPosition(float angle, float offset, float& x, float& y);

    bool IsSolved() const { return solved; }
    bool IsPressed() const { return pressed; }
    bool IsRingDrag() const { return ringDrag; }
    float LockTime() const { return lockTime; }
    std::vector<BoxToken>& Tokens() { return tokens; }

private:
    bool Closed() const;
    void DragStep();
    // True while any token is still on its way to a place.
    bool Settle(float dt);

    bool solved = false;
    std::vector<BoxToken> tokens;
    int pointerX = 0, pointerY = 0;
    Orvo::SceneObject* tokenObjects[5] = {};
    int anchorX = 0, anchorY = 0;
    bool pressed = false;
    bool ringDrag = false;
    float lockTime = 0;
    float clickCooldown = 0;
};
