// Hex trap: the player blocks one hexagonal cell per turn and the animal answers with a step
// along its cheapest straight run to the edge; caught when all six neighbours are blocked.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CEscape : public CEventListener {
public:
    static constexpr int kColumns = 13, kRows = 10;
    // The per-cell tables are wider than the board; index row x kStride + column.
    static constexpr int kStride = 15, kTableRows = 11;

    explicit CEscape(Orvo::QelFile* scene);
    ~CEscape() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return true; }
    bool Restart() override;
    std::string GetInstructions() override;

    // Writes the neighbour in direction d (0..5) whatever it is; true when it is on the board.
    static bool Neighbour(int c, int r, int d, int& nc, int& nr);
    static bool OnBoard(int c, int r) { return r >= 0 && r < kRows && c >= 0 && c < kColumns; }
    static int CellX(int c) { return 65 + 42 * c; }
    static int CellY(int c, int r) { return 40 * r + (c % 2 == 0 ? 75 : 55); }
    int PathCost(int c, int r, int d) const;
    int BestDirection(int c, int r) const;
    bool IsBlocked(int c, int r) const { return OnBoard(c, r) && blocked[r * kStride + c]; }

    Orvo::SceneObject* mouseSprites[42] = {};
    Orvo::SceneObject* tile = nullptr;
    Orvo::SceneObject* shadow = nullptr;
    int heading = 0;
    float frameClock = 0;
    float stepProgress = 0;
    bool turnPending = false;
    int mouseColumn = 6, mouseRow = 5;
    int targetColumn = 6, targetRow = 5;
    float restartTimer = 0;
    float lift[kTableRows * kStride] = {};
    bool blocked[kTableRows * kStride] = {};
};
