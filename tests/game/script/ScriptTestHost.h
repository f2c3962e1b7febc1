// A host for the script engine that keeps locations with real scenes and logs the commands the
// engine hands on.
#pragma once

#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/script/Player.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ScriptTest {

// One RunCommand call. The target is a borrowed pointer into a location's scene, so it must not be
// followed after ResetScreens; the item's name is copied and stays readable.
struct LoggedCommand {
    int code;
    std::string argument;
    Orvo::SceneObject* target;
    bool instant;
    std::string itemName;
};

class TestHost : public ScriptHost {
public:
    struct Screen {
        std::string name;
        std::unique_ptr<Orvo::QelFile> scene;
        std::vector<ScriptItem> items;
    };
    // Held by pointer so that a Screen keeps its address as the list grows, and with it the item
    // list ScreenItems hands out.
    std::vector<std::unique_ptr<Screen>> screens;
    // Tells "reset, but no location added yet" from "never set up", which the size of the list
    // can't.
    bool made = false;
    int transitions = 0;
    int active = -1;
    float globalTime = 1.0f;
    bool dialogOpen = false;
    std::set<std::string> clues;
    std::vector<std::string> persons;
    std::vector<LoggedCommand> log;

    void StartTransition() override { ++transitions; }
    void ResetScreens() override
    {
        screens.clear();
        made = true;
    }
    bool HasScreens() const override { return made; }
    // The name is stored in upper case but the scene is opened under the name as given. A location
    // whose scene fails to load takes no index: after HALL and a missing one, CELLAR gets 1.
    bool AddScreen(const std::string& name) override
    {
        auto screen = std::make_unique<Screen>();
        screen->name = Orvo::ToUpper(name);
        screen->scene = std::make_unique<Orvo::QelFile>(nullptr, name, false);
        if (!screen->scene->loaded)
            return false;
        screens.push_back(std::move(screen));
        return true;
    }
    // A location without a scene file, for tests that need no objects.
    void AddBareScreen(const std::string& name)
    {
        made = true;
        auto screen = std::make_unique<Screen>();
        screen->name = name;
        screens.push_back(std::move(screen));
    }
    int ScreenCount() const override { return int(screens.size()); }
    // A bad index, negative ones included, throws from at().
    std::vector<ScriptItem>* ScreenItems(int i) override { return &screens.at(size_t(i))->items; }
    Orvo::QelFile* ScreenScene(int i) override { return screens.at(size_t(i))->scene.get(); }
    // Exact comparison, so names added through AddScreen are found only in upper case.
    int FindScreenIndex(const std::string& name) const override
    {
        for (size_t i = 0; i < screens.size(); ++i)
            if (screens[i]->name == name)
                return int(i);
        return -1;
    }
    int ActiveScreenIndex() const override { return active; }
    bool FindClue(const std::string& clue) const override { return clues.count(clue) != 0; }
    void ShowNewPerson(const std::string& flag) override { persons.push_back(flag); }
    float GlobalTime() const override { return globalTime; }
    bool IsGameDialogOpen() const override { return dialogOpen; }
    // Commands are recorded and not carried out, so scene objects stay unchanged.
    void RunCommand(int code, const std::string& argument, Orvo::SceneObject*, Orvo::SceneObject* target,
                    ScriptItem* item, bool instant) override
    {
        log.push_back({code, argument, target, instant, item ? item->name : std::string()});
    }

    // The logged commands as "KEYWORD=argument" words, for compact comparisons.
    std::string Words() const
    {
        std::string out;
        for (const LoggedCommand& c : log) {
            if (!out.empty())
                out += ' ';
            out += ScriptKeyword(c.code);
            if (!c.argument.empty())
                out += "=" + c.argument;
        }
        return out;
    }
};

} // namespace ScriptTest
