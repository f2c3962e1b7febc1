// Blocks dragged along their long axis until "BLOCK_1" reaches the right edge of the frame; a
// RESET button puts every block back. The script ends the puzzle by making "BLOCK_1" static.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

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

    const Orvo::SceneObject* Dragged() const { return dragged; }
    bool ResetHover() const { return resetHover; }
    bool ResetPressed() const { return resetPressed; }

private:
    void ResetLayout();
    // "BLOCK_1" static (or absent): the puzzle is switched off.
    bool Off() const;

    Orvo::SceneObject* dragged = nullptr;
    bool horizontal = true;
    int lastX = 0, lastY = 0, pressX = 0, pressY = 0;
    int low = 0, high = 0;
    Orvo::SceneObject* target = nullptr;
    Orvo::SceneObject* ok = nullptr;
    Orvo::SceneObject* okHighlight = nullptr;
    Orvo::SceneObject* okPressed = nullptr;
    bool resetHover = false;
    bool resetPressed = false;
};
