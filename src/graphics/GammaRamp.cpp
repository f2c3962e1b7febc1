/*
 * Turns a level into one factor, used as both gamma and contrast, and sends the resulting ramp to
 * the display.
 */
#include "graphics/GammaRamp.h"

#include "app/OrvoAppBase.h"
#include "graphics/DDInterface.h"

namespace Orvo {

void BuildGammaRamp(uint16_t ramp[3][256], float gamma, float contrast, float brightness)
{
    OrvoAppBase::BuildGammaRamp(ramp, gamma, contrast, brightness);
}

void SetGamma(DDInterface* display, float level)
{
    if (!display || !display->HasGammaControl())
        return;
    // Level 0 gives 0.6, 0.5 gives 1.0 and 1 gives 1.4.
    float g = static_cast<float>((static_cast<double>(level) - 0.5) * static_cast<double>(0.8f) + 1.0);
    uint16_t ramp[3][256];
    BuildGammaRamp(ramp, g, g, 1.0f);
    display->SetGammaRamp(ramp);
}

} // namespace Orvo
