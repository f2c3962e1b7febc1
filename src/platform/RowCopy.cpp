#include "platform/RowCopy.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace Orvo::Platform {

namespace {

// Up to a few bytes, word by word where the count allows; compiled to plain moves.
inline void CopySmall(uint8_t*& d, const uint8_t*& s, size_t n)
{
    for (; n >= 4; n -= 4, d += 4, s += 4) {
        uint32_t v;
        std::memcpy(&v, s, 4);
        std::memcpy(d, &v, 4);
    }
    for (; n > 0; --n)
        *d++ = *s++;
}

#if defined(__x86_64__)
// Fast string moves (cpuid leaf 7, EBX bit 9).
bool HasFastStrings()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 9)) != 0;
}

const bool gFastStrings = HasFastStrings();

// From a megabyte on, glibc's memcpy leaves rep movsb for its vector loop on AMD, yet rep movsb
// measured a fifth quicker there (whole frames, from the cache and from memory alike) whenever
// the destination sits no later in its cache line than the source.
const size_t kStringCopyFrom = size_t(1) << 20;

#if defined(__SANITIZE_ADDRESS__)
// The string move is out of the sanitizer's sight: check its ranges as memcpy's would be.
void CheckRange(const void* p, size_t n, bool write)
{
    if (void* bad = __asan_region_is_poisoned(const_cast<void*>(p), n))
        __asan_report_error(__builtin_return_address(0), __builtin_frame_address(0), __builtin_frame_address(0),
                            bad, write, 1);
}
#endif

void CopyByString(void* to, const void* from, size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    CheckRange(from, bytes, false);
    CheckRange(to, bytes, true);
#endif
    asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(bytes) : : "memory");
}

// The SSE2 loop below with 32-byte stores, for the same case: measured a twentieth quicker.
__attribute__((target("avx2"))) void CopyShiftedAvx2(uint8_t* d, const uint8_t* s, size_t bytes)
{
    const size_t head = (32 - (reinterpret_cast<uintptr_t>(d) & 31)) & 31;
    CopySmall(d, s, head);
    bytes -= head;
    for (; bytes >= 128; d += 128, s += 128, bytes -= 128) {
        const auto* in = reinterpret_cast<const __m256i*>(s);
        auto* out = reinterpret_cast<__m256i*>(d);
        const __m256i v0 = _mm256_loadu_si256(in), v1 = _mm256_loadu_si256(in + 1), v2 = _mm256_loadu_si256(in + 2),
                      v3 = _mm256_loadu_si256(in + 3);
        _mm256_store_si256(out, v0);
        _mm256_store_si256(out + 1, v1);
        _mm256_store_si256(out + 2, v2);
        _mm256_store_si256(out + 3, v3);
    }
    for (; bytes >= 32; d += 32, s += 32, bytes -= 32)
        _mm256_store_si256(reinterpret_cast<__m256i*>(d), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)));
    if (bytes >= 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        d += 16;
        s += 16;
        bytes -= 16;
    }
    CopySmall(d, s, bytes);
}

const bool gHasAvx2 = __builtin_cpu_supports("avx2");
#endif

} // namespace

void CopyLongRow(void* to, const void* from, size_t bytes)
{
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
#if defined(__x86_64__)
    if (bytes >= kStringCopyFrom && gFastStrings &&
        (reinterpret_cast<uintptr_t>(d) & 63) <= (reinterpret_cast<uintptr_t>(s) & 63)) {
        CopyByString(d, s, bytes);
        return;
    }
#endif
#if defined(__SSE2__)
    // With both ends at the same place in their cache lines memcpy's way is the quick one, and
    // into a destination out of the cache it is a tenth quicker than this loop.
    if (((reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s)) & 63) != 0) {
#if defined(__x86_64__)
        if (gHasAvx2) {
            CopyShiftedAvx2(d, s, bytes);
            return;
        }
#endif
        // The ends go by plain moves: a call to memcpy or an overlapping vector store there costs
        // as much as a tenth of a row's copy.
        const size_t head = (16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15;
        CopySmall(d, s, head);
        bytes -= head;
        // Eight loads, then eight stores: the quickest order measured; aligned stores never split
        // a cache line.
        for (; bytes >= 128; d += 128, s += 128, bytes -= 128) {
            const auto* in = reinterpret_cast<const __m128i*>(s);
            auto* out = reinterpret_cast<__m128i*>(d);
            const __m128i v0 = _mm_loadu_si128(in), v1 = _mm_loadu_si128(in + 1), v2 = _mm_loadu_si128(in + 2),
                          v3 = _mm_loadu_si128(in + 3), v4 = _mm_loadu_si128(in + 4), v5 = _mm_loadu_si128(in + 5),
                          v6 = _mm_loadu_si128(in + 6), v7 = _mm_loadu_si128(in + 7);
            _mm_store_si128(out, v0);
            _mm_store_si128(out + 1, v1);
            _mm_store_si128(out + 2, v2);
            _mm_store_si128(out + 3, v3);
            _mm_store_si128(out + 4, v4);
            _mm_store_si128(out + 5, v5);
            _mm_store_si128(out + 6, v6);
            _mm_store_si128(out + 7, v7);
        }
        for (; bytes >= 16; d += 16, s += 16, bytes -= 16)
            _mm_store_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
        CopySmall(d, s, bytes);
        return;
    }
#endif
    std::memcpy(d, s, bytes);
}

} // namespace Orvo::Platform
