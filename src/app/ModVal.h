// Live constants: a literal marked in the source (a site: M or M1..M9 followed by the literal
// in parentheses) reads its value through these accessors; after the developer edits the source
// and re-reads it (Alt+R), the sites take the edited values. Sites are found by their marker
// records in the program's memory, so nothing has to register them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Orvo {

// Layout of a site record: unbound flag (1 byte), entry pointer (pointer-sized, unaligned), the
// marker, then the zero-terminated text: source path followed by "key,line".
constexpr char kModValMarker[] = "ORVOMODVAL";
constexpr size_t kModValMarkerLength = 10;
constexpr size_t kModValHeaderSize = 1 + sizeof(void*);

struct ModValEntry {
    bool mHasValue = false;
    int mInt = 0;
    double mDouble = 0.0;
    std::string mString;
};

struct ModValSiteRef {
    uint8_t* mSite = nullptr;
    int mLine = 0;
};

struct ModValFile {
    bool mUsed = false;
    std::map<int, ModValSiteRef> mSites;
};

int ModValGetInt(uint8_t* site, int defaultValue);
double ModValGetDouble(uint8_t* site, double defaultValue);
float ModValGetFloat(uint8_t* site, float defaultValue);
const char* ModValGetString(uint8_t* site, const char* defaultValue);

ModValEntry* ModValBind(uint8_t* site);
ModValEntry* ModValBindEntry(uint8_t* site);
// The entry of a bound site; null while unbound.
ModValEntry* ModValSiteEntry(const uint8_t* site);

void RegisterModValConstant(const std::string& name, int value);

// Memory the scan walks for site records: runs of the loaded program. Where the system offers
// no such walk the list is empty and the scan finds nothing.
struct ModValMemoryRun {
    uint8_t* mBegin = nullptr;
    size_t mSize = 0;
};
void SetModValMemoryRuns(const std::vector<ModValMemoryRun>& runs);
void ModValScanMemory();
// Registers the records found in one run; the number accepted.
int ModValScanRun(uint8_t* begin, size_t size);

std::map<std::string, ModValFile>& ModValFileMap();
// Forgets every file, constant and the newest known source time (for tests).
void ModValReset();

bool ParseQuotedStringLiteral(const char* text, std::string* out);
bool ParseIntegerLiteral(const char* text, int* out);
bool ParseFloatLiteral(double* out, const char* text);
bool SplitTrailingNumberPair(std::string& text, int* a, int* b);

} // namespace Orvo
