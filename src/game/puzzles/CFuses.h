// A board of 4 x 4 fuse sockets under eight line lamps: fuses are carried between sockets until
// every row and column holds its number of fuses, which puts its lamp out. Until the script flag
// "FUSE_SET" is set the lamps flicker, the empty socket of the missing fuse sparks and clicks
// only say that a fuse is missing.
#pragma once

#include "game/scene/ParticleEmitter.h"
#include "game/shell/CEventListener.h"

#include <string>

namespace Orvo {
class SceneObject;
}

class CFuses : public CEventListener {
public:
    explicit CFuses(Orvo::QelFile* scene);
    ~CFuses() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    // Each lamp goes out while its line holds exactly the wanted number of fuses; all eight out
    // solve the board.
    void CheckLamps();

    int Held() const { return held; }
    const Orvo::SceneObject* SparkSource() const { return sparkSource; }
    float SparkTime() const { return sparkTime; }
    const Orvo::ParticleEmitter& Emitter() const { return emitter; }
    bool IsSolved() const { return solved; }

private:
    bool FuseSet();
    Orvo::SceneObject* Socket(int m, int n) const;
    void Spark(Orvo::SceneObject* socket);

    int pointerX = 0, pointerY = 0;
    bool solved = false;
    int held = -1; // scene index of the socket whose fuse is carried
    Orvo::SceneObject* sparkSource = nullptr;
    float sparkTime = 0;
    Orvo::ParticleEmitter emitter;
};
