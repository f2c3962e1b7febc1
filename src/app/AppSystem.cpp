#include "app/AppSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/NamedObjects.h"

namespace Orvo {

namespace {

std::mutex gCommandLineLock;
std::string gCommandLine;

} // namespace

std::string AppProgramFolder()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::filesystem::current_path(error).string();
    return exe.parent_path().string();
}

std::string AppUserDataFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return data;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share";
    return ".";
}

std::string AppProcessCommandLine()
{
    std::lock_guard<std::mutex> lock(gCommandLineLock);
    return gCommandLine;
}

void AppSetProcessCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (i > 0)
            line += ' ';
        if (i == 0 && (arg.find(' ') != std::string::npos || arg.empty()))
            line += '"' + arg + '"';
        else
            line += arg;
    }
    std::lock_guard<std::mutex> lock(gCommandLineLock);
    gCommandLine = line;
}

int AppMessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags)
{
    (void)owner;
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return (flags & MB_YESNO) ? IDNO : IDOK;
}

void AppOutputDebugString(const std::string& text)
{
    std::fputs(text.c_str(), stderr);
}

HANDLE AppCreateMutex(const std::string& name, bool& alreadyExists)
{
    HANDLE mutex = CreateMutexA(nullptr, true, name.c_str());
    alreadyExists = GetLastError() == static_cast<DWORD>(ERROR_ALREADY_EXISTS);
    return mutex;
}

void AppCloseMutex(HANDLE mutex)
{
    CloseHandle(mutex);
}

UINT AppRegisterWindowMessage(const std::string& name)
{
    return RegisterClipboardFormatA(name.c_str());
}

bool AppOpenDocument(const std::string& target)
{
    (void)target;
    return false;
}

void AppEraseRegistryValue(const std::string& keyPath, const std::string& valueName)
{
    (void)keyPath, (void)valueName;
}

void AppRaiseCrash()
{
    volatile int* nowhere = nullptr;
    *nowhere = 0;
    std::abort();
}

} // namespace Orvo
