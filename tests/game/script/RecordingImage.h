// A drawing destination that keeps what reached it: stretched pictures and triangle batches.
#pragma once

#include "graphics/Color.h"
#include "graphics/Image.h"
#include "graphics/Rect.h"
#include "graphics/DrawTypes.h"

#include <vector>

namespace DrawRecording {

// One draw that reached the destination: a stretched picture or a batch of triangles.
struct DrawCall {
    Orvo::Image* image = nullptr;
    Orvo::Rect dest, src;
    Orvo::Color color;
    int drawMode = 0;
    std::vector<Orvo::TexturedVertex> vertices; // three per triangle
};

class RecordingImage : public Orvo::Image {
public:
    explicit RecordingImage(int w = 1280, int h = 800)
    {
        mWidth = w;
        mHeight = h;
    }
    void StretchBlt(Orvo::Image* src, const Orvo::Rect& destRect, const Orvo::Rect& srcRect, const Orvo::Rect&,
                    const Orvo::Color& color, int drawMode, bool) override
    {
        DrawCall c;
        c.image = src;
        c.dest = destRect;
        c.src = srcRect;
        c.color = color;
        c.drawMode = drawMode;
        calls.push_back(c);
    }
    void DrawTexturedTriangles(Orvo::Image* texture, const Orvo::TexturedVertex (*triangles)[3], int count,
                               const Orvo::Rect&, const Orvo::Color& color, int drawMode, float, float,
                               bool) override
    {
        DrawCall c;
        c.image = texture;
        c.color = color;
        c.drawMode = drawMode;
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                c.vertices.push_back(triangles[i][k]);
        calls.push_back(c);
    }
    std::vector<DrawCall> calls;
};

} // namespace DrawRecording
