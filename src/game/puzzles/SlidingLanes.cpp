#include "game/puzzles/SlidingLanes.h"

#include "game/scene/QelFile.h"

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
            if (int(p->y - hp) > d.y && int(p->y - hp) < high)
                high = int(p->y - hp);
            else if (int(p->y + hp) < d.y && int(p->y + hp) > low)
                low = int(p->y + hp);
        }
    }
}

} // namespace SlidingLanes
