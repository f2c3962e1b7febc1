// Copies of pixel rows and blocks. glibc's memcpy hands copies of a couple of kilobytes and more
// to rep movsb, which on some CPUs (AMD Zen among them) runs about ten times slower when source
// and destination sit at different offsets within 16 bytes, as two images' rows do whenever a blit
// moves pixels sideways. Long copies here go through vector loads and aligned stores instead.
#pragma once

#include <cstddef>

namespace Orvo::Platform {

// bytes from `from` to `to`; the two do not overlap.
void CopyRow(void* to, const void* from, size_t bytes);

} // namespace Orvo::Platform
