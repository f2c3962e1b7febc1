// A time bomb: an hour countdown and an eight-digit code pad whose digits come in from the right.
// The code is refused until the script sets "BOMB_PASS"; the countdown never ends the game.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CBomb : public CEventListener {
public:
    explicit CBomb(Orvo::QelFile* scene);
    ~CBomb() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    // The disarming code (game content).
    static constexpr int kCode[8] = {7, 3, 0, 9, 1, 8, 5, 2};

    int slots[8] = {-1, -1, -1, -1, -1, -1, -1, -1}; // -1 empty
    float countdown = 3600.0f;                        // seconds
    bool finished = false;
    float sinceFinished = 0.0f;
    int mouseX = 0, mouseY = 0;

private:
    Orvo::SceneObject* Find(const char* name) const;
    void ClearSlots();
    void Enter(int digit);
    void DrawClock(Orvo::Graphics* g);
    void DrawObjectAt(Orvo::Graphics* g, const char* name, float x, float y);
};
