/*
 * Answers fixed system-version questions and looks up paths through the platform layer's file
 * search, closing each successful search before returning.
 */
#include "app/System.h"

#include "platform/Files.h"

namespace Orvo {

bool IsWindows9x()
{
    return false;
}

bool IsVistaOrLater()
{
    return true;
}

int64_t GetFileDate(const std::string& path)
{
    FindData data;
    FileSearch* search = FileFindFirst(path, &data);
    if (!search)
        return 0;
    FileFindClose(search);
    // File times count 100-nanosecond steps, so after the shift to the 1970 epoch 10,000,000 of
    // them make one second.
    return (int64_t(data.ftLastWriteTime) - int64_t(kFileTimeUnixEpoch)) / 10000000;
}

bool PathExists(const std::string& path)
{
    FindData data;
    FileSearch* search = FileFindFirst(path, &data);
    if (!search)
        return false;
    FileFindClose(search);
    return true;
}

bool GrantUsersAccess(const std::string& path)
{
    return FileGrantUsersAccess(path);
}

} // namespace Orvo
