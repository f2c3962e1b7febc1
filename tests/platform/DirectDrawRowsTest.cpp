// The present's row kernels against their per-pixel forms, on every vector width this CPU has.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/DirectDrawRows.h"

namespace DirectDrawRowsTest {

namespace {

using namespace DirectDrawDetail;

class RowSimdLevels : public ::testing::Test {
protected:
    void TearDown() override { SetRowSimd(GetSupportedRowSimd()); }

    static std::vector<RowSimd> Levels()
    {
        std::vector<RowSimd> levels;
        for (RowSimd level : {RowSimd::Scalar, RowSimd::Avx2, RowSimd::Avx512})
            if (level <= GetSupportedRowSimd())
                levels.push_back(level);
        return levels;
    }
};

RampTables MakeTables(int (*red)(int), int (*green)(int), int (*blue)(int))
{
    RampTables t;
    for (int i = 0; i < 256; ++i) {
        t.red[i] = uint8_t(red(i));
        t.green[i] = uint8_t(green(i));
        t.blue[i] = uint8_t(blue(i));
    }
    return t;
}

// Rows of every width up to a few vectors and odd tails; over the starts, each channel of each
// pixel place takes every byte value, and alpha varies (it must come out 0xFF).
TEST_F(RowSimdLevels, RampRowGivesThePerPixelRampAndTellsWhetherTheRowChanged)
{
    struct Case {
        const char* name;
        RampTables tables;
    };
    const Case cases[] = {
        {"identity", MakeTables([](int i) { return i; }, [](int i) { return i; }, [](int i) { return i; })},
        {"each channel its own",
         MakeTables([](int i) { return 255 - i; }, [](int i) { return (i * 7 + 3) & 255; },
                    [](int i) { return i < 128 ? i * 2 : 255; })},
        {"flat", MakeTables([](int) { return 0; }, [](int) { return 128; }, [](int) { return 255; })},
        // One curve for all three channels, as a gamma setting gives; and the same with blue's
        // last entry off by one, which must not pass for it.
        {"one curve", MakeTables([](int i) { return i * i / 255; }, [](int i) { return i * i / 255; },
                                 [](int i) { return i * i / 255; })},
        {"one curve but blue's last", MakeTables([](int i) { return i * i / 255; }, [](int i) { return i * i / 255; },
                                                 [](int i) { return i == 255 ? 254 : i * i / 255; })},
    };
    for (RowSimd level : Levels()) {
        SetRowSimd(level);
        for (const Case& c : cases) {
            for (int w = 1; w <= 70; ++w) {
                SCOPED_TRACE(::testing::Message() << c.name << ", level " << int(level) << ", width " << w);
                // One guard pixel past the row.
                std::vector<uint32_t> in(w), buffer(w + 1, 0), expected(w);
                uint32_t* out = buffer.data();
                auto same = [&] { return std::equal(expected.begin(), expected.end(), out); };
                for (int start = 0; start < 256; start += w) {
                    for (int i = 0; i < w; ++i) {
                        const uint32_t v = uint32_t(start + i) & 255;
                        in[i] = (((v * 3) & 255) << 24) | (v << 16) | (((v + 85) & 255) << 8) | ((v + 170) & 255);
                        expected[i] = RampPixel(in[i], c.tables);
                    }
                    const bool differed = !same();
                    ASSERT_EQ(RampRow(in.data(), out, w, c.tables), differed);
                    ASSERT_TRUE(same());
                    ASSERT_FALSE(RampRow(in.data(), out, w, c.tables));
                    // One stale pixel, first or last, is found and mended.
                    for (int at : {0, w - 1}) {
                        out[at] ^= 0x00010000u;
                        ASSERT_TRUE(RampRow(in.data(), out, w, c.tables));
                        ASSERT_TRUE(same());
                    }
                    ASSERT_EQ(buffer[w], 0u);
                }
            }
        }
    }
}

TEST_F(RowSimdLevels, RampPixelLooksUpEachChannelInItsOwnTable)
{
    const RampTables t =
        MakeTables([](int i) { return i ^ 0x0F; }, [](int i) { return 255 - i; }, [](int i) { return i / 2; });
    EXPECT_EQ(RampPixel(0x00000000u, t), 0xFF0FFF00u);
    EXPECT_EQ(RampPixel(0x12345678u, t), 0xFF3BA93Cu);
    EXPECT_EQ(RampPixel(0xFFFFFFFFu, t), 0xFFF0007Fu);
}

// Only the pixels whose source moved since `last` are ramped and taken into `last`; the others'
// output is neither read nor written (a marker left there stays).
TEST_F(RowSimdLevels, RampChangedRowRampsOnlyThePixelsThatMoved)
{
    const RampTables t =
        MakeTables([](int i) { return 255 - i; }, [](int i) { return (i * 7 + 3) & 255; }, [](int i) { return i / 2; });
    const uint32_t kMarker = 0x12345678u;
    struct Case {
        const char* name;
        std::vector<int> moved; // places whose source differs from last
    };
    const Case cases[] = {
        {"nothing", {}},
        {"first", {0}},
        {"last", {-1}},
        {"two apart", {3, 40}},
        {"a run over blocks", {6, 7, 8, 9, 10, 17}},
    };
    for (RowSimd level : Levels()) {
        SetRowSimd(level);
        for (const Case& c : cases) {
            for (int w : {1, 7, 8, 9, 33, 64, 70}) {
                SCOPED_TRACE(::testing::Message() << c.name << ", level " << int(level) << ", width " << w);
                std::vector<uint32_t> in(w), last(w), out(w + 1, kMarker);
                for (int i = 0; i < w; ++i)
                    in[i] = last[i] = 0x00010203u * uint32_t(i + 1);
                std::vector<bool> moved(w, false);
                for (int at : c.moved) {
                    const int i = at < 0 ? w + at : at;
                    if (i < w) {
                        in[i] ^= 0x00804020u;
                        moved[i] = true;
                    }
                }
                bool changed = false;
                const int ramped = RampChangedRow(in.data(), last.data(), out.data(), w, t, changed);
                EXPECT_EQ(last, in);
                bool any = false;
                for (int i = 0; i < w; ++i) {
                    any = any || moved[i];
                    // Blocks of eight go together: an unmoved pixel may be ramped beside a moved one.
                    if (moved[i] || out[i] != kMarker) {
                        ASSERT_EQ(out[i], RampPixel(in[i], t)) << "pixel " << i;
                    }
                }
                EXPECT_EQ(changed, any);
                EXPECT_EQ(out[w], kMarker);
                EXPECT_LE(ramped, 8 * int(c.moved.size()));
                EXPECT_EQ(ramped > 0, any);
                // Ramped once, the same row moves nothing.
                EXPECT_EQ(RampChangedRow(in.data(), last.data(), out.data(), w, t, changed), 0);
            }
        }
    }
}

// Where `out` already holds the ramp of `last`: a source that moved only within what the ramp
// folds together (blue's low bit, blue halved) is ramped and taken into `last` but changes
// nothing; a move the ramp shows changes the row. Blocks of eight, the tail past them, and rows
// that are all equal or all moved.
TEST_F(RowSimdLevels, RampChangedRowTellsAChangeOnlyWhereTheRampedPixelsDiffer)
{
    const RampTables tables[] = {
        MakeTables([](int i) { return 255 - i; }, [](int i) { return (i * 7 + 3) & 255; }, [](int i) { return i / 2; }),
        // One curve for all three channels, as a gamma setting gives.
        MakeTables([](int i) { return i / 2; }, [](int i) { return i / 2; }, [](int i) { return i / 2; }),
    };
    struct Case {
        const char* name;
        uint32_t move;          // xored into the moved sources
        std::vector<int> moved; // places moved; -1 the last, -2 every place
        bool changes;
    };
    const Case cases[] = {
        {"all equal", 0x00000001u, {}, false},
        {"first, folded by the ramp", 0x00000001u, {0}, false},
        {"last, folded by the ramp", 0x00000001u, {-1}, false},
        {"every place, folded by the ramp", 0x00000001u, {-2}, false},
        {"alpha only", 0x5A000000u, {3, -1}, false},
        {"first, shown", 0x00100000u, {0}, true},
        {"last, shown", 0x00000200u, {-1}, true},
        {"every place, shown", 0x00000010u, {-2}, true},
    };
    for (RowSimd level : Levels()) {
        SetRowSimd(level);
        for (const Case& c : cases) {
            // 4100: past the 4096 pixels the vector form takes in one pass.
            for (int w : {1, 5, 8, 15, 16, 23, 64, 71, 4100}) {
                for (const RampTables& t : tables) {
                    SCOPED_TRACE(::testing::Message() << c.name << ", level " << int(level) << ", width " << w
                                                      << (&t == tables ? "" : ", one curve"));
                    std::vector<uint32_t> in(w), last(w), out(w + 1, 0xDEADBEEFu);
                    for (int i = 0; i < w; ++i) {
                        in[i] = last[i] = (0x00030507u * uint32_t(i + 1)) & 0x00FFFFFEu;
                        out[i] = RampPixel(last[i], t);
                    }
                    for (int at : c.moved)
                        for (int i = 0; i < w; ++i)
                            if (at == -2 || i == (at < 0 ? w - 1 : at))
                                in[i] ^= c.move;
                    bool changed = false;
                    const int ramped = RampChangedRow(in.data(), last.data(), out.data(), w, t, changed);
                    EXPECT_EQ(changed, c.changes);
                    EXPECT_EQ(ramped > 0, !c.moved.empty());
                    EXPECT_EQ(last, in);
                    for (int i = 0; i < w; ++i)
                        ASSERT_EQ(out[i], RampPixel(in[i], t)) << "pixel " << i;
                    EXPECT_EQ(out[w], 0xDEADBEEFu);
                }
            }
        }
    }
}

TEST_F(RowSimdLevels, CopyRowTwiceFillsBothRowsAndNothingPastThem)
{
    for (RowSimd level : Levels()) {
        SetRowSimd(level);
        for (int w = 1; w <= 70; ++w) {
            SCOPED_TRACE(::testing::Message() << "level " << int(level) << ", width " << w);
            std::vector<uint32_t> in(w);
            for (int i = 0; i < w; ++i)
                in[i] = 0x01020304u * uint32_t(i + 1);
            // One guard pixel past each row.
            std::vector<uint32_t> a(w + 1, 0xDEADBEEFu), b(w + 1, 0xDEADBEEFu);
            CopyRowTwice(in.data(), a.data(), b.data(), w);
            EXPECT_EQ(std::vector<uint32_t>(a.begin(), a.begin() + w), in);
            EXPECT_EQ(std::vector<uint32_t>(b.begin(), b.begin() + w), in);
            EXPECT_EQ(a[w], 0xDEADBEEFu);
            EXPECT_EQ(b[w], 0xDEADBEEFu);
        }
    }
}

} // namespace

}  // namespace DirectDrawRowsTest
