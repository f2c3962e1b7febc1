// The hedge maze in isometric view, read from one layer picture of the scene, under smoke that
// clears around the walker. The maze is never done: every arrival on the goal cell reports.
#pragma once

#include "game/puzzles/IsoBoard.h"
#include "game/shell/CEventListener.h"

#include <string>
#include <vector>

namespace Orvo {
class SceneObject;
}

struct MazeCell {
    bool bush = false;
    float smokeAngle = 0; // degrees
    float smokeSpin = 0;  // degrees per second
    float smoke = 1;      // 1 full, 0 cleared
    bool walker = false;
    int screenX = 0, screenY = 0;
};

class CMaze : public CEventListener {
public:
    explicit CMaze(Orvo::QelFile* scene);
    ~CMaze() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void DrawOverlay(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override { return true; }
    std::string GetInstructions() override;
    int GetInstructionsOffsetY() override { return -20; }
    bool IsInPanel(int y) override { return y > 630; }

    void BuildLevel();
    int PlaceWalker(int cell);

    int walkerColumn = 0, walkerRow = 0;
    bool allowed[4] = {};
    IsoBoard::Walker walk; // facing, moveProgress, walkerFrom, walkerTo
    bool rebuildRequested = true;
    bool held = false;
    float repeatTimer = 0;
    int width = 0, height = 0;
    int cellStepX = 45, cellStepY = 35;
    int originX = 504, originY = 60;
    std::vector<MazeCell> cells;
    int walkerCell = -1;
    int pointerX = 0, pointerY = 0;
    Orvo::SceneObject* map = nullptr;
    Orvo::SceneObject* front = nullptr;
    Orvo::SceneObject* bush = nullptr;
    Orvo::SceneObject* smokeObject = nullptr;
    IsoBoard::ResetButton reset;

private:
    void CellPosition(int column, int row, int& x, int& y) const;
    int MarkedWalkerCell() const;
};
