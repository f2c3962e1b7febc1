// What a puzzle needs of the running game: its reports into the location's "INIT" script item,
// single script commands (conditions, SET, CLEAR, TIP), sounds, texts, the top banner and the
// pointer shape. The program installs the in-game screen's host; until one is installed, an
// idle one that finds no game answers, so puzzles work on a bare scene. Every host answers
// every question: none has a default.
#pragma once

#include <functional>
#include <string>

namespace Orvo {
class Graphics;
}

class PuzzleHost {
public:
    virtual ~PuzzleHost() = default;

    // Runs the named action of the active location's "INIT" item; a missing item or action
    // does nothing.
    virtual void RunInitAction(const std::string& action) = 0;
    // One script command with a name argument, no objects and no item; the truth it returns
    // (conditions: IFSET, IFCLEAR, IFCLUE).
    virtual bool ExecuteCommand(int code, const std::string& argument) = 0;
    virtual bool PlaySound(const std::string& name, float volMin, float volMax, bool release, bool loop,
                           bool musicVolume) = 0;
    // The localised text of a language-table id.
    virtual std::string GetString(const std::string& id) = 0;
    virtual void ShowTopMessage(const std::string& text, float seconds) = 0;
    // "cursor", "magnify" or "hand".
    virtual void SetCursor(const std::string& name) = 0;

    // The shop location's needs of the in-game screen and the profile. Whether the active
    // location is the one of that (upper-cased) name.
    virtual bool IsActiveScreen(const std::string& name) = 0;
    // Calls visit with the time of every achievement popup of that index (3: the coin popup).
    virtual void VisitAchievementPopupTimes(int index, const std::function<void(float& time)>& visit) = 0;
    // The coins of the current profile.
    virtual int GetCoins() = 0;
    virtual void SetCoins(int coins) = 0;
    virtual void ShowTooltip(const std::string& text, int x, int y) = 0;
    virtual void DrawTooltip(Orvo::Graphics* g) = 0;
    virtual void DrawTopMessage(Orvo::Graphics* g) = 0;
    // The modal message box: 1 for OK or YES, 0 for the second button, -1 when none could open.
    // Without a game nothing is asked and the answer is no.
    virtual int DoMessageBox(const std::string& text, const std::string& header, bool twoButtons, bool creditsMode,
                             bool yesNo, bool extrasMenu) = 0;
    // The current profile's difficulty: 0, 1 or 2.
    virtual int GetDifficulty() = 0;
};

// Null puts back the do-nothing host. The host is borrowed.
void SetPuzzleHost(PuzzleHost* host);
PuzzleHost& GetPuzzleHost();
