// The product version a program file carries. A Linux program has no version resource; the
// build puts the text into an ELF note instead (name "Orvo", type 1), which survives stripping
// and is read back from the file without running it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvo::Platform {

constexpr uint32_t kProductVersionNoteType = 1;

// The note's layout: name and text each padded to four bytes, as the ELF note format asks.
template <size_t N>
struct ProductVersionNote {
    uint32_t nameSize;
    uint32_t textSize;
    uint32_t type;
    char name[8];
    char text[(N + 3) & ~size_t(3)];
};

// The product version in the file's "Orvo" note; "" when the file cannot be read, is no ELF
// file, or has no such note (or a damaged one).
std::string ReadFileProductVersion(const std::string& path);

} // namespace Orvo::Platform

// Puts `text` (a string literal) into the program being linked as its product version.
#define ORVO_PRODUCT_VERSION_NOTE(text)                                                                      \
    __attribute__((section(".note.orvo.version"), used, aligned(4))) static const ::Orvo::Platform::      \
        ProductVersionNote<sizeof(text)>                                                                     \
            orvoProductVersionNote = {5, sizeof(text), ::Orvo::Platform::kProductVersionNoteType, "Orvo", text}
