// The telescope: four held direction buttons pan the large "WALL" picture against the view;
// SOLVED once when the picture's centre comes within 100 px of the sought point.
#pragma once

#include "game/shell/CEventListener.h"

class CTelescope : public CEventListener {
public:
    enum Direction { kNone = -1, kUp = 0, kDown = 1, kRight = 2, kLeft = 3 };

    explicit CTelescope(Orvo::QelFile* scene);
    ~CTelescope() override;

    void Update(float dt) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    int GetHeld() const { return held; }
    bool IsDone() const { return done; }

private:
    int held = kNone;
    bool done = false;
};
