// Six pegs with stacks of green, red and blue plates behind a curtain that opens with the script
// flag "CURTAIN_OPEN": top plates are carried from peg to peg until every peg holds its target
// stack of three.
#pragma once

#include "game/shell/CEventListener.h"

#include <string>
#include <vector>

namespace Orvo {
class SceneObject;
}

struct PlatePeg {
    int x = 0, y = 0;         // scene position of the bottom plate
    std::vector<int> plates;  // colour codes, bottom first: 0 green, 1 red, 2 blue
};

class CPlates : public CEventListener {
public:
    static constexpr int kPegs = 6;
    static constexpr int kMaxPlates = 5;
    // Three colour codes per peg, bottom first: each peg takes the three colours in its own order.
    static const int kTargets[kPegs * 3];

    explicit CPlates(Orvo::QelFile* scene);
    ~CPlates() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    std::string GetInstructions() override;

    const PlatePeg& Peg(int i) const { return pegs[i]; }
    int SelectedPeg() const { return selectedPeg; }
    int SelectedIndex() const { return selectedIndex; }
    bool Dropping() const { return dropping; }
    float DropTimer() const { return dropTimer; }
    bool IsSolved() const { return solved; }

private:
    bool CurtainOpen();
    // The first peg whose top slot holds a plate image under the screen point; -1 none.
    int PegAt(int x, int y);
    void Drop();
    bool HasSelection() const;
    Orvo::SceneObject* PlateImage(int colour) const;

    PlatePeg pegs[kPegs];
    std::vector<int> targets;
    Orvo::SceneObject* images[3] = {}; // "PLATE_GREEN", "PLATE_RED", "PLATE_BLUE"
    int selectedPeg = -1, selectedIndex = -1;
    bool solved = false;
    bool dropping = false;
    float dropTimer = 0;
    int pointerX = 0, pointerY = 0;
};
