// Surfaces made straight from the DirectDraw stand-in, for tests of it and of the devices on it.
// Header-only: the support library does not link the platform.
#pragma once

#include "platform/DirectDraw.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace OrvoTest {

namespace Detail {

template <class Desc, class Surface, class DirectDraw>
Surface* CreateSurfaceWith(DirectDraw* dd, uint32_t w, uint32_t h, const DDPIXELFORMAT* format, uint32_t caps)
{
    Desc desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0);
    desc.dwWidth = w;
    desc.dwHeight = h;
    desc.ddsCaps.dwCaps = caps;
    if (format)
        desc.ddpfPixelFormat = *format;
    Surface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DD_OK);
    return s;
}

} // namespace Detail

// A w x h surface with the given caps, in the display's format when format is null.
inline IDirectDrawSurface7* CreateSurface(IDirectDraw7* dd, uint32_t w, uint32_t h, const DDPIXELFORMAT* format,
                                          uint32_t caps)
{
    return Detail::CreateSurfaceWith<DDSURFACEDESC2, IDirectDrawSurface7>(dd, w, h, format, caps);
}

inline IDirectDrawSurface* CreateSurface(IDirectDraw* dd, uint32_t w, uint32_t h, const DDPIXELFORMAT* format,
                                         uint32_t caps)
{
    return Detail::CreateSurfaceWith<DDSURFACEDESC, IDirectDrawSurface>(dd, w, h, format, caps);
}

} // namespace OrvoTest
