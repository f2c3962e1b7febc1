#include "app/J2KCodecLibrary.h"

namespace Orvo {

J2KCodecState& J2KCodec()
{
    static J2KCodecState sState;
    return sState;
}

namespace ImageLib {

void LoadJ2KCodec()
{
    J2KCodecState& codec = J2KCodec();
    if (!codec.mLibrary)
        codec.mLibrary = LoadJ2KCodecLibrary();
}

bool FreeJ2KCodec()
{
    J2KCodecState& codec = J2KCodec();
    if (!codec.mLibrary)
        return false;
    codec.mLibrary = nullptr;
    // A library loaded again is bound again; the old binding must not outlive it.
    codec.mBound = nullptr;
    codec.mFirstUse = true;
    return true;
}

} // namespace ImageLib
} // namespace Orvo
