// Archive tool: packs a folder into an archive the file layer reads ("main.pak"), lists an
// archive and extracts it again. Entry names use '\' separators; file times are kept.
//
//   pak pack <folder> <archive>
//   pak list <archive>
//   pak extract <archive> <folder>
#include "app/PakInterface.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One file to be packed. Pack goes over these twice, first for the directory and then for the
// contents. The directory stores no offsets, so both passes must keep the same order.
struct PackEntry {
    std::string mName; // '\'-separated, relative to the packed folder
    fs::path mPath;
    // Taken during the folder walk and written to the directory before the file is read, so Pack
    // compares it with the bytes it really gets.
    uint64_t mSize = 0;
    Orvo::FileTime mTime = 0;
};

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutU64(std::vector<uint8_t>& out, uint64_t v)
{
    // The low half goes first, which keeps all eight bytes lowest first.
    PutU32(out, uint32_t(v));
    PutU32(out, uint32_t(v >> 32));
}

// Builds the whole archive in memory (header, directory, end flag, contents) and scrambles it only
// when complete. Returns the process exit code.
int Pack(const std::string& folder, const std::string& archive)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "pak: '%s' is not a folder\n", folder.c_str());
        return 1;
    }
    std::vector<PackEntry> entries;
    // An error ends the loop as well as the last file does; the check of ec after the loop tells
    // the two apart.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        PackEntry e;
        e.mPath = it->path();
        // generic_string gives '/' on every platform, so one replacement is enough: "img/a.png"
        // becomes "img\a.png".
        std::string rel = fs::relative(it->path(), folder).generic_string();
        std::replace(rel.begin(), rel.end(), '/', '\\');
        e.mName = rel;
        e.mSize = it->file_size();
        Orvo::FileGetWriteTime(e.mPath.string(), &e.mTime);
        entries.push_back(std::move(e));
    }
    if (ec) {
        std::fprintf(stderr, "pak: cannot read '%s': %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    // Directory iteration has no set order; sorting gives the same names the same order on every
    // run.
    std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) { return a.mName < b.mName; });

    std::vector<uint8_t> out;
    PutU32(out, kPakMagic);
    PutU32(out, kPakVersion);
    uint64_t total = 0;
    for (const PackEntry& e : entries) {
        // The length is stored in a single byte.
        if (e.mName.size() > 255) {
            std::fprintf(stderr, "pak: name too long for an archive entry: %s\n", e.mName.c_str());
            return 1;
        }
        total += e.mSize;
        // Tested before the size is narrowed to 32 bits below.
        if (total > uint64_t(INT32_MAX)) {
            std::fprintf(stderr, "pak: the files are too large for one archive\n");
            return 1;
        }
        // Stands where the end flag stands after the last entry. An entry takes 14 bytes plus its
        // name, so "img\a.png" takes 23.
        out.push_back(0);
        out.push_back(uint8_t(e.mName.size()));
        out.insert(out.end(), e.mName.begin(), e.mName.end());
        PutU32(out, uint32_t(e.mSize));
        PutU64(out, e.mTime);
    }
    out.push_back(kPakEndFlag);
    // The loop's total counted contents only; this adds the header and directory.
    if (out.size() + total > uint64_t(INT32_MAX)) {
        std::fprintf(stderr, "pak: the files are too large for one archive\n");
        return 1;
    }
    for (const PackEntry& e : entries) {
        std::ifstream in(e.mPath, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened has failed without reaching its end, and stops here.
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "pak: cannot read %s\n", e.mPath.string().c_str());
            return 1;
        }
        // A different length would shift the contents of every later file away from what the
        // directory says.
        if (bytes.size() != e.mSize) {
            std::fprintf(stderr, "pak: %s changed while packing\n", e.mPath.string().c_str());
            return 1;
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    for (uint8_t& b : out)
        b ^= kPakScrambleByte;

    // Written under a temporary name so a failed run leaves no half archive behind.
    std::string temp = archive + ".tmp";
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        if (!file) {
            std::fprintf(stderr, "pak: cannot write %s\n", temp.c_str());
            fs::remove(temp, ec);
            return 1;
        }
    }
    fs::rename(temp, archive, ec);
    if (ec) {
        // The message must be printed before the remove, which overwrites ec.
        std::fprintf(stderr, "pak: cannot write %s: %s\n", archive.c_str(), ec.message().c_str());
        fs::remove(temp, ec);
        return 1;
    }
    std::printf("packed %zu files into %s\n", entries.size(), archive.c_str());
    return 0;
}

// The directory entries of one archive, read through the file layer.
bool LoadArchive(PakInterface& pak, const std::string& archive, std::vector<const PakRecord*>& records)
{
    if (!pak.AddArchive(archive)) {
        std::fprintf(stderr, "pak: %s is not a readable archive\n", archive.c_str());
        return false;
    }
    for (const auto& kv : pak.mEntries) {
        const PakRecord& r = kv.second;
        if (r.mStart == 0 && r.mName == archive)
            continue; // the archive's own record
        // Points into pak.mEntries, so the caller must keep pak alive as long as the records.
        records.push_back(&r);
    }
    return true;
}

int List(const std::string& archive)
{
    PakInterface pak;
    std::vector<const PakRecord*> records;
    if (!LoadArchive(pak, archive, records))
        return 1;
    for (const PakRecord* r : records) {
        // File times count 100 ns ticks, so 25,000,000 ticks past the Unix epoch print as 2
        // seconds. The signed casts let earlier times come out negative.
        long long seconds = (long long)((int64_t(r->mFileTime) - int64_t(Orvo::kFileTimeUnixEpoch)) / 10000000);
        std::printf("%10d  %lld  %s\n", r->mSize, seconds, r->mName.c_str());
    }
    return 0;
}

// Rebuilds an entry name as a relative path with the platform's separators, refusing "." and ".."
// parts: "img\..\a.png" fails at its second part. After a false return, out may hold the parts
// before the bad one.
bool SafeEntryPath(const std::string& name, fs::path& out)
{
    // Joining a rooted path to the target folder would drop the folder; a colon can name a drive.
    if (name.empty() || name[0] == '\\' || name[0] == '/' || name.find(':') != std::string::npos)
        return false;
    out.clear();
    size_t pos = 0;
    // With <=, a name ending in a separator still yields a last, empty part and is refused.
    while (pos <= name.size()) {
        size_t sep = name.find_first_of("\\/", pos);
        std::string comp = name.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos);
        if (comp.empty() || comp == "." || comp == "..")
            return false;
        out /= comp;
        if (sep == std::string::npos)
            break;
        pos = sep + 1;
    }
    return true;
}

// A failed entry is counted and the rest are still extracted; the exit code is 1 if any failed.
int Extract(const std::string& archive, const std::string& folder)
{
    PakInterface pak;
    std::vector<const PakRecord*> records;
    if (!LoadArchive(pak, archive, records))
        return 1;
    int failures = 0;
    for (const PakRecord* r : records) {
        fs::path rel;
        if (!SafeEntryPath(r->mName, rel)) {
            std::fprintf(stderr, "pak: skipping unsafe entry name '%s'\n", r->mName.c_str());
            ++failures;
            continue;
        }
        fs::path dest = fs::path(folder) / rel;
        std::error_code ec;
        // The error is not examined here: without its folder, the file below fails to open and is
        // counted then.
        fs::create_directories(dest.parent_path(), ec);
        PakFileHandle* h = pak.Open(r->mName.c_str(), "rb");
        if (!h) {
            ++failures;
            continue;
        }
        // A negative size would turn into a huge count, so it becomes 0.
        std::vector<uint8_t> bytes(size_t(std::max(r->mSize, 0)));
        int got = bytes.empty() ? 0 : pak.Read(bytes.data(), 1, int(bytes.size()), h);
        pak.Close(h);
        std::ofstream file(dest, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), got);
        // Closing flushes, so a late write error shows in the test below, and nothing is written
        // after the file time is set.
        file.close();
        if (!file || got != int(bytes.size())) {
            std::fprintf(stderr, "pak: cannot write %s\n", dest.string().c_str());
            ++failures;
            continue;
        }
        Orvo::FileSetWriteTime(dest.string(), r->mFileTime);
    }
    // Each failed record is counted once, so 10 records with 2 failures report 8.
    std::printf("extracted %zu files into %s\n", records.size() - size_t(failures), folder.c_str());
    return failures ? 1 : 0;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: pak pack <folder> <archive>\n"
                 "       pak list <archive>\n"
                 "       pak extract <archive> <folder>\n");
    // Distinct from the 1 that a failed command returns.
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    if (command == "pack" && argc == 4)
        return Pack(argv[2], argv[3]);
    if (command == "list" && argc == 3)
        return List(argv[2]);
    if (command == "extract" && argc == 4)
        return Extract(argv[2], argv[3]);
    // Also reached by a known command with the wrong number of arguments.
    return Usage();
}
