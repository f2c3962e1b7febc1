// The script engine: reads the location scripts, binds their names to scene objects, parses and
// runs their command words, keeps the script flags and the delayed-command queue.
#pragma once

#include "game/script/ScriptHost.h"
#include "game/script/ScriptRecords.h"
#include "game/shell/CEventListener.h"

#include <string>
#include <vector>

extern const char* const kScriptFolder;  // "Data/Scripts/"
extern const char* const kScriptListPath; // "Data/Scripts/all.xml"

class Player : public CEventListener {
public:
    // The host is borrowed; without one the engine uses a host that does nothing.
    explicit Player(ScriptHost* host);
    ~Player() override;

    void LoadAll();
    bool LoadScript(const std::string& name, int screenIndex);
    int BindScreenObjects(int screenIndex);
    void BindCommands(std::vector<ScriptCommand>& commands, int screenIndex);

    static bool ParseCommands(const char* text, std::vector<ScriptCommand>& commands);
    bool RunCommands(const std::vector<ScriptCommand>& commands, ScriptItem* item, bool instant);
    bool ExecuteCommand(int code, const std::string& argument, Orvo::SceneObject* itemObject,
                        Orvo::SceneObject* target, ScriptItem* item, bool instant);

    // Look-ups; a null list or record means the global list.
    ScriptItem* FindItem(const std::string& name, std::vector<ScriptItem>* items);
    int FindItemIndex(const std::string& name, const std::vector<ScriptItem>* items) const;
    int IndexOfItem(const ScriptItem* item, const std::vector<ScriptItem>* items) const;
    static int FindItemByObject(const std::vector<ScriptItem>& items, const Orvo::SceneObject* object);
    // The list of a screen, the global list for -1, null for an index without a location.
    std::vector<ScriptItem>* ItemsOf(int screenIndex);

    // One frame of the delayed queue (dt in ticks of 10 ms).
    void UpdateDelayed(float dt);

    bool HasFlag(const std::string& flag) const;

    std::vector<ScriptItem> mItems;
    std::vector<DelayedCommand> mDelayed;
    std::vector<std::string> SF;
    float fHint = 1.0f;

private:
    bool Condition(int code, const std::string& argument, Orvo::SceneObject* itemObject,
                   Orvo::SceneObject* target, const ScriptItem* item) const;
    void SetFlag(const std::string& flag);

    ScriptHost* mHost;
    ScriptHost mNoHost;
};
