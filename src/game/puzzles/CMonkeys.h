// The monkeys' close-up: the location script plays it; the class only shows the hint picture
// once both clues are found, gives the instructions and takes a skip. Any CMD ends it.
#pragma once

#include "game/puzzles/HintPicture.h"
#include "game/shell/CEventListener.h"

class CMonkeys : public CEventListener {
public:
    explicit CMonkeys(Orvo::QelFile* scene);
    ~CMonkeys() override;

    void DrawOverlay(Orvo::Graphics* g) override;
    void Notify(const char* text) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    bool IsDone() const { return done; }
    const HintPicture& GetHint() const { return hint; }

private:
    bool done = false;
    HintPicture hint{"Data/pics/Monkeys_hint"};
};
