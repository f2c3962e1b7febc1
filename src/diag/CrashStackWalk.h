// The stack of a crash and the files loaded into the process, as report text.
#pragma once

#include "platform/CrashSignals.h"

#include <string>

namespace Orvo {

// Opens the symbol look-up the stack texts use; true when function names and source lines
// beyond the exported symbols are available.
bool LoadImageHelpLibrary();
// Closes it again; called at the end of every report.
void FreeImageHelpLibrary();

// The stack walked over the unwind tables from the fault's signal context (from the caller when
// the context has none), framesToSkip frames left out. Per frame: frame address, program
// counter and "name+displacement", or the logical address and module when no symbol covers it;
// then the source file and line when debug information has them. A walk that stops on an
// error ends with "StackWalk failed (error %d)".
std::string GetStackWalkText(const CONTEXT* context, int framesToSkip);

// The stack walked along the chain of saved frame pointers from the context's RIP and RBP: per
// frame, program counter, frame pointer, logical address and module.
std::string GetFramePointerStackText(const CONTEXT* context);

// One line per loaded file: load address, file name and the version its name carries.
std::string GetLoadedModulesText();

} // namespace Orvo
