// Scrolls the whole location vertically between offsets 0 and 800 with an eased speed; the
// script picks the direction with CMD "0" (away from zero) or "1" (toward zero).
#pragma once

#include "game/shell/CEventListener.h"

class CVScroll : public CEventListener {
public:
    explicit CVScroll(Orvo::QelFile* scene);
    ~CVScroll() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void Notify(const char* text) override;

    float GetOffset() const { return offset; }
    float GetSpeed() const { return speed; }
    bool IsTowardZero() const { return towardZero; }

private:
    float offset = 800;
    float speed = 0;
    bool towardZero = false;
};
