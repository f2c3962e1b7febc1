// The system services the application object needs beyond windows, messages and the clock:
// folders, message boxes, the single-instance lock, debug output, the process command line.
// They sit on the platform layer; this is the one place the application object reaches them.
#pragma once

#include <string>

#include "platform/WinTypes.h"

namespace Orvo {

constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Folder of the program file, without a trailing separator.
std::string AppProgramFolder();
// The per-user application-data folder ($XDG_DATA_HOME, else ~/.local/share).
std::string AppUserDataFolder();
// The process command line as one text, the program name first; arguments holding blanks are
// quoted. Set by the program entry.
std::string AppProcessCommandLine();
void AppSetProcessCommandLine(int argc, const char* const* argv);

int AppMessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags);
void AppOutputDebugString(const std::string& text);

// Creates the named single-instance lock with ownership; alreadyExists tells that another
// process holds it.
HANDLE AppCreateMutex(const std::string& name, bool& alreadyExists);
void AppCloseMutex(HANDLE mutex);
// The id of a registered window message (0 when it cannot be registered).
UINT AppRegisterWindowMessage(const std::string& name);

bool AppOpenDocument(const std::string& target);
void AppEraseRegistryValue(const std::string& keyPath, const std::string& valueName);
// Raises an access violation at once, for testing the crash catcher.
[[noreturn]] void AppRaiseCrash();

} // namespace Orvo
