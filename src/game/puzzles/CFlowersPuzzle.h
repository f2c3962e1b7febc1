// Flower pairs: twenty flowers of three petals each; the player finds the two with the same
// petals, in three stages of growing petal choice.
#pragma once

#include "game/shell/CEventListener.h"

#include <vector>

namespace Orvo {
class SceneObject;
}

struct FlowerCode {
    int code = 0; // three decimal digits, each a petal kind 0..9
    int turn = 0; // degrees added to the petal spacing, -20..19
};

// Same code, or the same three digits in any order.
bool FlowersMatch(int a, int b);

class CFlowersPuzzle : public CEventListener {
public:
    explicit CFlowersPuzzle(Orvo::QelFile* scene);
    ~CFlowersPuzzle() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return true; }
    std::string GetInstructions() override;

    void NewStage();
    void DrawFlower(Orvo::Graphics* g, int x, int y, int code, int turn, float s, int v);

    static int CentreX(int i) { return 212 + 160 * (i % 5); }
    static int CentreY(int i) { return 149 + 140 * (i / 5); }

    std::vector<FlowerCode> flowers;
    int stage = 0;
    int selected = -1;
    int partner = -1;
    float timer = 0;
    bool matched = false;
    Orvo::SceneObject* petals[10] = {};
    Orvo::SceneObject* pot = nullptr;
};
