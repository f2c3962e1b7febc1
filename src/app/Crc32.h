// CRC-32 with the polynomial 0x04C11DB7, most significant bit first, no final XOR.
#pragma once

#include <cstdint>

namespace Orvo {

// Continues the CRC from the given value; with 0xFFFFFFFF this is the MPEG-2 variant.
// Uses the processor's carry-less multiply where it has one, else Crc32UpdateTables.
uint32_t Crc32Update(const char* data, int length, uint32_t crc);

// The portable form (sixteen bytes folded per table step); same results as Crc32Update.
uint32_t Crc32UpdateTables(const char* data, int length, uint32_t crc);

} // namespace Orvo
