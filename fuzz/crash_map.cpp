// Fuzz entry for the crash map file: the bytes as a linker map, applied to a report whose
// addresses are taken from the same bytes and from a fixed few.
#include "diag/CrashMapFile.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    Orvo::MapFileTables tables;
    Orvo::ReadMapFile(in, tables);
    std::string report = "Address   Frame\n0001:00000000 0001:00001234 0002:0000ffff ffff:ffffffff 0001:\n" +
                         text.substr(0, 512);
    Orvo::ApplyMapFile(report, tables);
    return 0;
}
