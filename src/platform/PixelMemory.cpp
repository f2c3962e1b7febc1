#include "platform/PixelMemory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace Orvo::Platform {

namespace {

constexpr size_t kBigPage = size_t(2) << 20;

size_t RoundedToBigPages(size_t bytes) { return (bytes + kBigPage - 1) / kBigPage * kBigPage; }

} // namespace

bool PixelsInBigPages(size_t bytes)
{
    if (bytes == 0 || bytes > size_t(-1) - kBigPage)
        return false;
    // Whole pages for a buffer of just over one would double it; a 1280x1024 frame (5 MB in three
    // pages) is worth its sixth page.
    return RoundedToBigPages(bytes) - bytes <= bytes / 4;
}

void* AllocatePicturePixels(size_t bytes)
{
    // Both kinds go back through free(), so freeing needs no size.
    void* p = nullptr;
    if (posix_memalign(&p, kPixelAlignment, bytes ? bytes : 1) != 0)
        throw std::bad_alloc();
    return p;
}

void* AllocatePixels(size_t bytes)
{
    if (!PixelsInBigPages(bytes))
        return AllocatePicturePixels(bytes);
    const size_t rounded = RoundedToBigPages(bytes);
    void* p = std::aligned_alloc(kBigPage, rounded);
    if (!p)
        throw std::bad_alloc();
    // Only advice: without it, or where the kernel has no big pages to give, the memory is the same.
    madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

void FreePixels(void* p) noexcept
{
    std::free(p);
}

} // namespace Orvo::Platform
