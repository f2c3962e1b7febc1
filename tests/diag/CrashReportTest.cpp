#include <gtest/gtest.h>

#include <csignal>

#include "app/Strings.h"
#include "diag/CrashReport.h"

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
        {0xC0000005u, "Exception: Access Violation (code 0xc0000005) at address 00000010 in thread 2A\r\n"},
        {0xC0000094u, "Exception: Integer Divide by Zero (code 0xc0000094) at address 00000010 in thread 2A\r\n"},
        {0x00000000u, "Exception: Wait 0 (code 0x0) at address 00000010 in thread 2A\r\n"},
        {0xC000013Au, "Exception: Ctrl+C Exit (code 0xc000013a) at address 00000010 in thread 2A\r\n"},
        // The table's end marker is never matched.
        {0xFFFFFFFFu, "Unknown exception: (code 0xffffffff) at address 00000010 in thread 2A\r\n"},
        {0x40000015u, "Unknown exception: (code 0x40000015) at address 00000010 in thread 2A\r\n"},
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
        const std::string expected = std::string(c.firstLine) +
            "Module: \r\n"
            "Logical Address: 0000:00000000\r\n"
            "\r\n\r\n"
            "EAX:22222222 EBX:0000000B ECX:0000000C EDX:0000000D ESI:00000051 EDI:000000D1\r\n"
            "EIP:00000010 ESP:7FFF0010  EBP:7FFF0040\r\n"
            "CS:0033 SS:002B DS:0000 ES:0000 FS:0000 GS:0000\r\n"
            "Flags:00010246\r\n"
            "\r\n" +
            GetSystemInfoText();
        EXPECT_EQ(report, expected);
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
    EXPECT_NE(report.find("\r\nModule: test_diag\r\nLogical Address: " + logical + "\r\n\r\n\r\nEAX:"),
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
}

} // namespace
