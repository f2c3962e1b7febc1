#include "ScriptGameFixture.h"

#include "game/script/CutsceneHooks.h"
#include "game/shell/Intro.h"
#include "platform/VideoPlayer.h"
#include "support/TheoraWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace SceneVideoCommandsTest {

namespace {

constexpr int kHall = 0;

// A grey clip of three seconds in the game's Video folder.
void WriteClip(const ScriptGameTest::Game& game, const std::string& name)
{
    OrvoTest::TheoraClipSpec spec;
    spec.frames = 30;
    spec.pixel = OrvoTest::GreyFrames();
    std::filesystem::create_directories(game.dir.Path() + "/Video");
    const std::vector<uint8_t> bytes = OrvoTest::WriteTheoraClip(spec);
    std::ofstream(game.dir.Path() + "/Video/" + name + ".ogv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The location's INIT item gets an action that sets a flag.
void AddInitAction(ScriptGameTest::Game& game, const std::string& action, const char* script)
{
    ScriptItem* init = game.Item(kHall, "INIT");
    ASSERT_NE(init, nullptr);
    ScriptAction a;
    a.name = action;
    Player::ParseCommands(script, a.commands);
    init->actions.push_back(a);
}

} // namespace

TEST(SceneVideoCommands, TrackCommandsDriveAVideoObjectAndSavingReleasesIt)
{
    ScriptGameTest::Game game;
    Orvo::TheoraVideoManager manager(0);
    Intro::SetVideoManager(&manager);
    InstallCutsceneHooks(); // as the running game does
    WriteClip(game, "RIVER");
    WriteClip(game, "LAKE");
    AddInitAction(game, "FINISH_RIVER", "SET=RIVER_DONE");
    AddInitAction(game, "FINISH_LAKE", "SET=LAKE_DONE");
    // The vase stands in for a VIDEO_ object whose first draw made its paused video.
    Orvo::SceneObject* vase = game.Object(kHall, "VASE");
    vase->effectType = Orvo::Video;
    vase->video = new Intro(nullptr, "RIVER", 0, 1, 0.0f, true, false, false, true);
    Orvo::VideoClip* clip = vase->video->GetClip();
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(clip->IsHeld());

    game.Run(kHall, "DOOR", "PLAY=VASE");
    EXPECT_FALSE(clip->IsHeld());
    EXPECT_EQ(vase->track, nullptr) << "a video object takes no default track";
    vase->video->Update(50);
    EXPECT_GT(clip->Clock(), 0);
    game.Run(kHall, "DOOR", "CYCLE=VASE");
    EXPECT_EQ(clip->Clock(), 0) << "rewound";
    EXPECT_FALSE(clip->IsHeld()) << "and still playing";

    // Nothing is released while a move between locations saves the game.
    game.Screen().Navigating = true;
    game.Screen().ReleaseSceneVideos();
    EXPECT_NE(vase->video, nullptr);
    game.Screen().Navigating = false;

    // A playing video ends with its events before it is let go; a paused one just goes.
    Orvo::SceneObject* door = game.Object(kHall, "DOOR");
    door->effectType = Orvo::Video;
    door->video = new Intro(nullptr, "LAKE", 0, 1, 0.0f, true, false, false, true);
    game.Screen().ReleaseSceneVideos();
    EXPECT_EQ(vase->video, nullptr);
    EXPECT_EQ(door->video, nullptr);
    EXPECT_TRUE(game.player.HasFlag("RIVER_DONE"));
    EXPECT_FALSE(game.player.HasFlag("LAKE_DONE"));

    // STOP lets the video go; the next draw would make a new one.
    vase->video = new Intro(nullptr, "RIVER", 0, 1, 0.0f, true, false, false, true);
    game.Run(kHall, "DOOR", "STOP=VASE");
    EXPECT_EQ(vase->video, nullptr);
    Intro::SetVideoManager(nullptr);
    Intro::SetGameHooks(Intro::GameHooks{});
}

TEST(SceneVideoCommands, LeavingAPlainLocationForAnotherEndsItsVideos)
{
    struct Case {
        const char* what;
        bool toCloseUp;
        bool released;
    } cases[] = {{"to another location", false, true}, {"into a close-up of it", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptGameTest::Game game;
        Orvo::TheoraVideoManager manager(0);
        Intro::SetVideoManager(&manager);
        InstallCutsceneHooks();
        WriteClip(game, "RIVER");
        // Its end event's script stops the same object: it must not reach the player being let go.
        AddInitAction(game, "FINISH_RIVER", "SET=RIVER_DONE STOP=VASE");
        ScreenSelect& s = game.Screen();
        ASSERT_EQ(s.ActiveScreenID, kHall);
        Orvo::SceneObject* vase = game.Object(kHall, "VASE");
        vase->effectType = Orvo::Video;
        vase->video = new Intro(nullptr, "RIVER", 0, 1, 0.0f, true, false, false, true);
        vase->video->GetClip()->Resume();
        vase->video->Update(50);
        if (c.toCloseUp)
            s.Screens.at(1).ParentName = "HALL";
        s.SetActiveScreen(1);
        EXPECT_EQ(vase->video == nullptr, c.released);
        EXPECT_EQ(game.player.HasFlag("RIVER_DONE"), c.released);
        delete vase->video;
        vase->video = nullptr;
        Intro::SetVideoManager(nullptr);
        Intro::SetGameHooks(Intro::GameHooks{});
    }
}

}  // namespace SceneVideoCommandsTest
