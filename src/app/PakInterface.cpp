#include "app/PakInterface.h"

#include "app/AppSystem.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// Zero before any constructor runs, so units that open files during their own static
// initialisation see "no interface" rather than garbage.
PakInterfaceBase* sPakInterfaceSlot = nullptr;

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

std::string UpperAscii(const std::string& s)
{
    std::string out = s;
    for (char& c : out)
        c = AsciiUpper(c);
    return out;
}

bool StartsWithNoCaseAscii(const char* text, const std::string& prefix)
{
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (text[i] == 0 || AsciiUpper(text[i]) != AsciiUpper(prefix[i]))
            return false;
    }
    return true;
}

bool IsReadOnlyMode(const char* mode)
{
    static const char* const kModes[] = {"r", "rb", "rt"};
    if (!mode)
        return false;
    for (const char* m : kModes) {
        size_t n = std::strlen(m);
        if (std::strlen(mode) != n)
            continue;
        bool same = true;
        for (size_t i = 0; i < n; ++i)
            if (AsciiUpper(mode[i]) != AsciiUpper(m[i]))
                same = false;
        if (same)
            return true;
    }
    return false;
}

PakFileHandle* WrapFile(std::FILE* f)
{
    if (!f)
        return nullptr;
    auto* h = new PakFileHandle;
    h->mFile = f;
    return h;
}

uint8_t Descramble(const PakRecord* r, int64_t pos)
{
    return r->mArchive->mView[r->mStart + pos] ^ kPakScrambleByte;
}

// Reads the directory straight from the mapped view; every read is bounds-checked against the
// file, so a truncated or lying directory cannot take a read outside the mapping.
class ViewReader {
public:
    ViewReader(const uint8_t* view, uint64_t size) : mView(view), mSize(size) {}
    bool Has(uint64_t n) const { return mPos <= mSize && n <= mSize - mPos; }
    uint8_t Byte() { return mView[mPos++] ^ kPakScrambleByte; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    uint64_t U64()
    {
        uint64_t lo = U32();
        uint64_t hi = U32();
        return lo | (hi << 32);
    }
    uint64_t mPos = 0;

private:
    const uint8_t* mView;
    uint64_t mSize;
};

// A relative path of file-name characters, as the pack tool writes them. Names that are not
// names tell of a damaged directory; blank (zeroed) stored bytes are named as such.
bool IsEntryName(const std::string& name, const uint8_t* stored)
{
    if (name.empty())
        return true; // the empty key is a valid, if odd, entry
    for (size_t i = 0; i < name.size(); ++i) {
        const uint8_t c = uint8_t(name[i]);
        if (stored[i] == 0 || c < 0x20 || c == 0x7F || std::strchr("<>:\"|?*", char(c)))
            return false;
    }
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t sep = name.find_first_of("\\/", pos);
        if (sep == std::string::npos)
            sep = name.size();
        const std::string part = name.substr(pos, sep - pos);
        if (part.empty() || part == "." || part == "..")
            return false;
        pos = sep + 1;
    }
    return true;
}

// A name from a damaged directory as it can be shown in one log line.
std::string Printable(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : name) {
        const uint8_t c = uint8_t(ch);
        if (c < 0x20 || c >= 0x7F || c == '"') {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

PakInterface* gPakInterface = new PakInterface;

PakInterfaceBase* GetPakInterface()
{
    return sPakInterfaceSlot;
}

PakFileHandle* PakInterfaceBase::OpenWide(const wchar_t*, const wchar_t*)
{
    return nullptr;
}

wchar_t* PakInterfaceBase::GetLineWide(wchar_t* buffer, int, PakFileHandle*)
{
    return buffer;
}

PakInterface::PakInterface()
{
    if (GetPakInterface() == nullptr)
        sPakInterfaceSlot = this;
}

PakInterface::~PakInterface()
{
    if (sPakInterfaceSlot == this)
        sPakInterfaceSlot = nullptr;
    for (MappedArchive& a : mArchives)
        Orvo::UnmapFile(a.mView, a.mSize);
}

std::string NormalizePakPath(const char* path)
{
    return NormalizePakPath(path, Orvo::FileCurrentDir());
}

std::string NormalizePakPath(const char* path, const std::string& currentDir)
{
    std::string out;
    if (!path)
        return out;
    const char* p = path;
    bool driveForm = ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
    if (driveForm || p[0] == '/') {
        // An absolute path inside the working folder is looked up relative to it.
        std::string prefix = currentDir + (driveForm ? "\\" : "/");
        if (StartsWithNoCaseAscii(p, prefix))
            p += prefix.size();
    }
    bool inSeparatorRun = false;
    for (size_t i = 0; p[i]; ++i) {
        char c = p[i];
        if (c == '\\' || c == '/') {
            if (!inSeparatorRun)
                out += '\\';
            inSeparatorRun = true;
            continue;
        }
        if (inSeparatorRun && c == '.' && p[i + 1] == '.') {
            if (!out.empty() && out.back() == '\\')
                out.pop_back();
            size_t prev = out.rfind('\\');
            out.resize(prev == std::string::npos ? 0 : prev + 1);
            ++i;
            continue; // the separator after ".." belongs to the same run
        }
        inSeparatorRun = false;
        out += AsciiUpper(c);
    }
    return out;
}

bool PakInterface::ReportDamage(const std::string& path, const std::string& what)
{
    const std::string line = "Archive " + path + " is damaged: " + what;
    Orvo::AppOutputDebugString(line + "\n");
    mArchiveDamage += line + "\n";
    return false;
}

bool PakInterface::AddArchive(const std::string& path)
{
    // Start-up adds the archive beside the program more than once: the same file is mapped and
    // read once, and its damage reported once. Adding it again still makes its entries the
    // ones found.
    std::error_code error;
    const std::string identity = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error).string();
    const uint64_t diskSize = error ? 0 : uint64_t(std::filesystem::file_size(identity, error));
    Orvo::FileTime writeTime = 0;
    if (!error && !identity.empty() && Orvo::FileGetWriteTime(identity, &writeTime)) {
        for (MappedArchive& a : mArchives) {
            if (a.mIdentity == identity && a.mSize == diskSize && a.mWriteTime == writeTime) {
                RegisterArchive(&a, path, false);
                return a.mReadable;
            }
        }
    }

    const uint8_t* view = nullptr;
    uint64_t fileSize = 0;
    // A missing archive is a set-up with loose files; only a damaged one is reported.
    if (!Orvo::MapFileReadOnly(path, &view, &fileSize))
        return false;
    // Records hold 32-bit offsets and sizes.
    if (fileSize > uint64_t(INT32_MAX)) {
        Orvo::UnmapFile(view, fileSize);
        return ReportDamage(path, "it is larger than 2 GB");
    }
    MappedArchive* archive = &mArchives.emplace_back();
    archive->mView = view;
    archive->mSize = fileSize;
    archive->mIdentity = error ? std::string() : identity;
    archive->mWriteTime = writeTime;
    archive->mReadable = RegisterArchive(archive, path, true);
    return archive->mReadable;
}

bool PakInterface::RegisterArchive(MappedArchive* archive, const std::string& path, bool report)
{
    const uint8_t* view = archive->mView;
    const uint64_t fileSize = archive->mSize;
    auto damage = [&](const std::string& what) { return report ? ReportDamage(path, what) : false; };

    // The archive itself stays readable through the layer under its own upper-cased path.
    PakRecord& self = mEntries[UpperAscii(path)];
    self.mArchive = archive;
    self.mName = path;
    self.mStart = 0;
    self.mSize = int32_t(fileSize);

    ViewReader in(view, fileSize);
    if (!in.Has(8))
        return damage("it is " + std::to_string(fileSize) + " bytes long, shorter than its 8-byte header");
    if (in.U32() != kPakMagic)
        return damage("it does not start with the archive signature");
    const uint32_t version = in.U32();
    if (version != kPakVersion)
        return damage("its version is " + std::to_string(version) + ", not " + std::to_string(kPakVersion));

    struct Pending {
        std::string mName;
        uint64_t mOffset;
        uint32_t mSize;
        Orvo::FileTime mTime;
    };
    std::vector<Pending> pending;
    uint64_t offset = 0;
    bool ended = false;
    bool endedOnBlank = false;
    size_t badNames = 0;
    std::string firstBadName;
    while (in.Has(1)) {
        // The pack tool writes 0 before an entry and the end flag alone; a blank (zeroed) byte
        // reads as an end flag too, so a blanked stretch would pass for a shorter directory.
        const bool blank = view[in.mPos] == 0;
        uint8_t flags = in.Byte();
        if (flags & kPakEndFlag) {
            ended = true;
            endedOnBlank = blank;
            break;
        }
        if (!in.Has(1))
            break;
        uint8_t nameLength = in.Byte();
        // A directory cut off inside an entry ends before that entry.
        if (!in.Has(uint64_t(nameLength) + 12)) {
            in.mPos = fileSize;
            break;
        }
        Pending e;
        const uint8_t* stored = view + in.mPos;
        e.mName.resize(nameLength);
        for (uint8_t i = 0; i < nameLength; ++i)
            e.mName[i] = char(in.Byte());
        if (!IsEntryName(e.mName, stored) && badNames++ == 0)
            firstBadName = "\"" + Printable(e.mName) + "\" (entry " + std::to_string(pending.size() + 1) + ")";
        e.mSize = in.U32();
        e.mTime = in.U64();
        e.mOffset = offset;
        offset += e.mSize;
        pending.push_back(std::move(e));
    }
    const uint64_t dataStart = in.mPos;
    const std::string count = std::to_string(pending.size());
    // The archive stays in use with what it still holds, but every loss is reported.
    if (!ended)
        damage("its directory is cut off after " + count + " entries");
    else if (endedOnBlank)
        damage("its directory ends at a blank (zeroed) byte after " + count + " entries");
    if (badNames)
        damage(std::to_string(badNames) + " of its " + count + " entry names are not file names (the first is " +
               firstBadName + ")");

    size_t lost = 0;
    std::string firstLost;
    for (const Pending& e : pending) {
        // Entries whose data would run past the end of the file are refused.
        uint64_t start = dataStart + e.mOffset;
        if (start > fileSize || e.mSize > fileSize - start) {
            if (lost++ == 0)
                firstLost = e.mName;
            continue;
        }
        PakRecord& r = mEntries[UpperAscii(e.mName)];
        r.mArchive = archive;
        r.mName = e.mName;
        r.mFileTime = e.mTime;
        r.mStart = int32_t(start);
        r.mSize = int32_t(e.mSize);
    }
    // The data area holds the files back to back and nothing else, so its length must be the sum
    // of the sizes. With no checksum, a wrong size cannot be told from a cut-off file, nor which
    // entry holds it: every file after a wrong size is read from the wrong place.
    const uint64_t held = fileSize - std::min(dataStart, fileSize);
    if (ended && offset != held) {
        const std::string sizes = "its files' sizes add up to " + std::to_string(offset) + " bytes, " +
                                  std::to_string(offset > held ? offset - held : held - offset) +
                                  (offset > held ? " more" : " fewer") + " than the " + std::to_string(held) +
                                  " bytes after its directory: ";
        const std::string misplaced = "a size in its directory is wrong and the files after that entry are read "
                                      "from the wrong place";
        if (offset > held)
            damage(sizes + "either the file is cut off, or " + misplaced + "; " + std::to_string(lost) + " of its " +
                   count + " files lie past its end (from " + Printable(firstLost) + " on) and are left out");
        else
            damage(sizes + "either its directory lost entries, or " + misplaced);
    } else if (lost) {
        damage(std::to_string(lost) + " of its " + count + " files lie past its end (from " + Printable(firstLost) +
               " on) and are left out");
    }
    return true;
}

PakFileHandle* PakInterface::Open(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    // Without an archive there is nothing to look up, and the lookup's path needs the working
    // folder, a system call on every open.
    if (IsReadOnlyMode(mode) && !mEntries.empty()) {
        auto it = mEntries.find(NormalizePakPath(path));
        if (it != mEntries.end()) {
            auto* h = new PakFileHandle;
            h->mRecord = &it->second;
            return h;
        }
    }
    return WrapFile(Orvo::OpenLooseFile(path, mode));
}

int PakInterface::Close(PakFileHandle* handle)
{
    if (!handle)
        return -1;
    if (handle->mFile) {
        std::fclose(handle->mFile);
    } else if (const PakRecord* record = handle->mRecord) {
        // The bytes were copied out: the entry's pages need not stay resident with the process
        // (the whole archive would, a few locations in). Read again, they come from the file.
        const MappedArchive* archive = record->mArchive;
        Orvo::ReleaseMappedPages(archive->mView, archive->mSize, uint64_t(record->mStart), uint64_t(record->mSize));
    }
    delete handle;
    return 0;
}

int PakInterface::Seek(PakFileHandle* handle, long offset, int origin)
{
    if (!handle)
        return -1;
    if (handle->mFile)
        return std::fseek(handle->mFile, offset, origin);
    int64_t pos = handle->mPos;
    int64_t size = handle->mRecord->mSize;
    // Entries are below 2 GiB, so any larger offset clamps the same way; this keeps the sum in range.
    const int64_t kLimit = int64_t(1) << 40;
    offset = long(std::clamp<int64_t>(offset, -kLimit, kLimit));
    switch (origin) {
    case SEEK_SET: pos = offset; break;
    case SEEK_CUR: pos += offset; break;
    case SEEK_END: pos = size + offset; break;
    default: break;
    }
    if (pos <= 0 || size <= 0)
        pos = 0;
    else
        pos = std::min(pos, size);
    handle->mPos = int32_t(pos);
    return 0;
}

long PakInterface::Tell(PakFileHandle* handle)
{
    if (!handle)
        return -1;
    if (handle->mFile)
        return std::ftell(handle->mFile);
    return handle->mPos;
}

int PakInterface::Read(void* buffer, int elementSize, int count, PakFileHandle* handle)
{
    if (!handle || !buffer || elementSize <= 0 || count <= 0)
        return 0;
    if (handle->mFile)
        return int(std::fread(buffer, size_t(elementSize), size_t(count), handle->mFile));
    // 64-bit product: element size times count can exceed an int.
    int64_t n = int64_t(elementSize) * int64_t(count);
    int64_t left = int64_t(handle->mRecord->mSize) - handle->mPos;
    n = std::min(n, left);
    if (n <= 0)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    const uint8_t* src = handle->mRecord->mArchive->mView + handle->mRecord->mStart + handle->mPos;
    for (int64_t i = 0; i < n; ++i)
        out[i] = src[i] ^ kPakScrambleByte;
    handle->mPos += int32_t(n);
    return int(n / elementSize);
}

int PakInterface::GetChar(PakFileHandle* handle)
{
    if (!handle)
        return -1;
    if (handle->mFile)
        return std::fgetc(handle->mFile);
    for (;;) {
        if (handle->mPos >= handle->mRecord->mSize)
            return -1;
        uint8_t c = Descramble(handle->mRecord, handle->mPos++);
        if (c != '\r')
            return c;
    }
}

int PakInterface::UngetChar(int ch, PakFileHandle* handle)
{
    if (!handle)
        return -1;
    if (handle->mFile)
        return std::ungetc(ch, handle->mFile);
    // The archive's byte is read again; the argument is not stored.
    handle->mPos = std::max(handle->mPos - 1, 0);
    return ch;
}

char* PakInterface::GetLine(char* buffer, int size, PakFileHandle* handle)
{
    if (!handle || !buffer || size <= 0)
        return nullptr;
    if (handle->mFile)
        return std::fgets(buffer, size, handle->mFile);
    if (handle->mPos >= handle->mRecord->mSize)
        return nullptr;
    int stored = 0;
    while (stored < size - 1 && handle->mPos < handle->mRecord->mSize) {
        uint8_t c = Descramble(handle->mRecord, handle->mPos++);
        if (c == '\r')
            continue;
        buffer[stored++] = char(c);
        if (c == '\n')
            break;
    }
    buffer[stored] = 0;
    return buffer;
}

int PakInterface::AtEnd(PakFileHandle* handle)
{
    if (!handle)
        return 1;
    if (handle->mFile)
        return std::feof(handle->mFile);
    return handle->mPos >= handle->mRecord->mSize;
}

bool PakInterface::FindInArchives(PakFindHandle* find, Orvo::FindData* data)
{
    const std::string& pattern = find->mPattern;
    size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false;
    const std::string tail = pattern.substr(star + 1);
    auto it = find->mLastName.empty() ? mEntries.begin() : mEntries.upper_bound(find->mLastName);
    for (; it != mEntries.end(); ++it) {
        const std::string& key = it->first;
        if (key.size() < pattern.size() - 1)
            continue;
        if (key.compare(0, star, pattern, 0, star) != 0)
            continue;
        bool matches = tail.empty() || tail == ".*" ||
                       (key.size() >= tail.size() && key.compare(key.size() - tail.size(), tail.size(), tail) == 0);
        if (!matches)
            continue;
        const PakRecord& r = it->second;
        size_t tailLength = std::min(tail.size(), key.size());
        data->dwFileAttributes = 0;
        if (key.find('\\', key.size() - tailLength) != std::string::npos)
            data->dwFileAttributes |= Orvo::kFileAttributeDirectory;
        size_t slash = r.mName.rfind('\\');
        std::string name = slash == std::string::npos ? r.mName : r.mName.substr(slash + 1);
        std::memset(data->cFileName, 0, sizeof(data->cFileName));
        std::memcpy(data->cFileName, name.data(), std::min(name.size(), sizeof(data->cFileName) - 1));
        data->nFileSizeLow = uint32_t(r.mSize);
        data->ftCreationTime = r.mFileTime;
        data->ftLastAccessTime = r.mFileTime;
        data->ftLastWriteTime = r.mFileTime;
        find->mLastName = key;
        return true;
    }
    return false;
}

PakFindHandle* PakInterface::FindFirst(const char* pattern, Orvo::FindData* data)
{
    if (!pattern || !data)
        return kPakInvalidFindHandle;
    auto* find = new PakFindHandle;
    find->mPattern = NormalizePakPath(pattern);
    if (FindInArchives(find, data))
        return find;
    find->mDiskSearchStarted = true;
    find->mDiskSearch = Orvo::FileFindFirst(find->mPattern, data);
    if (!find->mDiskSearch) {
        delete find;
        return kPakInvalidFindHandle;
    }
    return find;
}

bool PakInterface::FindNext(PakFindHandle* find, Orvo::FindData* data)
{
    if (!find || find == kPakInvalidFindHandle || !data)
        return false;
    if (find->mDiskSearchStarted)
        return find->mDiskSearch && Orvo::FileFindNext(find->mDiskSearch, data);
    if (FindInArchives(find, data))
        return true;
    // The first disk file is delivered by this call.
    find->mDiskSearchStarted = true;
    find->mDiskSearch = Orvo::FileFindFirst(find->mPattern, data);
    return find->mDiskSearch != nullptr;
}

bool PakInterface::FindEnd(PakFindHandle* find)
{
    if (!find || find == kPakInvalidFindHandle)
        return false;
    Orvo::FileFindClose(find->mDiskSearch);
    delete find;
    return true;
}

PakFileHandle* PakOpen(const char* path, const char* mode)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->Open(path, mode);
    return WrapFile(Orvo::OpenLooseFile(path, mode));
}

int PakClose(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->Close(handle);
    if (!handle)
        return -1;
    int result = handle->mFile ? std::fclose(handle->mFile) : 0;
    delete handle;
    return result;
}

int PakSeek(PakFileHandle* handle, long offset, int origin)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->Seek(handle, offset, origin);
    return handle && handle->mFile ? std::fseek(handle->mFile, offset, origin) : -1;
}

long PakTell(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->Tell(handle);
    return handle && handle->mFile ? std::ftell(handle->mFile) : -1;
}

int PakRead(void* buffer, int elementSize, int count, PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->Read(buffer, elementSize, count, handle);
    if (!handle || !handle->mFile || !buffer || elementSize <= 0 || count <= 0)
        return 0;
    return int(std::fread(buffer, size_t(elementSize), size_t(count), handle->mFile));
}

int PakGetChar(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->GetChar(handle);
    return handle && handle->mFile ? std::fgetc(handle->mFile) : -1;
}

int PakUngetChar(int ch, PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->UngetChar(ch, handle);
    return handle && handle->mFile ? std::ungetc(ch, handle->mFile) : -1;
}

int PakAtEnd(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->AtEnd(handle);
    return handle && handle->mFile ? std::feof(handle->mFile) : 1;
}
