// Mapping between SDL key codes and Windows virtual-key codes. Internal to the platform layer
// except for the name lookup, which lets tests check the table without SDL headers.
#pragma once

#include <cstdint>

namespace Orvo::Platform {

// The virtual key for an SDL key code; 0 for keys the program has no code for.
int VirtualKeyFromSdlKey(int32_t sdlKey);
// The SDL key code that maps to the virtual key (the left-hand one for Shift, Ctrl, Alt); 0 if none.
int32_t SdlKeyFromVirtualKey(int virtualKey);
// The virtual key for an SDL key name ("A", "F1", "Left Shift", "Return" ...); 0 if unknown.
int VirtualKeyFromSdlKeyName(const char* name);

} // namespace Orvo::Platform
