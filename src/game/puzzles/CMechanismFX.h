// The skeleton hand's fire: fades in from the moment the location's scripts are bound, and after
// two seconds a second flame flickers under it, growing to full size by four seconds.
#pragma once

#include "game/shell/CEventListener.h"

class CMechanismFX : public CEventListener {
public:
    explicit CMechanismFX(Orvo::QelFile* scene);
    ~CMechanismFX() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;

    float GetTime() const { return time; }

private:
    float time = 0;
};
