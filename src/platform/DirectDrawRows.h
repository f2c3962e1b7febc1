// Row kernels of the present: 32-bit rows through a gamma ramp, and a row copied to two places in
// one pass. Each gives exactly the pixels of its per-pixel form; the CPU's widest vectors are
// chosen at run time, and the per-pixel form stays for tests and older CPUs.
#pragma once

#include <cstdint>

namespace DirectDrawDetail {

// A gamma ramp as byte tables, one per channel (the high byte of the ramp's 16-bit entries).
struct RampTables {
    uint8_t red[256];
    uint8_t green[256];
    uint8_t blue[256];
    uint8_t spare[4] = {}; // lets a kernel read the last entry as a 32-bit word
};

// A pixel 0x??RRGGBB through the ramp: 0xFF000000 | red[R] << 16 | green[G] << 8 | blue[B].
inline uint32_t RampPixel(uint32_t p, const RampTables& t)
{
    return 0xFF000000u | (uint32_t(t.red[(p >> 16) & 0xFF]) << 16) | (uint32_t(t.green[(p >> 8) & 0xFF]) << 8) |
           t.blue[p & 0xFF];
}

enum class RowSimd { Scalar, Avx2, Avx512 };

RowSimd GetRowSimd();
RowSimd GetSupportedRowSimd();
// Chooses a narrower kind than the CPU has (tests compare the kinds); a wider one is capped.
void SetRowSimd(RowSimd level);

// out[i] = RampPixel(in[i]) for n pixels; true when any of them differs from what out held.
// Pixels already equal are not written.
bool RampRow(const uint32_t* in, uint32_t* out, int n, const RampTables& tables);

// RampRow for the pixels that differ from `last` only, which then takes them: where in[i] equals
// last[i], out[i] is taken to hold its ramp already and is neither read nor written. Returns
// the number of pixels ramped (a frame that moves in a few places costs only those).
int RampChangedRow(const uint32_t* in, uint32_t* last, uint32_t* out, int n, const RampTables& tables,
                   bool& changed);

// RampChangedRow with `last` only read: the pixels that differ from it are ramped, and `last`
// keeps what it held.
int RampMovedRow(const uint32_t* in, const uint32_t* last, uint32_t* out, int n, const RampTables& tables,
                 bool& changed);

// a[i] = b[i] = in[i] for n pixels, reading in once.
void CopyRowTwice(const uint32_t* in, uint32_t* a, uint32_t* b, int n);

} // namespace DirectDrawDetail
