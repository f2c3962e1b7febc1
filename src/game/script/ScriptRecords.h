// The parsed scene scripts: command words, actions, items and delayed-queue entries, with the
// keyword table and the number readers of the command language.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Orvo {
class SceneObject;
}

// Codes are stored in the records and used as action kinds, so their values are fixed.
enum ScriptCommandCode : int32_t {
    SC_NONE = 0,
    SC_APPLY, SC_HIDE, SC_HIDENOW, SC_SHOW, SC_SHOWNOW, SC_INVISIBLE, SC_CLICK, SC_USE,
    SC_IFVISIBLE, SC_IFACTIVE, SC_ELSE, SC_IFRND, SC_IFHAVE, SC_IFNOTHAVE, SC_IFHIDDEN,
    SC_IFUSED, SC_IFCOUNT, SC_IFSET, SC_IFCLEAR, SC_GROUP, SC_SET, SC_CLEAR, SC_FREEZE,
    SC_DIALOG, SC_TALK, SC_TALK1, SC_TIP, SC_ACH, SC_ADD, SC_REMOVE, SC_DISABLE, SC_ENABLE,
    SC_FORCECENTER, SC_HOSCENE, SC_DARKNESS, SC_BLINK, SC_STARS, SC_ACTION, SC_IFDISABLED,
    SC_IFENABLED, SC_QUAKE, SC_TRANSITION, SC_ZPARAM, SC_PARALLAX, SC_PLAY, SC_PAUSE, SC_LOOP,
    SC_ONEWAY, SC_REVERSE, SC_NOSMOOTH, SC_LASTFRAME, SC_CYCLE, SC_NOLOOP, SC_STOP, SC_DELAY,
    SC_NAV, SC_SFX, SC_SFXSTOP, SC_GUI, SC_FADE, SC_ALPHASPEED, SC_DELETEACTION, SC_CURSOR,
    SC_CURSORX, SC_CURSORY, SC_CURSORANG, SC_INDOOR, SC_OUTDOOR, SC_WATER, SC_PARENT, SC_TOP,
    SC_CLUE, SC_CLUEREMOVE, SC_IFCLUE, SC_IFSCENE, SC_IFNOTCLUE, SC_IFSURVEY, SC_CLUEREF,
    SC_INTRO, SC_OVERLAY, SC_HINT, SC_INTROSTOP, SC_INTROSPEED, SC_INTROMUSIC, SC_QUIT,
    SC_DIARY, SC_CLEANVIDEOS, SC_SHUTDOWN, SC_PUZZLE, SC_CMD, SC_STORY, SC_FLASHLIGHT,
    SC_UV_LAMP, SC_RAIN, SC_DRONE, SC_MCLEAR, SC_MSHOW, SC_MHIDE, SC_TRACK, SC_HELP, SC_LOCK,
    SC_LOCK1, SC_COLOR, SC_DX, SC_DY, SC_FX, SC_BREAK,
    SC_COUNT // one past the last code
};

// The keyword of a code, "" for 0 and codes outside the table.
const char* ScriptKeyword(int code);
// Case-insensitive keyword look-up; 0 for anything else and for a missing text.
int ParseCommandKeyword(const char* text);
bool IsConditionCode(int code);
// The decimal number at the start of the text, or "RND" + two one-character numbers a and b
// giving a random value from a (0 read as 0.5) up to just below b. 0 when there is no number.
float ParseScriptValue(const char* text);
// The leading decimal number of the text (no RND); 0 when there is none or it is not finite.
float ParseScriptDecimal(const char* text);
// The leading integer of the text held to the int range; 0 when there is none.
int ParseScriptInt(const char* text);

struct ScriptCommand {
    int32_t code = 0;
    bool stop = false;
    std::string argument;
    Orvo::SceneObject* target = nullptr;
    // A copy made by binding for a further object of the same name; binding again drops it
    // first, so a rebound list does not grow.
    bool boundCopy = false;
};

struct ScriptAction {
    int32_t kind = 0;
    std::string name;
    std::string targetName;
    Orvo::SceneObject* targetObject = nullptr;
    std::vector<ScriptCommand> commands;
};

struct ScriptItem {
    // In-game-screen state that leads the record: the flight path and its progress.
    float flightPath[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool flightValid = false;
    float flightProgress = 0;

    Orvo::SceneObject* object = nullptr;
    Orvo::SceneObject* cursorObject = nullptr;
    Orvo::SceneObject* secondObject = nullptr;
    std::string name;
    std::string displayName;
    std::vector<ScriptCommand> commands;
    std::vector<ScriptAction> actions;
    int32_t used = -1;
    bool stripVisible = false; // shown in the inventory strip; the HUD rewrites it every frame
    bool hoverMark = false;
    int32_t cursorX = 0, cursorY = 0;
    int32_t maxUses = 1;
    int32_t group = 0;
    float currentX = 0, currentY = 0;
    float targetX = 0, targetY = 0;
    float size = 100.0f;
    float useFlash = 0;
    bool clickShowsTip = false;
    float spareValue = 0;
    bool navBack = false;
    bool onTop = false;
    float pickupDelay = 0;
    int32_t screenIndex = -1;
    Orvo::SceneObject* cursorImage = nullptr;
    bool flySoundPending = true;
    bool arrived = false;
    bool noWobble = false; // the strip shows the item still while it arrives
    int32_t currentXInt = 0, currentYInt = 0;

    bool IsHeld() const { return used >= 0 && used < maxUses; }
    bool IsUsedUp() const { return used == maxUses; }

    int FindAction(const std::string& actionName) const;
    int FindActionByKind(int actionKind, const std::string& target) const;
    // The first APPLY action whose bound target is the object; for the item's own second
    // object, the first APPLY action at all.
    int FindActionFor(const Orvo::SceneObject* target) const;
};

struct DelayedCommand {
    ScriptCommand command;
    float delay = 0;
    int32_t itemIndex = -1;
    int32_t screenIndex = -1;
};

// "OLD__KEY_" -> "Old  key": lower case, '_' as blanks, first letter capital, trailing blanks cut;
// at most 255 characters.
std::string MakeDisplayName(const std::string& name);
