// The gamma setting as a display ramp.
#pragma once

#include <cstdint>

namespace Orvo {

class DDInterface;

// ramp[channel][i] for red, green and blue alike; every step in single precision.
void BuildGammaRamp(uint16_t ramp[3][256], float gamma, float contrast, float brightness);
// level 0..1 with 0.5 neutral; does nothing without a gamma control on the display.
void SetGamma(DDInterface* display, float level);

} // namespace Orvo
