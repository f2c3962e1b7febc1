// The box pusher in isometric view. The level is read from twelve one-pixel-per-cell layer
// pictures of the scene; each box belongs on its own place. Nothing of it is saved: a loaded
// game or a restart begins the level anew.
#pragma once

#include "game/puzzles/IsoBoard.h"
#include "game/shell/CEventListener.h"

#include <string>
#include <vector>

namespace Orvo {
class SceneObject;
}

struct SokobanCell {
    bool box[4] = {};
    bool place[4] = {};
    bool blocked = false;
    bool wallKinds[4] = {}; // "MAP_BLOCK", "MAP_STATUE_1", "MAP_STATUE_2", "MAP_CHEST"
    bool walker = false;
    int arrow = -1;
    int screenX = 0, screenY = 0;
};

class CSokoban : public CEventListener {
public:
    explicit CSokoban(Orvo::QelFile* scene);
    ~CSokoban() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void DrawOverlay(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override;
    std::string GetInstructions() override;
    int GetInstructionsOffsetY() override { return solved ? 0 : -20; }
    bool IsInPanel(int y) override { return solved ? y > 650 : y > 630; }

    float time = 0;
    int boxTo = -1, boxFrom = -1;
    IsoBoard::Walker walk; // facing, moveProgress, walkerFrom, walkerTo
    bool rebuildRequested = true;
    bool solved = false;
    int width = 0, height = 0;
    int cellStepX = 106, cellStepY = 75;
    int originX = 514, originY = 120;
    std::vector<SokobanCell> cells;
    bool failureShown = false;
    int walkerCell = -1;
    IsoBoard::ResetButton reset;

    Orvo::SceneObject* layers[12] = {}; // block, statue 1, statue 2, chest, box 1-4, place 1-4
    Orvo::SceneObject* arrows[4] = {};
    Orvo::SceneObject* front = nullptr;
    Orvo::SceneObject* front1 = nullptr;
    Orvo::SceneObject* wallSprites[4] = {}; // drawn for the wall kinds in their order
    Orvo::SceneObject* boxSprites[4] = {};
    Orvo::SceneObject* boxFrames[4] = {};
    Orvo::SceneObject* placeSprites[4] = {};

    void BuildLevel();
    int PlaceArrows(int cell);
    int GetPushMask(int cell, bool wallsOnly) const;
    bool HasBox(int cell) const;
    int CellIndex(int column, int row) const;
    static bool IsCornered(int mask);
    // Some box off its own place can no longer be brought there.
    bool IsStuck() const;

private:
    void CellPosition(int cell, int& x, int& y) const;
};
