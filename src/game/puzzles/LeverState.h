// One lever of the lever boxes: its gate of 3 x 3 cells, the cell it rests in or slides to and
// how far it is pulled out of its slot. Both boxes move and animate their levers the same way.
#pragma once

// Direction codes; a gate cell holds the set of directions allowed out of it.
enum LeverDirection : int { kLeverRight = 1, kLeverDown = 2, kLeverLeft = 4, kLeverUp = 8 };

struct LeverState {
    int baseX = 0, baseY = 0;
    float gridX = 0, gridY = 0;
    float targetX = 0, targetY = 0;
    float pull = 0;
    int lastDirection = 0;
    int solutionX = 0, solutionY = 0;
    int colour = 0;
    // Cell (x, y) has index y + 3x.
    int gate[9] = {};

    // The gate of the current cell (integer parts) lets the lever go that way.
    bool Allows(int direction) const;
    // When allowed: the last direction becomes it and the target moves one cell that way.
    bool TryStep(int direction);
    bool Arrived() const { return gridX == targetX && gridY == targetY; }
    bool AtRest() const { return Arrived() && pull == 0; }
    bool InSolution() const { return int(gridX) == solutionX && int(gridY) == solutionY; }
    // Pulled fully out, the lever slides along x first, then y; it is pushed back in once it
    // has arrived. dt in ticks; every value stops exactly on its end.
    void Animate(float dt);
};

namespace LeverBoxes {

// The pointer's side of both boxes: a press anchors a drag; the lever the last draw found under
// the pointer is the one it moves, once. The boxes take a press only while every lever stands in
// its cell, so no drag begins while levers slide.
struct LeverDrag {
    int pointerX = 0, pointerY = 0;
    int anchorX = 0, anchorY = 0;
    bool dragging = false;
    int selected = -1;

    // Keeps the pointer; with a drag and a selected lever, the direction once the pointer has
    // gone further than the threshold from the anchor, else 0.
    int Move(int x, int y, int threshold);
    void Press(int x, int y);
    // Every lever has reached its target cell (it may still be pushing back in).
    static bool Settled(const LeverState* levers, int count);
    // A drag ends with its first move, made or refused.
    void EndMove()
    {
        selected = -1;
        dragging = false;
    }
};

// The direction of a drag that went further than the threshold from its anchor, x before y;
// 0 while it has not.
int DragDirection(int dx, int dy, int threshold);
// The unit step of a direction code, (0, 0) for anything else.
void DirectionStep(int direction, int& dx, int& dy);

} // namespace LeverBoxes
