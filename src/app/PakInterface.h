// The archive-aware file layer. Every asset file is opened through the free Pak* functions, which
// look into the added archives first ("main.pak") and fall back to loose files.
#pragma once

#include "platform/Files.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>

// Every byte of an archive, header included, is stored XORed with this value.
constexpr uint8_t kPakScrambleByte = 0xF7;
constexpr uint32_t kPakMagic = 0xBAC04AC0;
constexpr uint32_t kPakVersion = 0;
constexpr uint8_t kPakEndFlag = 0x80;

struct MappedArchive {
    const uint8_t* mView = nullptr;
    uint64_t mSize = 0;
    // What tells the same file when it is added again: its canonical path ("" when it could
    // not be found) and its write time.
    std::string mIdentity;
    Orvo::FileTime mWriteTime = 0;
    bool mReadable = false; // what adding it returned
};

struct PakRecord {
    MappedArchive* mArchive = nullptr;
    std::string mName;
    Orvo::FileTime mFileTime = 0;
    int32_t mStart = 0;
    int32_t mSize = 0;
};

struct PakFileHandle {
    PakRecord* mRecord = nullptr; // null for a loose file
    int32_t mPos = 0;
    std::FILE* mFile = nullptr; // null for an archive entry
};

struct PakFindHandle {
    Orvo::FileSearch* mDiskSearch = nullptr; // null while archive entries are listed
    bool mDiskSearchStarted = false;
    std::string mLastName;
    std::string mPattern;
};

// Returned by FindFirst when nothing matches.
inline PakFindHandle* const kPakInvalidFindHandle = reinterpret_cast<PakFindHandle*>(~uintptr_t(0));

class PakInterfaceBase {
public:
    virtual PakFileHandle* OpenWide(const wchar_t* path, const wchar_t* mode);
    virtual PakFileHandle* Open(const char* path, const char* mode) = 0;
    virtual int Close(PakFileHandle* handle) = 0;
    virtual int Seek(PakFileHandle* handle, long offset, int origin) = 0;
    virtual long Tell(PakFileHandle* handle) = 0;
    virtual int Read(void* buffer, int elementSize, int count, PakFileHandle* handle) = 0;
    virtual int GetChar(PakFileHandle* handle) = 0;
    virtual int UngetChar(int ch, PakFileHandle* handle) = 0;
    virtual wchar_t* GetLineWide(wchar_t* buffer, int size, PakFileHandle* handle);
    virtual char* GetLine(char* buffer, int size, PakFileHandle* handle) = 0;
    virtual int AtEnd(PakFileHandle* handle) = 0;
    virtual PakFindHandle* FindFirst(const char* pattern, Orvo::FindData* data) = 0;
    virtual bool FindNext(PakFindHandle* find, Orvo::FindData* data) = 0;
    virtual bool FindEnd(PakFindHandle* find) = 0;

protected:
    // Not deleted through the base: the published interface lives for the whole process.
    ~PakInterfaceBase() = default;
};

class PakInterface : public PakInterfaceBase {
public:
    PakInterface();
    virtual ~PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // False when the file cannot be mapped or is not a readable archive; a damaged archive
    // (and one that loads but lost entries to damage) is logged with its path and what is
    // wrong, and the text is kept for ArchiveDamage().
    bool AddArchive(const std::string& path);
    // One line per damaged archive added so far ("" when none): for error messages about
    // files that should have come from them.
    const std::string& ArchiveDamage() const { return mArchiveDamage; }

    PakFileHandle* Open(const char* path, const char* mode) override;
    int Close(PakFileHandle* handle) override;
    int Seek(PakFileHandle* handle, long offset, int origin) override;
    long Tell(PakFileHandle* handle) override;
    int Read(void* buffer, int elementSize, int count, PakFileHandle* handle) override;
    int GetChar(PakFileHandle* handle) override;
    int UngetChar(int ch, PakFileHandle* handle) override;
    char* GetLine(char* buffer, int size, PakFileHandle* handle) override;
    int AtEnd(PakFileHandle* handle) override;
    PakFindHandle* FindFirst(const char* pattern, Orvo::FindData* data) override;
    bool FindNext(PakFindHandle* find, Orvo::FindData* data) override;
    bool FindEnd(PakFindHandle* find) override;

    std::list<MappedArchive> mArchives;
    std::map<std::string, PakRecord> mEntries;

private:
    bool FindInArchives(PakFindHandle* find, Orvo::FindData* data);
    bool ReportDamage(const std::string& path, const std::string& what);
    // Registers the archive's own record and its directory's entries; damage is reported when
    // asked. False when it is not a readable archive.
    bool RegisterArchive(MappedArchive* archive, const std::string& path, bool report);

    std::string mArchiveDamage;
};

// The lookup form of a path: relative to the working folder when it starts with it, separators
// folded to one '\', leading ".." components resolved, upper-cased.
std::string NormalizePakPath(const char* path);
// The same against a given working folder.
std::string NormalizePakPath(const char* path, const std::string& currentDir);

// The interface published for the whole process, or null before one is constructed.
PakInterfaceBase* GetPakInterface();
// The interface constructed at start-up; never destroyed.
extern PakInterface* gPakInterface;

PakFileHandle* PakOpen(const char* path, const char* mode);
int PakClose(PakFileHandle* handle);
int PakSeek(PakFileHandle* handle, long offset, int origin);
long PakTell(PakFileHandle* handle);
int PakRead(void* buffer, int elementSize, int count, PakFileHandle* handle);
int PakGetChar(PakFileHandle* handle);
int PakUngetChar(int ch, PakFileHandle* handle);
int PakAtEnd(PakFileHandle* handle);
