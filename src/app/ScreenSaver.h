// The message filter's state in screen-saver mode, kept for the whole process.
#pragma once

#include <cstdint>

#include "platform/WinTypes.h"

namespace Orvo {

struct ScreenSaverFilterState {
    bool mBusy = false;
    bool mPasswordSetUp = false;
    int mRefX = 0;
    int mRefY = 0;
    int mMoveCount = 0;
    // Answers 0 for a wrong password or a cancelled dialog.
    int (*mVerifier)(HWND window) = nullptr;
};

ScreenSaverFilterState& GetScreenSaverFilterState();
// Back to the state of a new process (for tests).
void ResetScreenSaverFilterState();

} // namespace Orvo
