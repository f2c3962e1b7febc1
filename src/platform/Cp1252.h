// Text conversion between the program's single-byte Windows-1252 text and the UTF-8 the
// desktop speaks (clipboard, titles, message boxes, typed text).
#pragma once

#include <cstdint>
#include <string>

namespace Orvo::Platform {

// The Windows-1252 byte for a code point, or -1 when there is none.
int Cp1252FromCodePoint(uint32_t codePoint);
uint32_t CodePointFromCp1252(unsigned char byte);
std::string Utf8FromCp1252(const std::string& text);
// Characters without a Windows-1252 byte become the replacement byte, or are dropped when it
// is 0; malformed UTF-8 bytes count as characters without a byte.
std::string Cp1252FromUtf8(const std::string& text, char replacement);

} // namespace Orvo::Platform
