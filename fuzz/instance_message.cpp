// What a second instance sends the first: the bytes go over the first instance's socket as a
// peer would write them, and the first instance takes its pending connections as its message
// pump does. Only the bare registered name may bring a window forward.
#include "platform/NamedObjects.h"
#include "platform/PlatformState.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char kName[] = "NotifyFuzz";

// A runtime folder of this process's own, so that the name is its alone and runs side by side
// do not answer each other.
bool Listening()
{
    static const bool listening = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "orvo-fuzz-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return false;
        static const std::string kept = folder;
        std::atexit([] { std::filesystem::remove_all(kept); });
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        RegisterWindowMessageA(kName);
        return Orvo::Platform::Testing::IsFirstInstanceListener(kName);
    }();
    return listening;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!Listening())
        return 0;
    Orvo::Platform::Testing::SendRawToFirstInstance(kName, std::string(reinterpret_cast<const char*>(data), size));
    Orvo::Platform::Detail::PollNotifyListeners();
    return 0;
}
