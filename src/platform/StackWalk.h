// Walking a thread's stack and naming code addresses, for crash reports.
//
// The walk follows the unwind tables (libunwind), starting either at a fault's signal context
// or at the caller. Names come from the dynamic symbols (dladdr) and, for functions that are not
// exported (static functions, the program's own), from the symbol tables of the files, with the
// source file and line where debug information exists (libdw). Everything here may run on a
// crashed thread: it takes no lock of the program's and keeps no state between calls except the
// symbol session opened by StartSymbolLookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Orvo::Platform {

struct StackFrame {
    uintptr_t mPC = 0;
    // The frame's canonical frame address (the caller's stack pointer before the call).
    uintptr_t mFrameAddress = 0;
};

// Walks from the signal context of a fault (a ucontext), or from the caller when it is null,
// collecting at most maxFrames frames. Returns 0 when the walk reached the end of the stack, a
// negative unwinder error code when it stopped on an error.
int WalkStack(const void* signalContext, std::vector<StackFrame>& frames, size_t maxFrames);

struct CodeAddressInfo {
    // Full path of the loaded file that holds the address; empty when it lies in none.
    std::string mModule;
    uintptr_t mModuleBase = 0;
    // FunctionNameOfSymbol of the symbol; empty when no symbol covers the address.
    std::string mFunction;
    uintptr_t mDisplacement = 0;
    // Source position, when debug information exists.
    std::string mSourceFile;
    int mSourceLine = 0;
};

// A symbol's function name as crash reports and map files show it: demangled, without its
// argument list, and with the clone suffix the optimiser gave it (".cold", ".part.0") kept, since
// a displacement counts from the clone's own start. A name that does not demangle stays as is.
std::string FunctionNameOfSymbol(const char* symbol);

// Opens the symbol session the look-ups use for the program's own symbols and source lines;
// false when it cannot (the look-ups then use the dynamic symbols only).
bool StartSymbolLookup();
void EndSymbolLookup();
// Names the code address; false when it lies in no loaded file.
bool DescribeCodeAddress(uintptr_t address, CodeAddressInfo& info);

struct LoadedLibrary {
    std::string mPath;
    uintptr_t mBase = 0;
    // The version the file name carries after ".so." (the C library's own version for it);
    // empty when it carries none.
    std::string mVersion;
};

// Every file mapped into the process, the program first, in load order.
std::vector<LoadedLibrary> ListLoadedLibraries();

// What a program file says about its code, for writing its map file: its loadable segments in
// file order (numbered from 1, as a crash report's logical addresses count them), its functions
// (named by FunctionNameOfSymbol) and its source lines, all at addresses relative to the
// file's load address.
struct ImageSegment {
    uint64_t mVirtualAddress = 0;
    uint64_t mVirtualSize = 0;
    uint64_t mFileSize = 0;
};
struct ImageFunction {
    uint64_t mAddress = 0;
    std::string mName;
};
struct ImageLine {
    uint64_t mAddress = 0;
    std::string mFile;
    int mLine = 0;
};
struct ImageSymbols {
    std::vector<ImageSegment> mSegments;
    std::vector<ImageFunction> mFunctions;
    std::vector<ImageLine> mLines;
};
// False with the reason when the file cannot be read as a program file.
bool ReadImageSymbols(const std::string& path, ImageSymbols& symbols, std::string& error);

// Copies size bytes from the address; false when any of them cannot be read.
bool ReadMemory(uintptr_t address, void* into, size_t size);

} // namespace Orvo::Platform
