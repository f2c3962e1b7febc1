// Twelve pieces carried onto twelve spots; solved when F1 to F7 lie placed on the right and F7 to
// F12 on the left of x = 225 (F7 counts on either side).
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CGooPuzzle : public CEventListener {
public:
    explicit CGooPuzzle(Orvo::QelFile* scene);
    ~CGooPuzzle() override;

    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;

    Orvo::SceneObject* carried = nullptr;
    int startX = 0, startY = 0;

private:
    void PutDown(int x, int y);
    void SolvedTest();

    Orvo::SceneObject* pieces[12] = {}; // "F1" to "F12"
    Orvo::SceneObject* spots[12] = {};  // "STATIC_T1" to "STATIC_T12"
};
