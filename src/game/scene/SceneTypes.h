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

// The behaviour of a scene object; the values are fixed because saved games hold them (22 and 24
// are unused).
enum ObjectEffectType : int {
    None = 0,
    Fly = 1,
    FlickerScale = 2,
    Flare = 3,
    Water = 4,
    Lily = 5,
    Dust = 6,
    Fireplace = 7,
    SingleFly = 8,
    Star = 9,
    Talk = 10,
    Fog = 11,
    FogWater = 12,
    Fire = 13,
    Stucco = 14,
    Smoke = 15,
    Steam = 16,
    Leaf = 17,
    RLeaf = 18,
    Tree = 19,
    Cloud = 20,
    Lighting = 21,
    ClickRotate = 23,
    Gull = 25,
    Wave = 26,
    VWater = 27,
    Lamp = 28,
    FastLamp = 29,
    FastLight = 30,
    Waterfall = 31,
    MovingLeaf = 32,
    Grass = 33,
    Cloth = 34,
    Character = 35,
    GhostTalk = 36,
    Flashlight = 37,
    Uv = 38,
    Drop = 39,
    AreaDust = 40,
    SnowBackground = 41,
    Fixture = 42,
    Hang = 43,
    HangRandom = 44,
    HangLight = 45,
    Rainfall = 46,
    Morph = 47,
    SmallRipple = 48,
    AreaSmoke = 49,
    RainDrop = 50,
    Aurora = 51,
    SnowDust = 52,
    Dark = 53,
    Video = 54,
};

} // namespace Orvo
