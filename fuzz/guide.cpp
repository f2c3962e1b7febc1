// Fuzz entry for the strategy guide reader: any bytes parse or are refused with a reason.
#include "game/shell/StrategyGuide.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GuidePages pages;
    int count = 0;
    std::string error;
    ParseGuide(std::string(reinterpret_cast<const char*>(data), size), pages, count, error);
    return 0;
}
