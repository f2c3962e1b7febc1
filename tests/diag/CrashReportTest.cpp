/*
 * Checks the crash report's text and the helpers behind it, by feeding in hand-filled exception
 * records and contexts and comparing what comes back. Parts that vary with the build or the
 * machine are not held against fixed text: stack frames are read back with ReadReportFrames and
 * matched by function name, and the system line is asked for a second time. Signal codes, symbol
 * names and frame-pointer chains are tested apart from the report. Where a test needs a known
 * frame on the stack, a noinline helper provides it.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "CrashStackText.h"
#include "app/Strings.h"
#include "diag/CrashReport.h"
#include "diag/CrashStackWalk.h"
#include "platform/StackWalk.h"

#include <vector>

namespace CrashReportTest {

namespace {

using namespace Orvo;
using OrvoTest::FindFrame;
using OrvoTest::ReadReportFrames;
using OrvoTest::ReportFrame;

// The result points into the caller's record and context, so both must outlive it. The record's
// address has to be set before the call, because RIP is copied from it. DS and ES are not set
// here; the expected report shows them as 0000.
EXCEPTION_POINTERS MakePointers(EXCEPTION_RECORD& record, CONTEXT& context)
{
    // The two halves differ, so a report that printed just the low 32 bits would show 22222222 and
    // fail.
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
    // Codes are printed in hex without padding, so 0 gives 0x0. Code 0 has a name like the others
    // and is not taken for a missing one. 0x40000015, which the signal test below expects for
    // SIGABRT, has none here.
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
            "RAX:1111111122222222 RBX:000000000000000B\r\n"
            "RCX:000000000000000C RDX:000000000000000D\r\n"
            "RSI:0000000000000051 RDI:00000000000000D1\r\n"
            "RIP:0000000000000010\r\n"
            "RSP:000000007FFF0010  RBP:000000007FFF0040\r\n"
            "CS:0033 SS:002B DS:0000 ES:0000 FS:0000 GS:0000\r\n"
            "Flags:00010246\r\n"
            "\r\n"
            "Call Stack:\r\n";
        EXPECT_EQ(report.substr(0, head.size()), head);
        const std::string tail = "\r\n\r\n" + GetSystemInfoText();
        // Without this check a report shorter than the tail would wrap the unsigned subtraction in
        // the next line, and substr would throw.
        ASSERT_GE(report.size(), tail.size());
        EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
        // Not a fault: the walk starts at the caller, whose name and source line it gives.
        const size_t modules = report.find("\r\n\r\nLoaded Modules:\r\n");
        ASSERT_NE(modules, std::string::npos) << report;
        // The cut runs from just after "Call Stack:" to the blank line ahead of the modules. Its
        // last frame line therefore has no line end, which ReadReportFrames accepts.
        const std::vector<ReportFrame> frames = ReadReportFrames(report.substr(head.size(), modules - head.size()));
        ASSERT_FALSE(frames.empty()) << report;
        EXPECT_TRUE(OrvoTest::NamesFunction(frames[0].mFunction, "Orvo::FormatCrashReport")) << report;
        // Google Test puts the body of TEST(A, B) in a class A_B_Test as TestBody. Searching for
        // it, instead of using a fixed index, allows for frames between the two functions.
        const ReportFrame* test = FindFrame(frames, "CrashReport_ReportTextFromAnExceptionRecord_Test::TestBody");
        ASSERT_NE(test, nullptr) << report;
        EXPECT_EQ(test->mSourceFile, "CrashReportTest.cpp") << report;
        EXPECT_GT(test->mSourceLine, 0) << report;
        EXPECT_EQ(report.find("StackWalk failed"), std::string::npos) << report;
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
    // Section 0 stands for no module, as in the report for address 0x10, so real code must give 1
    // or more.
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
    // A size of 4 leaves three characters, as for a C string with its closing zero. The call still
    // succeeds, so a cut name is not reported as a failure.
    EXPECT_EQ(file.size(), 3u);
    EXPECT_FALSE(GetModuleOfAddress(0x10, file, 2048, section, offset));
}

// Either slash separates, and the last one of either kind counts: in C:\Games/sub\run.exe that is
// the backslash. A path that ends in a separator has an empty name, and one without a separator is
// returned whole.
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
    // The signal alone does not decide: SIGBUS becomes 0x80000002 for a misaligned access and
    // 0xC0000006 for a bad address, and SIGFPE has four results by its code.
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
    // Eight bytes below the stack pointer, as a push would touch, counts as an overflow; 0x20000
    // bytes (128 KB) below is too far. Address 0 with the stack at 0x40 is just 64 bytes off and
    // still does not count, so distance alone does not decide.
    for (const auto& a : accesses) {
        SCOPED_TRACE(a.data);
        EXPECT_EQ(Platform::LooksLikeStackOverflow(a.data, a.stack), a.overflow);
    }
}

// The call must stay a real call: inlined, this function would have no frame of its own, and the
// first names expected below would no longer fit.
__attribute__((noinline)) void WalkStackFromHere(int framesToSkip, std::string& text)
{
    // Assigned after the call, so the walk is no tail call and this frame stays on the stack.
    text = GetStackWalkText(nullptr, framesToSkip);
}

TEST(CrashReport, StackWalkWithoutAContextStartsAtTheCaller)
{
    struct Case {
        int framesToSkip;
        const char* firstFunction;
    };
    // With a null context the walk starts at the code that asked for it, and each skipped frame
    // moves the start one caller up: 0 gives the helper, 1 the test that called it.
    const Case cases[] = {
        {0, "WalkStackFromHere"},
        {1, "CrashReport_StackWalkWithoutAContextStartsAtTheCaller_Test::TestBody"},
    };
    // The program's own functions are named by the symbol look-up, not by the dynamic symbols.
    ASSERT_TRUE(LoadImageHelpLibrary());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesToSkip);
        std::string text;
        WalkStackFromHere(c.framesToSkip, text);
        const std::vector<ReportFrame> frames = ReadReportFrames(text);
        ASSERT_GE(frames.size(), 2u) << text;
        EXPECT_TRUE(OrvoTest::NamesFunction(frames[0].mFunction, c.firstFunction)) << text;
        EXPECT_EQ(frames[0].mSourceFile, "CrashReportTest.cpp") << text;
        EXPECT_GT(frames[0].mSourceLine, 0) << text;
        EXPECT_EQ(text.find("StackWalk failed"), std::string::npos) << text;
    }
    FreeImageHelpLibrary();
}

TEST(CrashReport, OptimiserClonesKeepTheirSuffixAndNameTheirFunction)
{
    // The report shows a clone under its own name, since its displacement counts from the
    // clone's start; a reader of the report takes it for the function.
    struct Case {
        const char* symbol;
        const char* shown;
        const char* function;
    };
    const Case cases[] = {
        {"_ZN4Orvo3RunEic", "Orvo::Run", "Orvo::Run"},
        {"_ZN4Orvo3RunEic.cold", "Orvo::Run.cold", "Orvo::Run"},
        {"_ZNK4Orvo3App3RunEv.part.0", "Orvo::App::Run.part.0", "Orvo::App::Run"},
        {"_ZL3fooi.constprop.0.isra.0", "foo.constprop.0.isra.0", "foo"},
        {"_ZN12_GLOBAL__N_113WriteNearNullEv.isra.0", "(anonymous namespace)::WriteNearNull.isra.0",
         "(anonymous namespace)::WriteNearNull"},
        {"main.cold", "main.cold", "main"},
        {"main", "main", "main"},
        {"_Zbroken.cold", "_Zbroken.cold", "_Zbroken"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const std::string shown = Platform::FunctionNameOfSymbol(c.symbol);
        EXPECT_EQ(shown, c.shown);
        // Suffixes come off from the right, one a pass: foo.constprop.0.isra.0 becomes
        // foo.constprop.0 and then foo.
        EXPECT_EQ(OrvoTest::WithoutCloneSuffix(shown), c.function);
    }
    // Neither another function nor a longer name counts as the function.
    const struct {
        const char* shown;
        const char* function;
        bool names;
    } matches[] = {
        {"main.cold", "main", true},
        {"(anonymous namespace)::WriteNearNull.part.0", "WriteNearNull", true},
        {"Orvo::AppRaiseCrash", "Orvo::AppRaiseCrash", true},
        {"__libc_start_main", "main", false},
        {"__libc_start_main.cold", "main", false},
        {"Orvo::AppRaiseCrashLater", "Orvo::AppRaiseCrash", false},
        {"foo.coldest", "foo", false},
        {"foo.part", "foo", true},
        {"foo.0", "foo", false},
        {"", "main", false},
    };
    // The last rows set the edges: foo.part is a clone even without a number, foo.0 is not one
    // because no kind stands before the number, and foo.coldest merely begins like a suffix.
    for (const auto& m : matches) {
        SCOPED_TRACE(m.shown);
        EXPECT_EQ(OrvoTest::NamesFunction(m.shown, m.function), m.names);
    }
}

// Hands the walk its own address and frame, so the first line is this function's, and the frame
// pointer saved there leads to the test's. noinline keeps the two frames apart; no other register
// is filled in.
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
        // The columns are 16 digits, two blanks, 16 digits, two blanks, four digits, a colon at
        // 40, eight digits and a blank at 49. The module thus starts at 50, and a longer line
        // holds at least one character of it.
        ASSERT_GT(lines[i].size(), 50u);
        EXPECT_EQ(lines[i].substr(16, 2), "  ");
        EXPECT_EQ(lines[i].substr(34, 2), "  ");
        EXPECT_EQ(lines[i][40], ':');
        EXPECT_EQ(lines[i].substr(lines[i].size() - 10), " test_diag");
    }
    // A frame pointer that leads nowhere ends the walk after its first line.
    CONTEXT broken;
    // Neither value leads to real code or a real frame, so the walk must write this line and stop
    // without following 0x18. The module is empty, hence the blank right before the line end.
    broken.Rip = 0x10;
    broken.Rbp = 0x18;
    EXPECT_EQ(GetFramePointerStackText(&broken), "0000000000000010  0000000000000018  0000:00000000 \r\n");
}

} // namespace

}  // namespace CrashReportTest
