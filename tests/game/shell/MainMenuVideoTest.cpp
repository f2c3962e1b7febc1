// The main menu's idle character videos, scene objects of its own scene: the idle loop starts as
// soon as its video exists, and now and then a greeting plays over it, once per run.
#include "game/scene/SceneFixture.h"
#include "game/scene/SceneObject.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MenuFrame.h"
#include "app/Random.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/VideoPlayer.h"
#include "support/TheoraWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace MainMenuVideoTest {

namespace {

// Serves the menu scene's atlas: one opaque 40x40 square.
class VideoMenuApp : public GameApp {
public:
    // Answers only for the scene's atlas and gives null for every other path, so the test needs no
    // picture files on disk.
    Orvo::Image* LoadImageFile(const std::string& path, bool) override
    {
        if (path != "Data/MainMenu/MainMenu")
            return nullptr;
        auto* image = new Orvo::MemoryImage();
        image->Create(40, 40);
        std::fill(image->GetBits(), image->GetBits() + 40 * 40, 0xFF808080u);
        return image;
    }
};

// Writes a three-frame grey clip as Video/<name>.ogv under the folder, and the settings file
// beside it only when settings is not null. Both streams are temporaries, so each file is flushed
// and closed at the end of its statement, before a player can open it.
void WriteClip(const std::string& folder, const std::string& name, const char* settings)
{
    OrvoTest::TheoraClipSpec spec;
    spec.frames = 3;
    spec.pixel = OrvoTest::GreyFrames();
    std::filesystem::create_directories(folder + "/Video");
    const std::vector<uint8_t> bytes = OrvoTest::WriteTheoraClip(spec);
    std::ofstream(folder + "/Video/" + name + ".ogv", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (settings)
        std::ofstream(folder + "/Video/" + name + ".xml") << settings;
}

} // namespace

TEST(MainMenuVideos, IdleLoopStartsAndTheGreetingPlaysOncePerRun)
{
    VideoMenuApp app; // made first: the application moves to its own folder
    app.mWidth = 1280;
    app.mHeight = 800;
    SceneTest::SceneDir dir;
    SceneTest::SceneSpec spec;
    // The clips written below are named after these objects without the "VIDEO_" prefix; object
    // and file names must stay in step or the object finds no video.
    spec.Add(spec.AddName("VIDEO_Ruradir_Main_Menu_Idle", {{0, 0, 40, 40}}), 100, 100);
    spec.Add(spec.AddName("VIDEO_Ruradir_Main_Menu_HI", {{0, 0, 40, 40}}), 300, 100);
    dir.Write("MainMenu", spec);
    WriteClip(dir.Path(), "Ruradir_Main_Menu_Idle", "<settings><int name=\"LOOP\" val=\"1\"/></settings>");
    WriteClip(dir.Path(), "Ruradir_Main_Menu_HI", nullptr);
    Orvo::TheoraVideoManager manager(0);
    Intro::SetVideoManager(&manager);
    // A fixed seed makes the random choices repeat, so whether the greeting starts within the 400
    // ticks below doesn't change from run to run.
    Orvo::CrtSRand(7);

    Board* board = new Board(&app);
    MainMenu* menu = board->GetMainMenu();
    ASSERT_NE(menu, nullptr);
    delete menu->mNewGame; // opened at once without profiles
    // FindObject and Update run on this menu afterwards, so the deleted screen must not stay
    // reachable through the member.
    menu->mNewGame = nullptr;
    menu->Update(1.0f); // the missing opening video ends at once
    ASSERT_EQ(menu->mIntro, nullptr);
    Orvo::SceneObject* idle = menu->FindObject("VIDEO_Ruradir_Main_Menu_Idle");
    Orvo::SceneObject* greeting = menu->FindObject("VIDEO_Ruradir_Main_Menu_HI");
    ASSERT_TRUE(idle && greeting);

    Orvo::MemoryImage screen;
    screen.Create(1280, 800);
    Orvo::Graphics g(&screen);
    bool idleHiddenDuringGreeting = false;
    bool greetingAfterItsEnd = false;
    int greetingFrames = 0;
    // Each tick updates, decodes and then draws. The test calls DecodePending itself, so frames
    // become ready at a fixed point in the tick and not by timing.
    for (int tick = 0; tick < 400; ++tick) {
        menu->Update(1.0f);
        manager.DecodePending();
        menu->Draw(&g);
        // The draw of tick 0 makes both videos, so tick 1 is the first full pass with them in
        // place.
        if (tick == 1) {
            ASSERT_TRUE(idle->video && greeting->video) << "made by the scene's first draw";
            EXPECT_FALSE(idle->video->GetClip()->IsHeld()) << "the idle loop starts";
            EXPECT_TRUE(greeting->video->GetClip()->IsHeld()) << "the greeting waits";
        }
        if (greeting->video && greeting->video->HasShownFrame()) {
            ++greetingFrames;
            // The flag latches: one tick with the idle object hidden while the greeting shows is
            // enough.
            idleHiddenDuringGreeting = idleHiddenDuringGreeting || idle->hidden;
            // mGreetingPlayed has to be still false while greeting frames show. A second playing
            // would come with it already true and set this flag for good.
            greetingAfterItsEnd = greetingAfterItsEnd || menu->mGreetingPlayed;
        }
    }
    EXPECT_GT(greetingFrames, 0) << "an idle loop started the greeting";
    EXPECT_TRUE(idleHiddenDuringGreeting);
    EXPECT_TRUE(menu->mGreetingPlayed) << "the greeting ended";
    EXPECT_FALSE(greetingAfterItsEnd) << "and never played again";
    EXPECT_FALSE(idle->hidden) << "the idle loop shows again";

    // The test deletes the board itself, so the application's pointer is cleared first and can't
    // be left dangling.
    app.mBoard = nullptr;
    delete board;
    // The manager is a local of this test, so the shared pointer to it must be cleared before it
    // goes out of scope.
    Intro::SetVideoManager(nullptr);
}

namespace {

// Stands in for the running game: hears what the menu passes on.
class RecordingGame : public CEventListener {
public:
    RecordingGame() : CEventListener(0, nullptr) {}
    // Stores the text as a string of its own, so the caller's buffer need not outlive the call.
    void Notify(const char* text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Only the address of this variable is used, as a non-null ScreenSelect pointer. There is no such
// object behind it, so nothing may read through it.
int gScreenMarker = 0;

} // namespace

// Plays a clip with a running game whose hasLocation hook refuses every scene, and checks that the
// video's events arrive at the menu's mPlayer. The runInitAction hook fails the test if it is
// called at all.
TEST(MainMenuVideos, EventsNoLocationTakesReachTheGameThroughTheMenu)
{
    VideoMenuApp app;
    app.mWidth = 1280;
    app.mHeight = 800;
    SceneTest::SceneDir dir;
    WriteClip(dir.Path(), "CLIP", nullptr);
    Orvo::TheoraVideoManager manager(0);
    Intro::SetVideoManager(&manager);
    // A game runs, but the scene of the video is none of its locations (a puzzle frame, say).
    Intro::GameHooks hooks{};
    hooks.runningScreen = [] { return reinterpret_cast<ScreenSelect*>(&gScreenMarker); };
    hooks.hasLocation = [](ScreenSelect*, const Orvo::QelFile*) { return false; };
    hooks.runInitAction = [](ScreenSelect*, const Orvo::QelFile*, const std::string&) {
        ADD_FAILURE() << "no location action runs";
        return false;
    };
    Intro::SetGameHooks(hooks);

    Board* board = new Board(&app);
    MainMenu* menu = board->GetMainMenu();
    ASSERT_NE(menu, nullptr);
    RecordingGame game;
    menu->mPlayer = &game;
    {
        Orvo::QelFile frame(&app, "PuzzleFrame", false);
        Intro video(&app, "CLIP", 0, 1, 0.0f, true, false, true, true);
        // A hundred ticks leave the three-frame clip ample time to end. The exact comparison below
        // then also proves that neither event is sent twice.
        for (int tick = 0; tick < 100; ++tick) {
            video.UpdateAndFireEvents(1.0f, Intro::RunningScreen(), &frame);
            manager.DecodePending();
            video.Render(nullptr, &frame);
        }
    }
    EXPECT_EQ(game.texts, (std::vector<std::string>{"FRAME_1_CLIP", "FINISH_CLIP"}));
    // The listener and the hooks are taken back before the board goes, so neither the menu nor
    // later tests keep pointers into this one.
    menu->mPlayer = nullptr;
    Intro::SetGameHooks(Intro::GameHooks{});
    app.mBoard = nullptr;
    delete board;
    Intro::SetVideoManager(nullptr);
}

}  // namespace MainMenuVideoTest
