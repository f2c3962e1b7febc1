// Pixel buffers: which sizes get 2 MB pages, and that every buffer is whole, aligned memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/PixelMemory.h"

namespace PixelMemoryTest {

namespace {

using namespace Orvo::Platform;

constexpr size_t kMB = size_t(1) << 20;

// The process's resident memory in kB, as the kernel counts it.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// Pictures of locations left behind are freed and others loaded in their place, between small
// allocations that live on: the freed pixels go back to the system instead of staying resident
// in the heap (one large buffer freed once made the C library keep every later one in its heap).
TEST(PixelMemory, FreedBigBuffersLeaveResidentMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in its quarantine";
#endif
    const long before = ResidentKb();
    ASSERT_GT(before, 0);
    // A large buffer freed first, as a cutscene's frames or a screen snapshot are.
    FreePixels(AllocatePicturePixels(16 * kMB));
    std::vector<void*> pictures;
    std::vector<std::unique_ptr<char[]>> smalls;
    for (int n = 0; n < 24; ++n) {
        auto* p = static_cast<uint8_t*>(AllocatePicturePixels(3 * kMB));
        std::memset(p, n + 1, 3 * kMB);
        pictures.push_back(p);
        smalls.emplace_back(new char[200]);
        smalls.back()[0] = char(n);
    }
    const long loaded = ResidentKb();
    EXPECT_GT(loaded, before + 60 * 1024) << "the pictures were touched";
    for (void* p : pictures)
        FreePixels(p);
    EXPECT_LT(ResidentKb(), before + 8 * 1024) << "resident after freeing " << 24 * 3 << " MB of pictures";
}

// Small buffers of a place left behind are freed between others that live on: the heap keeps the
// freed pages until they are given back, which a move to another place does.
TEST(PixelMemory, FreedHeapPagesGoBackWhenAsked)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in its quarantine";
#endif
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int n = 0; n < 6000; ++n) {
        blocks.emplace_back(new char[8000]);
        std::memset(blocks.back().get(), n, 8000);
    }
    const long loaded = ResidentKb();
    ASSERT_GT(loaded, 0);
    // Every tenth lives on: no free stretch reaches the top of the heap.
    for (size_t i = 0; i < blocks.size(); ++i)
        if (i % 10 != 9)
            blocks[i].reset();
    const long freed = ResidentKb();
    ReturnFreedMemory();
    const long returned = ResidentKb();
    EXPECT_LT(returned, freed - 30 * 1024) << "resident " << freed << " kB after freeing, " << returned << " kB after giving back";
}

TEST(PixelMemory, BigPagesOnlyWhereWholePagesWasteAQuarterAtMost)
{
    struct Case {
        size_t bytes;
        bool big;
    };
    const Case cases[] = {
        {0, false},
        {64 * 1024, false},
        {kMB, false},                  // a page would be half empty
        {2 * kMB - 600 * 1024, false}, // more than a quarter short of a page
        {1280 * 800 * 2, true},        // a 16-bit full-screen picture, just under one page
        {2 * kMB, true},
        {2 * kMB + 1, false},          // a second page nearly empty
        {1280 * 800 * 4, true},        // a 32-bit frame
        {1280 * 1024 * 4, true},       // 5 MB: the sixth megabyte is a fifth of it
        {1920 * 1080 * 4, true},
        {size_t(-1) - 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelsInBigPages(c.bytes), c.big) << c.bytes << " bytes";
}

// Each buffer can be written to its last byte and keeps what it was given (the sanitizer checks
// the ends); every one starts on a cache line, a frame in big pages on a page boundary. Both
// kinds go back through the one FreePixels.
TEST(PixelMemory, BuffersOfEverySizeHoldTheirBytes)
{
    for (bool picture : {false, true})
        for (size_t bytes : {size_t(1), size_t(4), size_t(100), size_t(4096), kMB, size_t(1280 * 800 * 2),
                             size_t(1280 * 800 * 4)}) {
            SCOPED_TRACE(testing::Message() << bytes << (picture ? " bytes of picture" : " bytes"));
            auto* p = static_cast<uint8_t*>(picture ? AllocatePicturePixels(bytes) : AllocatePixels(bytes));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kPixelAlignment, 0u);
            if (!picture && PixelsInBigPages(bytes)) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (2 * kMB), 0u);
            }
            std::memset(p, 0xA5, bytes);
            p[bytes - 1] = 0x5A;
            if (bytes > 1) {
                EXPECT_EQ(p[0], 0xA5);
            }
            EXPECT_EQ(p[bytes - 1], 0x5A);
            FreePixels(p);
        }
    FreePixels(nullptr);
    // An empty buffer is still a buffer of its own.
    for (void* empty : {AllocatePixels(0), AllocatePicturePixels(0)}) {
        EXPECT_NE(empty, nullptr);
        FreePixels(empty);
    }
}

// As a vector's allocator: growing across the size where big pages start, and swapping two
// buffers of different kinds (a flip), hands each back the way it came.
TEST(PixelMemory, VectorsGrowAndSwapAcrossBothKinds)
{
    std::vector<uint8_t, PixelAllocator<uint8_t>> a(1000, 1), b(1280 * 800 * 4, 2);
    a.resize(1280 * 800 * 4, 3);
    EXPECT_EQ(a.front(), 1);
    EXPECT_EQ(a.back(), 3);
    b.resize(100);
    b.shrink_to_fit();
    a.swap(b);
    EXPECT_EQ(a.size(), 100u);
    EXPECT_EQ(b.size(), size_t(1280 * 800 * 4));
    std::vector<uint32_t, PixelAllocator<uint32_t>> words(1280 * 800, 0xFFu);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(words.data()) % (2 * kMB), 0u);
}

} // namespace

}  // namespace PixelMemoryTest
