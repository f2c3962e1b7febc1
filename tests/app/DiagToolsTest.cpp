// The statistics overlays, the screenshot, the image dump, the video statistics and the
// screen-saver error log, against a scripted image registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

#include "AppTestSupport.h"
#include "support/TestSupport.h"
#include "app/ModVal.h"
#include "app/Paths.h"
#include "platform/AudioMixer.h"
#include "platform/MessageBox.h"
#include "platform/SystemSound.h"
#include "platform/VirtualKeys.h"

namespace DiagToolsTest {

namespace fs = std::filesystem;
using AppTest::TestApp;

namespace {

// Makes a directory current for the life of a scope, because the paths under test, such as
// _screenshots and _dump, are relative. Declare it after the TempDir: destruction runs in reverse
// order, so the old directory is current again before the TempDir's destructor starts.
struct ScopedCurrentDir {
    // mOld is filled in the initializer list, ahead of the body. Read any later, it would hold the
    // new directory and the destructor would go nowhere.
    explicit ScopedCurrentDir(const std::string& path) : mOld(fs::current_path()) { fs::current_path(path); }
    ~ScopedCurrentDir() { fs::current_path(mOld); }
    fs::path mOld;
};

// Records what the application asks of its image registry's diagnostics.
class ScriptedImages : public Orvo::AppImages {
public:
    std::vector<std::pair<int, std::string>> mTexts;
    std::vector<std::string> mDraws; // "overlay x y"
    Orvo::AppRect mSizes[2] = {{0, 0, 50, 17}, {0, 0, 50, 15}};
    // Set by SetOverlayText and read by GetOverlaySize: an overlay measures nothing until it has
    // been given a text, so the text has to be set before the overlay is placed.
    bool mCreated[2] = {false, false};
    bool mHasSurface = true;
    std::vector<Orvo::AppImageInfo> mInfos;
    std::vector<std::string> mWrittenFiles;
    uint32_t mVideoTotal = 0, mVideoFree = 0;
    bool mHasDirectDraw = false;

    Orvo::Image* LoadImageFile(const std::string&, bool) override { return nullptr; }
    Orvo::SharedImageEntry* GetSharedImage(const std::string&, const std::string&, bool*) override { return nullptr; }
    void CleanSharedImages() override {}
    void RestoreAllImages() override {}
    void ReleaseAllImageDisplayData() override {}
    void ReleaseAllDerivedImageData() override {}

    void SetOverlayText(int overlay, const std::string& text) override
    {
        mCreated[overlay] = true;
        mTexts.emplace_back(overlay, text);
    }
    Orvo::AppRect GetOverlaySize(int overlay) override
    {
        return mCreated[overlay] ? mSizes[overlay] : Orvo::AppRect{};
    }
    void DrawOverlay(int overlay, int x, int y) override
    {
        mDraws.push_back(std::to_string(overlay) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    // Without a surface this returns before opening the stream, so a refused screenshot leaves no
    // file. Otherwise it records the path it was handed, which lets a test see the name used
    // before a rename.
    bool WriteScreenshot(const std::string& path) override
    {
        if (!mHasSurface)
            return false;
        std::ofstream(path) << "frame";
        mWrittenFiles.push_back(path);
        return true;
    }
    std::vector<Orvo::AppImageInfo> GetImageInfos() override { return mInfos; }
    bool WriteImagePNG(Orvo::MemoryImage*, const std::string& path) override
    {
        std::ofstream(path) << "png";
        mWrittenFiles.push_back(path);
        return true;
    }
    bool WriteImageThumbnail(Orvo::MemoryImage*, const std::string& path) override
    {
        std::ofstream(path) << "jpg";
        mWrittenFiles.push_back(path);
        return true;
    }
    bool GetVideoMemory(uint32_t& total, uint32_t& free) override
    {
        total = mVideoTotal;
        free = mVideoFree;
        return mHasDirectDraw;
    }
};

class KeyTree : public AppTest::RecordingTree {
public:
    std::set<int> mDown;
    int mMouseX = 0, mMouseY = 0;
    int mKeyClears = 0;
    bool IsKeyDown(int key) override { return mDown.count(key) != 0; }
    void GetLastMousePos(int& x, int& y) override { x = mMouseX, y = mMouseY; }
    void ClearKeyStates() override { ++mKeyClears; }
};

// The base class is built first, then the three fakes, and only then does the constructor body
// install them. The pointers stay in members so that a test can script the fakes beforehand and
// read their records afterwards.
class DiagApp : public TestApp {
public:
    KeyTree* mKeys = new KeyTree();
    ScriptedImages* mImages = new ScriptedImages();
    AppTest::ScriptedDisplay* mDisplay = new AppTest::ScriptedDisplay();
    DiagApp()
    {
        SetWidgetManager(mKeys);
        SetImageLibrary(mImages);
        mDDInterface = mDisplay;
    }
};

// A file that can't be opened gives an empty string, not an error, so a missing file shows up as a
// failed comparison in the caller. Binary mode keeps line ends as they were written.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class DiagTools : public ::testing::Test {
protected:
    void SetUp() override { AppTest::StartHeadless(100000); }
    void TearDown() override { Orvo::Platform::Shutdown(); }
};

// The rate is frames per second plus one half, then truncated: 3 frames in 1500 ms are 2.0, which
// becomes 2.5 and shows as 2. The last two steps add up to 59 * 16 + 56 = 1000 ms, so a period of
// exactly one second is already enough to show a new figure.
TEST_F(DiagTools, FrameRateOverlayCountsFramesPerSecondAfterAReset)
{
    DiagApp app;
    app.DebugKeyDown(VK_F3); // shown; the next draw shows 0 and restarts the count
    struct Step {
        std::vector<int> advances; // clock advance before each frame, in ms
        std::vector<std::string> shown;
    } steps[] = {
        {{0}, {"FPS: 0"}},
        {{400, 400}, {}},          // 1000 ms not yet over
        {{700}, {"FPS: 2"}},       // 3 frames in 1500 ms: 2.5, truncated
        {std::vector<int>(59, 16), {}},
        {{56}, {"FPS: 60"}},       // 60 frames in 1000 ms: 60.5, truncated
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advances.size());
        // Cleared for each step, so an empty list of expected texts means that the overlay's text
        // was not touched at all.
        app.mImages->mTexts.clear();
        for (int ms : s.advances) {
            Orvo::Platform::AdvanceVirtualClock(static_cast<uint64_t>(ms));
            app.DrawFpsOverlay();
        }
        std::vector<std::string> shown;
        for (auto& [overlay, text] : app.mImages->mTexts) {
            EXPECT_EQ(overlay, 0);
            shown.push_back(text);
        }
        EXPECT_EQ(shown, s.shown);
    }
}

// The placement follows from the sizes in ScriptedImages. The statistics are 50 by 17, so at 580,
// 453 they end at 630, 470. The clock is 15 high, so at 433 it ends at 448, five pixels above the
// statistics. Mode 1 shows the mouse position instead of the frame rate.
TEST_F(DiagTools, DrawFrameUpdatesAndPlacesTheOverlays)
{
    struct Case {
        int mode;
        bool playing;
        std::vector<std::string> texts; // "overlay:text"
        std::vector<std::string> draws;
    } cases[] = {
        {0, false, {"0:FPS: 0"}, {"0 580 453"}},
        {1, false, {"0:12,34"}, {"0 580 453"}},
        // 500 updates of 10 ms left: 5 s; the clock sits above the statistics.
        {1, true, {"0:12,34", "1:00:00:05"}, {"0 580 453", "1 580 433"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        DiagApp app;
        app.mKeys->mMouseX = 12;
        app.mKeys->mMouseY = 34;
        app.mShowFPS = true;
        // With the reset pending, the first frame shows a rate of 0 at once instead of waiting for
        // a second to pass.
        app.mFPSOverlayReset = true;
        app.mShowFPSMode = c.mode;
        app.mPlayingDemo = c.playing;
        app.mDemoTotalUpdates = 600;
        app.mUpdateCount = 100;
        app.mForcePresent = true;
        EXPECT_TRUE(app.DrawFrame());
        std::vector<std::string> texts;
        for (auto& [overlay, text] : app.mImages->mTexts)
            texts.push_back(std::to_string(overlay) + ":" + text);
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(app.mImages->mDraws, c.draws);
        // Lowered before the application goes out of scope at the end of the pass, so its
        // destructor doesn't run in the middle of a demo.
        app.mPlayingDemo = false;
    }
}

// The wait between redraws is one second divided by the update multiplier. At 1.0 the 999 ms step
// is too early and one more millisecond completes it; at 0.25 the wait is 4000 ms, reached by 1000
// + 3000.
TEST_F(DiagTools, DemoClockRedrawsOncePerSecondStretchedBySlowMotion)
{
    DiagApp app;
    app.mDemoTotalUpdates = 360000 + 6000 + 500; // 1 h 1 min 5 s of updates
    struct Step {
        int advanceMs;
        double multiplier;
        bool redrawn;
    } steps[] = {{0, 1.0, true}, {999, 1.0, false}, {1, 1.0, true}, {1000, 0.25, false}, {3000, 0.25, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advanceMs);
        app.mImages->mTexts.clear();
        app.mUpdateMultiplier = s.multiplier;
        Orvo::Platform::AdvanceVirtualClock(static_cast<uint64_t>(s.advanceMs));
        app.DrawDemoClockOverlay();
        EXPECT_EQ(app.mImages->mTexts.size(), s.redrawn ? 1u : 0u);
    }
    // One more redraw at normal speed, to read the text. Six seconds have passed on the clock
    // since the first draw, yet it still shows the full 01:01:05, because the remaining time comes
    // from the update counts and no update has run.
    app.mImages->mTexts.clear();
    app.mUpdateMultiplier = 1.0;
    Orvo::Platform::AdvanceVirtualClock(1000);
    app.DrawDemoClockOverlay();
    ASSERT_EQ(app.mImages->mTexts.size(), 1u);
    EXPECT_EQ(app.mImages->mTexts[0].second, "01:01:05");
}

TEST_F(DiagTools, ScreenshotTakesTheNextNumberThroughATemporaryFile)
{
    // The next number is one above the highest in use, compared as a number: 10 beats 3, and the
    // gap between them is not filled. Names with no number, with other characters before it or
    // with another extension don't count, so image12.png doesn't lead to 13. In the first case the
    // folder doesn't exist yet and the application has to create it.
    struct Case {
        std::vector<std::string> present;
        std::string expected;
    } cases[] = {
        {{}, "_screenshots/image1.tga"},
        {{"image3.tga", "image10.tga", "notes.tga", "image.tga", "imageX2.tga", "image12.png", "IMAGE7.TGA"},
         "_screenshots/image11.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        OrvoTest::TempDir dir;
        ScopedCurrentDir cwd(dir.Path());
        if (!c.present.empty()) {
            fs::create_directories("_screenshots");
            for (const std::string& name : c.present)
                std::ofstream("_screenshots/" + name) << "x";
        }
        DiagApp app;
        EXPECT_TRUE(app.DebugKeyDown(VK_F11));
        EXPECT_EQ(app.mLastScreenshotPath, c.expected);
        EXPECT_EQ(ReadAll(c.expected), "frame");
        ASSERT_EQ(app.mImages->mWrittenFiles.size(), 1u);
        EXPECT_NE(app.mImages->mWrittenFiles[0], c.expected); // written beside, then renamed
        EXPECT_FALSE(fs::exists(app.mImages->mWrittenFiles[0]));
    }
}

TEST_F(DiagTools, ScreenshotWithoutADrawSurfaceWritesNothing)
{
    OrvoTest::TempDir dir;
    ScopedCurrentDir cwd(dir.Path());
    DiagApp app;
    app.mImages->mHasSurface = false;
    app.TakeScreenshot();
    EXPECT_EQ(app.mLastScreenshotPath, "");
    // is_empty throws for a path that doesn't exist, so this also requires that the folder was
    // created before the screenshot was refused.
    EXPECT_TRUE(fs::is_empty("_screenshots"));
}

TEST_F(DiagTools, ImageDumpListsTheLiveImagesLargestFirst)
{
    OrvoTest::TempDir dir;
    ScopedCurrentDir cwd(dir.Path());
    // A leftover subfolder with a file in it: the dump has to clear the old folder recursively,
    // not just overwrite files of the same name.
    fs::create_directories("_dump/old");
    std::ofstream("_dump/old/stale.txt") << "x";
    DiagApp app;
    Orvo::AppImageInfo small;
    small.mWidth = 2;
    small.mHeight = 2;
    small.mBitsBytes = 16;
    small.mFilePath = "images/a<b>.png";
    Orvo::AppImageInfo big;
    big.mWidth = 32;
    big.mHeight = 32;
    big.mBitsBytes = 4096;
    big.mTextureBytes = 2048;
    big.mTextureFormat = 2;
    big.mHasAlpha = true;
    big.mVolatile = true;
    // Handed over smallest first, so the expected order can only come from sorting. File numbers
    // follow the sorted order as well, which makes the big image img0000.
    app.mImages->mInfos = {small, big};
    app.mKeys->mDown = {VK_SHIFT};
    EXPECT_TRUE(app.DebugKeyDown(VK_F11));

    EXPECT_FALSE(fs::exists("_dump/old"));
    std::string html = ReadAll("_dump/imagelist.html");
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(html.rfind("<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>", 0), 0u);
    EXPECT_NE(html.find("</B></FONT><BR>Total Image Allocation: 6,160 bytes<BR><TABLE BORDER=1 CELLSPACING=0 "
                        "CELLPADDING=4>"),
              std::string::npos);
    // The size in a row is the sum of its parts: 4096 bytes of bits and 2048 of texture make
    // 6,144. Properties an image lacks still get a cell with a blank, which keeps the columns
    // lined up.
    std::string bigRow = "<TR><TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>"
                         "<TD ALIGN=RIGHT>32 x 32<BR>6,144 bytes</TD><TD>mBits<BR>4,096</TD><TD>&nbsp;</TD>"
                         "<TD>&nbsp;</TD><TD>Texture<BR>2,048<BR>A4R4G4B4</TD><TD>Volatile</TD><TD>&nbsp;</TD>"
                         "<TD>HasAlpha</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
                         "<TD>&nbsp;</TD></TR>";
    std::string smallRow = "<TR><TD><A HREF=img0001.png><IMG SRC=thumb0001.jpg WIDTH=64 HEIGHT=64></A></TD>"
                           "<TD ALIGN=RIGHT>2 x 2<BR>16 bytes</TD><TD>mBits<BR>16</TD>";
    // Both images together: 4096 + 16 = 4,112 bytes of bits, plus 2,048 of texture, give 6,160,
    // the same figure as in the heading.
    std::string totals = "<TR><TD>Totals</TD><TD>6,160</TD><TD>4,112</TD><TD>0</TD><TD>0</TD><TD>2,048</TD>"
                         "<TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>&nbsp;</TD><TD>0</TD><TD>0</TD><TD>0</TD>"
                         "<TD>&nbsp;</TD></TR>";
    size_t at = html.find(bigRow);
    EXPECT_NE(at, std::string::npos);
    EXPECT_LT(at, html.find(smallRow));
    EXPECT_NE(html.find("<TD>images/a&lt;b&gt;.png</TD></TR>"), std::string::npos); // a file name stays text
    EXPECT_LT(html.find(smallRow), html.find(totals));
    std::string end = "</TABLE></CENTER></BODY></HTML>";
    EXPECT_EQ(html.substr(html.size() - end.size()), end);
    for (const char* name : {"img0000.png", "thumb0000.jpg", "img0001.png", "thumb0001.jpg"})
        EXPECT_TRUE(fs::exists(std::string("_dump/") + name)) << name;
    // A file left with this extension would mean that a temporary file was not renamed to its
    // final name.
    for (const auto& entry : fs::directory_iterator("_dump"))
        EXPECT_NE(entry.path().extension(), ".tmp");
}

TEST_F(DiagTools, VideoStatsSumTexturesPerFormat)
{
    DiagApp app;
    app.mImages->mHasDirectDraw = true;
    // The report shows used memory, not free: 64 MB less 16 MB is 48 MB, or 49,152 KB of 65,536.
    app.mImages->mVideoTotal = 64 * 1024 * 1024;
    app.mImages->mVideoFree = 16 * 1024 * 1024;
    app.mDisplay->mIs3D = true;
    app.mDisplay->mSupported3D = true;
    std::vector<Orvo::AppImageInfo> infos(3);
    // Two textures share format 1 and are summed on one line: 4096 + 2048 bytes are 6 KB. With the
    // 1024 KB of the third image the total is 1,030 KB. Formats with no texture are still listed,
    // with zeros.
    infos[0].mTextureBytes = 4096, infos[0].mTextureFormat = 1;
    infos[1].mTextureBytes = 2048, infos[1].mTextureFormat = 1;
    infos[2].mTextureBytes = 1024 * 1024, infos[2].mTextureFormat = 8;
    app.mImages->mInfos = infos;
    Orvo::Platform::TakeMessageBoxLog();
    EXPECT_TRUE(app.DebugKeyDown(VK_F8));
    auto boxes = Orvo::Platform::TakeMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Video Stats");
    EXPECT_EQ(boxes[0].text, "3D-Mode is On (3D is Supported on this system)\r\n\r\n"
                             "Num Images: 3\r\nNum Sounds: 0\r\n"
                             "Video Memory: 49,152/65,536 KB\r\n"
                             "Texture Memory: 1,030 KB\r\n"
                             "A8R8G8B8: 2 - 6 KB\r\n"
                             "A4R4G4B4: 0 - 0 KB\r\n"
                             "R5G6B5: 0 - 0 KB\r\n"
                             "Palette8: 1 - 1,024 KB\r\n");
}

// The first message of a run replaces the file, so the line from the earlier run must be gone;
// later messages are appended. The application is destroyed before the file is read, so whatever
// its destructor does to the log is covered too.
TEST_F(DiagTools, ScreenSaverLogStartsAfreshOncePerRunThenAppends)
{
    OrvoTest::TempDir dir;
    ScopedCurrentDir cwd(dir.Path());
    std::ofstream("ScrError.txt") << "from an earlier run\n";
    {
        DiagApp app;
        app.LogScreenSaverError("first");
        Orvo::Platform::AdvanceVirtualClock(5);
        app.LogScreenSaverError("second");
    }
    std::istringstream lines(ReadAll("ScrError.txt"));
    std::vector<std::string> read;
    for (std::string l; std::getline(lines, l);) {
        char word[16] = "";
        int h = -1, m = -1, sec = -1, end = 0;
        unsigned tick = 0;
        // The time of day varies from run to run, so only its form is checked, while the tick
        // count comes from the virtual clock and is compared exactly. %n stores the number of
        // characters read and isn't counted in the result, hence 5; it must equal the line length,
        // so nothing may follow the tick.
        ASSERT_EQ(std::sscanf(l.c_str(), "%15s %2d:%2d:%2d %u%n", word, &h, &m, &sec, &tick, &end), 5) << l;
        EXPECT_EQ(static_cast<size_t>(end), l.size());
        // %2d would also accept a single digit, so the width is checked here: of the nine
        // characters after the word and its space, the first eight must be digits or colons and
        // the ninth must not.
        EXPECT_EQ(l.substr(std::string(word).size() + 1, 9).find_first_not_of("0123456789:"), 8u) << l;
        read.push_back(std::string(word) + " " + std::to_string(tick));
    }
    EXPECT_EQ(read, (std::vector<std::string>{"first 100000", "second 100005"}));
    EXPECT_FALSE(fs::exists("ScrError.txt.tmp"));
}

TEST_F(DiagTools, ScreenSaverMessageBoxesGoToTheLogAndAnswerOk)
{
    OrvoTest::TempDir dir;
    ScopedCurrentDir cwd(dir.Path());
    DiagApp app;
    app.mIsScreenSaver = true;
    Orvo::Platform::TakeMessageBoxLog();
    // The answer is IDOK even though the box asked for Yes and No, so a caller can get a result
    // that matches neither button.
    EXPECT_EQ(app.ShowMessageBox("No sound card", "Error", MB_YESNO), IDOK);
    EXPECT_TRUE(Orvo::Platform::TakeMessageBoxLog().empty());
    EXPECT_EQ(ReadAll("ScrError.txt").rfind("No sound card ", 0), 0u);
}

TEST_F(DiagTools, AltRReReadsLiveConstantsAndAnnouncesAChangeWithTheMenuSound)
{
    // One live constant in a source older than the program, so the first re-read finds no change.
    OrvoTest::TempDir dir;
    const std::string source = dir.File("Tuning.cpp");
    std::ofstream(source) << "int a = M(1);\n";
    fs::last_write_time(source, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    AppTest::SiteMemory memory;
    memory.Add(source, 1, 1);
    Orvo::ModValReset();
    // The run is a pointer into memory.bytes and a length, so that buffer must not be resized or
    // destroyed while the constants are still being read through it.
    Orvo::SetModValMemoryRuns({{memory.bytes.data(), memory.bytes.size()}});
    EXPECT_EQ(Orvo::ModValGetInt(memory.Site(0), 1), 1);

    // The order matters: each case gets a new application, but the live constants carry over. The
    // unchanged re-read has to come before the edit, and the value 2 from the last case is still
    // there after the loop.
    struct Case {
        std::set<int> modifiers;
        const char* edit; // written before the key, "" for none
        bool keysCleared;
        size_t boxes;
        bool sound;
    } cases[] = {
        {{}, "", false, 0, false},
        {{VK_MENU}, "", true, 1, false}, // the no-change warning
        {{VK_MENU}, "int a = M(2);\n", false, 0, true},
    };
    int stamp = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        if (*c.edit) {
            std::ofstream(source) << c.edit;
            // Dated ahead of the present, so the edit counts as newer than the program and the
            // previous read however coarse the file times are. Each further edit gets a later hour
            // than the one before.
            fs::last_write_time(source, fs::file_time_type::clock::now() + std::chrono::hours(++stamp));
        }
        DiagApp app;
        app.mKeys->mDown = c.modifiers;
        Orvo::Platform::TakeMessageBoxLog();
        Orvo::Platform::TakeSystemSoundLog();
        // Two samples per frame, one for each channel, so the buffers here hold twice the number
        // of frames passed to the mixer.
        std::vector<int16_t> silence(2 * 2048);
        AudioMixerMix(silence.data(), 2048); // nothing left over from an earlier case
        EXPECT_FALSE(app.DebugKeyDown('R'));
        EXPECT_EQ(app.mKeys->mKeyClears > 0, c.keysCleared);
        EXPECT_EQ(Orvo::Platform::TakeMessageBoxLog().size(), c.boxes);
        const auto sounds = Orvo::Platform::TakeSystemSoundLog();
        EXPECT_EQ(sounds, c.sound ? std::vector<std::string>{"c:\\windows\\media\\Windows XP Menu Command.wav"}
                                  : std::vector<std::string>{});
        // The sound is a short click: heard in the first tenth of a second, over after it.
        const int frames = kAudioMixRate / 10;
        std::vector<int16_t> first(2 * size_t(frames)), after(2 * size_t(frames));
        // Each call continues where the last one stopped, so these two cover the first and the
        // second tenth of a second after the key.
        AudioMixerMix(first.data(), frames);
        AudioMixerMix(after.data(), frames);
        const auto peak = [](const std::vector<int16_t>& pcm) {
            int top = 0;
            for (int16_t v : pcm)
                top = std::max(top, std::abs(int(v)));
            return top;
        };
        // The lower bound proves that the click can be heard; the upper one keeps it below half of
        // the 16-bit range.
        if (c.sound) {
            EXPECT_GT(peak(first), 4000);
            EXPECT_LT(peak(first), 16000);
        } else {
            EXPECT_EQ(peak(first), 0);
        }
        EXPECT_EQ(peak(after), 0);
    }
    EXPECT_EQ(Orvo::ModValGetInt(memory.Site(0), 1), 2);
    Orvo::ModValReset();
}

// The path is matched without regard to case. Another file from the same folder and a null name
// are both refused, and a refused sound isn't logged either, so the log holds one entry.
TEST(SystemSound, OnlyTheSoundsOfThisSystemPlay)
{
    Orvo::Platform::TakeSystemSoundLog();
    EXPECT_TRUE(PlaySoundA("C:\\WINDOWS\\Media\\windows xp menu command.WAV", nullptr, SND_ASYNC | SND_FILENAME));
    EXPECT_FALSE(PlaySoundA("c:\\windows\\media\\chord.wav", nullptr, SND_ASYNC | SND_FILENAME));
    EXPECT_FALSE(PlaySoundA(nullptr, nullptr, SND_ASYNC));
    EXPECT_EQ(Orvo::Platform::TakeSystemSoundLog().size(), 1u);
    // Mixes the accepted sound away, since the mixer would otherwise carry it into whichever test
    // runs next.
    std::vector<int16_t> rest(2 * 8192);
    AudioMixerMix(rest.data(), 8192);
}

}  // namespace DiagToolsTest
