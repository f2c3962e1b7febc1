// Copies of pixel rows and blocks. glibc's memcpy hands copies of a couple of kilobytes and more
// to rep movsb, which on some CPUs (AMD Zen among them) runs two to ten times slower when the
// destination lies 4 to 28 bytes past the source's place in a 64-byte cache line, as two images'
// rows often do when a blit moves pixels sideways. Long copies whose ends sit at different places
// in their lines go through vector loads and aligned stores instead; the rest stay with memcpy,
// except blocks of a megabyte and more, which memcpy no longer hands to rep movsb where it would be
// the quickest way.
#pragma once

#include <cstddef>
#include <cstring>

namespace Orvo::Platform {

// Copies of 2 KB and more, where memcpy may take rep movsb.
void CopyLongRow(void* to, const void* from, size_t bytes);

// bytes from `from` to `to`; the two do not overlap. Shorter copies (a sprite's opaque runs, most
// rows) stay inline: memcpy keeps to its own vector loops for them, as quick as any here.
inline void CopyRow(void* to, const void* from, size_t bytes)
{
    if (bytes >= 2048)
        CopyLongRow(to, from, bytes);
    else if (bytes > 0) // an empty row may come with null pointers, which memcpy must not be given
        std::memcpy(to, from, bytes);
}

} // namespace Orvo::Platform
