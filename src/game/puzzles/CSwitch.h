// Twelve tiles in three rows of four that turn over between two sides: a click turns a tile and
// its four neighbours, and the board is solved when every tile shows side 1. It plays only once
// the script flag "MIRRORSIGNS" is set; the solved tiles then fall away.
#pragma once

#include "game/shell/CEventListener.h"

#include <string>

namespace Orvo {
class SceneObject;
}

class CSwitch : public CEventListener {
public:
    static constexpr int kRows = 3, kColumns = 4, kTiles = kRows * kColumns;

    struct Tile {
        float value = 1;          // the shown turn, 0..1
        float target = 1;         // 0 or 1
        unsigned char sign = 0;   // which way the tile turns
        Orvo::SceneObject* side1 = nullptr;    // "%d_1": invisible in the scene, drawn here
        Orvo::SceneObject* side0[2] = {};      // "%d_3" for sign 0, "%d_2" for sign 1
    };

    explicit CSwitch(Orvo::QelFile* scene);
    ~CSwitch() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    // Tiles are numbered 1 to 12, row by row.
    const Tile& TileAt(int n) const { return tiles[n - 1]; }
    bool IsSolved() const { return solved; }
    float FallTime() const { return fallTime; }

private:
    bool SignsKnown();
    void Turn(int index);

    Tile tiles[kTiles];
    int pointerX = 0, pointerY = 0;
    bool solved = false;
    float fallTime = 0;
};
