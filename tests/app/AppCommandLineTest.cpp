#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/CommandLine.h"
#include "app/Paths.h"
#include "platform/Files.h"
#include "support/TestSupport.h"

namespace AppCommandLineTest {

using AppTest::TestApp;

namespace {

class PrintingApp : public TestApp {
public:
    void ShowFatalError(const std::string& text) override
    {
        std::fprintf(stderr, "fatal: %s\n", text.c_str());
        TestApp::ShowFatalError(text);
    }
};

} // namespace

TEST(AppCommandLine, ParametersSetTheDemoAndStartUpState)
{
    std::string data = Orvo::GetAppDataFolder();
    struct Case {
        const char* line;
        bool playing;
        bool recording;
        std::string demoFile;
        bool screenSaver;
        std::string programFolder;
    } cases[] = {
        {"velmora -record", false, true, "orvoapp.dmo", false, ""},
        {"\"/opt/my games/velmora\" -record", false, true, "orvoapp.dmo", false, ""},
        {"velmora -play -demofile=x.dmo", true, false, data + "x.dmo", false, ""},
        {"velmora -record -play", true, false, "orvoapp.dmo", false, ""},
        {"velmora -demofile=\"C:\\my demos\\a.dmo\" -record", false, true, "C:\\my demos\\a.dmo", false, ""},
        {"velmora -screensaver -changedir=/tmp/run", false, false, "orvoapp.dmo", true, "/tmp/run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TestApp app;
        app.mProgramFolder.clear();
        app.ParseCommandLine(Orvo::SkipProgramName(c.line));
        EXPECT_EQ(app.mPlayingDemo, c.playing);
        EXPECT_EQ(app.mRecordingDemo, c.recording);
        EXPECT_EQ(app.mDemoFileName, c.demoFile);
        EXPECT_EQ(app.mIsScreenSaver, c.screenSaver);
        EXPECT_EQ(app.mProgramFolder, c.programFolder);
        EXPECT_TRUE(app.mFatalErrors.empty());
    }
}

TEST(AppCommandLine, NumberedDemosCountBackFromTheHighest)
{
    OrvoTest::TempDir dir;
    std::string before = Orvo::FileCurrentDir();
    ASSERT_TRUE(Orvo::FileSetCurrentDir(dir.Path()));
    struct Case {
        const char* param;
        std::string demoFile;
        bool deletedThree;
    } cases[] = {
        {"-playnum=1", "orvoapp7.dmo", false},
        {"-playnum=2", "orvoapp6.dmo", false},
        {"-playnum=x", "orvoapp7.dmo", false},
        {"-recnum=2", Orvo::GetAppDataFolder() + "orvoapp8.dmo", true},
        {"-recnum=5", Orvo::GetAppDataFolder() + "orvoapp8.dmo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        dir.Write("orvoapp3.dmo", "");
        dir.Write("orvoapp7.dmo", "");
        dir.Write("orvoappX.dmo", "");
        TestApp app;
        app.ParseCommandLine(c.param);
        EXPECT_EQ(app.mDemoFileName, c.demoFile);
        EXPECT_EQ(!std::filesystem::exists(dir.File("orvoapp3.dmo")), c.deletedThree);
        // A recording application writes its demo when it goes; the next case counts files.
        app.mRecordingDemo = false;
    }
    Orvo::FileSetCurrentDir(before);
}

TEST(AppCommandLineDeathTest, UnknownParameterEndsTheProgramWithItsName)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"-PLAY", "fatal: Invalid command line parameter: -PLAY"},
        {"-recnum 3", "fatal: Invalid command line parameter: 3"},
        {"-help", "fatal: Invalid command line parameter: -help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EXIT(
            {
                PrintingApp app;
                app.ParseCommandLine(c.line);
            },
            ::testing::ExitedWithCode(0), c.message);
    }
}

}  // namespace AppCommandLineTest
