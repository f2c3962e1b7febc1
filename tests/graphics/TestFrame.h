// The test frame the 2D and 3D screen tests both draw through Graphics: an alpha ramp, an opaque
// checker and a glow, drawn with every mode a screen offers, so the two paths can be compared.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace GraphicsTest {

// Paints a 160 by 120 area. Later shapes overlap and blend with earlier ones, so the order of the
// calls is part of the picture.
inline void DrawTestFrame(Orvo::Image* screen)
{
    using namespace Orvo;
    MemoryImage ramp, checker, glow;
    std::vector<uint32_t> px(32 * 32);
    // Alpha grows with x from 0 to 248 and red with y, so no column is fully opaque.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px[size_t(y) * 32 + x] = (uint32_t(x * 8) << 24) | (uint32_t(y * 8) << 16) | 0x00FF40u;
    ramp.SetBits(px.data(), 32, 32);
    // Cells are 4 pixels wide. The single clear pixel in the corner means the image is not opaque
    // throughout.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            px[size_t(y) * 32 + x] =
                ((x / 4 + y / 4) & 1) ? 0xFFE0E0E0u : ((x == 0 && y == 0) ? 0x00000000u : 0xFF3050A0u);
    checker.SetBits(px.data(), 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Brightness falls by 16 per step of |dx| + |dy|: 255 at the centre, 15 at distance 15
            // and 0 from 16 on.
            int d = std::abs(x - 16) + std::abs(y - 16);
            uint32_t v = uint32_t(std::max(0, 255 - d * 16));
            px[size_t(y) * 32 + x] = (v << 24) | (v << 16) | ((v / 2) << 8) | 0x20u;
        }
    glow.SetBits(px.data(), 32, 32);

    Graphics g(screen);
    g.SetColor(Color(20, 30, 70));
    g.FillRect(0, 0, 160, 120);
    g.SetColor(Color(255, 40, 40, 140));
    g.FillRect(100, 8, 50, 30);
    g.DrawImage(&checker, 4, 4);
    g.DrawImage(&ramp, 40, 4);
    g.DrawImageMirror(&ramp, 76, 4);
    g.SetDrawMode(DrawMode::Additive);
    g.DrawImage(&glow, 112, 20);
    g.SetColor(Color(60, 60, 0));
    g.FillRect(4, 44, 30, 10);
    // Mode, colour and the modulate and stretch flags stay set on g until changed, so each is put
    // back before the next shape that must not inherit it.
    g.SetDrawMode(DrawMode::Normal);
    g.SetModulateImages(true);
    g.SetColor(Color(255, 160, 80, 200));
    g.DrawImage(&checker, 4, 60);
    g.SetModulateImages(false);
    g.SetFastStretch(true);
    // Stretches 32 by 32 to 45 by 30, wider but shorter, so both directions occur in one call.
    g.DrawImage(&checker, Rect(40, 44, 45, 30), Rect(0, 0, 32, 32));
    g.SetFastStretch(false);
    g.DrawImage(&ramp, Rect(90, 44, 50, 40), Rect(0, 0, 32, 32));
    g.SetColor(Color::White);
    g.DrawLine(4, 100, 150, 88);
    g.SetColor(Color(255, 255, 0));
    g.DrawLineAA(4, 116, 150, 92);
    g.DrawImageRotated(&checker, 120.0f, 84.0f, 0.5);
    // The half and quarter pixel offsets make this a draw that does not line up with the pixel
    // grid.
    g.DrawImageF(&ramp, 60.5f, 86.25f);
    g.SetDrawMode(DrawMode::Additive);
    g.DrawImageRotated(&glow, 130.0f, 60.0f, -0.8);
    g.SetDrawMode(DrawMode::Normal);
    g.SetColor(Color(0, 255, 255, 180));
    Point triangle[3] = {Point(40, 112), Point(70, 80), Point(90, 116)};
    g.FillPolygonAA(triangle, 3);
}

} // namespace GraphicsTest
