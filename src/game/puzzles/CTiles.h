// A picture on a 3 x 4 grid with one tile missing: a click on a tile next to the empty cell
// slides it there. The shuffled start is always one that slides can finish.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

struct TileCell {
    int homeTile = -1;
    int tile = -1;
    float x = 0, y = 0;
    int left = -1, right = -1, up = -1, down = -1;
    Orvo::SceneObject* object = nullptr;
};

class CTiles : public CEventListener {
public:
    static constexpr int kCells = 12;

    explicit CTiles(Orvo::QelFile* scene);
    ~CTiles() override;

    void Update(float dt) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override;
    std::string GetInstructions() override;

    const TileCell& Cell(int i) const { return cells[i]; }
    bool IsSolved() const { return solved; }
    int MovingCell() const { return movingCell; }
    // Every exchange of two cells' tiles flips whether slides can finish the picture.
    static bool Solvable(const int (&tiles)[kCells]);

private:
    static TileCell MakeCell(Orvo::QelFile* scene, int index);
    bool TryMove(int cell, bool commit);

    bool solved = false;
    TileCell cells[kCells];
    int movingCell = -1;
    int targetCell = -1;
    float progress = 0;
};
