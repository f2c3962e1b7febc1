// The bullet lock: the bullet is dragged across a 3 x 3 grid one cell per drag; hollow pieces
// take it (and smaller pieces) in through their opening and carry it along. Solved a second
// after the goal pieces rest nested in one cell. A RESET button puts the pieces back. While the
// script keeps "BULLET" static the puzzle stays off and looks again once a second.
#pragma once

#include "game/puzzles/IsoBoard.h"
#include "game/shell/CEventListener.h"

#include <vector>

namespace Orvo {
class SceneObject;
}

struct LockPiece {
    Orvo::SceneObject* object = nullptr;
    int column = 0, row = 0;
    int previousColumn = 0, previousRow = 0;
    int opening = -1; // degrees clockwise from up; -1 for the bullet
    int size = 0;     // 0 bullet, 1 small, 2 big
    bool goal = false;
};

class CLockPuzzle : public CEventListener {
public:
    CLockPuzzle(Orvo::QelFile* scene, int layout);
    ~CLockPuzzle() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void DrawOverlay(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    std::string GetInstructions() override;
    int GetInstructionsOffsetY() override { return -20; }

    // The centre of a cell in scene coordinates.
    static float SpotX(int column) { return float(column * 92 + 228); }
    static float SpotY(int row) { return float(row * 91 + 139); }

    int pressX = -1, pressY = -1;
    bool settled = false;
    int layout = 0;
    float solvedTime = 0.0f;
    float bounceTimer = 0.0f;
    bool dragging = false;
    float recheckTimer = 0.0f;
    std::vector<LockPiece> pieces;
    IsoBoard::ResetButton reset;

private:
    void BuildLayout();
    void PlacePieces(bool snap);
    LockPiece* FindPieceAt(int column, int row, const LockPiece* after = nullptr);
    // "BULLET" static: the script keeps the puzzle off. A scene without it never starts.
    bool Off() const;
    bool BulletGlides() const;

    Orvo::SceneObject* bullet = nullptr;
};
