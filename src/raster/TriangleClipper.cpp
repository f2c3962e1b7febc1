/*
 * Cuts a triangle down to the part inside a rectangle by passing a null-terminated list of vertex
 * pointers through one stage per side. Vertices that are kept travel as the caller's own pointers,
 * while each crossing point is a new vertex from the shared static pool. The caller resets the
 * pool before a triangle and must finish with the result before the next reset.
 */
#include "raster/TriangleClipper.h"

#include <cstdint>

namespace Orvo {

TexturedVertex ClipVertexPool::sVertices[kClipVertexPoolSize];
int ClipVertexPool::sNext = 0;

TexturedVertex* ClipVertexPool::Take()
{
    // A triangle against four lines creates at most eight vertices; wrapping keeps a misuse
    // inside the array.
    TexturedVertex* v = &sVertices[sNext];
    sNext = (sNext + 1) % kClipVertexPoolSize;
    return v;
}

template <ClipAxis kAxis>
void InterpolateTexturedVertex(const TexturedVertex& from, const TexturedVertex& to, TexturedVertex& result,
                               float limit)
{
    // The divisor is not zero, because the two ends lie on different sides of the limit. From x =
    // -10 to x = 30 with limit 0, t is 10 / 40 = 0.25.
    const float t = kAxis == ClipAxis::X ? (limit - from.x) / (to.x - from.x) : (limit - from.y) / (to.y - from.y);
    result.x = from.x + (to.x - from.x) * t;
    result.y = from.y + (to.y - from.y) * t;
    result.u = from.u + (to.u - from.u) * t;
    result.v = from.v + (to.v - from.v) * t;
    // Channels are interpolated one by one so that none carries into its neighbour; at t = 0.25 a
    // channel going from 0 to 200 becomes 50.
    uint32_t colour = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int a = int((from.color >> shift) & 0xFF);
        const int b = int((to.color >> shift) & 0xFF);
        float value = float(a) + float(b - a) * t;
        // t lies in 0..1 for real geometry; keep a stray value inside the byte.
        if (!(value >= 0.0f))
            value = 0.0f;
        if (value > 255.0f)
            value = 255.0f;
        colour |= uint32_t(int(value)) << shift;
    }
    result.color = colour;
}

// The header only declares the templates, so the versions used elsewhere must be instantiated
// here.
template void InterpolateTexturedVertex<ClipAxis::X>(const TexturedVertex&, const TexturedVertex&, TexturedVertex&,
                                                     float);
template void InterpolateTexturedVertex<ClipAxis::Y>(const TexturedVertex&, const TexturedVertex&, TexturedVertex&,
                                                     float);

template <ClipEdge kEdge>
int ClipPolygonEdge(TexturedVertex** out, TexturedVertex* const* in, float limit)
{
    constexpr ClipAxis kAxis = (kEdge == ClipEdge::Left || kEdge == ClipEdge::Right) ? ClipAxis::X : ClipAxis::Y;
    auto outside = [limit](const TexturedVertex* v) {
        switch (kEdge) {
        case ClipEdge::Left: return v->x < limit;
        case ClipEdge::Right: return v->x > limit;
        case ClipEdge::Top: return v->y < limit;
        case ClipEdge::Bottom: return v->y > limit;
        }
        return false;
    };
    int count = 0;
    for (int i = 0; in[i] != nullptr; ++i) {
        TexturedVertex* a = in[i];
        // The last vertex pairs with the first, which closes the polygon.
        TexturedVertex* b = in[i + 1] != nullptr ? in[i + 1] : in[0];
        const bool aOut = outside(a);
        const bool bOut = outside(b);
        // One turn adds up to two pointers and the null still has to follow, so out needs room for
        // kClipListSize entries.
        if (count >= kClipListSize - 2)
            break;
        if (!aOut) {
            out[count++] = a;
            if (bOut) {
                TexturedVertex* v = ClipVertexPool::Take();
                // Here b is the outside end, so it goes first.
                InterpolateTexturedVertex<kAxis>(*b, *a, *v, limit);
                out[count++] = v;
            }
        } else if (!bOut) {
            // Only the crossing is stored, as b itself is added on its own turn. With b alone
            // outside, triangle a, b, c becomes a, crossing, crossing, c.
            TexturedVertex* v = ClipVertexPool::Take();
            InterpolateTexturedVertex<kAxis>(*a, *b, *v, limit);
            out[count++] = v;
        }
    }
    out[count] = nullptr;
    return count;
}

template int ClipPolygonEdge<ClipEdge::Left>(TexturedVertex**, TexturedVertex* const*, float);
template int ClipPolygonEdge<ClipEdge::Right>(TexturedVertex**, TexturedVertex* const*, float);
template int ClipPolygonEdge<ClipEdge::Top>(TexturedVertex**, TexturedVertex* const*, float);
template int ClipPolygonEdge<ClipEdge::Bottom>(TexturedVertex**, TexturedVertex* const*, float);

int ClipTriangleToRect(TexturedVertex* a, TexturedVertex* b, TexturedVertex* c, TexturedVertex** out, float left,
                       float right, float top, float bottom)
{
    // A triangle wholly inside (most are) comes out as it went in, without the four stages.
    auto inside = [&](const TexturedVertex* v) {
        // The same strict comparisons as in the stages, so a vertex exactly on a side counts as
        // inside in both.
        return !(v->x < left) && !(v->x > right) && !(v->y < top) && !(v->y > bottom);
    };
    if (inside(a) && inside(b) && inside(c)) {
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out[3] = nullptr;
        return 3;
    }
    TexturedVertex* input[4] = {a, b, c, nullptr};
    TexturedVertex* stage1[kClipListSize];
    TexturedVertex* stage2[kClipListSize];
    TexturedVertex* stage3[kClipListSize];
    // Each stage needs a separate output list, because it still reads its input while writing.
    // These early returns leave out untouched, so callers must go by the count.
    if (ClipPolygonEdge<ClipEdge::Left>(stage1, input, left) < 3)
        return 0;
    if (ClipPolygonEdge<ClipEdge::Right>(stage2, stage1, right) < 3)
        return 0;
    if (ClipPolygonEdge<ClipEdge::Top>(stage3, stage2, top) < 3)
        return 0;
    const int count = ClipPolygonEdge<ClipEdge::Bottom>(out, stage3, bottom);
    if (count < 3) {
        out[0] = nullptr;
        return 0;
    }
    return count;
}

} // namespace Orvo
