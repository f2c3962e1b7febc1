#include "platform/FlashControl.h"

#include <atomic>
#include <cstdio>

namespace Orvo {

namespace {

FlashControlMaker& InstalledMaker()
{
    static FlashControlMaker maker;
    return maker;
}

std::atomic<bool> gNoPlayerReported{false};

} // namespace

std::unique_ptr<FlashControl> CreateFlashControl(FlashControlSite* site, FlashControlEvents* events)
{
    if (InstalledMaker())
        return InstalledMaker()(site, events);
    // Said once: every Flash widget of the run is in the same position.
    if (!gNoPlayerReported.exchange(true))
        std::fputs("Flash movies do not play: there is no Flash player on this platform\n", stderr);
    return nullptr;
}

void SetFlashControlMaker(FlashControlMaker maker)
{
    InstalledMaker() = std::move(maker);
}

} // namespace Orvo
