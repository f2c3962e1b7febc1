// The crash windows: the report, the details the user may add, and the progress of sending.
//
// They are the system's message boxes here (scripted answers when headless): the crash window
// asks OK for "Send Report" and Cancel for "Close Now", the details window OK for "Continue" and
// Cancel for "Abort"; the progress of sending is polled every 20 ms on the faulting thread.
#pragma once

#include <string>

namespace Orvo {

// Shows the report and runs the windows until the user is done.
void ShowCrashWindow(const std::string& errorTitle, const std::string& reportText);
void ShowSubmitInfoWindow();
void ShowSubmitProgressWindow();

} // namespace Orvo
