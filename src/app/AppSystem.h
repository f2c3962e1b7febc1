// The system services the application object needs beyond windows, messages and the clock:
// folders, message boxes, the single-instance lock, debug output, the process command line.
// Thin forms of the platform layer's calls, in the shapes the application uses.
#pragma once

#include <string>

#include "platform/MessageBox.h"
#include "platform/WinTypes.h"

namespace Orvo {

// Folder of the program file, without a trailing separator.
std::string AppProgramFolder();
// The per-user application-data folder, without a trailing separator.
std::string AppUserDataFolder();
// The all-users application-data folder, without a trailing separator.
std::string AppCommonDataFolder();
// The process command line, the program name first.
std::string AppProcessCommandLine();

int AppMessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags);
// Wide texts reach the box whole, characters above U+00FF included.
int AppMessageBoxWide(HWND owner, const std::wstring& text, const std::wstring& caption, unsigned flags);
void AppOutputDebugString(const std::string& text);

// Creates the named single-instance lock with ownership; alreadyExists tells that another
// holder has it.
HANDLE AppCreateMutex(const std::string& name, bool& alreadyExists);
void AppCloseMutex(HANDLE mutex);
// The id of a registered window message (0 when it cannot be registered).
UINT AppRegisterWindowMessage(const std::string& name);

bool AppOpenDocument(const std::string& target);
// Whether the program that took the target has since ended with an error (nothing opened it).
bool AppOpenDocumentFailed(const std::string& target);
// Whether the program that took the target has since ended well (a program has it open).
bool AppOpenDocumentOpened(const std::string& target);
// Deletes one value below HKEY_CURRENT_USER; nothing happens when the key cannot be opened.
void AppEraseRegistryValue(const std::string& keyPath, const std::string& valueName);
// Raises an access violation at once, for testing the crash catcher.
[[noreturn]] void AppRaiseCrash();

} // namespace Orvo
