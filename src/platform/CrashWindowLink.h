// The pipe between a crashed process and the helper that shows its crash windows: fixed-size
// message heads with an optional payload, both ways over one stream socket. Internal to the
// platform layer.
#pragma once

#include <cstdint>
#include <string>

namespace Orvo::Platform::Detail {

enum class CrashLinkKind : uint32_t {
    // To the helper.
    Open = 1,       // id, x, y, width, height; payload: the title, Windows-1252
    Present = 2,    // id, width, height; payload: the 0xAARRGGBB pixels
    Show = 3,       // id, visible
    Close = 4,      // id
    MessageBox = 5, // flags; payload: caption, a zero byte, text (UTF-8)
    Clipboard = 6,  // payload: the text (UTF-8)
    HideDesktopWindow = 7, // the desktop id's low and high 32 bits: the crashed game's window
    // From the helper.
    Opened = 101, // id, 1 when the window exists
    Event = 102,  // id, kind, x, y, button, clicks, key, char
    Answer = 103, // the button chosen, 0 when no box could be shown
};

struct CrashLinkHead {
    CrashLinkKind mKind = CrashLinkKind::Open;
    uint32_t mId = 0;
    int32_t mValues[7] = {};
    uint32_t mLength = 0;
};

// The largest payload either side accepts: a window's pixels with room to spare.
constexpr uint32_t kCrashLinkMaxPayload = 64u << 20;

// Blocking whole writes and reads; false once the other side has gone.
bool CrashLinkSend(int fd, const CrashLinkHead& head, const void* payload);
bool CrashLinkReceive(int fd, CrashLinkHead& head, std::string& payload);

// The environment variable that starts a program as the helper, naming its end of the link.
constexpr const char* kCrashWindowsFdVariable = "ORVO_CRASH_WINDOWS_FD";

// Serves the link until the crashed process goes away; returns the helper's exit code.
int RunCrashWindowHelper(int fd);

// Unmaps a window of another client over a display connection of its own: the crashed game's
// window, which the game can no longer hide itself.
void HideOtherClientsWindow(uint64_t desktopId);

} // namespace Orvo::Platform::Detail
