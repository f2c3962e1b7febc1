/*
 * Produces the call stack and loaded library lines of a crash report. GetStackWalkText takes its
 * frames from the platform's walker and names them by symbol, or by module, section and offset
 * where there is none. GetFramePointerStackText follows the saved frame pointers itself and uses
 * no symbols. Symbol lookup is one shared state, started by LoadImageHelpLibrary and ended by
 * FreeImageHelpLibrary.
 */
#include "diag/CrashStackWalk.h"

#include "app/Strings.h"
#include "diag/CrashReport.h"
#include "platform/StackWalk.h"

#include <vector>

namespace Orvo {

namespace {

// Deep enough for any real call chain; a runaway recursion shows its first frames only.
constexpr size_t kMaxFrames = 64;
constexpr size_t kModuleNameSize = 260;

bool gSymbolsLoaded = false;

std::string FrameWithoutSymbol(uintptr_t frameAddress, uintptr_t pc)
{
    std::string module;
    uint32_t section = 0;
    uint32_t offset = 0;
    // The lookup can fail after storing the image's file name, when no section holds the address,
    // so all three outputs are reset.
    if (!GetModuleOfAddress(pc, module, kModuleNameSize, section, offset)) {
        module.clear();
        section = 0;
        offset = 0;
    }
    return FormatString("%016llX %016llX %04X:%08X %s\r\n", static_cast<unsigned long long>(frameAddress),
                        static_cast<unsigned long long>(pc), section, offset, GetFileNamePart(module).c_str());
}

} // namespace

bool LoadImageHelpLibrary()
{
    // A failed start leaves the flag false, so the next call tries again.
    if (!gSymbolsLoaded)
        gSymbolsLoaded = Platform::StartSymbolLookup();
    return gSymbolsLoaded;
}

void FreeImageHelpLibrary()
{
    if (gSymbolsLoaded)
        Platform::EndSymbolLookup();
    gSymbolsLoaded = false;
}

std::string GetStackWalkText(const CONTEXT* context, int framesToSkip)
{
    std::vector<Platform::StackFrame> frames;
    const void* signalContext = context ? context->SignalContext : nullptr;
    // Walking from here, this function's own frame comes first.
    if (!signalContext)
        ++framesToSkip;
    // The limit grows by the skipped frames: with no signal context and framesToSkip 0, 65 are
    // requested and up to 64 printed.
    const int rc = Platform::WalkStack(signalContext, frames, kMaxFrames + static_cast<size_t>(framesToSkip));
    std::string text;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (framesToSkip > 0) {
            --framesToSkip;
            continue;
        }
        // Past the first frame each program counter is a return address; the call lies before it.
        const uintptr_t pc = frames[i].mPC;
        // A call at the very end of a function returns to an address beyond it, so looking up pc
        // itself could name the wrong function or line. A signal's first frame is at the exact
        // instruction.
        const uintptr_t lookup = (i == 0 && signalContext) ? pc : pc - 1;
        Platform::CodeAddressInfo info;
        if (!Platform::DescribeCodeAddress(lookup, info) || info.mFunction.empty()) {
            text += FrameWithoutSymbol(frames[i].mFrameAddress, pc);
        } else {
            // Adds back the byte taken off for the lookup: a return address 0x10 into a function
            // is found at +F and printed as +10.
            text += FormatString("%016llX %016llX %s+%X\r\n", static_cast<unsigned long long>(frames[i].mFrameAddress),
                                 static_cast<unsigned long long>(pc), info.mFunction.c_str(),
                                 static_cast<unsigned>(info.mDisplacement + (lookup == pc ? 0 : 1)));
        }
        // Separate from the symbol test, so a frame without a function name can still show its
        // source line.
        if (!info.mSourceFile.empty())
            text += FormatString("    %s line %d\r\n", GetFileNamePart(info.mSourceFile).c_str(), info.mSourceLine);
    }
    if (rc < 0)
        text += FormatString("StackWalk failed (error %d)\r\n", rc);
    return text;
}

std::string GetFramePointerStackText(const CONTEXT* context)
{
    if (!context)
        return std::string();
    uint64_t pc = context->Rip;
    uint64_t frame = context->Rbp;
    std::string text;
    for (size_t count = 0; count < 4096; ++count) {
        std::string module;
        uint32_t section = 0;
        uint32_t offset = 0;
        if (!GetModuleOfAddress(static_cast<uintptr_t>(pc), module, kModuleNameSize, section, offset)) {
            module.clear();
            section = 0;
            offset = 0;
        }
        // Written before the frame is read, so the first pc is reported even when the frame
        // pointer is unusable.
        text += FormatString("%016llX  %016llX  %04X:%08X %s\r\n", static_cast<unsigned long long>(pc),
                             static_cast<unsigned long long>(frame), section, offset, GetFileNamePart(module).c_str());
        // A frame holds the caller's frame pointer and, above it, the return address.
        uint64_t words[2] = {0, 0};
        if (frame % sizeof(uint64_t) != 0 || !Platform::ReadMemory(static_cast<uintptr_t>(frame), words, sizeof(words)))
            break;
        const uint64_t next = words[0];
        // Callers' frames lie at higher addresses. A link from 0x7000 to 0, 0x7000 or 0x6FF0
        // therefore ends the walk, and a damaged chain cannot loop.
        if (next % sizeof(uint64_t) != 0 || next <= frame)
            break;
        pc = words[1];
        frame = next;
    }
    return text;
}

std::string GetLoadedModulesText()
{
    std::string text;
    for (const Platform::LoadedLibrary& library : Platform::ListLoadedLibraries()) {
        text += FormatString("%016llX %s", static_cast<unsigned long long>(library.mBase),
                             GetFileNamePart(library.mPath).c_str());
        if (!library.mVersion.empty())
            text += " " + library.mVersion;
        text += "\r\n";
    }
    return text;
}

} // namespace Orvo
