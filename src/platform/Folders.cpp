/*
 * Works out the program's data and executable folders from environment variables, the password
 * database and /proc, then maps Windows folder ids onto them. Nothing is cached, so a changed
 * variable counts from the next call. A folder that cannot be determined comes back as an empty
 * string, which SHGetFolderPathA turns into false.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace Orvo::Platform {

namespace {

std::string Home()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "";
}

std::string StripTrailingSlash(std::string path)
{
    // A lone "/" stays, since an empty string would mean "not found" to the callers.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string UserDataFolder()
{
    // Only absolute values count, as the base-directory rules say.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return StripTrailingSlash(data);
    const std::string home = Home();
    return home.empty() ? std::string() : StripTrailingSlash(home) + "/.local/share";
}

std::string CommonDataFolder()
{
    if (const char* data = std::getenv("ORVO_COMMON_DATA_HOME"); data && data[0] == '/')
        return StripTrailingSlash(data);
    return UserDataFolder();
}

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long path silently, so a result that fills the whole buffer counts as a
    // failure.
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return "";
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string ProgramFolder()
{
    const std::string exe = ExecutablePath();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return "";
    // For "/game" the slash is at 0 and the folder is the root itself.
    return slash == 0 ? "/" : exe.substr(0, slash);
}

} // namespace Orvo::Platform

bool SHGetFolderPathA(int csidl, std::string& path)
{
    path.clear();
    switch (csidl) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        path = Orvo::Platform::UserDataFolder();
        break;
    case CSIDL_COMMON_APPDATA:
        path = Orvo::Platform::CommonDataFolder();
        break;
    default:
        return false;
    }
    return !path.empty();
}
