// Sound effects, cutscene and overlay videos and their chaining over the fixture game. Videos
// here are scene cutscenes (a scene of the video's name), so they run without a decoder.
#include "ScriptGameFixture.h"

#include "app/Random.h"
#include "game/shell/Intro.h"

namespace ScriptCommandsMediaTest {

using ScriptGameTest::Game;

namespace {

constexpr int kHall = 0;

void WriteCutscene(Game& game, const char* name)
{
    // A track of a hundred seconds keeps the cutscene running through the test.
    SceneTest::SceneSpec spec;
    spec.Add(spec.AddName("FRAME", {{0, 0, 8, 8}}), 4, 4, 0x04).track.end = 100000;
    game.dir.Write(name, spec);
}

} // namespace

TEST(ScriptMediaCommands, SoundsLoopStopAndStayQuietWhileBuilding)
{
    Game game;
    game.Run(kHall, "VASE", "SFX=!RAIN SFXSTOP=RAIN SFX=DRIP");
    EXPECT_EQ(game.host.sounds, (std::vector<std::string>{"!RAIN", "-RAIN", "DRIP"}));
    EXPECT_TRUE(game.Screen().ScriptSoundFlag);

    game.host.sounds.clear();
    game.Screen().ScriptSoundFlag = false;
    game.Run(kHall, "VASE", "SFX=DRIP SFX=!RAIN", true);
    EXPECT_TRUE(game.host.sounds.empty());
    EXPECT_FALSE(game.Screen().ScriptSoundFlag);
}

TEST(ScriptMediaCommands, FullScreenVideoPausesTheGameAndTakesTheInput)
{
    Game game;
    WriteCutscene(game, "CUT");
    Player& p = game.player;
    p.Profile()->fGlobalTime = 1.0f;
    game.Run(kHall, "VASE", "INTRO=CUT DELAY=0.5 SET=LATE");
    ASSERT_NE(p.mIntro, nullptr);
    EXPECT_FALSE(p.mIntro->mEmbedded);
    EXPECT_EQ(p.mIntro->mMusicTrack, -1);
    EXPECT_EQ(game.host.Count("~CUT"), 1); // its sound track, at the music volume

    p.fHint = 0.5f;
    p.mFadeOn = 1;
    for (int i = 0; i < 10; ++i)
        p.Update(10.0f);
    EXPECT_FALSE(p.HasFlag("LATE"));
    EXPECT_EQ(p.fHint, 0.5f);
    EXPECT_EQ(p.mFadeLevel, 0.0f);
    EXPECT_EQ(p.Profile()->fGlobalTime, 1.0f);
    p.MouseMove(33, 44);
    EXPECT_EQ(game.Screen().MouseX, 0);

    // An overlay does not replace it; the full-screen video ends and the game goes on.
    game.Run(kHall, "VASE", "OVERLAY=WAVES");
    EXPECT_EQ(p.mIntro->GetName(), "CUT");
    game.Run(kHall, "VASE", "INTROSTOP");
    p.Update(10.0f);
    EXPECT_EQ(p.mIntro, nullptr);
    p.MouseMove(33, 44);
    EXPECT_EQ(game.Screen().MouseX, 33);
    p.mFadeOn = 0;
    p.Update(50.0f);
    EXPECT_TRUE(p.HasFlag("LATE"));
}

TEST(ScriptMediaCommands, OverlayChainsToItsFollowUpWithTheQueuedSpeed)
{
    Game game;
    WriteCutscene(game, "WAVES");
    WriteCutscene(game, "FOAM");
    Player& p = game.player;
    game.Run(kHall, "VASE", "OVERLAY=WAVES");
    ASSERT_NE(p.mIntro, nullptr);
    EXPECT_TRUE(p.mIntro->mEmbedded);
    EXPECT_EQ(p.mIntro->mMusicTrack, 1);
    // The game runs below an overlay and takes the input.
    p.MouseMove(5, 6);
    EXPECT_EQ(game.Screen().MouseX, 5);

    // Only a stopped overlay takes a follow-up.
    game.Run(kHall, "VASE", "OVERLAY=FOAM");
    EXPECT_TRUE(p.mIntro->mNextName.empty());
    game.Run(kHall, "VASE", "INTROSPEED=1.5 INTROMUSIC=4");
    EXPECT_EQ(p.mIntro->GetSpeed(), 1.5f);
    EXPECT_EQ(p.mIntro->mMusicTrack, 4);
    game.Run(kHall, "VASE", "INTROSTOP OVERLAY=FOAM INTROSPEED=RND24");
    EXPECT_EQ(p.mIntro->mNextName, "FOAM");
    const float next = p.mIntro->mNextSpeed;
    EXPECT_GE(next, 2.0f);
    EXPECT_LT(next, 4.0f);
    EXPECT_EQ(p.mIntro->GetSpeed(), 1.5f);

    // Not while a close-up zooms out; then the follow-up starts in its place.
    game.Screen().ZoomOutDone = true;
    p.Update(1.0f);
    EXPECT_EQ(p.mIntro->GetName(), "WAVES");
    game.Screen().ZoomOutDone = false;
    p.Update(1.0f);
    ASSERT_NE(p.mIntro, nullptr);
    EXPECT_EQ(p.mIntro->GetName(), "FOAM");
    EXPECT_TRUE(p.mIntro->mEmbedded);
    EXPECT_EQ(p.mIntro->GetSpeed(), next);

    // A full-screen video replaces an overlay.
    game.Run(kHall, "VASE", "INTRO=FOAM");
    EXPECT_FALSE(p.mIntro->mEmbedded);
}

TEST(ScriptMediaCommands, VideoCommandsWithoutAVideoDoNothing)
{
    Game game;
    EXPECT_TRUE(game.Run(kHall, "VASE", "INTROSTOP INTROSPEED=3 INTROMUSIC=2 SFXSTOP= TRACK=x"));
    EXPECT_EQ(game.player.mIntro, nullptr);
    // A video that cannot be found is over at the next update.
    game.Run(kHall, "VASE", "OVERLAY=NOSUCH_VIDEO");
    game.player.Update(1.0f);
    EXPECT_EQ(game.player.mIntro, nullptr);
}

}  // namespace ScriptCommandsMediaTest
