/*
 * Checks how the application's command line turns into demo, screen saver and folder state, by
 * parsing literal lines and reading the fields afterwards. Each case builds a new application, so
 * no flag carries over from the one before. The numbered-demo cases also depend on the
 * process-wide data and working folders, which are put back afterwards. Bad parameters end the
 * process, so they run in a child process and are matched by exit code and printed text.
 */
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
    // A plain demo file name is placed in the data folder, while one with a drive path stays as
    // given, and its quotes keep the space inside it. With both -record and -play, the play that
    // comes last wins.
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
        // Emptied first, so that a folder found afterwards can only have come from -changedir.
        app.mProgramFolder.clear();
        // The parser expects parameters only. The second case has a quoted program path with a
        // space in it, which must be skipped as one name.
        app.ParseCommandLine(Orvo::SkipProgramName(c.line));
        EXPECT_EQ(app.mPlayingDemo, c.playing);
        EXPECT_EQ(app.mRecordingDemo, c.recording);
        EXPECT_EQ(app.mDemoFileName, c.demoFile);
        EXPECT_EQ(app.mIsScreenSaver, c.screenSaver);
        EXPECT_EQ(app.mProgramFolder, c.programFolder);
        EXPECT_TRUE(app.mFatalErrors.empty());
    }
}

// Numbered demos are counted and played where -recnum records them, in the data folder; a
// numbered file in the working folder (the program's, at that point of a start) is not theirs.
TEST(AppCommandLine, NumberedDemosCountBackFromTheHighestInTheDataFolder)
{
    OrvoTest::TempDir dir;
    // The working folder belongs to the whole process, so it is remembered here and restored at
    // the end for later tests.
    std::string before = Orvo::FileCurrentDir();
    std::filesystem::create_directories(dir.File("work"));
    std::filesystem::create_directories(dir.File("data"));
    ASSERT_TRUE(Orvo::FileSetCurrentDir(dir.File("work")));
    const std::string data = dir.File("data") + "/";
    // With 7 as the highest number, -playnum=1 means 7 and -playnum=2 means 6, although no file 6
    // exists; a value that is no number acts like 1. Recording takes the next number, 8, and a
    // limit of 2 removes demo 3 while a limit of 5 spares it.
    struct Case {
        const char* param;
        std::string demoFile;
        bool deletedThree;
    } cases[] = {
        {"-playnum=1", data + "orvoapp7.dmo", false},
        {"-playnum=2", data + "orvoapp6.dmo", false},
        {"-playnum=x", data + "orvoapp7.dmo", false},
        {"-recnum=2", data + "orvoapp8.dmo", true},
        {"-recnum=5", data + "orvoapp8.dmo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        // Written again for every case, since the -recnum=2 case deletes demo 3. The X file has no
        // number and must not disturb the count.
        dir.Write("data/orvoapp3.dmo", "");
        dir.Write("data/orvoapp7.dmo", "");
        dir.Write("data/orvoappX.dmo", "");
        dir.Write("work/orvoapp20.dmo", "");
        TestApp app;
        // Must follow the construction of app, which remembers the data folder of that moment and
        // restores it when destroyed. For the same reason it is set anew in each case.
        Orvo::SetAppDataFolder(data);
        app.ParseCommandLine(c.param);
        EXPECT_EQ(app.mDemoFileName, c.demoFile);
        EXPECT_EQ(!std::filesystem::exists(dir.File("data/orvoapp3.dmo")), c.deletedThree);
        EXPECT_TRUE(std::filesystem::exists(dir.File("work/orvoapp20.dmo")));
        // A recording application writes its demo when it goes; the next case counts files.
        app.mRecordingDemo = false;
    }
    Orvo::FileSetCurrentDir(before);
}

// The cases show that names are case-sensitive and that a value needs its equals sign: in "-recnum
// 3" the 3 is read as a parameter of its own and is the one reported.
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
        // The parse itself has to end the child process with code 0; returning normally would fail
        // the test. The message is matched as a pattern against what the child wrote to stderr.
        EXPECT_EXIT(
            {
                PrintingApp app;
                app.ParseCommandLine(c.line);
            },
            ::testing::ExitedWithCode(0), c.message);
    }
}

}  // namespace AppCommandLineTest
