#include "diag/CrashMapFile.h"

#include "app/Strings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Orvo {

namespace {

constexpr size_t kMaxLineLength = 4095;

bool ReadHex(const std::string& line, size_t start, size_t count, uint32_t& value)
{
    int parsed = 0;
    if (!HexStringToInt(parsed, line.substr(start, count)))
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// One text line without its line end; false at the end of the file. A line longer than the
// reader's limit comes back as tooLong, its text dropped.
bool NextLine(std::istream& in, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    bool any = false;
    char c;
    while (in.get(c)) {
        any = true;
        if (c == '\n')
            break;
        if (tooLong)
            continue;
        if (line.size() >= kMaxLineLength) {
            tooLong = true;
            line.clear();
            continue;
        }
        line += c;
    }
    if (!tooLong && !line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

void ReadLineNumbers(const std::string& line, const std::string& file, MapFileTables& tables)
{
    for (size_t k = 0; k < 4; ++k) {
        const size_t at = 20 * k;
        uint32_t section = 0;
        uint32_t offset = 0;
        if (!ReadHex(line, at + 7, 4, section) || !ReadHex(line, at + 12, 8, offset))
            continue;
        const std::string number = line.substr(at, 6);
        tables.mLines[MapKey(section, offset)] = MapLineEntry{file, std::atoi(number.c_str())};
    }
}

// The entry at or below the key: the first not less than it, or the one before that when its
// offset differs. Null when every key is less.
template <typename Value>
const std::pair<const MapKey, Value>* FindEntry(const std::map<MapKey, Value>& table, const MapKey& key)
{
    auto it = table.lower_bound(key);
    if (it == table.end())
        return nullptr;
    if (it != table.begin() && it->first.second != key.second)
        --it;
    return &*it;
}

} // namespace

void ReadMapFile(std::istream& in, MapFileTables& tables)
{
    std::string source;
    std::string line;
    bool tooLong = false;
    while (NextLine(in, line, tooLong)) {
        if (tooLong)
            continue;
        if (line.size() > 22 && line[5] == ':') {
            uint32_t section = 0;
            uint32_t offset = 0;
            if (ReadHex(line, 1, 4, section) && ReadHex(line, 6, 8, offset) && line[20] == ' ') {
                const size_t blank = line.find(' ', 21);
                if (blank != std::string::npos)
                    tables.mSymbols[MapKey(section, offset)] = line.substr(21, blank - 21);
            }
            continue;
        }
        if (line.compare(0, 12, "Line numbers") == 0) {
            const size_t open = line.find('(');
            if (open == std::string::npos) {
                source.clear();
                continue;
            }
            const size_t close = line.rfind(')');
            if (close == std::string::npos || close < open)
                source = line.substr(open + 1);
            else
                source = line.substr(open + 1, close - open - 1);
            continue;
        }
        if (!source.empty() && line.size() == 80)
            ReadLineNumbers(line, source, tables);
    }
}

void ApplyMapFile(std::string& report, const MapFileTables& tables)
{
    // The length is read anew each step: replacements change it.
    for (size_t p = 4; p < report.size(); ++p) {
        if (report[p] != ':')
            continue;
        uint32_t section = 0;
        uint32_t offset = 0;
        if (!ReadHex(report, p - 4, 4, section) || !ReadHex(report, p + 1, 8, offset))
            continue;
        const MapKey key(section, offset);
        const auto* symbol = FindEntry(tables.mSymbols, key);
        if (!symbol || symbol->first.first != section || symbol->first.second == offset + 1)
            continue;
        std::string replacement = symbol->second;
        if (const auto* line = FindEntry(tables.mLines, key); line && line->first.first == section) {
            replacement += FormatString("\r\n    %s line %d +0x%X", line->second.mFile.c_str(), line->second.mLine,
                                        offset - line->first.second);
        }
        report.replace(p - 4, 13, replacement);
    }
}

void AnnotateWithMapFile(std::string& report)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(fs::current_path(error), error);
    if (error)
        return;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return;
        // The search matches the extension without regard to case, as the system's does.
        const std::string name = LowerCased(it->path().filename().string());
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".map") != 0)
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        if (!in)
            return;
        MapFileTables tables;
        ReadMapFile(in, tables);
        ApplyMapFile(report, tables);
        return;
    }
}

} // namespace Orvo
