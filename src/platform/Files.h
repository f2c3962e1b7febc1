// File-system calls behind the archive file layer and the path helpers: read-only mapping of a
// whole file, wildcard directory search, file times, deletion and the case-insensitive lookup of
// loose asset files. Paths may use '\' or '/' as separators.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Orvo {

// 100-nanosecond intervals since 1 January 1601 UTC, as the archive format stores them.
using FileTime = uint64_t;
constexpr FileTime kFileTimeUnixEpoch = 116444736000000000ULL;

constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;

// One directory entry as a search delivers it.
struct FindData {
    uint32_t dwFileAttributes = 0;
    FileTime ftCreationTime = 0;
    FileTime ftLastAccessTime = 0;
    FileTime ftLastWriteTime = 0;
    uint32_t nFileSizeHigh = 0;
    uint32_t nFileSizeLow = 0;
    char cFileName[260] = {};
};

struct FileSearch;

// Maps the whole file read-only. False when it cannot be opened or mapped; an empty file maps to
// a null view of size 0.
bool MapFileReadOnly(const std::string& path, const uint8_t** view, uint64_t* size);
void UnmapFile(const uint8_t* view, uint64_t size);
// Lets the pages of a read-only mapping that cover [offset, offset + length) go from the
// process's resident memory; they stay mapped and are read from the file again when touched.
void ReleaseMappedPages(const uint8_t* view, uint64_t size, uint64_t offset, uint64_t length);

// Starts a search for the entries matching the pattern's last component ('*' and '?', case
// ignored; "*.*" matches every name); the folder part is resolved without regard to case.
// Like the Windows search, "*.*" also lists "." and "..", so an empty folder still has a
// search. Null when nothing matches.
FileSearch* FileFindFirst(const std::string& pattern, FindData* data);
bool FileFindNext(FileSearch* search, FindData* data);
void FileFindClose(FileSearch* search);

// Opens a file like fopen. A read-mode open that fails as given is retried with '\' turned into
// '/' and every path component matched without regard to case; other modes only translate the
// separators.
std::FILE* OpenLooseFile(const char* path, const char* mode);

// The path with '\' turned into '/' and each existing component replaced by the entry of the
// same name regardless of case; components that do not exist are kept as given.
std::string ResolveLoosePath(const std::string& path);

bool FileDelete(const std::string& path);

// Replaces the file's contents so that even a crash or a power loss leaves either the old or
// the new file: the bytes go to path + ".tmp", which is pushed to the disk, renamed over path,
// and the folder's new entry is pushed to the disk too. On a failure before the rename the
// temporary file is removed and the old file is untouched; false on any failure, with the
// system's reason in *error when given.
bool FileReplaceDurably(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
// Renames a file and pushes the folder's entries to the disk.
bool FileRenameDurably(const std::string& from, const std::string& to);
bool FileRemoveDir(const std::string& path);
bool FileMakeDir(const std::string& path);
std::string FileCurrentDir();
bool FileSetCurrentDir(const std::string& path);

// Last-write time of a file or folder; false when it does not exist.
bool FileGetWriteTime(const std::string& path, FileTime* time);
bool FileSetWriteTime(const std::string& path, FileTime time);

// Gives group and others read and write access (and search access to folders), recursively.
bool FileGrantUsersAccess(const std::string& path);

} // namespace Orvo
