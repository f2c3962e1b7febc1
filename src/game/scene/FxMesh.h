// Effects that redraw their owner as a swaying mesh, shoot rays out of it or run glints around
// its outline; all of them draw only on the Direct3D screen.
#pragma once

#include "game/scene/QelFx.h"

#include <vector>

namespace Orvo {

class Image;

class CFxRoots : public QelFx {
public:
    using QelFx::QelFx;
    void PreDraw(Graphics* g) override;
    void Draw(Graphics* g) override;
    void Update(float dt) override;
    void SetParam(const char* text) override;

    // The grid of a frame a x b pixels: at most kMaxCells cells of about 64 pixels.
    static void GridOf(int a, int b, int& columns, int& rows);
    static constexpr int kMaxCells = 500;

    float t = 0;
    float level = 1.0f;
    float savedAlpha = 255.0f;
    bool freezing = false;
};

class CFxWarp : public QelFx {
public:
    struct Ray {
        float inner = 0, outer = 0;
        float angle = 0;
        float halfWidth = 0;
        int red = 0, green = 0, blue = 0;
    };

    explicit CFxWarp(SceneObject* owner);
    ~CFxWarp() override;
    void PreDraw(Graphics* g) override;
    void Update(float dt) override;

    std::vector<Ray> rays;
    float t = 0;
    Image* texture = nullptr;
};

class CFxGlowContour : public QelFx {
public:
    struct Point {
        int dx, dy;
        int red, green, blue;
    };

    explicit CFxGlowContour(SceneObject* owner);
    void Draw(Graphics* g) override;
    void Update(float dt) override;
    void SetParam(const char* text) override;

    std::vector<Point> points;
    float c = 0;
};

} // namespace Orvo
