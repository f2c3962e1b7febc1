/*
 * Path helpers that take both '\' and '/' as separators, plus folder creation and deletion through
 * the platform's file calls. The splitting and joining helpers work on the text alone and never
 * check the disk. GetFullPath passes the working folder to ResolvePath as its base. The app data
 * folder is the only state kept between calls.
 */
#include "app/Paths.h"

#include "app/System.h"
#include "platform/Files.h"

namespace Orvo {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

std::string sAppDataFolder;

} // namespace

std::string GetFileName(const std::string& path, bool noExtension)
{
    size_t sep = path.find_last_of("\\/");
    size_t start = sep == std::string::npos ? 0 : sep + 1;
    if (noExtension) {
        size_t dot = path.rfind('.');
        // A dot before the last separator belongs to a folder: "maps.v2/level" has its dot at 4
        // and its separator at 7, so "level" comes back whole.
        if (dot != std::string::npos && (sep == std::string::npos || dot > sep))
            return path.substr(start, dot - start);
    }
    return path.substr(start);
}

std::string GetFileDir(const std::string& path, bool withSlash)
{
    size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos)
        return std::string();
    return path.substr(0, withSlash ? sep + 1 : sep);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    // An empty path stays empty, since adding a separator would turn it into the root.
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + (backslash ? '\\' : '/');
}

std::string GetCurrentDir()
{
    return FileCurrentDir();
}

// Resolves only the leading "." and ".." components, each followed by a separator: "..\a.txt"
// against "C:\x\y" gives "C:\x\a.txt".
std::string ResolvePath(const std::string& relativePath, const std::string& baseDir)
{
    if (relativePath.size() >= 2 && relativePath[1] == ':')
        return relativePath;
    char s = '/';
    if (relativePath.find('\\') != std::string::npos || baseDir.find('\\') != std::string::npos)
        s = '\\';
    std::string drive;
    std::string base = baseDir;
    if (base.size() >= 2 && base[1] == ':') {
        drive = base.substr(0, 2);
        base = base.substr(2);
    }
    if (!base.empty() && !IsSeparator(base.back()))
        base += s;
    std::string rel = relativePath;
    while (!base.empty()) {
        size_t sep = rel.find_first_of("\\/");
        if (sep == std::string::npos)
            break;
        std::string component = rel.substr(0, sep);
        rel = rel.substr(sep + 1);
        if (component == "..") {
            // The base always ends in a separator here; find the component before it.
            size_t prev = base.size() >= 2 ? base.find_last_of("\\/", base.size() - 2) : std::string::npos;
            size_t start = prev == std::string::npos ? 0 : prev + 1;
            std::string last = base.substr(start, base.size() - 1 - start);
            // One ".." cannot cancel another: base "../" with "../a" grows to "../../a".
            if (last == "..") {
                base += "..";
                base += s;
            } else {
                base.erase(start);
            }
        } else if (component == ".") {
        } else if (component.empty()) {
            // A leading separator drops the base but keeps its drive: "\b.txt" against "C:\x"
            // gives "C:\b.txt".
            base = std::string(1, s);
            break;
        } else {
            base += component;
            base += s;
            break;
        }
    }
    std::string result = drive + base + rel;
    for (char& c : result)
        if (IsSeparator(c))
            c = s;
    return result;
}

std::string GetFullPath(const std::string& path)
{
    return ResolvePath(path, GetCurrentDir());
}

void CreateDirectories(const std::string& path)
{
    // Parents come first: "a/b/c" makes "a", then "a/b", then the whole path after the loop. Index
    // 0 is skipped because its prefix is empty.
    for (size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i]) && i > 0)
            FileMakeDir(path.substr(0, i));
    FileMakeDir(path);
}

bool DeleteTree(const std::string& path)
{
    // Refuses an empty path and a bare "/".
    if (path.size() < 2)
        return false;
    std::string folder = AddTrailingSlash(path, true);
    FindData data;
    FileSearch* search = FileFindFirst(folder + "*.*", &data);
    if (!search)
        return false;
    bool result = true;
    do {
        std::string name = data.cFileName;
        // Descending into these would revisit the same folder or climb into its parent.
        if (name == "." || name == "..")
            continue;
        if (data.dwFileAttributes & kFileAttributeDirectory) {
            // A failure is remembered, but the remaining entries are still tried.
            if (!DeleteTree(folder + name))
                result = false;
        } else if (!FileDelete(folder + name)) {
            result = false;
        }
    } while (FileFindNext(search, &data));
    FileFindClose(search);
    if (!FileRemoveDir(path))
        result = false;
    return result;
}

void SetAppDataFolder(const std::string& path)
{
    // Before Vista the stored folder is left untouched, so it stays empty.
    if (!IsVistaOrLater())
        return;
    sAppDataFolder = path.empty() || IsSeparator(path.back()) ? path : path + '/';
}

std::string GetAppDataFolder()
{
    return sAppDataFolder;
}

} // namespace Orvo
