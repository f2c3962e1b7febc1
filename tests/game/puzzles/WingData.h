// The puzzle wings' tests play the data the tools really write: each runs the sample data tool
// and its wing's tool into a folder of its own, as scripts/make-sample-data.sh does.
#pragma once

#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/ScreenPuzzleHost.h"
#include "game/scene/FxCommon.h"
#include "game/scene/QelFile.h"
#include "game/script/EffectHooks.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace WingData {

// Lower-case words of letters, in order.
inline std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> out(1);
    for (char ch : text) {
        if (std::isalpha(static_cast<unsigned char>(ch)))
            out.back() += char(std::tolower(static_cast<unsigned char>(ch)));
        else if (!out.back().empty())
            out.emplace_back();
    }
    if (out.back().empty())
        out.pop_back();
    return out;
}

// Runs a data tool into `folder` and packs the scenes it lists on its "scenes to pack" line.
// False, with the failing command in `failed`, when the tool or a packing fails.
inline bool RunTool(const std::string& tool, const std::string& folder, std::string* failed = nullptr)
{
    auto fail = [&](const std::string& command) {
        if (failed)
            *failed = command;
        return false;
    };
    const std::string log = folder + "/" + tool + ".log";
    const std::string command = OrvoTest::ToolPath(tool) + " \"" + folder + "\" > \"" + log + "\"";
    if (std::system(command.c_str()) != 0)
        return fail(command);
    std::ifstream in(log);
    const std::string marker = tool + ": scenes to pack:";
    bool listed = false;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, marker.size(), marker) != 0)
            continue;
        listed = true;
        std::istringstream scenes(line.substr(marker.size()));
        for (std::string scene; scenes >> scene;) {
            const std::string pack = OrvoTest::ToolPath("qelpack") + " \"" + folder + "/Data/" + scene + "/" + scene +
                                     ".txt\" \"" + folder + "\" " + scene + " > /dev/null";
            if (std::system(pack.c_str()) != 0)
                return fail(pack);
        }
    }
    in.close();
    std::remove(log.c_str());
    return listed || fail(command + " (no scenes to pack)");
}

// Lets a zoom out of a done close-up, which its script started, end in the room, as a player
// waits for it before clicking on (a message it opened is read and put away).
inline void SettleZoom(ScreenSelect& screen)
{
    for (int frame = 0; frame < 600; ++frame) {
        const ScreenRecord* active = screen.ActiveScreen();
        if (!active || !active->IsCloseUp() || !(screen.ZoomingOut || screen.ZoomOutDone))
            break;
        screen.Update(100.0f / 60.0f);
        screen.MessageOpen = false;
    }
}

// The game over a written folder (no application: nothing is drawn), its puzzles made by their
// names and played through the in-game screen. With `effects` the effects ask this game for its
// flags and global items, as they ask the menu's.
struct Game {
    std::filesystem::path old = std::filesystem::current_path();
    ScreenSelectHost scriptHost;
    std::unique_ptr<Player> player;
    std::unique_ptr<ScreenPuzzleHost> puzzleHost;

    explicit Game(const std::string& dir, bool effects = false)
    {
        std::filesystem::current_path(dir);
        player = std::make_unique<Player>(nullptr, nullptr, &scriptHost);
        puzzleHost = std::make_unique<ScreenPuzzleHost>([this] { return player->mScreenSelect; });
        scriptHost.SetPlayer(player.get());
        SetScriptPuzzleMaker(&MakePuzzle);
        SetPuzzleHost(puzzleHost.get());
        if (effects)
            Orvo::SetEffectHost(MakeEffectHost([this] { return player.get(); }));
        player->LoadAll();
    }
    ~Game()
    {
        Orvo::SetEffectHost(Orvo::EffectHost());
        SetPuzzleHost(nullptr);
        SetScriptPuzzleMaker(nullptr);
        player.reset();
        std::filesystem::current_path(old);
    }

    ScreenSelect& Screen() { return *player->mScreenSelect; }
    ScreenRecord* Find(const std::string& name)
    {
        for (ScreenRecord& r : Screen().Screens)
            if (r.Name == name)
                return &r;
        return nullptr;
    }
    // Stands in the location, as after the zoom into it. The scene gets its atlas (the game
    // loads it through the application, which this game has none of), so that clicks find the
    // objects by their pixels as in the game, and the place the game's window gives it.
    Orvo::QelFile* Enter(const std::string& name)
    {
        SettleZoom(Screen());
        ScreenRecord* r = Find(name);
        if (!r || !r->Scene)
            return nullptr;
        Screen().ActiveScreenID = int(r - Screen().Screens.data());
        Orvo::QelFile* scene = r->Scene;
        if (!scene->atlasImage) {
            std::unique_ptr<Orvo::ImageLib::Image> png(
                Orvo::ImageLib::ReadPNGImage("Data/" + scene->name + "/" + scene->name + ".png"));
            if (!png)
                return nullptr;
            auto* atlas = new Orvo::MemoryImage();
            atlas->Create(png->mWidth, png->mHeight);
            std::copy(png->mBits, png->mBits + size_t(png->mWidth) * size_t(png->mHeight), atlas->GetBits());
            atlas->NotifyBitsChanged();
            scene->atlasImage = atlas;
            // Where a 1280 x 800 window puts the picture: a smaller one centred, 50 above the middle.
            std::unique_ptr<Orvo::ImageLib::Image> bg(
                Orvo::ImageLib::ReadPNGImage("Data/" + scene->name + "/" + scene->name + "_bg.png"));
            if (bg && bg->mHeight < 800) {
                scene->offsetX = scene->baseOffsetX = 640 - bg->mWidth / 2;
                scene->offsetY = scene->baseOffsetY = 400 - bg->mHeight / 2 - 50;
            }
        }
        return scene;
    }
};

// Skips the active location's puzzle as the player does: the HUD's skip meter fills as time
// passes, then its control is pressed. False when the puzzle offers no skip or the meter never fills.
inline bool SkipThroughHud(ScreenSelect& screen)
{
    ScreenRecord* active = screen.ActiveScreen();
    CEventListener* puzzle = active ? active->Puzzle : nullptr;
    if (!puzzle || !puzzle->IsInPlay())
        return false;
    for (int second = 0; second < 200 && puzzle->fSkip < 1.0f; ++second)
        screen.Update(100.0f);
    if (puzzle->fSkip < 1.0f)
        return false;
    screen.HintHover = true;
    screen.HintPressed = true;
    screen.RunHudButtonActions(0, 0);
    return true;
}

// A press of the HUD's hint-or-skip control on a done close-up counts no skip.
inline void ExpectHudPressSkipsNothing(ScreenSelect& screen, Player& player)
{
    const int skips = player.mUsedSkips;
    screen.HintHover = true;
    screen.HintPressed = true;
    screen.RunHudButtonActions(0, 0);
    for (int frame = 0; frame < 10; ++frame)
        screen.Update(10.0f);
    screen.HintHover = screen.HintPressed = false;
    EXPECT_EQ(player.mUsedSkips, skips) << "the HUD's control skipped a done close-up";
}

// The room's way into a close-up: the item whose click goes there. Null when there is none.
inline ScriptItem* WayInto(ScreenRecord& room, const std::string& closeUp)
{
    for (ScriptItem& item : room.Items)
        for (const ScriptAction& action : item.actions)
            for (const ScriptCommand& command : action.commands)
                if (command.code == SC_NAV && Orvo::ToUpper(command.argument) == closeUp)
                    return &item;
    return nullptr;
}

// Standing in the close-up's room: a click on the room's way into the done close-up, as the
// screen takes it, leaves the player in the room, where the HUD's control skips nothing.
inline void ExpectWayInClosed(ScreenSelect& screen, Player& player, const std::string& closeUp)
{
    const int index = screen.FindScreenIndex(closeUp);
    ASSERT_GE(index, 0) << closeUp;
    const int room = screen.FindScreenIndex(screen.Screens.at(size_t(index)).ParentName);
    ASSERT_GE(room, 0) << closeUp << "'s room";
    ASSERT_EQ(screen.ActiveScreenID, room);
    ScreenRecord& record = screen.Screens.at(size_t(room));
    ScriptItem* way = WayInto(record, closeUp);
    ASSERT_NE(way, nullptr) << "the room leads into " << closeUp;
    ASSERT_NE(way->object, nullptr);
    Orvo::QelFile* scene = record.Scene;
    scene->rectangleHitTest = true;
    screen.ClickScriptObjects(scene->offsetX + int(way->object->x), scene->offsetY + int(way->object->y), 1);
    for (int frame = 0; frame < 120; ++frame) {
        screen.Update(100.0f / 60.0f);
        screen.MessageOpen = false;
    }
    EXPECT_EQ(screen.ActiveScreenID, room) << "the done close-up was offered again";
    ExpectHudPressSkipsNothing(screen, player);
}

// A close-up done by its solution or a skip takes the player back to its room once the message
// it shows is read (no skip, no restart, no unsolved board left on screen), and the room does not
// offer it again.
inline void ExpectLeftAndClosed(ScreenSelect& screen, Player& player, const std::string& closeUp)
{
    const int index = screen.FindScreenIndex(closeUp);
    ASSERT_GE(index, 0) << closeUp;
    const int room = screen.FindScreenIndex(screen.Screens.at(size_t(index)).ParentName);
    for (int frame = 0; frame < 600 && screen.ActiveScreenID != room; ++frame) {
        screen.Update(100.0f / 60.0f);
        screen.MessageOpen = false;
    }
    ASSERT_EQ(screen.ActiveScreenID, room)
        << closeUp << " was not left for its room: the player stands in "
        << (screen.ActiveScreen() ? screen.ActiveScreen()->Name : std::string("nothing"));
    ExpectWayInClosed(screen, player, closeUp);
}

} // namespace WingData
