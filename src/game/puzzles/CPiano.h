// Piano melody: the piano plays the opening of a tune and the player repeats it, one note more
// in each stage; after four stages the piano plays the whole tune.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CPiano : public CEventListener {
public:
    // Letter "a" + k is key k.
    static constexpr const char* kMelody = "egfedcdeggfh";
    static constexpr int kMelodyLength = 12;

    explicit CPiano(Orvo::QelFile* scene);
    ~CPiano() override;

    void Update(float dt) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    // While the compass rose is shown the piano is not yet reachable. A scene without one counts
    // as hidden.
    bool RoseShown() const;

    Orvo::SceneObject* keys[8] = {};
    bool skipped = false;
    float position = 0;
    float lightTimer = 0;
    bool playing = true;
    int stageLength = 4;
    int entered = 0;
    float wrongTimer = 0;

private:
    void PressKey(int k);
    void ReleaseKeys();
};
