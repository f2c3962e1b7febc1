// The crash windows: the report, the details the user may add, and the progress of sending.
//
// Each is a desktop window of its own drawn with the project's widgets, served on the faulting
// thread. Headless they are message boxes with scripted answers: the crash window OK for "Send
// Report" and Cancel for "Close Now", the details window OK for "Continue" (the description is
// what mUserText already holds) and Cancel for "Abort". The progress of sending is polled every
// 20 ms either way.
#pragma once

#include <string>

namespace Orvo {

// The setting that names the report server ("host" or "host:port"); unset, nothing is sent.
extern const char* const kCrashReportHostSetting;

// Shows the report and runs the windows until the user is done.
void ShowCrashWindow(const std::string& errorTitle, const std::string& reportText);
void ShowSubmitInfoWindow();
void ShowSubmitProgressWindow();

} // namespace Orvo
