// Clips triangles against a pixel rectangle (Sutherland-Hodgman, one stage per side). New
// vertices come from a static pool that is reset before each triangle, so the clipper is not
// reentrant; the vertices stay valid until the next triangle is clipped.
#pragma once

#include "graphics/DrawTypes.h"

namespace Orvo {

enum class ClipEdge { Left, Right, Top, Bottom };
enum class ClipAxis { X, Y };

constexpr int kClipVertexPoolSize = 64;
// Room for the pointer lists the stages pass on; each list ends with a null pointer.
constexpr int kClipListSize = 64;

struct ClipVertexPool {
    static TexturedVertex sVertices[kClipVertexPoolSize];
    static int sNext;

    static void Reset() { sNext = 0; }
    static TexturedVertex* Take();
};

// Intersection of the edge from the outside vertex toward the inside one with the line
// x = limit (X) or y = limit (Y). Starting from the outside vertex whichever way the edge runs
// cuts a shared edge at the same point for both triangles.
template <ClipAxis kAxis>
void InterpolateTexturedVertex(const TexturedVertex& from, const TexturedVertex& to, TexturedVertex& result,
                               float limit);

// One clip stage; both lists end with a null pointer. Returns the count written to out.
template <ClipEdge kEdge>
int ClipPolygonEdge(TexturedVertex** out, TexturedVertex* const* in, float limit);

// Clips against left, right, top, bottom in that order. Returns the vertex count written to
// out (null-terminated), 0 when fewer than three vertices remain.
int ClipTriangleToRect(TexturedVertex* a, TexturedVertex* b, TexturedVertex* c, TexturedVertex** out, float left,
                       float right, float top, float bottom);

} // namespace Orvo
