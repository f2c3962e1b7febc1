// The framework's Mersenne Twister with its global instance, and the classic C-runtime generator
// the game's own random choices depend on.
#pragma once

#include <cstdint>
#include <string>

namespace Orvo {

// MT19937, handing out the low 31 bits of each output.
class MersenneTwister {
public:
    MersenneTwister();
    explicit MersenneTwister(uint32_t seed);
    explicit MersenneTwister(const std::string& state);

    void Seed(uint32_t seed);
    void SetState(const std::string& state);
    int Next();
    int NextInt(uint32_t range);
    float NextFloat(float range);

    static constexpr int kStateWords = 624;
    uint32_t mState[kStateWords];
    int32_t mIndex = kStateWords;

private:
    void Regenerate();
};

// The global generator (seeded with 4357 until start-up seeds it).
void SeedRandom(int seed);
int Rand();
int Rand(int range);
float RandFloat(float range);

// The classic C-runtime generator: state = state * 214013 + 2531011, results 0 to 32767.
// Documented start positions of puzzles and hidden-object orders depend on this exact sequence,
// so game code calls these instead of the C library's rand and srand.
constexpr int kCrtRandMax = 0x7FFF;
int CrtRand();
void CrtSRand(uint32_t seed);

// Frames are drawn as often as the machine manages, so what drawing takes from the C-runtime
// generator must not move the game's own sequence, or a recorded demo would replay other deals.
// While one of these lives, CrtRand continues a sequence of drawing's own.
class DrawingRandomScope {
public:
    DrawingRandomScope();
    ~DrawingRandomScope();
    DrawingRandomScope(const DrawingRandomScope&) = delete;
    DrawingRandomScope& operator=(const DrawingRandomScope&) = delete;

private:
    uint32_t mGameState;
};

} // namespace Orvo
