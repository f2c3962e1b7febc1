// Memory for large pixel buffers (frames, full-screen pictures). A buffer that fills whole 2 MB
// pages but for a quarter at most lies in such pages, so that a pass over a whole frame does not
// walk the page tables for every 4 KB of it; smaller ones come from the ordinary heap.
#pragma once

#include <cstddef>
#include <new>

namespace Orvo::Platform {

// Throws std::bad_alloc when there is no memory. Memory from AllocatePixels goes back through
// FreePixels with the same byte count.
void* AllocatePixels(size_t bytes);
void FreePixels(void* p, size_t bytes) noexcept;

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
    void deallocate(T* p, size_t n) noexcept { FreePixels(p, n * sizeof(T)); }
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
