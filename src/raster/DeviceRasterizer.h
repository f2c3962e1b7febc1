// The pixels of the Direct3D stand-in: triangles are clipped to the viewport and walked with the
// same clipper and edge walker as the software fillers, then every covered pixel goes through the
// device's own stage (sample, combine with the diffuse colour, blend by the factor pair).
// Direct3D's rules hold: pixel centres at integer coordinates, top-left fill, blends that are
// linear in both operands.
#pragma once

#include "platform/Direct3D.h"

#include <cstddef>

namespace Orvo {

Direct3DRasterizer& DeviceRasterizer();

// Plugs the device rasterizer into the Direct3D stand-in (and the stand-in into DirectDraw).
// Harmless to repeat.
void InstallDirect3DDevice();

// Whether the device's row loops may run (the wide AVX2 ones where the CPU has them); tests turn
// them off to check them against the per-pixel path.
void SetDeviceRasterizerSimd(bool enabled);

// Bytes the device keeps on the calling thread from one draw to the next (shaded colours of
// repeated large draws, with their textures' texels); for memory tests.
size_t DeviceRasterizerKeptBytes();

// Whether the 512-bit loops may run where the CPU has them (the 256-bit ones otherwise); tests
// turn them off to check the 256-bit ones on such a CPU.
void SetDeviceRasterizerAvx512(bool allowed);

} // namespace Orvo
