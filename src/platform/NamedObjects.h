// Objects shared between instances of the program run by the same user: named mutexes and
// registered window messages.
//
// A named mutex is a lock file, held with flock, in a per-user runtime folder that only the
// user can enter ($XDG_RUNTIME_DIR/orvo, else /tmp/orvo-<uid>). A registered message posted to
// HWND_BROADCAST reaches the windows of this process and, through a Unix socket in the same
// folder, the process that registered the name first; that process checks that the peer runs
// as the same user and accepts nothing but the bare message (wParam 0, lParam 0).
#pragma once

#include "platform/WinTypes.h"

#include <string>

DWORD GetLastError();
void SetLastError(DWORD error);

// Creates or opens the mutex. When another holder (this or another process) already has it,
// the handle is returned all the same and GetLastError() reports ERROR_ALREADY_EXISTS. The
// lock is held from creation (whatever initialOwner says) until CloseHandle or process end.
HANDLE CreateMutexA(void* security, bool initialOwner, const char* name);
bool ReleaseMutex(HANDLE mutex);
bool CloseHandle(HANDLE handle);

// Ids from 0xC000 up; the same name (any case) gives the same id within the process.
UINT RegisterWindowMessageA(const char* name);
// Clipboard format names share the registered message ids, as on Windows.
UINT RegisterClipboardFormatA(const char* name);

namespace Orvo::Platform {

// Used by PostMessageA(HWND_BROADCAST, ...): hands a registered message to the first instance.
// False when there is none or when the message carries parameters (only the bare message
// crosses the process boundary).
bool SendRegisteredMessageToFirstInstance(UINT message, WPARAM wParam, LPARAM lParam);

// Where the lock files and sockets live; made (mode 0700) on first use. Empty when no safe
// folder can be had.
std::string RuntimeFolder();

namespace Testing {
// Connects to the listener of a registered name and writes the bytes as they are, to check
// that wrong messages are turned away. False when nothing listens.
bool SendRawToFirstInstance(const std::string& name, const std::string& bytes);
// Makes the listener expect another user id, so a test can play a foreign peer. -1 restores.
void OverrideExpectedPeerUid(long uid);
// Whether this process listens for the name (it registered it first).
bool IsFirstInstanceListener(const std::string& name);
} // namespace Testing

} // namespace Orvo::Platform
