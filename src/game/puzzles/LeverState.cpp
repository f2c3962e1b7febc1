/*
 * Moves levers over a 3 x 3 grid: a pointer drag becomes a direction code, the gate of the lever's
 * cell accepts or refuses it, and an accepted step shifts the target. Animation then brings the
 * position to that target over several calls, and settling is read from their equality.
 */
#include "game/puzzles/LeverState.h"

namespace {

// Returning the target itself once a step would pass it is what lets Arrived() compare floats
// exactly.
float Approach(float value, float target, float step)
{
    if (value < target)
        return value + step < target ? value + step : target;
    if (value > target)
        return value - step > target ? value - step : target;
    return value;
}

} // namespace

bool LeverState::Allows(int direction) const
{
    int x = int(gridX), y = int(gridY), dx, dy;
    LeverBoxes::DirectionStep(direction, dx, dy);
    if (x < 0 || x > 2 || y < 0 || y > 2 || (dx == 0 && dy == 0))
        return false;
    // The gates never lead off the grid; the bound keeps a bad table from doing so.
    if (x + dx < 0 || x + dx > 2 || y + dy < 0 || y + dy > 2)
        return false;
    // Cell (1, 2) reads gate[5]; a value of 5 there allows right (1) and left (4).
    return (gate[y + 3 * x] & direction) != 0;
}

bool LeverState::TryStep(int direction)
{
    if (!Allows(direction))
        return false;
    int dx, dy;
    LeverBoxes::DirectionStep(direction, dx, dy);
    lastDirection = direction;
    // The step is added to the target, while the gate is read from the current cell, so the lever
    // should have arrived first.
    targetX += float(dx);
    targetY += float(dy);
    return true;
}

void LeverState::Animate(float dt)
{
    const float e = dt * 0.03f;
    if (pull == 1) {
        gridX = Approach(gridX, targetX, e);
        if (gridX == targetX)
            gridY = Approach(gridY, targetY, e);
    }
    if (Arrived()) {
        // At dt 1, e is 0.03: pulling out gains 0.12 a call, pushing in loses 0.06.
        pull -= 2 * e;
        if (pull < 0)
            pull = 0;
    } else {
        pull += 4 * e;
        if (pull > 1)
            pull = 1;
    }
}

namespace LeverBoxes {

int DragDirection(int dx, int dy, int threshold)
{
    // With threshold 10, (12, -30) gives right, and exactly 10 gives nothing.
    if (dx > threshold)
        return kLeverRight;
    if (dx < -threshold)
        return kLeverLeft;
    if (dy > threshold)
        return kLeverDown;
    if (dy < -threshold)
        return kLeverUp;
    return 0;
}

void DirectionStep(int direction, int& dx, int& dy)
{
    dx = direction == kLeverRight ? 1 : direction == kLeverLeft ? -1 : 0;
    dy = direction == kLeverDown ? 1 : direction == kLeverUp ? -1 : 0;
}

int LeverDrag::Move(int x, int y, int threshold)
{
    pointerX = x;
    pointerY = y;
    if (!dragging || selected < 0)
        return 0;
    return DragDirection(x - anchorX, y - anchorY, threshold);
}

void LeverDrag::Press(int x, int y)
{
    anchorX = x;
    anchorY = y;
    dragging = true;
}

bool LeverDrag::Settled(const LeverState* levers, int count)
{
    for (int i = 0; i < count; ++i)
        if (!levers[i].Arrived())
            return false;
    return true;
}

} // namespace LeverBoxes
