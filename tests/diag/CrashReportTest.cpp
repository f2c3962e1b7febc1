#include <gtest/gtest.h>

#include <csignal>

#include "app/Strings.h"
#include "diag/CrashReport.h"
#include "diag/CrashStackWalk.h"

#include <vector>

namespace {

using namespace Orvo;

EXCEPTION_POINTERS MakePointers(EXCEPTION_RECORD& record, CONTEXT& context)
{
    context.Rax = 0x1111111122222222ull;
    context.Rbx = 0xB;
    context.Rcx = 0xC;
    context.Rdx = 0xD;
    context.Rsi = 0x51;
    context.Rdi = 0xD1;
    context.Rip = record.ExceptionAddress;
    context.Rsp = 0x7FFF0010;
    context.Rbp = 0x7FFF0040;
    context.SegCs = 0x33;
    context.SegSs = 0x2B;
    context.SegFs = 0;
    context.SegGs = 0;
    context.EFlags = 0x10246;
    return EXCEPTION_POINTERS{&record, &context};
}

TEST(CrashReport, ReportTextFromAnExceptionRecord)
{
    struct Case {
        uint32_t code;
        const char* firstLine;
    };
    const Case cases[] = {
        {0xC0000005u, "Exception: Access Violation (code 0xc0000005) at address 0000000000000010 in thread 2A\r\n"},
        {0xC0000094u, "Exception: Integer Divide by Zero (code 0xc0000094) at address 0000000000000010 in thread 2A\r\n"},
        {0x00000000u, "Exception: Wait 0 (code 0x0) at address 0000000000000010 in thread 2A\r\n"},
        {0xC000013Au, "Exception: Ctrl+C Exit (code 0xc000013a) at address 0000000000000010 in thread 2A\r\n"},
        {0xC00000FDu, "Exception: Stack Overflow (code 0xc00000fd) at address 0000000000000010 in thread 2A\r\n"},
        // The table's end marker is never matched.
        {0xFFFFFFFFu, "Unknown exception: (code 0xffffffff) at address 0000000000000010 in thread 2A\r\n"},
        {0x40000015u, "Unknown exception: (code 0x40000015) at address 0000000000000010 in thread 2A\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        EXCEPTION_RECORD record;
        record.ExceptionCode = c.code;
        // In no loaded image: the module is empty and the logical address zero.
        record.ExceptionAddress = 0x10;
        CONTEXT context;
        EXCEPTION_POINTERS pointers = MakePointers(record, context);
        std::string title;
        const std::string report = FormatCrashReport(&pointers, 0x2A, title);
        // The registers at their full 64 bits; the stack and the loaded files come before the
        // system's version.
        const std::string head = std::string(c.firstLine) +
            "Module: \r\n"
            "Logical Address: 0000:00000000\r\n"
            "\r\n\r\n"
            "RAX:1111111122222222 RBX:000000000000000B RCX:000000000000000C\r\n"
            "RDX:000000000000000D RSI:0000000000000051 RDI:00000000000000D1\r\n"
            "RIP:0000000000000010 RSP:000000007FFF0010  RBP:000000007FFF0040\r\n"
            "CS:0033 SS:002B DS:0000 ES:0000 FS:0000 GS:0000\r\n"
            "Flags:00010246\r\n"
            "\r\n"
            "Call Stack:\r\n";
        EXPECT_EQ(report.substr(0, head.size()), head);
        const std::string tail = "\r\n\r\n" + GetSystemInfoText();
        ASSERT_GE(report.size(), tail.size());
        EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
        // Not a fault: the walk starts at the caller, whose name and source line it gives.
        EXPECT_NE(report.find("ReportTextFromAnExceptionRecord_Test::TestBody+"), std::string::npos) << report;
        EXPECT_NE(report.find("    CrashReportTest.cpp line "), std::string::npos) << report;
        EXPECT_EQ(report.find("StackWalk failed"), std::string::npos) << report;
        const size_t modules = report.find("\r\n\r\nLoaded Modules:\r\n");
        ASSERT_NE(modules, std::string::npos) << report;
        EXPECT_NE(report.find(" test_diag\r\n", modules), std::string::npos) << report;
        EXPECT_NE(report.find(" libc.so.6 2.", modules), std::string::npos) << report;
        EXPECT_EQ(title, "Exception at 0000:00000000");
    }
}

TEST(CrashReport, SystemInfoLineWithEmptyServicePack)
{
    const std::string text = GetSystemInfoText();
    ASSERT_EQ(text.compare(0, 16, "Windows Ver: NT "), 0) << text;
    // An empty service-pack text leaves two blanks before "Build ".
    EXPECT_NE(text.find("  Build "), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

void AFunctionOfThisProgram() {}

TEST(CrashReport, ModuleAndLogicalAddressOfCode)
{
    std::string file;
    uint32_t section = 0;
    uint32_t offset = 0;
    const auto address = reinterpret_cast<uintptr_t>(&AFunctionOfThisProgram);
    ASSERT_TRUE(GetModuleOfAddress(address, file, 2048, section, offset));
    EXPECT_EQ(GetFileNamePart(file), "test_diag");
    EXPECT_GE(section, 1u);

    EXCEPTION_RECORD record;
    record.ExceptionCode = 0xC0000005u;
    record.ExceptionAddress = address;
    CONTEXT context;
    EXCEPTION_POINTERS pointers = MakePointers(record, context);
    std::string title;
    const std::string report = FormatCrashReport(&pointers, 1, title);
    const std::string logical = FormatString("%04X:%08X", section, offset);
    EXPECT_NE(report.find("\r\nModule: test_diag\r\nLogical Address: " + logical + "\r\n\r\n\r\nRAX:"),
              std::string::npos)
        << report;
    EXPECT_EQ(title, "Exception at " + logical);

    // A short buffer cuts the name.
    ASSERT_TRUE(GetModuleOfAddress(address, file, 4, section, offset));
    EXPECT_EQ(file.size(), 3u);
    EXPECT_FALSE(GetModuleOfAddress(0x10, file, 2048, section, offset));
}

TEST(CrashReport, FileNamePart)
{
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\Games\\velmora.exe", "velmora.exe"},
        {"/usr/lib/libc.so.6", "libc.so.6"},
        {"C:\\Games/sub\\run.exe", "run.exe"},
        {"C:/Games\\sub/run.exe", "run.exe"},
        {"plain", "plain"},
        {"ends/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileNamePart(c.path), c.name);
    }
}

TEST(CrashReport, SignalsBecomeSystemExceptionCodes)
{
    struct Case {
        int signal;
        int code;
        uint32_t exception;
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0xC0000005u},
        {SIGBUS, BUS_ADRALN, 0x80000002u},
        {SIGBUS, BUS_ADRERR, 0xC0000006u},
        {SIGFPE, FPE_INTDIV, 0xC0000094u},
        {SIGFPE, FPE_INTOVF, 0xC0000095u},
        {SIGFPE, FPE_FLTDIV, 0xC000008Eu},
        {SIGFPE, FPE_FLTINV, 0xC0000090u},
        {SIGILL, ILL_ILLOPC, 0xC000001Du},
        {SIGILL, ILL_PRVOPC, 0xC0000096u},
        {SIGABRT, 0, 0x40000015u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exception);
        const EXCEPTION_RECORD record = Platform::ExceptionRecordFromSignal(c.signal, c.code, 0x1234);
        EXPECT_EQ(record.ExceptionCode, c.exception);
    }
    const EXCEPTION_RECORD segv = Platform::ExceptionRecordFromSignal(SIGSEGV, SEGV_MAPERR, 0x1234);
    EXPECT_EQ(segv.NumberParameters, 2u);
    EXPECT_EQ(segv.ExceptionInformation[1], 0x1234u);

    // An access right at the stack pointer is a thread that ran out of stack.
    const struct {
        uintptr_t data;
        uintptr_t stack;
        bool overflow;
    } accesses[] = {{0x7FFF0000 - 8, 0x7FFF0000, true},
                    {0x7FFF0000 - 0x20000, 0x7FFF0000, false},
                    {0x10, 0x7FFF0000, false},
                    {0, 0x40, false}};
    for (const auto& a : accesses) {
        SCOPED_TRACE(a.data);
        EXPECT_EQ(Platform::LooksLikeStackOverflow(a.data, a.stack), a.overflow);
    }
}

__attribute__((noinline)) std::string WalkFramePointersFromHere()
{
    CONTEXT context;
    context.Rip = reinterpret_cast<uintptr_t>(&WalkFramePointersFromHere);
    context.Rbp = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return GetFramePointerStackText(&context);
}

TEST(CrashReport, FramePointerWalkFollowsTheChainToItsEnd)
{
    const std::string text = WalkFramePointersFromHere();
    // This function's frame and this test's (the test library's own frames may keep no frame
    // pointer): each a program counter in this program, then its frame pointer, its logical
    // address and the module.
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << text;
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_GE(lines.size(), 2u) << text;
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i]);
        ASSERT_GT(lines[i].size(), 50u);
        EXPECT_EQ(lines[i].substr(16, 2), "  ");
        EXPECT_EQ(lines[i].substr(34, 2), "  ");
        EXPECT_EQ(lines[i][40], ':');
        EXPECT_EQ(lines[i].substr(lines[i].size() - 10), " test_diag");
    }
    // A frame pointer that leads nowhere ends the walk after its first line.
    CONTEXT broken;
    broken.Rip = 0x10;
    broken.Rbp = 0x18;
    EXPECT_EQ(GetFramePointerStackText(&broken), "0000000000000010  0000000000000018  0000:00000000 \r\n");
}

} // namespace
