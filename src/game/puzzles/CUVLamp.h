// Reports SOLVED once when the UV lamp's spot comes within 100 px of the hidden mark (a place in
// the scene, where its writing is drawn), while the location is dark.
#pragma once

#include "game/shell/CEventListener.h"

class CUVLamp : public CEventListener {
public:
    explicit CUVLamp(Orvo::QelFile* scene);
    ~CUVLamp() override;

    void Update(float dt) override;

    bool IsDone() const { return done; }

private:
    bool done = false;
};
