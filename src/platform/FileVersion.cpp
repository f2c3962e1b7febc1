/*
 * Finds the product version kept in an ELF file's "Orvo" note by reading the file's bytes, without
 * running it. ReadFileProductVersion turns the identification bytes into a Layout, has
 * ReadSectionTable list the sections, then lets FindNote search the note sections in table order
 * until one yields the text. One ElfReader is shared by these steps. A bad header or table ends in
 * "", while a note section that fails only sends the search on to the next.
 */
#include "platform/FileVersion.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace Orvo::Platform {

namespace {

// Reads the file's headers in either word size and byte order; every offset and size comes from
// the file and is checked against its length before use.
class ElfReader {
public:
    explicit ElfReader(const std::string& path) : mFile(path, std::ios::binary)
    {
        // A file that did not open keeps length 0 and a failed stream, so each later Read returns
        // false and needs no separate open check.
        if (!mFile)
            return;
        mFile.seekg(0, std::ios::end);
        const std::streamoff end = mFile.tellg();
        mLength = end > 0 ? uint64_t(end) : 0;
    }

    bool Read(uint64_t offset, void* out, uint64_t size)
    {
        // The size is compared with what is left after offset, because offset + size could wrap.
        // With length 100, offset 90 and size 20, 20 > 10 refuses the read.
        if (!mFile || offset > mLength || size > mLength - offset)
            return false;
        mFile.clear();
        mFile.seekg(std::streamoff(offset));
        mFile.read(static_cast<char*>(out), std::streamsize(size));
        return bool(mFile);
    }

    uint64_t Length() const { return mLength; }

private:
    std::ifstream mFile;
    uint64_t mLength = 0;
};

// How to read this file's fields: wide picks the 64-bit structures, swap means its byte order
// differs from the host's. Every multi-byte field must pass through a Fix helper before use.
struct Layout {
    bool wide = false;
    bool swap = false;
};

uint32_t Fix32(const Layout& l, uint32_t v) { return l.swap ? __builtin_bswap32(v) : v; }
uint64_t Fix64(const Layout& l, uint64_t v) { return l.swap ? __builtin_bswap64(v) : v; }
uint16_t Fix16(const Layout& l, uint16_t v) { return l.swap ? __builtin_bswap16(v) : v; }

// The few header fields the search needs, in host byte order and widened so both word sizes share
// one form.
struct Section {
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

bool ReadSectionTable(ElfReader& elf, const Layout& l, std::vector<Section>& sections)
{
    uint64_t tableOffset = 0;
    uint16_t entrySize = 0, count = 0;
    if (l.wide) {
        Elf64_Ehdr h;
        if (!elf.Read(0, &h, sizeof(h)))
            return false;
        tableOffset = Fix64(l, h.e_shoff);
        entrySize = Fix16(l, h.e_shentsize);
        count = Fix16(l, h.e_shnum);
    } else {
        Elf32_Ehdr h;
        if (!elf.Read(0, &h, sizeof(h)))
            return false;
        tableOffset = Fix32(l, h.e_shoff);
        entrySize = Fix16(l, h.e_shentsize);
        count = Fix16(l, h.e_shnum);
    }
    const size_t wanted = l.wide ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
    // A table offset of 0 means there is no section table. Entries larger than the known structure
    // are accepted: the loop steps by the file's own entry size and reads only the known part.
    if (tableOffset == 0 || count == 0 || entrySize < wanted)
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        const uint64_t at = tableOffset + uint64_t(i) * entrySize;
        Section s;
        if (l.wide) {
            Elf64_Shdr h;
            if (!elf.Read(at, &h, sizeof(h)))
                return false;
            s = {Fix32(l, h.sh_type), Fix64(l, h.sh_offset), Fix64(l, h.sh_size)};
        } else {
            Elf32_Shdr h;
            if (!elf.Read(at, &h, sizeof(h)))
                return false;
            s = {Fix32(l, h.sh_type), Fix32(l, h.sh_offset), Fix32(l, h.sh_size)};
        }
        sections.push_back(s);
    }
    return true;
}

// Walks one note section's notes for ours.
bool FindNote(ElfReader& elf, const Layout& l, const Section& section, std::string& version)
{
    // Note sections are small; a huge one is damage, not a note.
    if (section.size > (1u << 20) || section.offset > elf.Length() || section.size > elf.Length() - section.offset)
        return false;
    std::vector<uint8_t> data(size_t(section.size));
    if (!data.empty() && !elf.Read(section.offset, data.data(), data.size()))
        return false;
    // Rounds up to a multiple of four: 5 becomes 8, 8 stays 8.
    auto pad = [](uint64_t n) { return (n + 3) & ~uint64_t(3); };
    uint64_t at = 0;
    // at never passes data.size(), as both pads are checked before it moves, so this subtraction
    // cannot wrap. A note with a 5-byte name and 6-byte text takes 12 + 8 + 8 = 28 bytes.
    while (data.size() - at >= 12) {
        uint32_t header[3];
        std::memcpy(header, data.data() + at, sizeof(header));
        const uint64_t nameSize = Fix32(l, header[0]);
        const uint64_t textSize = Fix32(l, header[1]);
        const uint32_t type = Fix32(l, header[2]);
        at += 12;
        if (pad(nameSize) > data.size() - at)
            return false;
        const char* name = reinterpret_cast<const char*>(data.data() + at);
        at += pad(nameSize);
        if (pad(textSize) > data.size() - at)
            return false;
        const char* text = reinterpret_cast<const char*>(data.data() + at);
        at += pad(textSize);
        // The name size counts the terminator, so "Orvo" is 5 and the comparison covers the zero
        // too.
        if (type == kProductVersionNoteType && nameSize == 5 && std::memcmp(name, "Orvo", 5) == 0) {
            // The text ends at its terminator, or at the end of the note when it has none.
            version.assign(text, strnlen(text, size_t(textSize)));
            return true;
        }
    }
    return false;
}

} // namespace

std::string ReadFileProductVersion(const std::string& path)
{
    ElfReader elf(path);
    unsigned char ident[EI_NIDENT];
    if (!elf.Read(0, ident, sizeof(ident)) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return std::string();
    Layout l;
    if (ident[EI_CLASS] == ELFCLASS64)
        l.wide = true;
    else if (ident[EI_CLASS] != ELFCLASS32)
        return std::string();
    const bool littleHost = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    if (ident[EI_DATA] == ELFDATA2LSB)
        l.swap = !littleHost;
    else if (ident[EI_DATA] == ELFDATA2MSB)
        l.swap = littleHost;
    else
        return std::string();
    std::vector<Section> sections;
    if (!ReadSectionTable(elf, l, sections))
        return std::string();
    std::string version;
    for (const Section& s : sections) {
        if (s.type == SHT_NOTE && FindNote(elf, l, s, version))
            return version;
    }
    return std::string();
}

} // namespace Orvo::Platform
