// The light-tool reveal of large objects: a grid of 64-pixel cells whose corners fade with their
// distance from the light spot, collected in one shared triangle table and drawn in one call.
#pragma once

#include "graphics/DrawTypes.h"

#include <cstdint>

namespace Orvo {

class Graphics;
class Image;
class QelFile;
class SceneObject;

constexpr int kSceneBatchTriangles = 1000;
// Shared by every grid draw; each draw refills it from the start.
extern TexturedVertex SceneTriangleBatch[kSceneBatchTriangles][3];

// A frame rectangle in image pixels.
struct QuadFrame {
    int left = 0, top = 0, width = 0, height = 0;
};

// The object's frame rectangle as the quads use it: left and top raised to 0, a width or height
// that is not positive taken from the image.
QuadFrame QuadFrameOf(const SceneObject& object, const Image& image, const QelFile& scene);

// The alpha a corner at (x, y) gets from the light spot: full near the spot, none from 300 pixels.
int LightSpotAlpha(const SceneObject& object, const QelFile& scene, float x, float y);

// Packs a colour as 0xAARRGGBB.
inline uint32_t PackArgb(int r, int g, int b, int a)
{
    return uint32_t(a & 0xFF) << 24 | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

// Fills SceneTriangleBatch with the lit cells of the object; returns the triangle count.
int FillLightToolGrid(const SceneObject& object, const Image& image, const QelFile& scene, const QuadFrame& frame);

// Fills the grid and draws it with the image in one call.
void DrawLightToolGrid(Graphics* g, const SceneObject& object, Image* image, const QelFile& scene,
                       const QuadFrame& frame);

} // namespace Orvo
