// Memory for pixel buffers (frames, pictures). A buffer that fills whole 2 MB pages but for a
// quarter at most lies in such pages, so that a pass over a whole frame does not walk the page
// tables for every 4 KB of it; smaller ones come from the ordinary heap. Every buffer starts on a
// cache line, so two pictures' rows lie alike in their lines and a copy between them takes the
// quick way.
#pragma once

#include <cstddef>
#include <new>

namespace Orvo::Platform {

// Throws std::bad_alloc when there is no memory. Memory from either goes back through FreePixels,
// whatever its size: a picture's pixels pass from a decoder to an image that way.
void* AllocatePixels(size_t bytes);
// On a cache line, never in big pages: for pictures, decoded afresh at every load, where a big
// page's zeroing and the kernel's compaction on its first touch cost more than the page saves.
void* AllocatePicturePixels(size_t bytes);
void FreePixels(void* p) noexcept;

// The alignment of every buffer from either.
constexpr size_t kPixelAlignment = 64;

// Gives the pages of memory freed inside the heap back to the system: the resident figure counts
// freed memory the C library keeps for later. For a moment when much was just freed.
void ReturnFreedMemory() noexcept;

// Whether a buffer of this many bytes is put in 2 MB pages.
bool PixelsInBigPages(size_t bytes);

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(AllocatePixels(n * sizeof(T)));
    }
    void deallocate(T* p, size_t) noexcept { FreePixels(p); }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const PixelAllocator<U>&) const noexcept
    {
        return false;
    }
};

} // namespace Orvo::Platform
