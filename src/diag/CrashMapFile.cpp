#include "diag/CrashMapFile.h"

#include "app/Strings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Orvo {

namespace {

constexpr size_t kMaxLineLength = 4095;

// Exactly count hex digits from start: an address cut short by the end of the text is none.
bool ReadHex(const std::string& line, size_t start, size_t count, uint32_t& value)
{
    if (start > line.size() || line.size() - start < count)
        return false;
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
    bool first = true;
    while (NextLine(in, line, tooLong)) {
        if (tooLong)
            continue;
        if (first) {
            first = false;
            const std::string name = Trim(line);
            if (!name.empty() && name.find_first_of(" \t") == std::string::npos)
                tables.mModule = name;
        }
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

namespace {

// Whether the logical address at p (its first digit) belongs to the module: the module's name
// follows it on its line (a stack frame), or the line before is "Module: " and the name.
bool AddressOfModule(const std::string& report, size_t p, const std::string& module)
{
    const size_t after = p + 13;
    if (report.compare(after, module.size() + 1, " " + module) == 0) {
        const size_t end = after + 1 + module.size();
        if (end == report.size() || report[end] == '\r' || report[end] == '\n')
            return true;
    }
    const size_t lineStart = report.rfind('\n', p);
    if (lineStart == std::string::npos || lineStart == 0)
        return false;
    const size_t previous = report.rfind('\n', lineStart - 1);
    const size_t from = previous == std::string::npos ? 0 : previous + 1;
    std::string line = report.substr(from, lineStart - from);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line == "Module: " + module;
}

} // namespace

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
        // A map names one program's code; the same logical address in a library is other code.
        if (!tables.mModule.empty() && !AddressOfModule(report, p - 4, tables.mModule))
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
        // Scanning goes on after the replacement: a name that itself looks like an address
        // would otherwise be replaced again, and one holding its own address without end.
        p = p - 4 + replacement.size() - 1;
    }
}

namespace {

// The segment (from 1) and offset of an address of the image; false when it lies in none.
bool LogicalAddress(const Platform::ImageSymbols& image, uint64_t address, MapKey& key)
{
    for (size_t i = 0; i < image.mSegments.size(); ++i) {
        const Platform::ImageSegment& s = image.mSegments[i];
        const uint64_t end = s.mVirtualAddress + std::max(s.mVirtualSize, s.mFileSize);
        if (s.mVirtualAddress <= address && address <= end && address - s.mVirtualAddress <= 0xFFFFFFFFu) {
            key = MapKey(static_cast<uint32_t>(i + 1), static_cast<uint32_t>(address - s.mVirtualAddress));
            return true;
        }
    }
    return false;
}

std::string WithoutBlanks(const std::string& name)
{
    std::string out;
    for (char c : name) {
        if (c != ' ' && c != '\t')
            out += c;
    }
    return out;
}

} // namespace

void WriteMapFile(const Platform::ImageSymbols& image, const std::string& moduleName, std::ostream& out)
{
    out << " " << moduleName << "\r\n\r\n";
    out << "  Address         Publics by Value              Rva+Base               Lib:Object\r\n\r\n";
    std::map<MapKey, std::string> symbols;
    for (const Platform::ImageFunction& function : image.mFunctions) {
        MapKey key;
        const std::string name = WithoutBlanks(function.mName);
        if (!name.empty() && LogicalAddress(image, function.mAddress, key))
            symbols.emplace(key, name);
    }
    for (const auto& [key, name] : symbols) {
        out << FormatString(" %04X:%08X       %s f %s\r\n", key.first, key.second, name.c_str(), moduleName.c_str());
    }

    std::map<std::string, std::map<MapKey, int>> files;
    for (const Platform::ImageLine& line : image.mLines) {
        MapKey key;
        // The entry's six columns hold the line number.
        if (!line.mFile.empty() && line.mLine <= 999999 && LogicalAddress(image, line.mAddress, key))
            files[line.mFile].emplace(key, line.mLine);
    }
    for (const auto& [file, lines] : files) {
        out << "\r\nLine numbers for " << moduleName << "(" << file << ") segment .text\r\n\r\n";
        std::vector<std::string> entries;
        for (const auto& [key, number] : lines)
            entries.push_back(FormatString("%6d %04X:%08X", number, key.first, key.second));
        // Only full lines of four are read: a short last line repeats its last entry.
        while (entries.size() % 4 != 0)
            entries.push_back(entries.back());
        for (size_t i = 0; i < entries.size(); i += 4)
            out << entries[i] << entries[i + 1] << entries[i + 2] << entries[i + 3] << "\r\n";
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
