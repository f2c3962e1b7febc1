#include "platform/NamedObjects.h"

#include "platform/PlatformState.h"

#include <cctype>
#include <map>
#include <mutex>

namespace {

thread_local DWORD tLastError = 0;

std::mutex gNamesMutex;
std::map<std::string, UINT> gRegisteredIds; // lower-case name -> id
std::map<UINT, std::string> gRegisteredNames;
UINT gNextRegistered = WM_REGISTERED_FIRST;

} // namespace

DWORD GetLastError() { return tLastError; }
void SetLastError(DWORD error) { tLastError = error; }

UINT RegisterWindowMessageA(const char* name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::lock_guard<std::mutex> lock(gNamesMutex);
    auto it = gRegisteredIds.find(key);
    if (it != gRegisteredIds.end())
        return it->second;
    if (gNextRegistered > 0xFFFF)
        return 0;
    const UINT id = gNextRegistered++;
    gRegisteredIds[key] = id;
    gRegisteredNames[id] = name;
    return id;
}

UINT RegisterClipboardFormatA(const char* name) { return RegisterWindowMessageA(name); }

HANDLE CreateMutexA(void*, bool, const char*) { return nullptr; }
bool ReleaseMutex(HANDLE) { return false; }
bool CloseHandle(HANDLE) { return false; }

namespace Orvo::Platform {

bool SendRegisteredMessageToFirstInstance(UINT, WPARAM, LPARAM) { return false; }

namespace Detail {
void PollNotifyListeners() {}
} // namespace Detail

} // namespace Orvo::Platform
