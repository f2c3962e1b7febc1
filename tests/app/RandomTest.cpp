/*
 * Checks the random generators, the CRC, aspect ratios, the recursive lock and the timer.
 * Generators are compared with fixed outputs or with a second generator given the same seed, so
 * paired draws must stay in step. The CRC is compared with a slow bit-by-bit version defined here,
 * over many lengths, start offsets and split points.
 */
#include "app/AspectRatio.h"
#include "app/Crc32.h"
#include "app/CriticalSection.h"
#include "app/PerfTimer.h"
#include "app/Random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

namespace RandomTest {

using namespace Orvo;

namespace {

TEST(RandomTest, MersenneTwisterReferenceOutputs)
{
    MersenneTwister mt(5489);
    // The reference outputs have 32 bits; Next clears the top one so that the int is never
    // negative: 3499211612 becomes 1351727964.
    EXPECT_EQ(mt.Next(), int(3499211612u & 0x7FFFFFFF));
    EXPECT_EQ(mt.Next(), int(581869302u & 0x7FFFFFFF));
    EXPECT_EQ(mt.Next(), int(3890346734u & 0x7FFFFFFF));

    // Seed 0 and no seed both stand for 4357, so all three must give the same sequence.
    MersenneTwister zero(0), dflt, seeded(4357);
    for (int i = 0; i < 1000; ++i) {
        int v = seeded.Next();
        ASSERT_EQ(zero.Next(), v);
        ASSERT_EQ(dflt.Next(), v);
    }
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(mt.NextInt(1), 0);
    // A range of zero has to give 0, since a remainder by zero is undefined.
    EXPECT_EQ(mt.NextInt(0), 0);
    for (int i = 0; i < 100; ++i) {
        float f = mt.NextFloat(2.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 2.0f);
    }
}

TEST(RandomTest, StateText)
{
    MersenneTwister a(1234);
    // The text form is the raw bytes of the state array, copied before any draw from a. The index
    // is not part of it, so the constructor has to set that itself.
    std::string state(sizeof(a.mState), '\0');
    std::memcpy(&state[0], a.mState, state.size());
    MersenneTwister b(state);
    EXPECT_EQ(b.mIndex, 625);
    // 700 draws run past one block of 624 words, so refilling from the restored state is compared
    // too.
    for (int i = 0; i < 700; ++i)
        ASSERT_EQ(a.Next(), b.Next());

    // One byte short of 624 four-byte words, so the text is rejected and the seed 4357 is used.
    MersenneTwister bad(std::string(2495, 'x'));
    MersenneTwister ref(4357);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(bad.Next(), ref.Next());
}

TEST(RandomTest, GlobalGenerator)
{
    SeedRandom(77);
    MersenneTwister ref(77);
    EXPECT_EQ(Rand(), ref.Next());
    EXPECT_EQ(Rand(10), ref.NextInt(10));
    EXPECT_FLOAT_EQ(RandFloat(3.0f), ref.NextFloat(3.0f));
}

TEST(RandomTest, ClassicRuntimeSequence)
{
    // The values follow the Microsoft C runtime: state * 214013 + 2531011, shifted right by 16 and
    // cut to 15 bits. Seed 1 gives 2745024, hence 41.
    CrtSRand(101);
    EXPECT_EQ(CrtRand(), 368);
    EXPECT_EQ(CrtRand(), 11964);
    EXPECT_EQ(CrtRand(), 23279);
    CrtSRand(101);
    EXPECT_EQ(CrtRand(), 368);
    CrtSRand(1);
    EXPECT_EQ(CrtRand(), 41);
    for (int i = 0; i < 1000; ++i) {
        int v = CrtRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kCrtRandMax);
    }
}

TEST(Crc32Test, KnownValues)
{
    // Bits go in highest first and the result is not inverted at the end, so this differs from
    // zlib's CRC of the same text. Leaving out the inversion is what lets a result be passed
    // straight back in as the next start value.
    EXPECT_EQ(Crc32Update("123456789", 9, 0xFFFFFFFFu), 0x0376E6E7u);
    EXPECT_EQ(Crc32Update("", 0, 0xABCDEF01u), 0xABCDEF01u);
    // Split updates continue the same CRC.
    EXPECT_EQ(Crc32Update("6789", 4, Crc32Update("12345", 5, 0xFFFFFFFFu)), 0x0376E6E7u);
}

// Each byte enters at the top of the register; every shift that pushes out a set bit folds in the
// polynomial.
uint32_t BitwiseCrc32(const char* data, size_t length, uint32_t crc)
{
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t(uint8_t(data[i])) << 24;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// Both the carry-less multiply form and the table form must agree with the plain bit-by-bit
// definition for every length around their block sizes (16, 64) and from unaligned starts.
TEST(Crc32Test, MatchesBitwiseDefinitionForAllLengthsAndStarts)
{
    std::string data;
    // i * 37 alone repeats every 256 bytes; the i >> 7 term shifts each 128-byte run, so mixed-up
    // blocks change the CRC.
    for (int i = 0; i < 600; ++i)
        data += char(i * 37 + 11 + (i >> 7) * 101);
    using Form = uint32_t (*)(const char*, int, uint32_t);
    // Naming the table form tests it even where Crc32Update takes the other route.
    struct Case {
        const char* mName;
        Form mForm;
    } const forms[] = {{"dispatched", Crc32Update}, {"tables", Crc32UpdateTables}};
    for (const Case& form : forms) {
        SCOPED_TRACE(form.mName);
        for (uint32_t initial : {0u, 0xFFFFFFFFu, 0x12345678u}) {
            for (size_t start : {0, 1, 3, 7, 15}) {
                for (size_t length = 0; length <= 300; ++length) {
                    const char* p = data.data() + start;
                    ASSERT_EQ(form.mForm(p, int(length), initial), BitwiseCrc32(p, length, initial))
                        << "start " << start << " length " << length << " initial " << initial;
                }
            }
            // Long runs: many 64-byte folds followed by every kind of tail.
            for (size_t length : {511, 512, 527, 528, 575, 583, 584}) {
                // The furthest read ends at 5 + 584 = 589, inside the 600 bytes.
                ASSERT_EQ(form.mForm(data.data() + 5, int(length), initial), BitwiseCrc32(data.data() + 5, length, initial))
                    << "length " << length;
            }
        }
    }
    // A CRC continued across a split equals one over the whole, wherever the split falls.
    for (size_t split : {0, 1, 63, 64, 65, 200}) {
        const uint32_t first = Crc32Update(data.data(), int(split), 0xFFFFFFFFu);
        EXPECT_EQ(Crc32Update(data.data() + split, int(data.size() - split), first),
                  BitwiseCrc32(data.data(), data.size(), 0xFFFFFFFFu))
            << "split " << split;
    }
}

TEST(AspectRatioTest, Reduction)
{
    struct Case {
        // Both sides are divided by their greatest common divisor: 1280:800 by 160 gives 8:5. With
        // one side zero the divisor is the other side, so 4:0 becomes 1:0. 0:0 has no divisor and
        // must stay as it is.
        int mNum, mDen, mExpNum, mExpDen;
    } cases[] = {{1280, 800, 8, 5}, {16, 10, 8, 5}, {4, 0, 1, 0}, {0, 5, 0, 1}, {7, 3, 7, 3}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mNum << ":" << c.mDen);
        AspectRatio r(c.mNum, c.mDen);
        EXPECT_EQ(r.mNumerator, c.mExpNum);
        EXPECT_EQ(r.mDenominator, c.mExpDen);
    }
    AspectRatio def;
    EXPECT_EQ(def, AspectRatio(1, 1));
    EXPECT_TRUE(AspectRatio(4, 3).IsNarrowerThan(AspectRatio(16, 9)));
    EXPECT_FALSE(AspectRatio(16, 9).IsNarrowerThan(AspectRatio(4, 3)));
    // 768 * 16 / 9 is 1365.33, and the fraction is dropped.
    EXPECT_EQ(AspectRatio(16, 9).ScaleValue(768), 1365);
    EXPECT_FALSE(AspectRatio(0, 0).IsNarrowerThan(AspectRatio(4, 3)));
    // With a zero denominator the value comes back unchanged.
    EXPECT_EQ(AspectRatio(0, 0).ScaleValue(10), 10);
}

TEST(CriticalSectionTest, IsRecursiveAndExcludesOtherThreads)
{
    CriticalSection cs;
    CriticalSectionLock outer(cs);
    {
        // Would hang here if the lock were not recursive.
        CriticalSectionLock inner(cs);
        bool otherGotIt = true;
        // The attempt needs a second thread, as the owner could simply enter again. If it does get
        // in, it leaves before ending, so the lock is not left held.
        std::thread t([&] { otherGotIt = cs.TryEnter(); if (otherGotIt) cs.Leave(); });
        t.join();
        EXPECT_FALSE(otherGotIt);
    }
}

TEST(PerfTimerTest, StopsAndKeepsItsDuration)
{
    PerfTimer t;
    EXPECT_EQ(t.GetDuration(), 0.0);
    t.Start();
    t.Stop();
    double d = t.GetDuration();
    EXPECT_GE(d, 0.0);
    // Exact equality holds because a stopped timer no longer follows the clock.
    EXPECT_EQ(t.GetDuration(), d);
}

} // namespace

}  // namespace RandomTest
