// Operating-system version tests and a few file-system queries.
#pragma once

#include <cstdint>
#include <string>

namespace Orvo {

// The system behaves as a current Windows would: never 9x, always Vista or later.
bool IsWindows9x();
bool IsVistaOrLater();

// Last-write time in seconds since 1 January 1970 UTC; 0 when the path is not found.
int64_t GetFileDate(const std::string& path);
bool PathExists(const std::string& path);
// Lets other local users read and modify the file or folder and everything below it.
bool GrantUsersAccess(const std::string& path);

} // namespace Orvo
