// A small arcade game: viruses fly about a walled field, bouncing off the walls and each other.
// A click starts an antidote bubble at the pointer and the next releases it; released bubbles
// fall, pile up and harden. A virus kept within 25 px for about ten seconds is caught; once all
// are caught they fly together, merge and grow to full size, and the script's SOLVED runs.
#pragma once

#include "game/shell/CEventListener.h"

#include <vector>

namespace Orvo {
class SceneObject;
}

class CVirus : public CEventListener {
public:
    enum BodyKind { kVirus = 0, kReleased = 1, kGrowing = 2 };

    struct VirusBody {
        float x = 0, y = 0;   // centre, scene coordinates
        float vx = 0, vy = 0; // pixels a second
        float size = 0;       // diameter; the body images are 480 px wide at full size
        float collision = 0;  // share of the size that collides
        int kind = kVirus;
        bool settled = false; // a released antidote at rest for good
        float timer = 0;      // a virus's check timer, an antidote's rest timer
        int stillCount = 0;
        bool caught = false;
        float checkX = 0, checkY = 0;
    };

    explicit CVirus(Orvo::QelFile* scene);
    ~CVirus() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int, int, int) override {}
    bool IsInPlay() override { return !solved; }
    bool IsUnsolved() override { return !solved; }
    bool Restart() override;
    bool Skip() override;
    std::string GetInstructions() override;

    bool IsSolved() const { return solved; }
    std::vector<VirusBody>& Bodies() { return bodies; }
    float CollisionCooldown() const { return collisionCooldown; }

private:
    void NewLayout();
    // Lets a growing bubble go; one still tiny bursts.
    void Release(size_t index);
    void UpdateMerge(float dt);
    // One pass over the bodies; false when a bubble burst or was let go, which ends the pass.
    bool Pass(int pass, float dt, int& virusVisits, int& caughtVisits);

    bool solved = false;
    Orvo::SceneObject* bodyObjects[3] = {};
    std::vector<VirusBody> bodies;
    int pointerX = 0, pointerY = 0;
    float collisionCooldown = 0;
};
