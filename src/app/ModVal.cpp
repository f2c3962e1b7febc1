/*
 * Gives marked literals values that can change while the program runs. An accessor binds its site
 * on first use: the head of the record is overwritten with a zero flag and a pointer to a
 * ModValEntry, and the source path in its text is marked as used. ReparseModValues finds the
 * records in memory, reads the used source files and pairs sites with records by line number,
 * storing each parsed literal in its entry. Until an entry has a value, the accessors return the
 * compiled-in default. The file map, constants, entries and newest source time are process-wide.
 */
#include "app/ModVal.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "app/System.h"
#include "platform/Folders.h"
#include "platform/LoadedProgram.h"
#include "platform/MessageBox.h"

namespace Orvo {

namespace {

std::map<std::string, int>& NamedConstants()
{
    static std::map<std::string, int> constants;
    return constants;
}

std::vector<ModValMemoryRun>& MemoryRuns()
{
    static std::vector<ModValMemoryRun> runs;
    return runs;
}

// Zero means that no re-read has set a baseline yet; ReparseModValues takes that as the sign to
// scan memory for records.
int64_t gNewestSourceTime = 0;

// Entries live as long as the process: a bound site keeps its pointer for good.
std::vector<std::unique_ptr<ModValEntry>>& Entries()
{
    static std::vector<std::unique_ptr<ModValEntry>> entries;
    return entries;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// With eight-byte pointers the text starts at byte 19: one flag byte, eight for the pointer and
// ten for the marker.
const char* SiteText(const uint8_t* site)
{
    return reinterpret_cast<const char*>(site + kModValHeaderSize + kModValMarkerLength);
}

} // namespace

std::map<std::string, ModValFile>& ModValFileMap()
{
    static std::map<std::string, ModValFile> files;
    return files;
}

// The entries are left alone, because bound records still point at them; such a site keeps its
// last value after a reset.
void ModValReset()
{
    ModValFileMap().clear();
    NamedConstants().clear();
    MemoryRuns().clear();
    gNewestSourceTime = 0;
}

void RegisterModValConstant(const std::string& name, int value) { NamedConstants()[name] = value; }

ModValEntry* ModValSiteEntry(const uint8_t* site)
{
    if (site[0] != 0)
        return nullptr;
    ModValEntry* entry = nullptr;
    // The pointer lies at offset 1 of a packed record, so it is copied out bytewise instead of
    // being read through a misaligned cast.
    std::memcpy(&entry, site + 1, sizeof(entry));
    return entry;
}

// If the record cannot be made writable it stays unbound, and the caller still gets an empty
// entry, so the accessors fall back to their default.
ModValEntry* ModValBindEntry(uint8_t* site)
{
    Entries().push_back(std::make_unique<ModValEntry>());
    ModValEntry* entry = Entries().back().get();
    // A record may lie in read-only memory: writable for the write, as it was after.
    Platform::ScopedWritable writable(site, kModValHeaderSize);
    if (!writable.Ok())
        return entry;
    site[0] = 0;
    std::memcpy(site + 1, &entry, sizeof(entry));
    return entry;
}

// Stripping the number pair from a text such as "a.cpp12,340" leaves "a.cpp", the same map key
// under which ModValScanRun files the site. The used mark is what makes ReparseModValues open that
// source file.
ModValEntry* ModValBind(uint8_t* site)
{
    std::string path = SiteText(site);
    SplitTrailingNumberPair(path, nullptr, nullptr);
    ModValFileMap()[path].mUsed = true;
    return ModValBindEntry(site);
}

namespace {

ModValEntry* EntryOf(uint8_t* site) { return site[0] != 0 ? ModValBind(site) : ModValSiteEntry(site); }

} // namespace

int ModValGetInt(uint8_t* site, int defaultValue)
{
    ModValEntry* entry = EntryOf(site);
    return entry->mHasValue ? entry->mInt : defaultValue;
}

double ModValGetDouble(uint8_t* site, double defaultValue)
{
    ModValEntry* entry = EntryOf(site);
    return entry->mHasValue ? entry->mDouble : defaultValue;
}

float ModValGetFloat(uint8_t* site, float defaultValue)
{
    return static_cast<float>(ModValGetDouble(site, defaultValue));
}

// A re-read value is returned as a pointer into the entry's string, so it holds only until the
// next re-read assigns this site; callers that keep the text longer need a copy.
const char* ModValGetString(uint8_t* site, const char* defaultValue)
{
    ModValEntry* entry = EntryOf(site);
    return entry->mHasValue ? entry->mString.c_str() : defaultValue;
}

// Accepts the escapes for quote, backslash, newline and tab; another escape, or a text that ends
// before the closing quote, fails. Characters are appended as they are read, so a failure can
// leave part of the text in out.
bool ParseQuotedStringLiteral(const char* text, std::string* out)
{
    out->clear();
    if (*text != '"')
        return false;
    ++text;
    while (*text != '"') {
        if (*text == '\0')
            return false;
        if (*text == '\\') {
            ++text;
            switch (*text) {
            case '"': *out += '"'; break;
            case '\\': *out += '\\'; break;
            case 'n': *out += '\n'; break;
            case 't': *out += '\t'; break;
            default: return false;
            }
        } else {
            *out += *text;
        }
        ++text;
    }
    ++text;
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    return true;
}

// Reads a registered constant's name, a hexadecimal number or a decimal one; a minus sign is
// accepted before decimal digits only. "0x1F)" gives 31. An unknown name consumes no digits and
// fails at the parenthesis test below.
bool ParseIntegerLiteral(const char* text, int* out)
{
    *out = 0;
    if (IsLetter(text[0]) || text[0] == '_') {
        size_t length = 0;
        while (IsLetter(text[length]) || IsDigit(text[length]) || text[length] == '_')
            ++length;
        auto found = NamedConstants().find(std::string(text, length));
        if (found != NamedConstants().end()) {
            *out = found->second;
            return true;
        }
    }
    // Unsigned arithmetic: an overlong literal wraps instead of overflowing.
    uint32_t value = 0;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        for (i = 2;; ++i) {
            char c = text[i];
            int digit = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (digit < 0)
                break;
            value = value * 16 + static_cast<uint32_t>(digit);
        }
    } else {
        if (text[0] == '-') {
            negative = true;
            i = 1;
        }
        for (; IsDigit(text[i]); ++i)
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    }
    // Insisting on the parenthesis directly after the digits is what turns "2.5)" away here, so
    // that ParseFloatLiteral gets its turn.
    if (text[i] != ')')
        return false;
    *out = static_cast<int>(negative ? 0u - value : value);
    return true;
}

// For "-2.5f)" the whole part gives 2, the digit after the point adds 5 * 0.1, the suffix is
// skipped and the sign is applied last, giving -2.5. Exponents are not read: "1e3)" stops at the e
// and fails.
bool ParseFloatLiteral(double* out, const char* text)
{
    *out = 0.0;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    double value = 0.0;
    for (; IsDigit(text[i]); ++i)
        value = value * 10.0 + (text[i] - '0');
    if (text[i] == '.') {
        double weight = 0.1;
        for (++i; IsDigit(text[i]); ++i, weight *= 0.1)
            value += (text[i] - '0') * weight;
    }
    if (text[i] == 'f')
        ++i;
    if (text[i] != ')')
        return false;
    *out = negative ? -value : value;
    return true;
}

// Cuts "key,line" off the end of a record text. For "a.cpp12,340" the backward walk stops at the
// last p, index 4, so the numbers are 12 and 340 and the text shrinks to five characters. The path
// must end in something other than a digit, or its digits would join the key. On failure the text
// is unchanged; a and b may be null.
bool SplitTrailingNumberPair(std::string& text, int* a, int* b)
{
    if (text.empty())
        return false;
    char last = text.back();
    if (!IsDigit(last) && last != ',')
        return false;
    int i = static_cast<int>(text.size()) - 1;
    bool comma = false;
    while (i >= 0) {
        char c = text[static_cast<size_t>(i)];
        if (IsDigit(c)) {
            --i;
        } else if (c == ',' && !comma) {
            comma = true;
            --i;
        } else {
            break;
        }
    }
    // A text that is all number has no path before it.
    if (i <= 0)
        return false;
    int first = 0, second = 0;
    // Both numbers are required: "a.cpp12" yields just one and is refused.
    if (std::sscanf(text.c_str() + i + 1, "%d,%d", &first, &second) != 2)
        return false;
    text.resize(static_cast<size_t>(i) + 1);
    if (a)
        *a = first;
    if (b)
        *b = second;
    return true;
}

// An empty list sends ModValScanMemory back to the loaded program's segments.
void SetModValMemoryRuns(const std::vector<ModValMemoryRun>& runs) { MemoryRuns() = runs; }

namespace {

// The program's memory holds more than plain objects: the sanitizers keep guard bytes between
// globals, which only this walk reads on purpose. It reads byte by byte with them turned off.
#if defined(__clang__) || defined(__GNUC__)
#define ORVO_RAW_MEMORY_READ __attribute__((no_sanitize("address", "undefined")))
#else
#define ORVO_RAW_MEMORY_READ
#endif

struct FoundRecord {
    uint8_t* mSite;
    std::string mText;
};

ORVO_RAW_MEMORY_READ std::vector<FoundRecord> FindRecords(uint8_t* begin, size_t size)
{
    std::vector<FoundRecord> found;
    if (size < kModValHeaderSize + kModValMarkerLength)
        return found;
    // Starting one header length in keeps the computed record start inside the run, even for a
    // marker found near its beginning.
    for (size_t at = kModValHeaderSize; at + kModValMarkerLength <= size; ++at) {
        size_t same = 0;
        while (same < kModValMarkerLength && begin[at + same] == uint8_t(kModValMarker[same]))
            ++same;
        if (same != kModValMarkerLength)
            continue;
        // The text must end inside the run.
        std::string text;
        size_t i = at + kModValMarkerLength;
        while (i < size && begin[i] != 0 && text.size() < 4096)
            text.push_back(char(begin[i++]));
        // Drops a marker whose text runs to the end of the run or past the 4096-character cap
        // without a terminator.
        if (i >= size || begin[i] != 0)
            continue;
        found.push_back(FoundRecord{begin + at - kModValHeaderSize, std::move(text)});
    }
    return found;
}

} // namespace

int ModValScanRun(uint8_t* begin, size_t size)
{
    int accepted = 0;
    for (FoundRecord& record : FindRecords(begin, size)) {
        int key = 0, line = 0;
        // Marker bytes alone do not make a record. The constant kModValMarker, if it lies in the
        // run, is followed directly by a zero byte and gives an empty text, which is refused here.
        if (!SplitTrailingNumberPair(record.mText, &key, &line))
            continue;
        // The map sorts sites by key, and keys grow with the line, so the re-read can walk them in
        // step with the source. A second record with the same path and key replaces the first. The
        // used flag is not touched: scanning alone does not cause a file to be read.
        ModValFileMap()[record.mText].mSites[key] = ModValSiteRef{record.mSite, line};
        ++accepted;
    }
    return accepted;
}

void ModValScanMemory()
{
    // The first run that holds records is the program's own; the walk stops there. Without runs
    // given by a test, the runs are the loaded program's segments.
    std::vector<ModValMemoryRun> runs = MemoryRuns();
    if (runs.empty()) {
        for (const Platform::MemoryRun& run : Platform::LoadedProgramRuns())
            runs.push_back(ModValMemoryRun{run.begin, run.size});
    }
    for (const ModValMemoryRun& run : runs)
        if (ModValScanRun(run.mBegin, run.mSize) > 0)
            return;
}

namespace {

// Carried from one line to the next while a source file is read, since comments and
// backslash-continued strings can span lines.
enum class ScanState { Code, String, BlockComment, LineComment };

// Tells whether the parenthesis at p opens a site. Some character must stand before the M and must
// not be a letter, so " M3(" qualifies while "FORM(" does not.
bool IsSiteParen(const std::string& line, size_t p)
{
    if (p >= 2 && line[p - 1] == 'M' && !IsLetter(line[p - 2]))
        return true;
    return p >= 3 && line[p - 1] >= '1' && line[p - 1] <= '9' && line[p - 2] == 'M' && !IsLetter(line[p - 3]);
}

} // namespace

// Returns true when every used file parsed and at least one is newer than the newest time known
// before it. A failure shows a message and stops at once; entries filled up to that point keep
// their new values.
bool OrvoAppBase::ReparseModValues()
{
    if (gNewestSourceTime == 0) {
        // The program file's own date is the baseline, so a source saved after the build counts as
        // changed on the first re-read.
        gNewestSourceTime = GetFileDate(Platform::ExecutablePath());
        ModValScanMemory();
    }
    bool changed = false;
    std::string parsedList;
    auto fail = [this](const std::string& text, const char* caption) {
        ShowMessageBox(text, caption, MB_OK | MB_ICONERROR);
        return false;
    };

    for (auto& [path, file] : ModValFileMap()) {
        if (!file.mUsed)
            continue;
        int64_t date = GetFileDate(path);
        if (date > gNewestSourceTime) {
            gNewestSourceTime = date;
            changed = true;
        }
        if (!parsedList.empty())
            parsedList += "\r\n  ";
        parsedList += path;

        std::ifstream in(path, std::ios::binary);
        if (!in)
            return fail("ERROR: Unable to open " + path + " for reparsing.", "MODVAL ERROR!");

        int lineNumber = 1;
        // Moves forward only, alongside the line number. Sites are matched by the line they were
        // compiled on, so an edit has to leave them on their lines.
        auto cursor = file.mSites.begin();
        ScanState state = ScanState::Code;
        std::string line;
        while (std::getline(in, line)) {
            // Binary mode keeps the carriage return of a Windows line ending; left in place, it
            // would hide a trailing backslash from the continuation tests.
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                line.pop_back();
            char prev = 0;
            size_t i = 0;
            if (state == ScanState::LineComment) {
                state = !line.empty() && line.back() == '\\' ? ScanState::LineComment : ScanState::Code;
                i = line.size();
            }
            while (i < line.size()) {
                char c = line[i];
                if (state == ScanState::String) {
                    if (c == '\\') {
                        // Steps over the escaped character, so an escaped quote does not end the
                        // string. A backslash at the line's end moves i past the end, and the
                        // string continues on the next line.
                        i += 2;
                        continue;
                    }
                    if (c == '"')
                        state = ScanState::Code;
                    prev = 0;
                    ++i;
                    continue;
                }
                if (state == ScanState::BlockComment) {
                    size_t close = line.find("*/", i);
                    if (close == std::string::npos) {
                        i = line.size();
                        continue;
                    }
                    state = ScanState::Code;
                    // Forgetting the previous character keeps the slash that closed the comment
                    // from pairing with a slash or star right after it.
                    prev = 0;
                    i = close + 2;
                    continue;
                }
                if (c == '"') {
                    state = ScanState::String;
                } else if (c == '*' && prev == '/') {
                    state = ScanState::BlockComment;
                    prev = 0;
                    ++i;
                    continue;
                } else if (c == '/' && prev == '/') {
                    if (!line.empty() && line.back() == '\\')
                        state = ScanState::LineComment;
                    i = line.size();
                    continue;
                } else if (c == '(' && IsSiteParen(line, i)) {
                    // Drops records of earlier lines that were not matched, so one missed site
                    // cannot shift the values of later lines.
                    while (cursor != file.mSites.end() && cursor->second.mLine < lineNumber)
                        ++cursor;
                    uint8_t* site = nullptr;
                    if (cursor != file.mSites.end() && cursor->second.mLine == lineNumber) {
                        site = cursor->second.mSite;
                        ++cursor;
                    }
                    const char* literal = line.c_str() + i + 1;
                    std::string text;
                    int integer = 0;
                    double real = 0.0;
                    bool isString = ParseQuotedStringLiteral(literal, &text);
                    bool isInteger = !isString && ParseIntegerLiteral(literal, &integer);
                    bool isFloat = !isString && !isInteger && ParseFloatLiteral(&real, literal);
                    // This applies even when no record belongs to the site: a literal that none of
                    // the three parsers accepts ends the whole re-read.
                    if (!isString && !isInteger && !isFloat)
                        return fail(FormatString("ERROR in %s on line %d.  Parsing Error.", path.c_str(), lineNumber),
                                    "MODVAL ERROR");
                    if (site) {
                        // ModValBind writes to the map this loop iterates. The path is already a
                        // key there, and std::map iterators stay valid on insertion in any case.
                        ModValEntry* entry = site[0] != 0 ? ModValBind(site) : ModValSiteEntry(site);
                        // Only the field of the literal's own kind gets the value and the others
                        // are cleared, so the source must spell the literal in the kind its site
                        // reads.
                        entry->mDouble = isFloat ? real : 0.0;
                        entry->mInt = isInteger ? integer : 0;
                        entry->mString = isString ? text : std::string();
                        entry->mHasValue = true;
                    }
                }
                prev = c;
                ++i;
            }
            if (state == ScanState::String) {
                if (line.empty() || line.back() != '\\')
                    return fail(FormatString("ERROR in %s on line %d: Error parsing quotes", path.c_str(), lineNumber),
                                "MODVAL ERROR");
            }
            ++lineNumber;
        }
        // The count stands one past the last line read, so it steps back for the messages below to
        // name that last line.
        --lineNumber;
        if (state == ScanState::String)
            return fail(FormatString("ERROR in %s on line %d: Error parsing quotes", path.c_str(), lineNumber),
                        "MODVAL ERROR");
        if (state == ScanState::BlockComment)
            return fail(FormatString("ERROR in %s on line %d: Error parsing c comment", path.c_str(), lineNumber),
                        "MODVAL ERROR");
        if (state == ScanState::LineComment)
            return fail(FormatString("ERROR in %s on line %d: Error parsing c++ comment", path.c_str(), lineNumber),
                        "MODVAL ERROR");
    }
    if (changed)
        return true;
    // The files were still read and their values stored; the warning is about dates only.
    ShowMessageBox("WARNING: No file changes detected.  Files parsed: \r\n  " +
                       (parsedList.empty() ? std::string("none") : parsedList),
                   "MODVAL WARNING!", MB_OK | MB_ICONWARNING);
    return false;
}

} // namespace Orvo
