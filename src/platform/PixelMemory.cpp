#include "platform/PixelMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace Orvo::Platform {

namespace {

constexpr size_t kBigPage = size_t(2) << 20;

size_t RoundedToBigPages(size_t bytes) { return (bytes + kBigPage - 1) / kBigPage * kBigPage; }

// Buffers from this size on get pages of their own, which go back to the system when freed. The
// C library would raise its own bar to the largest buffer freed so far: after one cutscene frame
// or screen snapshot, every picture landed in the heap, and pictures of locations long left
// stayed resident between the allocations that outlived them.
constexpr size_t kOwnPagesFrom = 256 * 1024;

void GiveBigBuffersOwnPages()
{
    static const bool set = mallopt(M_MMAP_THRESHOLD, int(kOwnPagesFrom)) != 0;
    (void)set;
}

// A picture's own pages are all written by its decoder right after: mapped in one call they cost
// about a third less than a fault on each first touch. Older kernels refuse the advice; the
// pages then come one fault at a time, as before.
void PopulatePages(void* p, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(p) + page - 1) / page * page;
    const uintptr_t end = (uintptr_t(p) + bytes) / page * page;
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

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
    GiveBigBuffersOwnPages();
    void* p = nullptr;
    if (posix_memalign(&p, kPixelAlignment, bytes ? bytes : 1) != 0)
        throw std::bad_alloc();
    if (bytes >= kOwnPagesFrom)
        PopulatePages(p, bytes);
    return p;
}

void* AllocatePixels(size_t bytes)
{
    if (!PixelsInBigPages(bytes))
        return AllocatePicturePixels(bytes);
    GiveBigBuffersOwnPages();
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

void ReturnFreedMemory() noexcept
{
    malloc_trim(0);
}

} // namespace Orvo::Platform
