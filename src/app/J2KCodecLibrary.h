// The JPEG 2000 codec library: the application loads it for the whole run and frees it at
// shutdown; the image reader binds its functions on first use. It sits below the image reader so
// that the application, which comes first, can hold it.
#pragma once

#include "platform/J2KCodec.h"

namespace Orvo {

struct J2KCodecState {
    const J2KCodecFunctions* mLibrary = nullptr; // null until loaded
    const J2KCodecFunctions* mBound = nullptr;   // set once the reader accepted the functions
    bool mFirstUse = true;
};

// Process-wide, like the library it stands for.
J2KCodecState& J2KCodec();

namespace ImageLib {

// Loads the codec once; a second call keeps the loaded one.
void LoadJ2KCodec();
// Frees the codec when loaded; false when it was not.
bool FreeJ2KCodec();

} // namespace ImageLib
} // namespace Orvo
