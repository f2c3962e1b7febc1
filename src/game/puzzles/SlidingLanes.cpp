/*
 * Drags one scene piece along a single axis between two bounds. A press goes to AxisDrag::Start,
 * which takes the piece but leaves the axis and the bounds alone, so the caller sets horizontal,
 * low and high, with TakeLongAxis and Narrow, before the first Move. Move then shifts and clamps
 * the piece, and End lets it go.
 */
#include "game/puzzles/SlidingLanes.h"

#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"

#include <cstdlib>

namespace SlidingLanes {

int HalfWidth(const Orvo::QelFile& scene, const Orvo::SceneObject& o)
{
    return scene.HasRect(o.frame) ? scene.GetRectWidth(o.frame) / 2 : 0;
}

int HalfHeight(const Orvo::QelFile& scene, const Orvo::SceneObject& o)
{
    return scene.HasRect(o.frame) ? scene.GetRectHeight(o.frame) / 2 : 0;
}

void Narrow(const Orvo::QelFile& scene, const Orvo::SceneObject& d, bool horizontal, int& low, int& high)
{
    const int w = HalfWidth(scene, d), h = HalfHeight(scene, d);
    for (const Orvo::SceneObject* p : scene.objects) {
        if (!p->piece || p == &d)
            continue;
        const int wp = HalfWidth(scene, *p), hp = HalfHeight(scene, *p);
        // Across the lane: y for a horizontal drag, x for a vertical one.
        const float dc = horizontal ? d.y : d.x, pc = horizontal ? p->y : p->x;
        const int dHalf = horizontal ? h : w, pHalf = horizontal ? hp : wp;
        const int dLo = int(dc - dHalf), dHi = int(dc + dHalf);
        // The neighbour is shrunk by 6 px at both sides so that pieces that merely touch or
        // overlap slightly don't block. Dragged 80..120 against a neighbour at 115..165: it
        // shrinks to 121..159 and is out of the lane.
        const int pLo = int(pc - pHalf + 6), pHi = int(pc + pHalf - 6);
        const bool inLane = (dLo <= pLo && pLo <= dHi) || (dLo <= pHi && pHi <= dHi) || (pLo <= dLo && dHi <= pHi);
        if (!inLane)
            continue;
        if (horizontal) {
            if (p->x > d.x && int(p->x - wp) < high)
                high = int(p->x - wp);
            else if (p->x < d.x && int(p->x + wp) > low)
                low = int(p->x + wp);
        } else {
            // Here the neighbour's near edge, not its centre as in the horizontal case, must lie
            // beyond the dragged centre; a piece that straddles that centre narrows neither bound.
            if (int(p->y - hp) > d.y && int(p->y - hp) < high)
                high = int(p->y - hp);
            else if (int(p->y + hp) < d.y && int(p->y + hp) > low)
                low = int(p->y + hp);
        }
    }
}

void PutHome(Orvo::QelFile& scene)
{
    for (Orvo::SceneObject* o : scene.objects) {
        o->x = o->homeX;
        o->y = o->homeY;
    }
}

int AxisDrag::Start(Orvo::QelFile* scene, int x, int y)
{
    int hit = Puzzles::HitTest(scene, x, y);
    if (hit < 0 || hit >= scene->ObjectCount() || !scene->objects[size_t(hit)]->piece)
        return -1;
    dragged = scene->objects[size_t(hit)];
    pressX = lastX = x;
    pressY = lastY = y;
    return hit;
}

void AxisDrag::TakeLongAxis(const Orvo::QelFile& scene)
{
    // A square or unknown frame gives the vertical axis.
    horizontal = dragged && scene.HasRect(dragged->frame) &&
                 scene.GetRectHeight(dragged->frame) < scene.GetRectWidth(dragged->frame);
}

AxisDrag::Clamp AxisDrag::Move(const Orvo::QelFile& scene, int x, int y, bool bothEnds)
{
    Clamp clamp = kFree;
    if (dragged) {
        const int half = horizontal ? HalfWidth(scene, *dragged) : HalfHeight(scene, *dragged);
        float& pos = horizontal ? dragged->x : dragged->y;
        pos += float(horizontal ? x - lastX : y - lastY);
        // The bounds apply to the piece's edges, so the centre stops half a size inside: low 0 and
        // half 40 hold it at 40.
        if (pos - half < low) {
            pos = float(low + half);
            clamp = kLow;
        }
        if ((clamp == kFree || bothEnds) && pos + half > high) {
            pos = float(high - half);
            clamp = kHigh;
        }
    }
    // Updated even while the piece is held at a bound, so it follows again as soon as the pointer
    // turns back.
    lastX = x;
    lastY = y;
    return clamp;
}

bool AxisDrag::End(int x, int y)
{
    if (!dragged)
        return false;
    dragged = nullptr;
    return std::abs(x - pressX) > 20 || std::abs(y - pressY) > 20;
}

} // namespace SlidingLanes
