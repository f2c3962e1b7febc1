#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "CrashStackText.h"
#include "LoopbackServer.h"

namespace CrashChildTest {

namespace {

struct ChildRun {
    std::string output;
    int exitCode = -1;
};

// Runs a faulting program through the shell, which reports a death by signal n as 128 + n.
ChildRun RunProgram(const std::string& program, const std::string& arguments, const std::string& environment,
                    const std::string& folder)
{
    const std::string command = "cd '" + folder + "' && " + environment + " '" + program + "' " + arguments +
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

ChildRun RunChild(const std::string& mode, const std::string& environment, const std::string& folder)
{
    return RunProgram(ORVO_CRASH_CHILD, mode, environment, folder);
}

// The text after a label, up to the end of its line.
std::string LineAfter(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + label.size();
    return text.substr(start, text.find("\r\n", start) - start);
}

bool IsHex(const std::string& text, size_t digits)
{
    return text.size() == digits && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(CrashChild, FaultShowsTheReportHeadlessAndEndsTheProcess)
{
    struct OwnFrame {
        const char* function;
        // Where its source line lies.
        const char* sourceFile;
    };
    struct Case {
        const char* mode;
        const char* firstLine;
        int exitCode;
        // Frames of the program's own code the stack walk must name, each with its source line:
        // every build carries line tables (-g1 at the least) for this.
        std::vector<OwnFrame> frames;
        std::string program = ORVO_CRASH_CHILD;
    };
    const OwnFrame kMain = {"main", "crash_child.cpp"};
    std::vector<Case> cases = {
        {"segv", "Exception: Access Violation (code 0xc0000005) at address ", 128 + 11,
         {{"WriteNearNull", "crash_child.cpp"}, kMain}},
        {"ill", "Exception: Illegal Instruction (code 0xc000001d) at address ", 128 + 4, {kMain}},
        {"abort", "Unknown exception: (code 0x40000015) at address ", 128 + 6,
         {{"AbortOnPurpose", "crash_child.cpp"}, kMain}},
        {"fpe", "Exception: Float Invalid Operation (code 0xc0000090) at address ", 128 + 8, {kMain}},
        {"divide", "Exception: Integer Divide by Zero (code 0xc0000094) at address ", 128 + 8,
         {{"DivideByZero", "crash_child.cpp"}, kMain}},
        // On a second thread, which has an alternate stack of its own for the report.
        {"stack", "Exception: Stack Overflow (code 0xc00000fd) at address ", 128 + 11,
         {{"RecurseForever", "crash_child.cpp"}}},
        // The game's switch, with an application object and its lines.
        {"-crash", "Exception: Access Violation (code 0xc0000005) at address ", 128 + 11,
         {{"Orvo::AppRaiseCrash", "AppSystem.cpp"}, {"Orvo::OrvoAppBase::ParseCommandLine", "OrvoAppBase.cpp"}, kMain}},
    };
#ifdef ORVO_GAME_PROGRAM
    // The game program itself, on its crash switch: its catcher is installed and its own frames
    // are named with their source lines.
    cases.push_back({"-crash", "Exception: Access Violation (code 0xc0000005) at address ", 128 + 11,
                     {{"Orvo::AppRaiseCrash", "AppSystem.cpp"},
                      {"Orvo::OrvoAppBase::ReadCommandLine", "OrvoAppBase.cpp"},
                      {"GameApp::Init", "GameApp.cpp"},
                      {"main", "main.cpp"}},
                     ORVO_GAME_PROGRAM});
#endif
    OrvoTest::TempDir folder;
    for (const Case& c : cases) {
        const std::string programName = std::filesystem::path(c.program).filename().string();
        SCOPED_TRACE(programName + " " + c.mode);
        const ChildRun run = RunProgram(c.program, c.mode,
                                        "ORVO_HEADLESS=1 SDL_AUDIODRIVER=dummy ORVO_CRASH_HANDLER=1 XDG_DATA_HOME='" +
                                            folder.Path() + "' XDG_RUNTIME_DIR='" + folder.Path() + "'",
                                        folder.Path());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        const std::string box = std::string("[message box] Fatal Error!: An unexpected error has occured!\r\n\r\n") +
                                c.firstLine;
        const size_t report = run.output.find(box);
        ASSERT_NE(report, std::string::npos) << run.output;
        const std::string text = run.output.substr(report);
        EXPECT_TRUE(IsHex(text.substr(box.size(), 16), 16)) << text;
        EXPECT_NE(text.find("\r\nModule: "), std::string::npos) << text;
        EXPECT_TRUE(IsHex(LineAfter(text, "\r\nRIP:").substr(0, 16), 16)) << text;
        EXPECT_TRUE(IsHex(LineAfter(text, "\r\nRAX:").substr(0, 16), 16)) << text;
        // The segment registers come from the fault's context.
        EXPECT_EQ(LineAfter(text, "\r\nCS:").substr(0, 4), "0033") << text;
        EXPECT_NE(LineAfter(text, " SS:").substr(0, 4), "0000") << text;
        const size_t stack = text.find("\r\nCall Stack:\r\n");
        const size_t modules = text.find("\r\nLoaded Modules:\r\n");
        ASSERT_NE(stack, std::string::npos) << text;
        ASSERT_NE(modules, std::string::npos) << text;
        const std::string walk = text.substr(stack, modules - stack);
        const std::vector<OrvoTest::ReportFrame> frames = OrvoTest::ReadReportFrames(walk);
        for (const OwnFrame& own : c.frames) {
            SCOPED_TRACE(own.function);
            const OrvoTest::ReportFrame* frame = OrvoTest::FindFrame(frames, own.function);
            if (!frame) {
                ADD_FAILURE() << walk;
                continue;
            }
            EXPECT_EQ(frame->mSourceFile, own.sourceFile) << walk;
            EXPECT_GT(frame->mSourceLine, 0) << walk;
        }
        EXPECT_NE(text.find(" " + programName + "\r\n", modules), std::string::npos) << text;
        EXPECT_NE(text.find(" libc.so.6 2.", modules), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nWindows Ver: NT "), std::string::npos) << text;
        EXPECT_EQ(run.output.find("still running"), std::string::npos) << run.output;
    }
    // The faulting code lies in the program itself.
    const ChildRun segv = RunChild("segv", "ORVO_HEADLESS=1 ORVO_CRASH_HANDLER=1", folder.Path());
    EXPECT_NE(segv.output.find("\r\nModule: crash_child\r\nLogical Address: 000"), std::string::npos) << segv.output;
}

TEST(CrashChild, SendReportReachesTheConfiguredServer)
{
    OrvoTest::TestServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, true, true});
    OrvoTest::TempDir folder;
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const ChildRun run = RunChild("-crash " + host + " 'It broke when I opened the map.'",
                                  "ORVO_HEADLESS=1 ORVO_CRASH_HANDLER=1 XDG_DATA_HOME='" + folder.Path() + "'",
                                  folder.Path());
    EXPECT_EQ(run.exitCode, 128 + 11) << run.output;
    const std::string request = server.Request();
    const std::string requestLine = "POST /sumara_error.php HTTP/1.1\r\n";
    ASSERT_EQ(request.compare(0, requestLine.size(), requestLine), 0) << request << run.output;
    EXPECT_NE(request.find("\r\nHost: " + host + "\r\n"), std::string::npos) << request;
    const std::string part = "\r\nContent-Disposition: form-data; name=";
    EXPECT_NE(request.find(part + "\"usertext\"\r\n\r\nIt broke when I opened the map.\r\n"), std::string::npos)
        << request;
    EXPECT_NE(request.find(part + "\"errortext\"\r\n\r\nException: Access Violation (code 0xc0000005)"),
              std::string::npos)
        << request;
    EXPECT_NE(request.find("Orvo::AppRaiseCrash+"), std::string::npos) << request;
    EXPECT_NE(request.find("\r\nPrimary ThreadId: "), std::string::npos) << request;
    // Done: no failure box.
    EXPECT_EQ(run.output.find("Connection Failed"), std::string::npos) << run.output;
}

// The catcher's stack comes from the program's own thread start; the C library's thread start
// is left as it is, where the sanitizers (leak checker included) keep their watch on threads.
TEST(CrashChild, OwnThreadsGetTheCatchersStackAndTheSystemThreadStartStaysUntouched)
{
    OrvoTest::TempDir folder;
    const ChildRun run = RunChild("threads", "ORVO_HEADLESS=1 ORVO_CRASH_HANDLER=1", folder.Path());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const long long own = std::atoll(LineAfter(run.output, "platform thread: ").c_str());
    const std::string bare = LineAfter(run.output, "bare thread: ");
    ASSERT_FALSE(bare.empty()) << run.output;
    // Room for the report and its windows; a bare thread has none, or the sanitizer's small one.
    EXPECT_GE(own, 1 << 20) << run.output;
    EXPECT_LT(std::atoll(bare.c_str()), own) << run.output;
}

TEST(CrashChild, TestProgramsGoWithoutTheCatcherUnlessAsked)
{
    OrvoTest::TempDir folder;
    const ChildRun run = RunChild("segv", "ORVO_HEADLESS=1 ORVO_TEST_OUTPUT=x ORVO_CRASH_HANDLER=0", folder.Path());
    EXPECT_EQ(run.output.find("[message box]"), std::string::npos) << run.output;
    EXPECT_NE(run.exitCode, 0) << run.output;
}

} // namespace

}  // namespace CrashChildTest
