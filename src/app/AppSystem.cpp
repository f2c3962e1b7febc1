/*
 * Turns the application's requests for system services into Win32-style platform calls, converting
 * between std::string and C strings, handles and result codes. The functions keep no state of
 * their own here. Opening a document reports only whether the launch was accepted; how it ended is
 * asked later, by the same target text.
 */
#include "app/AppSystem.h"

#include <csignal>
#include <cstdlib>

#include "platform/Folders.h"
#include "platform/NamedObjects.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Threads.h"
#include "platform/WinMessages.h"

namespace Orvo {

std::string AppProgramFolder()
{
    return Platform::ProgramFolder();
}

std::string AppUserDataFolder()
{
    std::string path;
    SHGetFolderPathA(CSIDL_APPDATA, path);
    return path;
}

std::string AppCommonDataFolder()
{
    std::string path;
    SHGetFolderPathA(CSIDL_COMMON_APPDATA, path);
    return path;
}

std::string AppProcessCommandLine()
{
    const char* line = GetCommandLineA();
    // A null line becomes empty text, since building a std::string from null is undefined.
    return line ? line : "";
}

int AppMessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags)
{
    return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

int AppMessageBoxWide(HWND owner, const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

void AppOutputDebugString(const std::string& text)
{
    OutputDebugStringA(text.c_str());
}

HANDLE AppCreateMutex(const std::string& name, bool& alreadyExists)
{
    HANDLE mutex = CreateMutexA(nullptr, true, name.c_str());
    // Read the error straight after the creation, before another call can replace it; an existing
    // name still yields a handle to close.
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
    // ShellExecute reports success as a value above 32; 32 and below are error codes.
    return ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL) > 32;
}

bool AppOpenDocumentFailed(const std::string& target)
{
    for (const std::string& failed : Orvo::Platform::TakeFailedOpens())
        if (failed == target)
            return true;
    return false;
}

bool AppOpenDocumentOpened(const std::string& target)
{
    for (const std::string& opened : Orvo::Platform::TakeOpenedTargets())
        if (opened == target)
            return true;
    return false;
}

void AppEraseRegistryValue(const std::string& keyPath, const std::string& valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_WRITE, &key) != 0)
        return;
    // The result is ignored, so a value that is already absent counts as erased.
    RegDeleteValueA(key, valueName.c_str());
    RegCloseKey(key);
}

void AppRaiseCrash()
{
    std::raise(SIGSEGV);
    // Reached if a SIGSEGV handler returns; it keeps the noreturn promise.
    std::abort();
}

} // namespace Orvo
