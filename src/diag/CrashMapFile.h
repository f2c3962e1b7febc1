// Function names and source lines for a crash report's logical addresses, from a linker map file
// in the current folder.
#pragma once

#include "platform/CrashSignals.h"
#include "platform/StackWalk.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <map>
#include <string>
#include <utility>

namespace Orvo {

// Section, then offset.
using MapKey = std::pair<uint32_t, uint32_t>;

struct MapLineEntry {
    std::string mFile;
    int mLine = 0;
};

struct MapFileTables {
    // The program the map describes, when its first line names one (a single word); only that
    // module's logical addresses are then annotated.
    std::string mModule;
    std::map<MapKey, std::string> mSymbols;
    std::map<MapKey, MapLineEntry> mLines;
};

// Reads the public symbols and line-number blocks of a map file. Lines of 4095 characters or
// more are skipped whole.
void ReadMapFile(std::istream& in, MapFileTables& tables);
// Replaces every "ssss:oooooooo" of the report that the tables know by its function name and,
// when the line table has one, its source line.
void ApplyMapFile(std::string& report, const MapFileTables& tables);
// Writes the map file of a program in the form ReadMapFile reads: its functions as public
// symbols at their logical addresses (segment and offset, as crash reports give them) and its
// source lines as line-number blocks. Names keep no blanks, since a blank ends a symbol's name.
void WriteMapFile(const Platform::ImageSymbols& image, const std::string& moduleName, std::ostream& out);
// The first "*.map" of the current folder applied to the report; no file leaves it unchanged.
void AnnotateWithMapFile(std::string& report);

} // namespace Orvo
