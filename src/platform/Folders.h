// The folders the program keeps its files in. The per-user data folder is $XDG_DATA_HOME
// (default ~/.local/share); the all-users data folder is $ORVO_COMMON_DATA_HOME when set and
// otherwise the same per-user folder, since a game has no shared writable folder here. The
// program folder is the folder of the running executable.
#pragma once

#include <string>

constexpr int CSIDL_APPDATA = 0x1A;
constexpr int CSIDL_LOCAL_APPDATA = 0x1C;
constexpr int CSIDL_COMMON_APPDATA = 0x23;

// The folder without a trailing separator; false (path left empty) for unknown ids.
bool SHGetFolderPathA(int csidl, std::string& path);

namespace Orvo::Platform {

std::string UserDataFolder();
std::string CommonDataFolder();
// The executable's full path and its folder (no trailing separator).
std::string ExecutablePath();
std::string ProgramFolder();

} // namespace Orvo::Platform
