// The row copy against the bytes it was given, around the sizes where it changes its way of
// copying and at every placement of the destination within 16 bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/RowCopy.h"

namespace {

TEST(RowCopy, CopiesExactlyTheBytesAskedForAtEveryAlignment)
{
    const size_t sizes[] = {0,    1,    15,         16,         17,         127,  2047,
                            2048, 2049, 2048 + 127, 2048 + 128, 2048 + 143, 5120, 65536 + 13,
                            (1 << 20) - 1, 1 << 20, (1 << 20) + 13};
    const size_t kGuard = 64;
    for (size_t n : sizes)
        for (size_t toOffset = 0; toOffset < 16; ++toOffset)
            for (size_t fromOffset : {0, 4, 8, 9, 15}) {
                // Sized exactly, so a read past the source trips the sanitizer.
                std::vector<uint8_t> from(fromOffset + n);
                for (size_t i = 0; i < from.size(); ++i)
                    from[i] = uint8_t(i * 131 + n);
                std::vector<uint8_t> to(toOffset + n + kGuard, 0xA5);
                Orvo::Platform::CopyRow(to.data() + toOffset, from.data() + fromOffset, n);
                size_t wrong = 0, outside = 0;
                for (size_t i = 0; i < n; ++i)
                    wrong += to[toOffset + i] != from[fromOffset + i];
                for (size_t i = 0; i < to.size(); ++i)
                    outside += (i < toOffset || i >= toOffset + n) && to[i] != 0xA5;
                EXPECT_EQ(wrong, 0u) << n << " bytes, to +" << toOffset << ", from +" << fromOffset;
                EXPECT_EQ(outside, 0u) << n << " bytes, to +" << toOffset << ", from +" << fromOffset;
            }
}

} // namespace
