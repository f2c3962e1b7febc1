// Pieces carried to their home places; a piece put down within 10 px of home stays there. The
// pieces are the objects with an animation track, whose track time keeps each piece's state
// (1 not placed, 0 placed) so that it lasts with the saved scene.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CFireBox : public CEventListener {
public:
    explicit CFireBox(Orvo::QelFile* scene);
    ~CFireBox() override;

    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override;
    std::string GetInstructions() override;

    bool solved = false;
    int carriedIndex = -1;
    int pointerX = 0, pointerY = 0; // screen coordinates

private:
    Orvo::SceneObject* Carried() const;
    void LetGo();
};
