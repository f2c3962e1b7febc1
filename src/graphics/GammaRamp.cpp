#include "graphics/GammaRamp.h"

#include <cmath>
#include <cstring>

#include "graphics/DDInterface.h"

namespace Orvo {

void BuildGammaRamp(uint16_t ramp[3][256], float gamma, float contrast, float brightness)
{
    for (int i = 0; i < 256; ++i) {
        float base = float(i) / 256.0f;
        float v = std::pow(base, 1.0f / gamma);
        v = v * 256.0f;
        v = v * contrast;
        v = v * 256.0f;
        float offset = (brightness - 1.0f) * 256.0f;
        offset = offset * 256.0f;
        v = v + offset;
        if (v > 65535.0f)
            v = 65535.0f;
        if (v < 0.0f)
            v = 0.0f;
        uint16_t entry = uint16_t(v);
        ramp[0][i] = ramp[1][i] = ramp[2][i] = entry;
    }
}

void SetGamma(DDInterface* display, float level)
{
    if (!display || !display->HasGammaControl())
        return;
    float g = (level - 0.5f) * 0.8f + 1.0f;
    uint16_t ramp[3][256];
    BuildGammaRamp(ramp, g, g, 1.0f);
    DDGAMMARAMP out;
    std::memcpy(out.red, ramp[0], sizeof(out.red));
    std::memcpy(out.green, ramp[1], sizeof(out.green));
    std::memcpy(out.blue, ramp[2], sizeof(out.blue));
    display->SetGammaRamp(out);
}

} // namespace Orvo
