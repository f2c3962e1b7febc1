// A running game of one location around a puzzle test: the in-game screen's own skip meter, skip
// button and restart act on the puzzle, as they do for the player. The location's "INIT" item
// sets the flags SOLVED, SKIP and RESTART from the actions of those names; the screen's sounds
// are recorded. Either the location's script makes the puzzle from the test's scene (the restart
// needs that: it makes the puzzle anew the same way), or a test lends a puzzle it made itself.
#pragma once

#include "../scene/SceneFixture.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "game/shell/GameApp.h"
#include "game/shell/ProfileRecord.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PuzzleScreenTest {

// Serves the scenes' atlases from pictures that the test made.
class PictureApp : public GameApp {
public:
    PictureApp()
    {
        mWidth = 1280;
        mHeight = 800;
    }
    Orvo::Image* LoadImageFile(const std::string& path, bool) override
    {
        auto it = pictures.find(path);
        if (it == pictures.end())
            return nullptr;
        auto* image = new Orvo::MemoryImage();
        image->Create(it->second.w, it->second.h);
        std::copy(it->second.argb.begin(), it->second.argb.end(), image->GetBits());
        image->NotifyBitsChanged();
        return image;
    }
    std::map<std::string, SceneTest::ImageApp::Picture> pictures;
};

class SoundHost : public ScreenSelectHost {
public:
    void PlaySound(const std::string& name, bool, bool, bool) override { sounds.push_back(name); }
    std::vector<std::string> sounds;
};

class PuzzleScreen {
public:
    // The location shows the scene of that name, written by the test in its working folder; its
    // script makes the named puzzle unless the flag NO_PUZZLE is set.
    PuzzleScreen(const std::string& scene, const std::string& puzzle,
                 const std::map<std::string, SceneTest::ImageApp::Picture>& pictures = {})
    {
        app.pictures = pictures;
        Start(scene, puzzle);
    }
    // A location of its own, in a folder of its own, for a puzzle that the test lends.
    PuzzleScreen() : ownFolder(std::make_unique<SceneTest::SceneDir>())
    {
        SceneTest::SceneSpec room;
        room.Add(room.AddName("WALL", {{0, 0, 20, 20}}), 10, 10);
        ownFolder->Write("PUZZLE_ROOM", room);
        Start("PUZZLE_ROOM", "");
    }
    ~PuzzleScreen()
    {
        if (lent && !Screen().Screens.empty())
            Screen().Screens[0].Puzzle = nullptr;
        SetScriptPuzzleMaker(nullptr);
    }
    PuzzleScreen(const PuzzleScreen&) = delete;
    PuzzleScreen& operator=(const PuzzleScreen&) = delete;

    ScreenSelect& Screen() { return *player.mScreenSelect; }
    ScreenRecord& Location() { return Screen().Screens.at(0); }
    template <class T> T* Puzzle() { return dynamic_cast<T*>(Location().Puzzle); }
    bool Flag(const char* flag) { return player.HasFlag(flag); }
    void SetFlag(const char* flag, bool on)
    {
        player.ExecuteCommand(on ? SC_SET : SC_CLEAR, flag, nullptr, nullptr, nullptr, false);
    }

    // The test keeps the puzzle; the location holds it until the end of the fixture.
    void Lend(CEventListener* puzzle)
    {
        ASSERT_EQ(Location().Puzzle, nullptr);
        Location().Puzzle = puzzle;
        lent = true;
    }

    // Seconds of play with the screen's skip meter filling.
    void FillMeter(float seconds) { Screen().UpdateSkipMeter(seconds * 100.0f); }
    // The player presses the HUD's skip button and the screen's delay runs out; true when a skip
    // was used.
    bool PressSkip()
    {
        const int before = player.mUsedSkips;
        ScreenSelect& s = Screen();
        s.HintHover = true;
        s.HintPressed = true;
        s.RunHudButtonActions(0, 0);
        s.UpdateHintDelay(100.0f);
        return player.mUsedSkips > before;
    }
    // The player confirmed the restart button's question.
    void Restart() { Screen().RestartPuzzle(); }

    std::unique_ptr<SceneTest::SceneDir> ownFolder;
    // The application moves to the program's folder when made; the game plays in this one.
    std::filesystem::path folder = std::filesystem::current_path();
    PictureApp app;
    SoundHost host;
    Player player{&app, nullptr, &host};
    bool lent = false;

private:
    static void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    void Start(const std::string& scene, const std::string& puzzle)
    {
        std::filesystem::current_path(folder);
        Write("Data/Scripts/all.xml", "<scripts><script name=\"" + scene + "\"/></scripts>");
        Write("Data/Scripts/main.xml", "<items/>");
        const std::string make = puzzle.empty() ? "" : " script=\"IFCLEAR=NO_PUZZLE PUZZLE=" + puzzle + "\"";
        Write("Data/Scripts/" + scene + ".xml",
              "<items><item name=\"INIT\"" + make + "><action name=\"SOLVED\" script=\"SET=SOLVED\"/>"
              "<action name=\"SKIP\" script=\"SET=SKIP\"/><action name=\"RESTART\" script=\"SET=RESTART\"/>"
              "</item></items>");
        host.SetPlayer(&player);
        SetScriptPuzzleMaker(&MakePuzzle);
        player.LoadAll();
        ASSERT_EQ(player.mScreenSelect->Screens.size(), 1u) << "the scene " << scene << " opens";
        player.mScreenSelect->ActiveScreenID = 0;
    }
};

// The puzzle, lent to the location of a fresh game, is skipped by the screen's skip button with its
// meter as the test left it. Success when the skip was used, the screen sounded "HINT", and the
// location's SOLVED and SKIP actions ran (none of them for a puzzle that completes itself).
inline ::testing::AssertionResult SkippedOnScreen(CEventListener* puzzle, bool completesItself = false)
{
    PuzzleScreen game;
    game.Lend(puzzle);
    game.host.sounds.clear();
    if (!game.PressSkip())
        return ::testing::AssertionFailure() << "no skip was used";
    if (game.host.sounds != std::vector<std::string>{"HINT"})
        return ::testing::AssertionFailure() << "the screen played " << ::testing::PrintToString(game.host.sounds);
    const bool reported = !completesItself;
    if (game.Flag("SOLVED") != reported || game.Flag("SKIP") != reported)
        return ::testing::AssertionFailure() << "SOLVED " << game.Flag("SOLVED") << ", SKIP " << game.Flag("SKIP");
    return ::testing::AssertionSuccess();
}

} // namespace PuzzleScreenTest
