// Playing a puzzle through its pointer handlers only, as a player does: turning a piece about its
// centre by swinging the pointer round it. The tests that use it read the pieces' angles to steer,
// as a player watches them, but never write them.
#pragma once

#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/shell/CEventListener.h"

#include <cmath>
#include <functional>

namespace PointerPlay {

// Presses at the screen point (grabX, grabY), which must lie on the piece, then moves the pointer
// out to `reach` pixels from the piece's centre in the same direction (so whole-pixel steps turn
// finely) and swings it round the centre in small steps, running `between` after each move (the
// puzzle's update, where the piece follows there), until the watched angle (the piece's own
// unless given: a needle or a disk that the piece drives) lies within `tolerance` degrees of the
// target; lets go there. The turning sense is found by watching. False when nothing follows.
inline bool TurnTo(CEventListener& puzzle, const Orvo::QelFile& scene, const Orvo::SceneObject& piece, int grabX,
                   int grabY, float target, const std::function<void()>& between = {},
                   const std::function<float()>& watched = {}, float tolerance = 0.5f, float reach = 300.0f)
{
    const float cx = float(scene.offsetX) + piece.x, cy = float(scene.offsetY) + piece.y;
    auto off = [&] { return std::fabs(std::remainder(target - (watched ? watched() : piece.angle), 360.0f)); };
    auto moveTo = [&](float phi) {
        const int x = int(std::lround(cx + reach * std::cos(phi))), y = int(std::lround(cy + reach * std::sin(phi)));
        puzzle.MouseMove(x, y);
        if (between)
            between();
        return std::make_pair(x, y);
    };
    puzzle.MouseDown(grabX, grabY, 1);
    float phi = std::atan2(float(grabY) - cy, float(grabX) - cx);
    std::pair<int, int> at = moveTo(phi);
    float sense = 1.0f;
    int reversals = 0;
    for (int step = 0; step < 5000 && off() > tolerance; ++step) {
        const float before = off();
        const float degrees = std::fmax(0.05f, std::fmin(before * 0.5f, 3.0f));
        phi += sense * degrees * 3.14159265f / 180.0f;
        at = moveTo(phi);
        if (off() > before + 1e-3f) {
            sense = -sense;
            if (++reversals > 20)
                break;
        }
    }
    const bool reached = off() <= tolerance;
    puzzle.MouseUp(at.first, at.second, 1);
    return reached;
}

} // namespace PointerPlay
