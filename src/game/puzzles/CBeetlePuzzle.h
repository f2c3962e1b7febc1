// Rotate-and-place jigsaw: the scene's pieces are scattered and turned; the player carries a
// piece, turns it by quarter turns with the right button and drops it; an unturned piece dropped
// near its home snaps there. With every piece home the finished picture "FINAL" fades in.
#pragma once

#include "game/shell/CEventListener.h"

class CBeetlePuzzle : public CEventListener {
public:
    explicit CBeetlePuzzle(Orvo::QelFile* scene);
    ~CBeetlePuzzle() override;

    void Update(float dt) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !skipped; }
    bool Skip() override;
    std::string GetInstructions() override;
    bool SaveState(KeyValueStore* store) override;
    bool LoadState(KeyValueStore* store) override;

    void ScatterPieces();

    int held = -1;
    int lastX = -1, lastY = -1;
    bool skipped = false;

private:
    bool FinalShown() const;
};
