// The row copy against the bytes it was given, around the sizes where it changes its way of
// copying and at many places of both ends within a cache line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/PixelMemory.h"
#include "platform/RowCopy.h"

namespace RowCopyTest {

namespace {

using Orvo::Platform::AllocatePicturePixels;
using Orvo::Platform::FreePixels;

struct Freed {
    void operator()(uint8_t* p) const { FreePixels(p); }
};
using Buffer = std::unique_ptr<uint8_t, Freed>;

// Starts on a cache line, so an offset into it is a place within a line.
Buffer LineAligned(size_t bytes)
{
    return Buffer(static_cast<uint8_t*>(AllocatePicturePixels(bytes)));
}

TEST(RowCopy, CopiesExactlyTheBytesAskedForAtEveryAlignment)
{
    const size_t sizes[] = {0,          1,    15,         16,         17,
                            127,        2047, 2048,       2049,       2048 + 127,
                            2048 + 128, 2048 + 143, 5120, 65536 + 13, (1 << 20) - 1,
                            1 << 20,    (1 << 20) + 13};
    const size_t kGuard = 64;
    for (size_t n : sizes)
        for (size_t toOffset : {0, 1, 3, 4, 8, 15, 16, 20, 31, 32, 47, 60, 63})
            for (size_t fromOffset : {0, 4, 9, 16, 32, 60}) {
                // Sized exactly, so a read past the source trips the sanitizer.
                Buffer from = LineAligned(fromOffset + n);
                for (size_t i = 0; i < fromOffset + n; ++i)
                    from.get()[i] = uint8_t(i * 131 + n);
                const size_t toSize = toOffset + n + kGuard;
                Buffer to = LineAligned(toSize);
                std::fill(to.get(), to.get() + toSize, uint8_t(0xA5));
                Orvo::Platform::CopyRow(to.get() + toOffset, from.get() + fromOffset, n);
                size_t wrong = 0, outside = 0;
                for (size_t i = 0; i < n; ++i)
                    wrong += to.get()[toOffset + i] != from.get()[fromOffset + i];
                for (size_t i = 0; i < toSize; ++i)
                    outside += (i < toOffset || i >= toOffset + n) && to.get()[i] != 0xA5;
                EXPECT_EQ(wrong, 0u) << n << " bytes, to +" << toOffset << ", from +" << fromOffset;
                EXPECT_EQ(outside, 0u) << n << " bytes, to +" << toOffset << ", from +" << fromOffset;
            }
}

} // namespace

}  // namespace RowCopyTest
