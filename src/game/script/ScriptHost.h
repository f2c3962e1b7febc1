// What the script engine needs of the running game beyond its own records: the locations, the
// journal, the profile's play time and the effects of the commands it does not carry out itself.
// Every host answers for the locations; the rest, which the running game answers itself, has a
// harmless default, so the engine runs without a game around it.
#pragma once

#include "game/script/ScriptRecords.h"

#include <string>
#include <vector>

namespace Orvo {
class QelFile;
class SceneObject;
}

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Loading: the transition away from the outgoing screen, a fresh in-game screen with its
    // "Items" scene, and one location appended per listed script (false when its scene does not
    // open: the location then gets no record).
    virtual void StartTransition() = 0;
    virtual void ResetScreens() = 0;
    virtual bool HasScreens() const = 0;
    virtual bool AddScreen(const std::string& name) = 0;
    virtual int ScreenCount() const = 0;
    virtual std::vector<ScriptItem>* ScreenItems(int screenIndex) = 0;
    virtual Orvo::QelFile* ScreenScene(int screenIndex) = 0;
    // Index of the location of exactly that (already upper-cased) name, -1 when none.
    virtual int FindScreenIndex(const std::string& name) const = 0;
    virtual int ActiveScreenIndex() const = 0;

    // Journal and notices.
    virtual bool FindClue(const std::string& clue) const { (void)clue; return false; }
    // A new PERSON<x> flag: swap in the person's pictures, start the notice, drop the held item.
    virtual void ShowNewPerson(const std::string& flag) { (void)flag; }

    // The delayed queue runs only once the profile's play time passed half a second and no
    // options or difficulty screen is open from inside the game.
    virtual float GlobalTime() const { return 0.0f; }
    virtual bool IsGameDialogOpen() const { return false; }

    // Sounds and texts. The engine plays its sounds through the application when it has one and
    // tells the host of each; without an application the host answers the texts.
    virtual void PlaySound(const std::string& name, bool release, bool loop, bool musicVolume)
    {
        (void)name; (void)release; (void)loop; (void)musicVolume;
    }
    virtual std::string GetString(const std::string& id) const { return id; }

    // Told of every command after the engine ran it (conditions, flags and the runner's own
    // words excepted); the running game needs nothing here.
    virtual void RunCommand(int code, const std::string& argument, Orvo::SceneObject* itemObject,
                            Orvo::SceneObject* target, ScriptItem* item, bool instant)
    {
        (void)code; (void)argument; (void)itemObject; (void)target; (void)item; (void)instant;
    }
};
