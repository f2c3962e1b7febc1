// The site macro of live constants: M(12), M(0.5f), M(2.5) or M("text") reads the literal, or the
// value an edit of this line gave it after a re-read (Alt+R). M1 to M9 are the same; a line may
// hold several sites. Each site leaves a marked record in the program's data, which the re-read
// finds by scanning the loaded program, so nothing registers it. Include this header only where
// sites are written: it defines short macro names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/ModVal.h"

namespace Orvo::ModValDetail {

#pragma pack(push, 1)
template <size_t N>
struct Record {
    uint8_t mUnbound;
    uint8_t mEntry[sizeof(void*)];
    char mMarker[kModValMarkerLength];
    char mText[N];
};
#pragma pack(pop)

inline int Get(uint8_t* site, int value) { return ModValGetInt(site, value); }
inline double Get(uint8_t* site, double value) { return ModValGetDouble(site, value); }
inline float Get(uint8_t* site, float value) { return ModValGetFloat(site, value); }
inline const char* Get(uint8_t* site, const char* value) { return ModValGetString(site, value); }

} // namespace Orvo::ModValDetail

#define ORVO_MODVAL_TEXT2(x) #x
#define ORVO_MODVAL_TEXT(x) ORVO_MODVAL_TEXT2(x)
// The key is the translation unit's counter, which grows with the line as the re-read needs.
#define ORVO_MODVAL_SITE(value, key, line)                                                              \
    ::Orvo::ModValDetail::Get(                                                                           \
        []() -> uint8_t* {                                                                               \
            static ::Orvo::ModValDetail::Record<sizeof(__FILE__ ORVO_MODVAL_TEXT(key) "," ORVO_MODVAL_TEXT(line))> \
                record __attribute__((used)) = {1, {}, {'O', 'R', 'V', 'O', 'M', 'O', 'D', 'V', 'A', 'L'},         \
                                                __FILE__ ORVO_MODVAL_TEXT(key) "," ORVO_MODVAL_TEXT(line)};         \
            return reinterpret_cast<uint8_t*>(&record);                                                  \
        }(),                                                                                             \
        value)

#define M(value) ORVO_MODVAL_SITE(value, __COUNTER__, __LINE__)
#define M1(value) M(value)
#define M2(value) M(value)
#define M3(value) M(value)
#define M4(value) M(value)
#define M5(value) M(value)
#define M6(value) M(value)
#define M7(value) M(value)
#define M8(value) M(value)
#define M9(value) M(value)
