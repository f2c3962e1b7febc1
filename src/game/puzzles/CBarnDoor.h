// Blocks dragged along their long axis until "BLOCK_1" reaches the right edge of the frame; a
// RESET button puts every block back. The script ends the puzzle by making "BLOCK_1" static.
#pragma once

#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/SlidingLanes.h"
#include "game/shell/CEventListener.h"

class CBarnDoor : public CEventListener {
public:
    explicit CBarnDoor(Orvo::QelFile* scene);
    ~CBarnDoor() override;

    void DrawOverlay(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    std::string GetInstructions() override;
    int GetInstructionsOffsetY() override { return -20; }

    const Orvo::SceneObject* Dragged() const { return drag.dragged; }
    bool ResetHover() const { return reset.hover; }
    bool ResetPressed() const { return reset.pressed; }

private:
    void ResetLayout();
    // "BLOCK_1" static (or absent): the puzzle is switched off.
    bool Off() const;

    SlidingLanes::AxisDrag drag;
    Orvo::SceneObject* target = nullptr;
    // "OK", "OK_HIGHLIGHT", "OK_PRESSED": under the HUD panel like the bullet lock's.
    IsoBoard::ResetButton reset;
};
