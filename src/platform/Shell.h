// Opening web addresses and documents, and the process command line.
//
// ShellExecuteA starts xdg-open with the target as its one argument (posix_spawnp, never a
// shell); a target starting with '-' is refused so that it cannot pass as an option. Tests
// replace the launcher with a recorder.
#pragma once

#include "platform/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

// Above 32 when the target was handed over; 2 for an empty target, 5 for a refused one or an
// unknown verb, 31 when the opener could not be started.
intptr_t ShellExecuteA(HWND owner, const char* verb, const char* file, const char* parameters,
                       const char* directory, int show);

// The command line the process was started with: the arguments joined by blanks, with double
// quotes around those holding blanks or nothing.
const char* GetCommandLineA();

namespace Orvo::Platform {

// Starts argv[0] with the arguments; true when it started.
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
// An empty launcher restores the real one.
void SetLauncher(Launcher launcher);
// Targets handed over whose opener has since ended with an error (no program took them), each
// reported once.
std::vector<std::string> TakeFailedOpens();
// Targets whose opener has since ended well: a program has them, whether or not its window came
// to the front. Each reported once.
std::vector<std::string> TakeOpenedTargets();

} // namespace Orvo::Platform
