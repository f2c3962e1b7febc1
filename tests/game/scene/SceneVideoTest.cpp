#include "SceneFixture.h"
#include "game/scene/QelFile.h"
#include "game/shell/Intro.h"
#include "graphics/Graphics.h"
#include "platform/VideoPlayer.h"
#include "support/TheoraWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace SceneVideoTest {

using namespace Orvo;
using namespace SceneTest;

namespace {

constexpr uint32_t kRed = 0xFFFF0000;

// A scene with the video object VIDEO_RIVER on a red 8x8 frame at (20, 20), a 32x32 grey clip
// "RIVER" in Video/ (ten frames a second) and a decoder without a worker thread.
struct VideoScene {
    SceneDir dir;
    ImageApp app;
    TheoraVideoManager manager{0};
    std::unique_ptr<QelFile> scene;
    MemoryImage target;
    std::unique_ptr<Graphics> g;

    explicit VideoScene(const std::string& settings)
    {
        SceneSpec s;
        s.Add(s.AddName("VIDEO_RIVER", {{0, 0, 8, 8}}), 20, 20);
        dir.Write("PLACE", s);
        app.pictures["Data/PLACE/PLACE"] = {8, 8, std::vector<uint32_t>(64, kRed)};
        app.mWidth = 64;
        app.mHeight = 64;
        OrvoTest::TheoraClipSpec clip;
        clip.frames = 3;
        clip.pixel = OrvoTest::GreyFrames();
        std::filesystem::create_directories(dir.Path() + "/Video");
        const std::vector<uint8_t> bytes = OrvoTest::WriteTheoraClip(clip);
        std::ofstream(dir.Path() + "/Video/RIVER.ogv", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!settings.empty())
            std::ofstream(dir.Path() + "/Video/RIVER.xml") << settings;
        Intro::SetVideoManager(&manager);
        scene = std::make_unique<QelFile>(&app, "PLACE", true);
        target.Create(64, 64);
        g = std::make_unique<Graphics>(&target);
    }
    ~VideoScene()
    {
        scene.reset(); // the video closes its clip through the manager
        Intro::SetVideoManager(nullptr);
    }
    SceneObject& Object() { return *scene->objects[0]; }
    uint32_t At(int x, int y) { return target.GetBits()[y * 64 + x]; }
    // One frame of the game: update, decode, draw.
    void Frame()
    {
        scene->Update(1.0f);
        manager.DecodePending();
        std::fill(target.GetBits(), target.GetBits() + 64 * 64, 0u);
        scene->Draw(g.get(), 0);
    }
};

// The running game seen by the video: one location showing `location`, every action present.
struct RecordingGame {
    static inline const QelFile* location = nullptr;
    static inline std::vector<std::string> ran;
    static inline int marker = 0;

    explicit RecordingGame(const QelFile* scene)
    {
        location = scene;
        ran.clear();
        Intro::GameHooks hooks{};
        hooks.runningScreen = [] { return reinterpret_cast<ScreenSelect*>(&marker); };
        hooks.hasLocation = [](ScreenSelect*, const QelFile* s) { return s && s == location; };
        hooks.runInitAction = [](ScreenSelect*, const QelFile*, const std::string& action) {
            ran.push_back(action);
            return true;
        };
        Intro::SetGameHooks(hooks);
    }
    ~RecordingGame() { Intro::SetGameHooks(Intro::GameHooks{}); }
    static int Count(const std::string& action) { return int(std::count(ran.begin(), ran.end(), action)); }
};

} // namespace

TEST(SceneVideo, FirstDrawMakesAPausedVideoThatShowsItsFramesOnceStarted)
{
    VideoScene v("");
    SceneObject& o = v.Object();
    EXPECT_EQ(o.effectType, Video);
    // A draw without a surface makes the video: the object's name without "VIDEO_".
    o.Draw(nullptr, nullptr, nullptr);
    ASSERT_NE(o.video, nullptr);
    EXPECT_EQ(o.video->GetName(), "RIVER");
    EXPECT_TRUE(o.video->mEmbedded);
    EXPECT_TRUE(o.video->mLoop);
    ASSERT_NE(o.video->GetClip(), nullptr);
    EXPECT_TRUE(o.video->GetClip()->IsHeld()) << "waits for a script or the menu to start it";

    // Paused, it shows no frame: the object's own picture stands in.
    v.Frame();
    v.Frame();
    EXPECT_EQ(v.At(20, 20) & 0xFF00FFFFu, kRed & 0xFF00FFFFu);
    EXPECT_GE(int((v.At(20, 20) >> 16) & 0xFF), 254);
    EXPECT_EQ(o.video->GetClip()->Clock(), 0);

    o.video->GetClip()->Resume();
    v.Frame();
    EXPECT_TRUE(o.video->HasShownFrame());
    // The 32x32 picture at the frame's top-left corner, at its own size and fully opaque at once.
    for (int p : {16, 30, 47}) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(int((v.At(p, p) >> 16) & 0xFF), OrvoTest::FrameGrey(0), 8);
        EXPECT_EQ(v.At(p, p) >> 24, 0xFFu);
    }
    EXPECT_EQ(v.At(15, 15), 0u);
    EXPECT_EQ(v.At(48, 48), 0u);

    // Its clock runs in the update after each draw, and stands while the object is not drawn.
    v.Frame();
    EXPECT_GT(o.video->GetClip()->Clock(), 0);
    o.Hide(false);
    v.Frame(); // the update still follows the last draw
    const double clock = o.video->GetClip()->Clock();
    v.Frame();
    v.Frame();
    EXPECT_EQ(o.video->GetClip()->Clock(), clock);
}

TEST(SceneVideo, UpdateFiresTheVideosEventsForItsScene)
{
    struct Case {
        const char* what;
        const char* settings;
        int minLoops;
        int finishes;
    } cases[] = {
        // A video object's own loop flag alone never restarts its clip: without "LOOP" it ends.
        {"played once", "", 0, 1},
        {"looping by its settings", "<settings><int name=\"LOOP\" val=\"1\"/></settings>", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VideoScene v(c.settings);
        RecordingGame game(v.scene.get());
        SceneObject& o = v.Object();
        o.Draw(nullptr, nullptr, nullptr);
        o.video->GetClip()->Resume();
        for (int tick = 0; tick < 120; ++tick) {
            v.Frame();
            v.scene->Draw(v.g.get(), 0); // drawn twice: the frame event still fires once a run
        }
        const int loops = RecordingGame::Count("LOOP_RIVER");
        EXPECT_GE(loops, c.minLoops);
        EXPECT_EQ(RecordingGame::Count("FRAME_1_RIVER"), loops + 1);
        EXPECT_EQ(RecordingGame::Count("FINISH_RIVER"), c.finishes);
        ASSERT_NE(o.video, nullptr);
        EXPECT_EQ(o.video->GetClip() == nullptr, c.finishes == 1) << "an ended video closes its clip";
        if (c.finishes) {
            // The last frame stays on view, fully opaque.
            EXPECT_NEAR(int((v.At(30, 30) >> 16) & 0xFF), OrvoTest::FrameGrey(2), 8);
        }
    }
}

TEST(SceneVideo, FramesFadeWithTheObjectAndTheScene)
{
    struct Case {
        float objectAlpha;
        int sceneAlpha;
        int expected; // alpha of the drawn pixel over transparent black
    } cases[] = {
        {255, 255, 255},
        {64, 255, 63},
        {255, 128, 127},
        {128, 128, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.objectAlpha << " in a scene at " << c.sceneAlpha);
        VideoScene v("");
        SceneObject& o = v.Object();
        o.Draw(nullptr, nullptr, nullptr);
        o.video->GetClip()->Resume();
        v.Frame();
        ASSERT_TRUE(o.video->HasShownFrame());
        o.alpha = c.objectAlpha;
        v.scene->sceneAlpha = c.sceneAlpha;
        std::fill(v.target.GetBits(), v.target.GetBits() + 64 * 64, 0u);
        v.scene->Draw(v.g.get(), 0);
        EXPECT_NEAR(int(v.At(30, 30) >> 24), c.expected, 2);
    }
}

}  // namespace SceneVideoTest
