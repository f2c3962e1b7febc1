#include "game/shell/Intro.h"

#include "game/shell/GameApp.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceIds.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Platform.h"
#include "platform/VideoPlayer.h"
#include "support/TestSupport.h"
#include "support/TheoraWriter.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/SceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace IntroTest {

using namespace Orvo;
using OrvoTest::TheoraClipSpec;

namespace {

// A folder with Video/ as the working directory and a decoder without a worker thread, so
// frames are ready exactly when the test decodes them.
class IntroTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mOldDir = FileCurrentDir();
        std::filesystem::create_directories(mDir.Path() + "/Video");
        ASSERT_TRUE(FileSetCurrentDir(mDir.Path()));
        mManager = new TheoraVideoManager(0);
        Intro::SetVideoManager(mManager);
    }
    void TearDown() override
    {
        Intro::SetVideoManager(nullptr);
        delete mManager;
        FileSetCurrentDir(mOldDir);
    }
    void WriteVideo(const std::string& file, const TheoraClipSpec& spec)
    {
        std::vector<uint8_t> b = OrvoTest::WriteTheoraClip(spec);
        std::ofstream(mDir.Path() + "/Video/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    void WriteSettings(const std::string& name, const std::string& xml)
    {
        mDir.Write("Video/" + name + ".xml", xml);
    }

    OrvoTest::TempDir mDir;
    std::string mOldDir;
    TheoraVideoManager* mManager = nullptr;
};

TheoraClipSpec Grey(int frames)
{
    TheoraClipSpec spec;
    spec.frames = frames;
    spec.pixel = OrvoTest::GreyFrames();
    return spec;
}

} // namespace

TEST_F(IntroTest, HalfHeightVariantSplitsColourAndAlpha)
{
    TheoraClipSpec spec;
    spec.width = 32;
    spec.height = 64;
    spec.frames = 2;
    // Upper half a colour, lower half its opacity: 60 on the left, 200 on the right.
    spec.pixel = [](int, int x, int y) {
        if (y < 32)
            return OrvoTest::Rgb{200, 100, 40};
        int a = x < 16 ? 60 : 200;
        return OrvoTest::Rgb{a, a, a};
    };
    WriteVideo("glow_.ogv", spec);
    Intro intro(nullptr, "glow", 0, 0, 0, true, false, true, false);
    ASSERT_NE(intro.GetClip(), nullptr);
    EXPECT_TRUE(intro.IsColourOverAlpha());
    EXPECT_EQ(intro.GetSourceRect().mWidth, 32);
    EXPECT_EQ(intro.GetSourceRect().mHeight, 32);
    mManager->DecodePending();
    intro.Render(nullptr, nullptr);
    MemoryImage* picture = intro.GetPicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 32);
    ASSERT_EQ(picture->GetHeight(), 32);
    EXPECT_EQ(intro.GetFrameCounter(), 1);
    EXPECT_TRUE(intro.HasShownFrame());
    struct Probe {
        int x, y, alpha;
    } probes[] = {{4, 4, 60}, {28, 4, 200}, {4, 28, 60}, {28, 28, 200}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.x);
        uint32_t px = picture->GetBits()[p.y * 32 + p.x];
        EXPECT_NEAR(int(px >> 24), p.alpha, 8);
        EXPECT_NEAR(int((px >> 16) & 0xFF), 200, 8);
        EXPECT_NEAR(int((px >> 8) & 0xFF), 100, 8);
    }
}

TEST_F(IntroTest, PlainVideoIsOpaqueAndEndsAFullScreenCutscene)
{
    WriteVideo("story.ogv", Grey(3));
    Intro intro(nullptr, "story", 0, 0, 0, false, false, true, true);
    ASSERT_NE(intro.GetClip(), nullptr);
    EXPECT_FALSE(intro.IsColourOverAlpha());
    EXPECT_FALSE(intro.IsDone());
    mManager->DecodePending();
    intro.Render(nullptr, nullptr);
    ASSERT_NE(intro.GetPicture(), nullptr);
    EXPECT_EQ(intro.GetPicture()->GetBits()[0] >> 24, 0xFFu);
    for (int tick = 0; tick < 100 && !intro.IsDone(); ++tick) {
        intro.Update(1.0f);
        mManager->DecodePending();
        intro.Render(nullptr, nullptr);
    }
    EXPECT_TRUE(intro.IsDone());
    EXPECT_EQ(intro.GetClip(), nullptr); // closed once finished
}

// The picture a cutscene shows is exactly the kit's RGB frame made opaque, or in colour-over-alpha
// mode its upper half with the lower half's red as opacity: the cutscene converts the frames the
// kit keeps in its planes itself, and not a pixel may come out otherwise.
TEST_F(IntroTest, PictureHoldsTheDecodedColoursExactly)
{
    auto colours = [](int, int x, int y) {
        return OrvoTest::Rgb{(x * 9 + 20) % 256, (y * 13 + x * 2) % 256, (240 - x * 3 - y * 5 + 512) % 256};
    };
    struct Case {
        const char* file;
        bool colourOverAlpha;
    } cases[] = {{"plain.ogv", false}, {"glow_.ogv", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TheoraClipSpec spec;
        spec.width = 38;
        spec.height = 30;
        spec.frames = 1;
        spec.fullChroma = false; // as the game's videos
        spec.pixel = colours;
        WriteVideo(c.file, spec);
        const std::string name = c.colourOverAlpha ? "glow" : "plain";
        Intro intro(nullptr, name, 0, 0, 0, true, false, true, false);
        ASSERT_NE(intro.GetClip(), nullptr);
        ASSERT_EQ(intro.IsColourOverAlpha(), c.colourOverAlpha);
        mManager->DecodePending();
        intro.Render(nullptr, nullptr);
        MemoryImage* picture = intro.GetPicture();
        ASSERT_NE(picture, nullptr);

        TheoraVideoManager rgbKit(0);
        VideoClip* clip = rgbKit.OpenClip(mDir.Path() + "/Video/" + c.file, VideoOutput::RGB, 0, false, false);
        ASSERT_NE(clip, nullptr);
        clip->Resume();
        rgbKit.DecodePending();
        VideoFrame* frame = clip->FrameDue();
        ASSERT_NE(frame, nullptr);
        const int half = intro.GetSourceRect().mHeight;
        ASSERT_EQ(picture->GetWidth(), frame->GetWidth());
        ASSERT_EQ(picture->GetHeight(), half);
        int differing = 0;
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < frame->GetWidth(); ++x) {
                const uint8_t* p = frame->GetBuffer() + y * frame->GetStride() + x * 3;
                const uint32_t alpha =
                    c.colourOverAlpha ? frame->GetBuffer()[(y + half) * frame->GetStride() + x * 3] : 0xFFu;
                const uint32_t want = (alpha << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
                differing += picture->GetBits()[y * picture->GetWidth() + x] != want;
            }
        EXPECT_EQ(differing, 0);
        clip->DiscardFrame(frame);
        rgbKit.CloseClip(clip);
    }
}

// Under the virtual clock the game's own video kit must show the frame due at the game's time
// however busy the machine is: a recorded walk compares those frames.
TEST(IntroVirtualClockTest, EveryFrameIsShownAtItsGameTimeWithoutWaitingForADecoder)
{
    Orvo::Platform::Shutdown();
    ASSERT_TRUE(Orvo::Platform::Startup(Orvo::Platform::BackendKind::Headless));
    OrvoTest::TempDir dir;
    const std::string oldDir = FileCurrentDir();
    std::filesystem::create_directories(dir.Path() + "/Video");
    ASSERT_TRUE(FileSetCurrentDir(dir.Path()));
    const std::vector<uint8_t> bytes = OrvoTest::WriteTheoraClip(Grey(8));
    std::ofstream(dir.Path() + "/Video/steady.ogv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Intro::SetVideoManager(nullptr); // the cutscene makes the game's own kit
    {
        Intro intro(nullptr, "steady", 0, 0, 0, false, false, true, false);
        ASSERT_NE(intro.GetClip(), nullptr);
        // One update of 10 ticks is 0.1 s of video: one frame of the 10 per second.
        for (int f = 0; f < 8; ++f) {
            SCOPED_TRACE(f);
            intro.Render(nullptr, nullptr);
            ASSERT_NE(intro.GetPicture(), nullptr);
            const int grey = static_cast<int>((intro.GetPicture()->GetBits()[0] >> 16) & 0xFF);
            EXPECT_NEAR(grey, OrvoTest::FrameGrey(f), 6);
            intro.Update(10.0f);
        }
    }
    delete Intro::GetVideoManager();
    Intro::SetVideoManager(nullptr);
    FileSetCurrentDir(oldDir);
    Orvo::Platform::Shutdown();
}

TEST_F(IntroTest, MissingVideoIsDoneAtOnce)
{
    Intro intro(nullptr, "nothing", 0, 0, 0, false, false, true, false);
    EXPECT_EQ(intro.GetClip(), nullptr);
    EXPECT_TRUE(intro.IsDone());
}

TEST_F(IntroTest, DelayHoldsTheVideoBack)
{
    WriteVideo("late.ogv", Grey(4));
    WriteSettings("late", "<settings><int name=\"DELAY\" val=\"2\"/></settings>");
    Intro intro(nullptr, "late", 0, 0, 0, false, false, true, false);
    ASSERT_NE(intro.GetClip(), nullptr);
    for (int tick = 0; tick < 150; ++tick)
        intro.Update(1.0f);
    EXPECT_EQ(intro.GetClip()->Clock(), 0);
    EXPECT_EQ(intro.GetOpacity(), 0);
    for (int tick = 0; tick < 60; ++tick)
        intro.Update(1.0f);
    EXPECT_GT(intro.GetClip()->Clock(), 0);
    EXPECT_GT(intro.GetOpacity(), 0);
}

TEST_F(IntroTest, SettingsThatCannotBeUsedAreLoggedAndThePlayKeepsItsDefaults)
{
    const std::string delay = "<settings><int name=\"DELAY\" val=\"2\"/></settings>";
    struct Case {
        const char* name;
        std::string xml;
        const char* reason;
    };
    const Case cases[] = {
        {"not well-formed", "<settings><int name=\"DELAY\" val=\"2\"></settings>", "Video/late.xml not used: "},
        // Far beyond any settings file: refused unread rather than parsed.
        {"a megabyte of comment", delay + "<!--" + std::string(1 << 20, 'x') + "-->",
         "Video/late.xml not used: the file is 1048631 bytes, more than the 262144 allowed"},
    };
    WriteVideo("late.ogv", Grey(4));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings("late", c.xml);
        testing::internal::CaptureStderr();
        Intro intro(nullptr, "late", 0, 0, 0, false, false, true, false);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("Cutscene settings ") + c.reason), std::string::npos) << log;
        ASSERT_NE(intro.GetClip(), nullptr);
        for (int tick = 0; tick < 150; ++tick)
            intro.Update(1.0f);
        EXPECT_GT(intro.GetClip()->Clock(), 0) << "no delay";
    }
}

TEST_F(IntroTest, KeySkipsOnlyAfterTheFirstSecond)
{
    WriteVideo("opening.ogv", Grey(30));
    Intro intro(nullptr, "opening", 0, 0, 0, false, false, true, false);
    ASSERT_NE(intro.GetClip(), nullptr);
    for (int tick = 0; tick < 50; ++tick)
        intro.Update(1.0f);
    intro.KeyChar('x');
    EXPECT_FALSE(intro.IsDone());
    for (int tick = 0; tick < 51; ++tick)
        intro.Update(1.0f);
    intro.KeyChar('x');
    EXPECT_TRUE(intro.IsDone());
}

TEST(IntroSubtitleTest, AlphaRampsOverHalfTheFade)
{
    struct Case {
        float t;
        int alpha;
    } cases[] = {{1.0f, 0}, {1.25f, 100}, {1.5f, 200}, {2.0f, 200}, {2.5f, 200}, {2.75f, 100}, {3.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(Intro::SubtitleAlpha(c.t, 1, 3, 1), c.alpha);
    }
}

namespace {

int RedOf(MemoryImage* image)
{
    return image ? int((image->GetBits()[0] >> 16) & 0xFF) : -1;
}

// The running game as the cutscene sees it: one location showing the scene given, whose "INIT"
// item has the actions listed; the global "INIT" item has every action.
struct FakeGame {
    static inline const QelFile* location = nullptr;
    static inline std::vector<std::string> locationActions;
    static inline std::vector<std::string> ran; // "L:" or "G:" + action
    static inline int marker = 0;

    static ScreenSelect* Screen() { return reinterpret_cast<ScreenSelect*>(&marker); }
    static void Install()
    {
        ran.clear();
        Intro::GameHooks hooks{};
        hooks.runningScreen = [] { return Screen(); };
        hooks.hasLocation = [](ScreenSelect*, const QelFile* scene) { return scene && scene == location; };
        hooks.runInitAction = [](ScreenSelect*, const QelFile* scene, const std::string& action) {
            if (!scene) {
                ran.push_back("G:" + action);
                return true;
            }
            for (const std::string& a : locationActions)
                if (a == action) {
                    ran.push_back("L:" + action);
                    return true;
                }
            return false;
        };
        Intro::SetGameHooks(hooks);
    }
    static int Count(const std::string& entry)
    {
        return int(std::count(ran.begin(), ran.end(), entry));
    }
};

// Draws nothing; remembers every string drawn onto a picture with its colour (measuring draws
// onto none).
class RecordingFont : public Orvo::Font {
public:
    struct Call {
        std::string text;
        int x, y;
        Color color;
    };
    std::vector<Call> calls;
    RecordingFont()
    {
        mHeight = 20;
        mAscent = 16;
    }
    int StringWidth(const std::string& text) override { return 10 * int(text.size()); }
    void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect&) override
    {
        if (g && g->mDestImage && g->mDestImage->mWidth > 0)
            calls.push_back({text, x, y, color});
    }
    Font* Duplicate() override { return new RecordingFont(*this); }
};

} // namespace

TEST_F(IntroTest, SmoothFramesAlternateAndCrossFade)
{
    WriteVideo("aurora.ogv", Grey(6));
    WriteSettings("aurora", "<settings><int name=\"SMOOTH\" val=\"1\"/></settings>");
    Intro intro(nullptr, "aurora", 0, 0, 0, true, true, true, true);
    ASSERT_NE(intro.GetClip(), nullptr);
    mManager->DecodePending();
    intro.Render(nullptr, nullptr);
    // The first frame goes into the hidden image, which fades in over the blank picture.
    ASSERT_NE(intro.GetOtherImage(), nullptr);
    EXPECT_EQ(intro.GetCurrentImage(), intro.GetPicture());
    EXPECT_NEAR(RedOf(intro.GetOtherImage()), OrvoTest::FrameGrey(0), 8);
    EXPECT_EQ(intro.GetCrossFade(), 0.0f);
    intro.Update(5); // half a frame at ten frames a second
    EXPECT_NEAR(intro.GetCrossFade(), 0.5f, 1e-4f);
    intro.Update(5);
    EXPECT_NEAR(intro.GetCrossFade(), 1.0f, 1e-4f);
    mManager->DecodePending();
    intro.Render(nullptr, nullptr);
    // The second frame lands in the picture; the first is now the current image fading out.
    EXPECT_EQ(intro.GetOtherImage(), intro.GetPicture());
    EXPECT_NEAR(RedOf(intro.GetCurrentImage()), OrvoTest::FrameGrey(0), 8);
    EXPECT_NEAR(RedOf(intro.GetOtherImage()), OrvoTest::FrameGrey(1), 8);
    EXPECT_EQ(intro.GetCrossFade(), 0.0f);
    EXPECT_EQ(intro.GetFrameCounter(), 2);

    // Without smoothing there is one picture at full strength.
    WriteVideo("plain.ogv", Grey(3));
    Intro plain(nullptr, "plain", 0, 0, 0, true, true, true, true);
    mManager->DecodePending();
    plain.Render(nullptr, nullptr);
    plain.Update(5);
    EXPECT_EQ(plain.GetOtherImage(), nullptr);
    EXPECT_EQ(plain.GetCurrentImage(), plain.GetPicture());
    EXPECT_EQ(plain.GetCrossFade(), 0.0f);
}

TEST_F(IntroTest, LoopingEmbeddedVideoFiresFrameAndLoopEventsEveryRun)
{
    FakeGame::Install();
    QelFile scene(nullptr, "PLACE", false);
    FakeGame::location = &scene;
    FakeGame::locationActions = {"FRAME_1_RIVER", "LOOP_RIVER"};
    WriteVideo("river.ogv", Grey(3)); // 0.3 s a run
    Intro intro(nullptr, "river", 0, 0, 0, true, true, true, true);
    ASSERT_NE(intro.GetClip(), nullptr);
    for (int tick = 0; tick < 100; ++tick) {
        intro.UpdateAndFireEvents(1.0f, FakeGame::Screen(), &scene);
        mManager->DecodePending();
        intro.Render(nullptr, &scene);
        intro.Render(nullptr, &scene); // drawn twice a frame: the event still fires once
    }
    const int loops = FakeGame::Count("L:LOOP_RIVER");
    EXPECT_GE(loops, 3);
    EXPECT_EQ(FakeGame::Count("L:FRAME_1_RIVER"), loops + 1);
    EXPECT_FALSE(intro.IsDone()) << "an embedded video with a clip is never done";

    // A quiet video runs no location actions.
    FakeGame::ran.clear();
    intro.mQuiet = true;
    for (int tick = 0; tick < 40; ++tick) {
        intro.UpdateAndFireEvents(1.0f, FakeGame::Screen(), &scene);
        mManager->DecodePending();
        intro.Render(nullptr, &scene);
    }
    EXPECT_TRUE(FakeGame::ran.empty());
    Intro::SetGameHooks(Intro::GameHooks{});
}

TEST_F(IntroTest, FinishRunsTheLocationActionOrTheGlobalOneOnce)
{
    struct Case {
        const char* what;
        std::vector<std::string> locationActions;
        bool sceneIsLocation;
        std::vector<std::string> ran;
    } cases[] = {
        {"the location's own action", {"FINISH_CLIP"}, true, {"L:FINISH_CLIP"}},
        {"the global action when the location lacks it", {}, true, {"G:FINISH_CLIP"}},
        {"nothing for a scene that is no location", {"FINISH_CLIP"}, false, {}},
    };
    WriteVideo("clip.ogv", Grey(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGame::Install();
        QelFile scene(nullptr, "PLACE", false);
        FakeGame::location = c.sceneIsLocation ? &scene : nullptr;
        FakeGame::locationActions = c.locationActions;
        Intro intro(nullptr, "clip", 0, 0, 0, false, false, true, true);
        int changes = 0;
        for (int tick = 0; tick < 100; ++tick) {
            changes += intro.UpdateAndFireEvents(1.0f, FakeGame::Screen(), &scene) ? 1 : 0;
            mManager->DecodePending();
            intro.Render(nullptr, &scene);
        }
        EXPECT_TRUE(intro.IsDone());
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(FakeGame::ran, c.ran);
    }
    Intro::SetGameHooks(Intro::GameHooks{});
}

TEST_F(IntroTest, MissingVideoStillEndsWithItsFinishEvent)
{
    // The story waits for a cutscene's end to go on; a video file that is missing must not
    // leave the game waiting for ever.
    FakeGame::Install();
    QelFile scene(nullptr, "PLACE", false);
    FakeGame::location = &scene;
    FakeGame::locationActions = {};
    Intro intro(nullptr, "nothing", 0, 0, 0, false, false, true, false);
    ASSERT_EQ(intro.GetClip(), nullptr);
    int changes = 0;
    for (int tick = 0; tick < 5; ++tick)
        changes += intro.UpdateAndFireEvents(1.0f, FakeGame::Screen(), &scene) ? 1 : 0;
    EXPECT_TRUE(intro.IsDone());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(FakeGame::ran, (std::vector<std::string>{"G:FINISH_NOTHING"}));
    Intro::SetGameHooks(Intro::GameHooks{});
}

TEST_F(IntroTest, SubtitlesShowCentredDuringTheDelayAndInTurn)
{
    RecordingFont font;
    Font* old = FONT_OSPRAVENSMALL;
    FONT_OSPRAVENSMALL = &font;
    WriteVideo("story.ogv", Grey(30));
    WriteSettings("story", "<settings><int name=\"DELAY\" val=\"2\"/></settings>"
                           "<subtitles><line name=\"FIRST\" start=\"1\" end=\"1.8\" fade=\"0.4\" pos=\"bottom\"/>"
                           "<line name=\"SECOND\" start=\"2.1\" end=\"4\" pos=\"bottom\"/></subtitles>");
    Intro intro(nullptr, "story", 0, 0, 0, false, false, true, false);
    ASSERT_NE(intro.GetClip(), nullptr);
    MemoryImage screen;
    screen.Create(1280, 800);
    std::fill(screen.GetBits(), screen.GetBits() + 1280 * 800, 0xFFFFFFFFu);
    Graphics g(&screen);
    for (int tick = 0; tick < 150; ++tick) // t = 1.5, within the first line
        intro.Update(1.0f);
    // The skip button's text is empty without a language table; only the lines count here.
    auto lines = [&font] {
        std::vector<RecordingFont::Call> out;
        for (const RecordingFont::Call& c : font.calls)
            if (!c.text.empty())
                out.push_back(c);
        font.calls = out;
    };
    intro.Render(&g, nullptr);
    lines();
    EXPECT_EQ(screen.GetBits()[640 * 1280 / 2], 0xFF000000u) << "the delay shows black";
    ASSERT_EQ(font.calls.size(), 2u);
    EXPECT_EQ(font.calls[0].text, "FIRST");
    EXPECT_EQ(font.calls[0].color.mAlpha, 200 / 2);
    EXPECT_EQ(font.calls[1].color.mAlpha, 200);
    EXPECT_EQ(font.calls[0].x, font.calls[1].x + 1) << "the shadow lies a pixel right and down";
    EXPECT_EQ(font.calls[0].y, font.calls[1].y + 1);
    const int centredY = font.calls[1].y;

    // After the delay the second line shows at the bottom.
    font.calls.clear();
    for (int tick = 0; tick < 60; ++tick)
        intro.Update(1.0f);
    intro.Render(&g, nullptr); // t = 2.0: the first line has ended, the second is next
    intro.Render(&g, nullptr);
    for (int tick = 0; tick < 50; ++tick)
        intro.Update(1.0f);
    font.calls.clear();
    intro.Render(&g, nullptr);
    lines();
    ASSERT_EQ(font.calls.size(), 2u);
    EXPECT_EQ(font.calls[1].text, "SECOND");
    EXPECT_EQ(font.calls[1].color.mAlpha, 200);
    // Bottom: 800 - 50 - 10 - 20 for a 20-pixel line, against 400 - 10 - 50 centred.
    EXPECT_EQ(font.calls[1].y - centredY, 720 - 340);
    FONT_OSPRAVENSMALL = old;
}

namespace {

// Serves the skip button's two pictures: 100 x 40 and, when hovered, 120 x 50.
class SkipApp : public GameApp {
public:
    Orvo::Image* LoadImageFile(const std::string& path, bool) override
    {
        const bool hover = path == "Data/images/skip_h";
        if (!hover && path != "Data/images/skip")
            return nullptr;
        auto* image = new MemoryImage();
        image->Create(hover ? 120 : 100, hover ? 50 : 40);
        return image;
    }
};

} // namespace

TEST(IntroSkipTest, SkipButtonHoverAndClick)
{
    SkipApp app; // made before the test folder: the application moves to its own folder
    app.mWidth = 1280;
    app.mHeight = 800;
    OrvoTest::TempDir dir;
    std::string oldDir = FileCurrentDir();
    std::filesystem::create_directories(dir.Path() + "/Video");
    ASSERT_TRUE(FileSetCurrentDir(dir.Path()));
    auto* manager = new TheoraVideoManager(0);
    Intro::SetVideoManager(manager);
    std::vector<uint8_t> bytes = OrvoTest::WriteTheoraClip(Grey(30));
    std::ofstream(dir.Path() + "/Video/opening.ogv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    {
        RecordingFont font;
        Font* old = FONT_OSPRAVENSMALL;
        FONT_OSPRAVENSMALL = &font;
        Intro intro(&app, "opening", 0, 0, 0, false, false, true, false);
        MemoryImage screen;
        screen.Create(1280, 800);
        Graphics g(&screen);

        // No button, no hover and no skip by click during the first second.
        intro.Render(&g, nullptr);
        EXPECT_TRUE(font.calls.empty());
        intro.MouseMove(640, 780);
        intro.MouseDown(640, 780, 1);
        EXPECT_FALSE(intro.IsSkipHovered());
        EXPECT_FALSE(intro.IsDone());

        for (int tick = 0; tick < 101; ++tick)
            intro.Update(1.0f);
        intro.Render(&g, nullptr); // loads the pictures
        ASSERT_EQ(font.calls.size(), 1u);
        EXPECT_EQ(font.calls[0].color.mRed, 150);
        // The resting place: 120 wide hover picture centred, 50 high, as wide as the plain one.
        struct Probe {
            int x, y;
            bool hover;
        } probes[] = {{580, 750, true}, {679, 799, true}, {579, 760, false}, {680, 760, false}, {600, 749, false}};
        for (const Probe& p : probes) {
            SCOPED_TRACE(p.x * 1000 + p.y);
            intro.MouseMove(p.x, p.y);
            EXPECT_EQ(intro.IsSkipHovered(), p.hover);
        }
        intro.MouseMove(600, 760);
        font.calls.clear();
        intro.Render(&g, nullptr);
        ASSERT_EQ(font.calls.size(), 1u);
        EXPECT_EQ(font.calls[0].color.mRed, 255) << "the hovered text is white";
        intro.MouseDown(600, 760, 1);
        EXPECT_TRUE(intro.IsDone());
        FONT_OSPRAVENSMALL = old;
    }
    Intro::SetVideoManager(nullptr);
    delete manager;
    FileSetCurrentDir(oldDir);
}

TEST(IntroSceneModeTest, SceneRunsToItsEndAndClicksJumpToTheNextShot)
{
    SceneTest::SceneDir dir;
    SceneTest::SceneSpec spec;
    const uint16_t name = spec.AddName("SHOT", {{0, 0, 4, 4}});
    auto track = [&](uint32_t start, uint32_t end, const char* mode) {
        SceneTest::ObjectSpec& o = spec.Add(name, 0, 0, 0x04);
        o.track.start = start;
        o.track.end = end;
        o.track.mode = mode;
    };
    track(0, 3000, "lin");
    track(5000, 8000, "lin");
    track(6000, 6000, "lin"); // no length: not a shot
    track(7000, 9500, "");    // no mode text: not a shot
    dir.Write("Shots", spec);
    TheoraVideoManager manager(0);
    Intro::SetVideoManager(&manager); // a kit made by an earlier video does not matter
    {
        Intro intro(nullptr, "Shots", 0, 0, 0, false, false, true, false);
        ASSERT_TRUE(intro.HasRectTable());
        EXPECT_EQ(intro.GetClip(), nullptr);
        intro.MouseDown(0, 0, 1);
        EXPECT_EQ(intro.GetSceneTime(), 0.0f) << "no jump during the first second";
        intro.Update(200); // 1.3 s of scene time
        EXPECT_NEAR(intro.GetSceneTime(), 1.3f, 1e-4f);
        intro.MouseDown(0, 0, 1);
        EXPECT_EQ(intro.GetSceneTime(), 5.0f);
        intro.MouseDown(0, 0, 1);
        EXPECT_EQ(intro.GetSceneTime(), 5.0f) << "no shot starts later";
        EXPECT_FALSE(intro.IsDone());
        for (int i = 0; i < 20 && !intro.IsDone(); ++i)
            intro.Update(100);
        EXPECT_TRUE(intro.IsDone());
        EXPECT_GE(intro.GetSceneTime(), 9.5f);
    }
    Intro::SetVideoManager(nullptr);
}

}  // namespace IntroTest
