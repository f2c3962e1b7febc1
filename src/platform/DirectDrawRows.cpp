#include "platform/DirectDrawRows.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ORVO_ROWS_X86 1
#endif

namespace DirectDrawDetail {

namespace {

RowSimd DetectRowSimd()
{
#if defined(ORVO_ROWS_X86)
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        return RowSimd::Avx512;
    if (__builtin_cpu_supports("avx2"))
        return RowSimd::Avx2;
#endif
    return RowSimd::Scalar;
}

const RowSimd gSupported = DetectRowSimd();
RowSimd gLevel = gSupported;

bool RampRowScalar(const uint32_t* in, uint32_t* out, int n, const RampTables& t)
{
    uint32_t differ = 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t v = RampPixel(in[i], t);
        differ |= out[i] ^ v;
        out[i] = v;
    }
    return differ != 0;
}

void CopyRowTwiceScalar(const uint32_t* in, uint32_t* a, uint32_t* b, int n)
{
    for (int i = 0; i < n; ++i)
        a[i] = b[i] = in[i];
}

#if defined(ORVO_ROWS_X86)

#define ORVO_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// A 256-byte table in four registers: vpermi2b picks by the low seven bits of each index byte
// from a pair of them, the index's top bit chooses the pair.
struct Table512 {
    __m512i q[4];
};

ORVO_AVX512 inline Table512 LoadTable512(const uint8_t* table)
{
    Table512 t;
    for (int i = 0; i < 4; ++i)
        t.q[i] = _mm512_loadu_si512(table + 64 * i);
    return t;
}

ORVO_AVX512 inline __m512i Look512(const Table512& t, __m512i index, __mmask64 top)
{
    const __m512i low = _mm512_permutex2var_epi8(t.q[0], index, t.q[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.q[2], index, t.q[3]);
    return _mm512_mask_blend_epi8(top, low, high);
}

// Every byte is looked up in all three tables; the blends keep blue in byte 0, green in byte 1,
// red in byte 2, and byte 3 becomes 0xFF.
ORVO_AVX512 inline __m512i Ramp512(__m512i v, const Table512& r, const Table512& g, const Table512& b)
{
    const __mmask64 greenBytes = 0x2222222222222222ull, redBytes = 0x4444444444444444ull;
    const __mmask64 top = _mm512_movepi8_mask(v);
    __m512i out = _mm512_mask_blend_epi8(greenBytes, Look512(b, v, top), Look512(g, v, top));
    out = _mm512_mask_blend_epi8(redBytes, out, Look512(r, v, top));
    return _mm512_or_si512(out, _mm512_set1_epi32(int(0xFF000000u)));
}

// One table for all three channels (a plain gamma setting): every byte looked up once, a third
// of the lookups of Ramp512; byte 3 becomes 0xFF.
ORVO_AVX512 inline __m512i RampShared512(__m512i v, const Table512& t)
{
    return _mm512_or_si512(Look512(t, v, _mm512_movepi8_mask(v)), _mm512_set1_epi32(int(0xFF000000u)));
}

ORVO_AVX512 inline bool SameTable512(const Table512& a, const Table512& b)
{
    __mmask64 differ = 0;
    for (int i = 0; i < 4; ++i)
        differ |= _mm512_cmpneq_epi8_mask(a.q[i], b.q[i]);
    return differ == 0;
}

template <bool kShared>
ORVO_AVX512 bool RampRowAvx512Of(const uint32_t* in, uint32_t* out, int n, const Table512& r, const Table512& g,
                                 const Table512& b)
{
    __mmask16 changed = 0;
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m512i p = _mm512_loadu_si512(in + i);
        const __m512i v = kShared ? RampShared512(p, r) : Ramp512(p, r, g, b);
        const __mmask16 differ = _mm512_cmpneq_epi32_mask(v, _mm512_loadu_si512(out + i));
        if (differ) {
            _mm512_storeu_si512(out + i, v);
            changed |= differ;
        }
    }
    if (i < n) {
        const __mmask16 tail = __mmask16((1u << (n - i)) - 1);
        const __m512i p = _mm512_maskz_loadu_epi32(tail, in + i);
        const __m512i v = kShared ? RampShared512(p, r) : Ramp512(p, r, g, b);
        const __mmask16 differ = _mm512_mask_cmpneq_epi32_mask(tail, v, _mm512_maskz_loadu_epi32(tail, out + i));
        _mm512_mask_storeu_epi32(out + i, differ, v);
        changed |= differ;
    }
    return changed != 0;
}

ORVO_AVX512 bool RampRowAvx512(const uint32_t* in, uint32_t* out, int n, const RampTables& t)
{
    const Table512 r = LoadTable512(t.red), g = LoadTable512(t.green), b = LoadTable512(t.blue);
    if (SameTable512(r, g) && SameTable512(r, b))
        return RampRowAvx512Of<true>(in, out, n, r, g, b);
    return RampRowAvx512Of<false>(in, out, n, r, g, b);
}

ORVO_AVX512 void CopyRowTwiceAvx512(const uint32_t* in, uint32_t* a, uint32_t* b, int n)
{
    int i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i v0 = _mm512_loadu_si512(in + i), v1 = _mm512_loadu_si512(in + i + 16);
        _mm512_storeu_si512(a + i, v0);
        _mm512_storeu_si512(a + i + 16, v1);
        _mm512_storeu_si512(b + i, v0);
        _mm512_storeu_si512(b + i + 16, v1);
    }
    for (; i < n; i += 16) {
        const __mmask16 part = n - i >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << (n - i)) - 1);
        const __m512i v = _mm512_maskz_loadu_epi32(part, in + i);
        _mm512_mask_storeu_epi32(a + i, part, v);
        _mm512_mask_storeu_epi32(b + i, part, v);
    }
}

#define ORVO_AVX2 __attribute__((target("avx2")))

// Eight pixels through the ramp: each channel's entries gathered as 32-bit words from its byte
// table (the tables' spare bytes keep the last entry's word inside them), the low byte kept.
ORVO_AVX2 inline __m256i Ramp8Avx2(__m256i p, const RampTables& t)
{
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i alpha = _mm256_set1_epi32(int(0xFF000000u));
    const int* red = reinterpret_cast<const int*>(t.red);
    const int* green = reinterpret_cast<const int*>(t.green);
    const int* blue = reinterpret_cast<const int*>(t.blue);
    const __m256i rv =
        _mm256_and_si256(_mm256_i32gather_epi32(red, _mm256_and_si256(_mm256_srli_epi32(p, 16), low), 1), low);
    const __m256i gv =
        _mm256_and_si256(_mm256_i32gather_epi32(green, _mm256_and_si256(_mm256_srli_epi32(p, 8), low), 1), low);
    const __m256i bv = _mm256_and_si256(_mm256_i32gather_epi32(blue, _mm256_and_si256(p, low), 1), low);
    return _mm256_or_si256(_mm256_or_si256(alpha, _mm256_slli_epi32(rv, 16)),
                           _mm256_or_si256(_mm256_slli_epi32(gv, 8), bv));
}

// One table for all three channels (a plain gamma setting) in byte shuffles, far fewer steps
// than three gathers. Each half of the table is eight rows of 16, each row kept xored with the
// one above: the index is taken down by 16 a step and a shuffle gives 0 once it turns negative,
// so an index in row k xors rows 0..k together, which leaves row k's entry. The index's top bit
// picks the half.
struct SharedTable {
    __m256i low[8];
    __m256i high[8];
};

ORVO_AVX2 inline SharedTable MakeSharedTable(const uint8_t* table)
{
    SharedTable t;
    for (int half = 0; half < 2; ++half) {
        const uint8_t* entries = table + 128 * half;
        __m128i above = _mm_setzero_si128();
        for (int k = 0; k < 8; ++k) {
            const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + 16 * k));
            (half ? t.high : t.low)[k] = _mm256_broadcastsi128_si256(_mm_xor_si128(row, above));
            above = row;
        }
    }
    return t;
}

// Whether the three channels share one table.
inline bool SharedRamp(const RampTables& t)
{
    return std::memcmp(t.red, t.green, 256) == 0 && std::memcmp(t.red, t.blue, 256) == 0;
}

ORVO_AVX2 inline __m256i LookHalf(const __m256i* rows, __m256i index)
{
    const __m256i step = _mm256_set1_epi8(16);
    __m256i out = _mm256_shuffle_epi8(rows[0], index);
    for (int k = 1; k < 8; ++k) {
        index = _mm256_sub_epi8(index, step);
        out = _mm256_xor_si256(out, _mm256_shuffle_epi8(rows[k], index));
    }
    return out;
}

ORVO_AVX2 inline __m256i RampShared8Avx2(__m256i p, const SharedTable& t)
{
    const __m256i low = LookHalf(t.low, p);
    const __m256i high = LookHalf(t.high, _mm256_xor_si256(p, _mm256_set1_epi8(char(0x80))));
    return _mm256_or_si256(_mm256_blendv_epi8(low, high, p), _mm256_set1_epi32(int(0xFF000000u)));
}

// Eight pixels through the ramp, the shared table's way when there is one.
struct Ramp8 {
    const RampTables& tables;
    bool shared;
    SharedTable sharedTable;
    ORVO_AVX2 explicit Ramp8(const RampTables& t) : tables(t), shared(SharedRamp(t))
    {
        if (shared)
            sharedTable = MakeSharedTable(t.red);
    }
    ORVO_AVX2 __m256i operator()(__m256i p) const
    {
        return shared ? RampShared8Avx2(p, sharedTable) : Ramp8Avx2(p, tables);
    }
};

ORVO_AVX2 bool RampRowAvx2(const uint32_t* in, uint32_t* out, int n, const RampTables& t)
{
    const Ramp8 ramp(t);
    __m256i differ = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i v = ramp(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)));
        auto* o = reinterpret_cast<__m256i*>(out + i);
        differ = _mm256_or_si256(differ, _mm256_xor_si256(v, _mm256_loadu_si256(o)));
        _mm256_storeu_si256(o, v);
    }
    const bool rest = RampRowScalar(in + i, out + i, n - i, t);
    return rest || !_mm256_testz_si256(differ, differ);
}

// RampChangedRow a block of eight at a time, in two passes over up to 4096 pixels: the first
// finds the blocks that differ from `last` and asks for their output lines early (the window's
// pixels are mostly not in this core's cache, and a miss each, one after another, cost more
// than all the rest), the second puts those blocks through the ramp.
// kTake: the ramped pixels are also written into `last`.
template <bool kTake>
ORVO_AVX2 int RampChangedRowAvx2(const uint32_t* in, std::conditional_t<kTake, uint32_t*, const uint32_t*> last,
                                 uint32_t* out, int n, const RampTables& t, bool& changed)
{
    constexpr int kChunk = 4096;
    const Ramp8 ramp(t);
    __m256i differ = _mm256_setzero_si256();
    int ramped = 0;
    const int blocks = n / 8 * 8;
    for (int start = 0; start < blocks; start += kChunk) {
        const int end = std::min(blocks, start + kChunk);
        uint64_t moved[kChunk / 8 / 64] = {};
        for (int i = start; i < end; i += 8) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
            const __m256i was = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(last + i));
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(p, was)) == -1)
                continue;
            const int block = (i - start) / 8;
            moved[block / 64] |= uint64_t(1) << (block % 64);
            __builtin_prefetch(out + i, 1);
        }
        for (int word = 0; word < kChunk / 8 / 64; ++word) {
            for (uint64_t bits = moved[word]; bits; bits &= bits - 1) {
                const int i = start + (word * 64 + __builtin_ctzll(bits)) * 8;
                const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
                const __m256i v = ramp(p);
                auto* o = reinterpret_cast<__m256i*>(out + i);
                differ = _mm256_or_si256(differ, _mm256_xor_si256(v, _mm256_loadu_si256(o)));
                _mm256_storeu_si256(o, v);
                if constexpr (kTake)
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(last + i), p);
                ramped += 8;
            }
        }
    }
    if (blocks < n && std::memcmp(in + blocks, last + blocks, size_t(n - blocks) * 4) != 0) {
        if (RampRowScalar(in + blocks, out + blocks, n - blocks, t))
            changed = true;
        if constexpr (kTake)
            std::memcpy(last + blocks, in + blocks, size_t(n - blocks) * 4);
        ramped += n - blocks;
    }
    if (!_mm256_testz_si256(differ, differ))
        changed = true;
    return ramped;
}

ORVO_AVX2 void CopyRowTwiceAvx2(const uint32_t* in, uint32_t* a, uint32_t* b, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + i), v0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + i + 8), v1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(b + i), v0);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(b + i + 8), v1);
    }
    CopyRowTwiceScalar(in + i, a + i, b + i, n - i);
}

#endif

} // namespace

RowSimd GetRowSimd() { return gLevel; }
RowSimd GetSupportedRowSimd() { return gSupported; }
void SetRowSimd(RowSimd level) { gLevel = std::min(level, gSupported); }

bool RampRow(const uint32_t* in, uint32_t* out, int n, const RampTables& tables)
{
#if defined(ORVO_ROWS_X86)
    if (gLevel == RowSimd::Avx512)
        return RampRowAvx512(in, out, n, tables);
    if (gLevel == RowSimd::Avx2)
        return RampRowAvx2(in, out, n, tables);
#endif
    return RampRowScalar(in, out, n, tables);
}

namespace {

template <bool kTake>
int RampChangedRowOf(const uint32_t* in, std::conditional_t<kTake, uint32_t*, const uint32_t*> last, uint32_t* out,
                     int n, const RampTables& tables, bool& changed)
{
#if defined(ORVO_ROWS_X86)
    if (gLevel == RowSimd::Avx2)
        return RampChangedRowAvx2<kTake>(in, last, out, n, tables, changed);
#endif
    // Runs of differing blocks of eight go through the ramp in one call each.
    constexpr int kBlock = 8;
    const auto same = [&](int at) {
        return n - at >= kBlock ? std::memcmp(in + at, last + at, kBlock * 4) == 0
                                : std::memcmp(in + at, last + at, size_t(n - at) * 4) == 0;
    };
    int ramped = 0;
    int i = 0;
    while (i < n) {
        if (same(i)) {
            i += kBlock;
            continue;
        }
        int end = i + kBlock;
        while (end < n && !same(end))
            end += kBlock;
        end = std::min(end, n);
        if (RampRow(in + i, out + i, end - i, tables))
            changed = true;
        if constexpr (kTake)
            std::memcpy(last + i, in + i, size_t(end - i) * 4);
        ramped += end - i;
        i = end;
    }
    return ramped;
}

} // namespace

int RampChangedRow(const uint32_t* in, uint32_t* last, uint32_t* out, int n, const RampTables& tables,
                   bool& changed)
{
    return RampChangedRowOf<true>(in, last, out, n, tables, changed);
}

int RampMovedRow(const uint32_t* in, const uint32_t* last, uint32_t* out, int n, const RampTables& tables,
                 bool& changed)
{
    return RampChangedRowOf<false>(in, last, out, n, tables, changed);
}

void CopyRowTwice(const uint32_t* in, uint32_t* a, uint32_t* b, int n)
{
#if defined(ORVO_ROWS_X86)
    if (gLevel == RowSimd::Avx512)
        return CopyRowTwiceAvx512(in, a, b, n);
    if (gLevel == RowSimd::Avx2)
        return CopyRowTwiceAvx2(in, a, b, n);
#endif
    CopyRowTwiceScalar(in, a, b, n);
}

} // namespace DirectDrawDetail
