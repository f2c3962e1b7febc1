/*
 * File access for paths that may use backslashes or differ in letter case from the names on disk.
 * Most calls only turn the slashes; OpenLooseFile for reading and FileFindFirst also go through
 * ResolveLoosePath, which looks up each missing component in its folder. A search is opened by
 * FileFindFirst, advanced by FileFindNext and released by FileFindClose. FileReplaceDurably writes
 * a temporary file, syncs it, renames it and syncs the folder, in that order. Times pass through
 * ToFileTime and back as 100-nanosecond ticks.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace Orvo {

namespace {

std::string ToSlashes(const std::string& path)
{
    std::string out = path;
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

// Folds A to Z only and ignores the locale, so bytes of UTF-8 names compare exactly.
char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// On a mismatch after a '*', the star takes one more character and matching restarts behind it.
// For "*.wav" and "a.b.wav" the first dot matches, 'w' against 'b' fails, and the star grows until
// it holds "a.b". Only the latest star needs remembering, since an earlier one taking more could
// not help.
bool WildMatch(const char* pat, const char* name)
{
    // Iterative '*' matching with one back-track point.
    const char* starPat = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pat == '*') {
            starPat = pat++;
            starName = name;
        } else if (*pat == '?' || (*pat && AsciiLower(*pat) == AsciiLower(*name))) {
            ++pat;
            ++name;
        } else if (starPat) {
            pat = starPat + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so what remains of the pattern may only be stars, which match nothing.
    while (*pat == '*')
        ++pat;
    return *pat == 0;
}

bool PatternMatches(const std::string& pattern, const char* name)
{
    // "*.*" means every name, as on Windows; WildMatch alone would refuse names without a dot.
    if (pattern == "*.*" || pattern == "*")
        return true;
    return WildMatch(pattern.c_str(), name);
}

// Counts 100-nanosecond ticks, 10,000,000 to the second, then shifts from the Unix epoch to the
// FileTime one. FileSetWriteTime does the reverse.
FileTime ToFileTime(const struct timespec& ts)
{
    int64_t t = int64_t(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
    return FileTime(t + int64_t(kFileTimeUnixEpoch));
}

void FillFindData(const std::string& fullPath, const char* name, const struct stat& st, FindData* data)
{
    *data = FindData();
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? kFileAttributeDirectory : kFileAttributeNormal;
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    data->ftCreationTime = data->ftLastWriteTime;
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : uint64_t(st.st_size);
    // The 64-bit size is split into halves: 5 GiB gives high 1 and low 0x40000000.
    data->nFileSizeLow = uint32_t(size);
    data->nFileSizeHigh = uint32_t(size >> 32);
    std::strncpy(data->cFileName, name, sizeof(data->cFileName) - 1);
    (void)fullPath;
}

// A '+' allows writing, so "r+" does not count as reading and gets no case-insensitive lookup.
bool IsReadMode(const char* mode)
{
    return mode && mode[0] == 'r' && !std::strchr(mode, '+');
}

} // namespace

// State of one search, owned by the caller from a successful FileFindFirst until FileFindClose.
struct FileSearch {
    DIR* mDir = nullptr;
    std::string mFolder; // with trailing '/', or empty for the working folder
    std::string mPattern;
};

bool MapFileReadOnly(const std::string& path, const uint8_t** view, uint64_t* size)
{
    *view = nullptr;
    *size = 0;
    int fd = ::open(ToSlashes(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    // Folders, pipes and devices are refused, as only a regular file has a size that can be mapped
    // whole.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // mmap rejects a length of zero, so an empty file succeeds with a null view and size 0.
    // Callers must tell failure by the return value, not by the view.
    if (st.st_size == 0) {
        ::close(fd);
        return true;
    }
    void* p = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd); // the mapping keeps the file referenced
    if (p == MAP_FAILED)
        return false;
    *view = static_cast<const uint8_t*>(p);
    *size = uint64_t(st.st_size);
    return true;
}

// Lets the system drop the resident pages of a range while the mapping stays valid; a later read
// brings them in again.
void ReleaseMappedPages(const uint8_t* view, uint64_t size, uint64_t offset, uint64_t length)
{
    if (!view || offset >= size || length == 0)
        return;
    const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, so it is rounded down. The length is clamped before it
    // is added, which keeps the sum from wrapping. With 4096-byte pages, size 10000, offset 5000
    // and length 9000, first is 4096 and end is 10000.
    const uint64_t first = offset / page * page;
    const uint64_t end = std::min(size, offset + std::min(length, size - offset));
    // Never written (PROT_READ): dropping the pages loses nothing, the file gives them back.
    madvise(const_cast<uint8_t*>(view) + first, size_t(end - first), MADV_DONTNEED);
}

void UnmapFile(const uint8_t* view, uint64_t size)
{
    // Accepts the null view of an empty file. size must be the one MapFileReadOnly gave, or part
    // of the mapping stays behind.
    if (view && size)
        ::munmap(const_cast<uint8_t*>(view), size_t(size));
}

// Rebuilds the path one component at a time, keeping the given spelling where it exists and
// otherwise taking the first entry that differs only in ASCII case. "Data\Snd\A.wav" becomes
// "data/snd/a.wav" when that is what the disk holds. A component that is not found, and all after
// it, is copied as given, so the result may name nothing. A trailing slash is kept.
std::string ResolveLoosePath(const std::string& path)
{
    std::string in = ToSlashes(path);
    std::string out;
    size_t pos = 0;
    if (!in.empty() && in[0] == '/') {
        out.push_back('/'); // a plain assignment of "/" trips a false -Wrestrict in GCC 12
        pos = 1;
    }
    bool lost = false; // once a component is missing the rest cannot be resolved
    while (pos <= in.size()) {
        size_t slash = in.find('/', pos);
        std::string comp = in.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (!comp.empty() && comp != "." && comp != ".." && !lost) {
            std::string candidate = out + comp;
            struct stat st;
            // The exact name wins, which saves a folder scan and settles the choice when two names
            // differ only in case.
            if (::lstat(candidate.c_str(), &st) != 0) {
                std::string folder = out.empty() ? "." : out;
                DIR* d = ::opendir(folder.c_str());
                bool found = false;
                if (d) {
                    while (struct dirent* e = ::readdir(d)) {
                        if (EqualNoCase(comp, e->d_name)) {
                            comp = e->d_name;
                            found = true;
                            break;
                        }
                    }
                    ::closedir(d);
                }
                if (!found)
                    lost = true;
            }
        }
        out += comp;
        if (slash == std::string::npos)
            break;
        out += '/';
        pos = slash + 1;
    }
    return out;
}

std::FILE* OpenLooseFile(const char* path, const char* mode)
{
    if (!path || !mode)
        return nullptr;
    // Writing modes take the name as spelled apart from its slashes, so they can create a file
    // whose case variant already exists.
    if (!IsReadMode(mode))
        return std::fopen(ToSlashes(path).c_str(), mode);
    if (std::FILE* f = std::fopen(path, mode))
        return f;
    std::string resolved = ResolveLoosePath(path);
    // An unchanged path has just failed to open, so a second try is pointless.
    if (resolved == path)
        return nullptr;
    return std::fopen(resolved.c_str(), mode);
}

// Only the folder part is resolved against the disk; the last component is the pattern. The first
// match is already in data on return, so callers handle it before calling FileFindNext. Null
// covers both a folder that cannot be opened and one without a match.
FileSearch* FileFindFirst(const std::string& pattern, FindData* data)
{
    std::string p = ToSlashes(pattern);
    size_t slash = p.rfind('/');
    auto* search = new FileSearch;
    if (slash != std::string::npos) {
        search->mFolder = ResolveLoosePath(p.substr(0, slash + 1));
        search->mPattern = p.substr(slash + 1);
    } else {
        search->mPattern = p;
    }
    search->mDir = ::opendir(search->mFolder.empty() ? "." : search->mFolder.c_str());
    if (!search->mDir || !FileFindNext(search, data)) {
        FileFindClose(search);
        return nullptr;
    }
    return search;
}

bool FileFindNext(FileSearch* search, FindData* data)
{
    if (!search || !search->mDir)
        return false;
    // Entries come in the order readdir gives them, unsorted, and "." and ".." are reported when
    // the pattern fits them.
    while (struct dirent* e = ::readdir(search->mDir)) {
        if (!PatternMatches(search->mPattern, e->d_name))
            continue;
        std::string full = search->mFolder + e->d_name;
        struct stat st;
        // An entry that cannot be examined, such as a link to nothing or a file just deleted, is
        // skipped and does not end the search.
        if (::stat(full.c_str(), &st) != 0)
            continue;
        FillFindData(full, e->d_name, st, data);
        return true;
    }
    return false;
}

void FileFindClose(FileSearch* search)
{
    if (!search)
        return;
    if (search->mDir)
        ::closedir(search->mDir);
    delete search;
}

namespace {

// fflush hands the C library's buffer to the kernel and fsync pushes it on to the disk, so the
// order matters. An fsync interrupted by a signal is repeated.
bool FileSyncToDisk(std::FILE* file)
{
    if (!file || std::fflush(file) != 0)
        return false;
    int rc;
    do
        rc = ::fsync(::fileno(file));
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// A rename changes the folder, not the file, so the folder needs its own sync for the new name to
// survive a power loss.
bool FolderSyncToDisk(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    // Some file systems cannot sync a folder; the rename is still as durable as they allow.
    const bool ok = rc == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);
    return ok;
}

// "a/b/c" gives "a/b", "/a" gives "/", and a bare name gives the working folder.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

// Readers see either the old content or the new, never a part, because the rename swaps the name
// in one step. The temporary file sits beside the target to stay on the same file system, which
// rename requires. If only the last folder sync fails, the result is false although path already
// holds the new data.
bool FileReplaceDurably(const std::string& path, const void* data, size_t size, std::string* error)
{
    const std::string temp = path + ".tmp";
    auto fail = [error](const std::string& what) {
        if (error)
            *error = what + ": " + std::strerror(errno);
        return false;
    };
    errno = 0;
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return fail("cannot create " + temp);
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // The data must be on the disk before the new name points at it, or a power loss can
    // leave an empty file under the final name.
    ok = ok && FileSyncToDisk(f);
    // fclose comes first in the expression so that the file is closed even after a failed write;
    // its own failure counts too.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        // remove can change errno, so the cause is saved for the message fail builds from it.
        const int saved = errno;
        std::remove(temp.c_str());
        errno = saved;
        return fail("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        std::remove(temp.c_str());
        errno = saved;
        return fail("cannot replace " + path);
    }
    if (!FolderSyncToDisk(FolderOf(path)))
        return fail("cannot push the folder of " + path + " to the disk");
    return true;
}

bool FileRenameDurably(const std::string& from, const std::string& to)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
        return false;
    // The result is ignored: the rename has already happened, so true means the file has its new
    // name, not that the disk confirmed it.
    FolderSyncToDisk(FolderOf(to));
    return true;
}

bool FileDelete(const std::string& path)
{
    return ::unlink(ToSlashes(path).c_str()) == 0;
}

bool FileRemoveDir(const std::string& path)
{
    // rmdir removes only an empty folder.
    return ::rmdir(ToSlashes(path).c_str()) == 0;
}

bool FileMakeDir(const std::string& path)
{
    // Makes one level only, and fails if the name already exists. The process umask narrows the
    // 0777.
    return ::mkdir(ToSlashes(path).c_str(), 0777) == 0;
}

std::string FileCurrentDir()
{
    char buf[PATH_MAX];
    if (!::getcwd(buf, sizeof buf))
        return std::string();
    return buf;
}

bool FileSetCurrentDir(const std::string& path)
{
    // Changes the working folder of the whole process, so relative paths everywhere resolve
    // differently afterwards.
    return ::chdir(ToSlashes(path).c_str()) == 0;
}

bool FileGetWriteTime(const std::string& path, FileTime* time)
{
    struct stat st;
    if (::stat(ToSlashes(path).c_str(), &st) != 0)
        return false;
    *time = ToFileTime(st.st_mtim);
    return true;
}

bool FileSetWriteTime(const std::string& path, FileTime time)
{
    int64_t t = int64_t(time) - int64_t(kFileTimeUnixEpoch);
    struct timespec ts[2];
    ts[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is; only the second entry, the write time, is set.
    ts[0].tv_nsec = UTIME_OMIT;
    int64_t sec = t / 10000000;
    int64_t rem = t % 10000000;
    // Division rounds toward zero, but tv_nsec may not be negative, so times before 1970 borrow a
    // second. For t = -1, sec 0 and rem -1 become sec -1 and rem 9999999, or 999999900
    // nanoseconds.
    if (rem < 0) {
        rem += 10000000;
        --sec;
    }
    ts[1].tv_sec = time_t(sec);
    ts[1].tv_nsec = long(rem * 100);
    return ::utimensat(AT_FDCWD, ToSlashes(path).c_str(), ts, 0) == 0;
}

// Adds read and write for group and others, and walks down through folders. Existing bits are
// kept: a file with 0644 becomes 0666, a folder with 0755 becomes 0777.
bool FileGrantUsersAccess(const std::string& path)
{
    std::string p = ToSlashes(path);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0)
        return false;
    mode_t add = S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    // A folder needs the execute bit to be entered; files do not gain it.
    if (S_ISDIR(st.st_mode))
        add |= S_IXGRP | S_IXOTH;
    if (::chmod(p.c_str(), st.st_mode | add) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return true;
    bool ok = true;
    if (DIR* d = ::opendir(p.c_str())) {
        while (struct dirent* e = ::readdir(d)) {
            // Following "." or ".." would recurse without end or climb out of the tree.
            if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
                continue;
            // A failed entry is remembered, but the rest are still processed.
            if (!FileGrantUsersAccess(p + "/" + e->d_name))
                ok = false;
        }
        ::closedir(d);
    }
    return ok;
}

} // namespace Orvo
