#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/TestSupport.h"

namespace {

struct ChildRun {
    std::string output;
    int exitCode = -1;
};

// Runs the faulting program through the shell, which reports a death by signal n as 128 + n.
ChildRun RunChild(const std::string& mode, const std::string& environment, const std::string& folder)
{
    const std::string command = "cd '" + folder + "' && " + environment + " '" ORVO_CRASH_CHILD "' " + mode +
                                " 2>&1; echo \"exit=$?\"";
    ChildRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        run.output.append(chunk, n);
    pclose(pipe);
    const size_t at = run.output.rfind("exit=");
    if (at != std::string::npos)
        run.exitCode = std::atoi(run.output.c_str() + at + 5);
    return run;
}

TEST(CrashChild, FaultShowsTheReportHeadlessAndEndsTheProcess)
{
    struct Case {
        const char* mode;
        const char* firstLine;
        int exitCode;
    };
    const Case cases[] = {
        {"segv", "Exception: Access Violation (code 0xc0000005) at address ", 128 + 11},
        {"ill", "Exception: Illegal Instruction (code 0xc000001d) at address ", 128 + 4},
        {"abort", "Unknown exception: (code 0x40000015) at address ", 128 + 6},
        {"fpe", "Exception: Float Invalid Operation (code 0xc0000090) at address ", 128 + 8},
    };
    OrvoTest::TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ChildRun run = RunChild(c.mode, "ORVO_HEADLESS=1 ORVO_CRASH_HANDLER=1", folder.Path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        const std::string box = std::string("[message box] Fatal Error!: An unexpected error has occured!\r\n\r\n") +
                                c.firstLine;
        EXPECT_NE(run.output.find(box), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\r\nModule: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\r\nEIP:"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\r\nWindows Ver: NT "), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("still running"), std::string::npos) << run.output;
    }
    // The faulting code lies in the program itself.
    const ChildRun segv = RunChild("segv", "ORVO_HEADLESS=1 ORVO_CRASH_HANDLER=1", folder.Path());
    EXPECT_NE(segv.output.find("\r\nModule: crash_child\r\nLogical Address: 000"), std::string::npos) << segv.output;
}

TEST(CrashChild, TestProgramsGoWithoutTheCatcherUnlessAsked)
{
    OrvoTest::TempDir folder;
    const ChildRun run = RunChild("segv", "ORVO_HEADLESS=1 ORVO_TEST_OUTPUT=x ORVO_CRASH_HANDLER=0", folder.Path());
    EXPECT_EQ(run.output.find("[message box]"), std::string::npos) << run.output;
    EXPECT_NE(run.exitCode, 0) << run.output;
}

} // namespace
