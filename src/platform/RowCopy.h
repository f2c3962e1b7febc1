// Copies of pixel rows and blocks. glibc's memcpy hands copies of a couple of kilobytes and more
// to rep movsb, which on some CPUs (AMD Zen among them) runs two to ten times slower when the
// destination lies 4 to 28 bytes past the source's place in a 64-byte cache line, as two images'
// rows often do when a blit moves pixels sideways. Long copies whose ends sit at different places
// in their lines go through vector loads and aligned stores instead; the rest stay with memcpy.
#pragma once

#include <cstddef>

namespace Orvo::Platform {

// bytes from `from` to `to`; the two do not overlap.
void CopyRow(void* to, const void* from, size_t bytes);

} // namespace Orvo::Platform
