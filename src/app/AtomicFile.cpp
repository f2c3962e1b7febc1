/*
 * Keeps stored files recoverable: saving hands the bytes to the platform's durable replace,
 * loading collects a file chunk by chunk, and a file the caller found unreadable is renamed to a
 * free name. Both outcomes of that rename are logged.
 */
#include "app/AtomicFile.h"

#include "app/AppSystem.h"
#include "platform/Files.h"

#include <cstdio>

namespace Orvo {

namespace {

bool Exists(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

bool WriteFileThroughTemp(const std::string& path, const void* data, size_t size, std::string* error)
{
    return FileReplaceDurably(path, data, size, error);
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    unsigned char chunk[4096];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof(chunk), f);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof(chunk)) {
            // A short read means either end of file or an error, and only ferror tells them apart.
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    return ok;
}

std::string KeepDamagedFileAside(const std::string& path, const std::string& reason)
{
    std::string aside;
    // The first try carries no number, so names run .damaged, .damaged2 up to .damaged999; if all
    // are taken, nothing is renamed.
    for (int n = 1; n < 1000; ++n) {
        std::string candidate = path + ".damaged" + (n > 1 ? std::to_string(n) : "");
        if (!Exists(candidate)) {
            aside = candidate;
            break;
        }
    }
    if (!aside.empty() && FileRenameDurably(path, aside)) {
        AppOutputDebugString(path + " is damaged (" + reason + "); kept as " + aside + "\n");
        return aside;
    }
    AppOutputDebugString(path + " is damaged (" + reason + ") and could not be moved aside\n");
    return "";
}

} // namespace Orvo
