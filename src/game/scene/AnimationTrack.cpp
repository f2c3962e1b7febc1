/*
 * Evaluates a small B-spline through recursive basis functions. Init copies the points and builds
 * the knots, and must run before Evaluate, which weights the points by their basis values. The
 * track owns its easePath and deletes it.
 */
#include "game/scene/AnimationTrack.h"

#include <algorithm>

namespace Orvo {

AnimationTrack::~AnimationTrack() { delete easePath; }

BSplinePath* BSplinePath::Init(int lastIndex, int splineOrder, const float* src)
{
    // The tables hold four points and eight knots; anything beyond is refused, not overrun.
    lastIndex = std::clamp(lastIndex, 0, 3);
    splineOrder = std::clamp(splineOrder, 1, lastIndex + 1);
    for (int i = 0; i <= lastIndex; ++i) {
        points[i][0] = src[2 * i];
        points[i][1] = src[2 * i + 1];
    }
    valid = true;
    MakeKnots(lastIndex, splineOrder);
    return this;
}

void BSplinePath::MakeKnots(int lastIndex, int splineOrder)
{
    last = lastIndex;
    order = splineOrder;
    // Repeated knots at both ends clamp the curve to its end points. Last 3 and order 3 give 0 0 0
    // 1 2 2 2.
    for (int i = 0; i <= last + order && i < 8; ++i) {
        if (i < order)
            knots[i] = 0;
        else if (i <= last)
            knots[i] = i - order + 1;
        else
            knots[i] = last - order + 2;
    }
}

float BSplinePath::Basis(int i, int k, const int* kn, float u)
{
    if (k == 1)
        return (float(kn[i]) <= u && u < float(kn[i + 1])) ? 1.0f : 0.0f;
    float left = 0;
    // Repeated knots make this span 0; the term is then dropped instead of divided by zero.
    if (kn[i + k - 1] != kn[i])
        left = float((u - kn[i]) / float(kn[i + k - 1] - kn[i]) * Basis(i, k - 1, kn, u));
    float right = 0;
    if (kn[i + k] != kn[i + 1])
        right = float((kn[i + k] - u) / float(kn[i + k] - kn[i + 1]) * Basis(i + 1, k - 1, kn, u));
    return left + right;
}

void BSplinePath::SumPoints(int lastIndex, int splineOrder, float u, const float* src, float* out) const
{
    out[0] = 0;
    out[1] = 0;
    for (int i = 0; i <= lastIndex; ++i) {
        float b = Basis(i, splineOrder, knots, u);
        out[0] += b * src[2 * i];
        out[1] += b * src[2 * i + 1];
    }
}

void BSplinePath::Evaluate(float t, float* out) const
{
    // The basis intervals are open at their upper end, so at t = 1 every weight would be 0 and the
    // sum would fall to the origin.
    if (t >= 1.0f) {
        out[0] = points[last][0];
        out[1] = points[last][1];
        return;
    }
    // Scales t to the knot range, for last 3 and order 3 from 0..1 to 0..2.
    SumPoints(last, order, t * float(last - order + 2), &points[0][0], out);
}

} // namespace Orvo
