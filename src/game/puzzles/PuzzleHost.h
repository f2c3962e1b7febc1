// What a puzzle needs of the running game: its reports into the location's "INIT" script item,
// single script commands (conditions, SET, CLEAR, TIP), sounds, texts, the top banner and the
// pointer shape. The in-game screen installs its host while a game runs; without one every
// operation does nothing harmful, so puzzles work on a bare scene.
#pragma once

#include <string>

class PuzzleHost {
public:
    virtual ~PuzzleHost() = default;

    // Runs the named action of the active location's "INIT" item; a missing item or action
    // does nothing.
    virtual void RunInitAction(const std::string& action) { (void)action; }
    // One script command with a name argument, no objects and no item; the truth it returns
    // (conditions: IFSET, IFCLEAR, IFCLUE).
    virtual bool ExecuteCommand(int code, const std::string& argument)
    {
        (void)code; (void)argument;
        return false;
    }
    virtual bool PlaySound(const std::string& name, float volMin, float volMax, bool release, bool loop,
                           bool musicVolume)
    {
        (void)name; (void)volMin; (void)volMax; (void)release; (void)loop; (void)musicVolume;
        return false;
    }
    // The localised text of a language-table id.
    virtual std::string GetString(const std::string& id) { return id; }
    virtual void ShowTopMessage(const std::string& text, float seconds) { (void)text; (void)seconds; }
    // "cursor", "magnify" or "hand".
    virtual void SetCursor(const std::string& name) { (void)name; }
};

// Null puts back the do-nothing host. The host is borrowed.
void SetPuzzleHost(PuzzleHost* host);
PuzzleHost& GetPuzzleHost();
