// Shared small types of the scene engine: object flags and behaviour types.
#pragma once

#include <cstdint>

namespace Orvo {

enum SceneObjectFlags : uint32_t {
    kFlagFrameCycling = 0x01,
    kFlagStatic = 0x02,
    kFlagTrackInFile = 0x04,
    kFlagFadingOut = 0x20,
    kFlagReturningHome = 0x40,
    kFlagFadingIn = 0x80,
};

// The behaviour of a scene object; the values are fixed because saved games hold them.
enum ObjectEffectType : int {
    None = 0,
    Grass = 33,
    Cloth = 34,
    Character = 35,
    Flashlight = 37,
    Uv = 38,
    Lamp = 28,
    Dark = 53,
    Video = 54,
};

} // namespace Orvo
