/*
 * Produces pseudo-random numbers from two independent sources: a Mersenne Twister, which renews
 * its 624 words in one go and hands them out one by one, and a linear congruential generator held
 * in a single 32-bit word. The free functions share process-wide state without locking, so the
 * order of calls decides the results. A drawing scope swaps the second generator's word on entry
 * and back on exit.
 */
#include "app/Random.h"

#include <cstring>

namespace Orvo {

namespace {

MersenneTwister& GlobalTwister()
{
    static MersenneTwister twister(4357);
    return twister;
}

uint32_t sCrtRandState = 1;
uint32_t sDrawingCrtRandState = 1;

} // namespace

MersenneTwister::MersenneTwister()
{
    Seed(4357);
}

MersenneTwister::MersenneTwister(uint32_t seed)
{
    Seed(seed);
}

MersenneTwister::MersenneTwister(const std::string& state)
{
    SetState(state);
    // An index past the end makes the first Next regenerate before it reads a word.
    mIndex = kStateWords + 1;
}

void MersenneTwister::Seed(uint32_t seed)
{
    mState[0] = seed ? seed : 4357;
    for (int i = 1; i < kStateWords; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + uint32_t(i);
    mIndex = kStateWords;
}

void MersenneTwister::SetState(const std::string& state)
{
    if (state.size() != sizeof(mState)) {
        int32_t index = mIndex;
        Seed(4357);
        // Seed moved the index to the end, so the old position is put back.
        mIndex = index;
        return;
    }
    for (int i = 0; i < kStateWords; ++i) {
        const auto* p = reinterpret_cast<const uint8_t*>(state.data()) + 4 * i;
        mState[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
}

void MersenneTwister::Regenerate()
{
    // The update is in place and must run upwards: from k = 227 on, the word 397 places ahead
    // wraps round to one already renewed.
    for (int k = 0; k < kStateWords; ++k) {
        uint32_t y = (mState[k] & 0x80000000u) | (mState[(k + 1) % kStateWords] & 0x7FFFFFFFu);
        mState[k] = mState[(k + 397) % kStateWords] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0u);
    }
    mIndex = 0;
}

int MersenneTwister::Next()
{
    if (mIndex >= kStateWords || mIndex < 0)
        Regenerate();
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return int(y & 0x7FFFFFFFu);
}

int MersenneTwister::NextInt(uint32_t range)
{
    // A range of 0 has no values; answer 0 rather than divide by zero.
    if (range == 0)
        return 0;
    return int(uint32_t(Next()) % range);
}

float MersenneTwister::NextFloat(float range)
{
    // Next can reach 2147483647, so range itself is a possible result.
    return float(double(range) * (double(Next()) / 2147483647.0));
}

void SeedRandom(int seed)
{
    GlobalTwister().Seed(uint32_t(seed));
}

int Rand()
{
    return GlobalTwister().Next();
}

int Rand(int range)
{
    return GlobalTwister().NextInt(uint32_t(range));
}

float RandFloat(float range)
{
    return GlobalTwister().NextFloat(range);
}

int CrtRand()
{
    sCrtRandState = sCrtRandState * 214013u + 2531011u;
    // From state 1 the next state is 2745024, whose upper bits give 41.
    return int((sCrtRandState >> 16) & 0x7FFF);
}

void CrtSRand(uint32_t seed)
{
    sCrtRandState = seed;
}

DrawingRandomScope::DrawingRandomScope() : mGameState(sCrtRandState)
{
    sCrtRandState = sDrawingCrtRandState;
}

DrawingRandomScope::~DrawingRandomScope()
{
    // Drawing's progress must be saved before the game's state overwrites it.
    sDrawingCrtRandState = sCrtRandState;
    sCrtRandState = mGameState;
}

} // namespace Orvo
