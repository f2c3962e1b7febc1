/*
 * Parses script text into commands and runs them against the flags, the items and the host. A
 * parsed list goes through RunCommands, which decides what is skipped, and ExecuteCommand, which
 * answers conditions, handles the flags itself and passes other valid codes to a handler and then
 * to the host. The boolean a command returns steers the rest of its list. Delayed commands wait in
 * a queue that UpdateDelayed feeds back into RunCommands one at a time.
 */
#include "game/script/Player.h"

#include "game/script/Diary.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScreenSelectHost.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "graphics/Image.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"

#include <algorithm>
#include <cctype>
#include <cstring>

using Orvo::SceneObject;

namespace {

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsSeparator(char c) { return c == ' ' || c == ';'; }

} // namespace

Player::Player(GameApp* app, MainMenu* menu, ScriptHost* host)
    : CEventListener(kTypeId, nullptr), mApp(app), mMainMenu(menu), mHost(host)
{
    // mOwnHost owns the host made here and mHost merely points at it; a host passed in stays the
    // caller's to delete.
    if (!mHost) {
        mOwnHost = std::make_unique<ScreenSelectHost>(this);
        mHost = mOwnHost.get();
    }
}

Player::Player(ScriptHost* host) : CEventListener(kTypeId, nullptr), mHost(host ? host : &mNoHost) {}

Player::~Player()
{
    delete mScreenSelect;
    delete mIntro;
}

// Words are separated by blanks or semicolons. Null text returns false and leaves the list
// untouched, while empty text returns true with an empty list.
bool Player::ParseCommands(const char* text, std::vector<ScriptCommand>& commands)
{
    if (!text)
        return false;
    commands.clear();
    const std::string copy = text;
    size_t i = 0;
    const size_t n = copy.size();
    while (true) {
        while (i < n && IsSeparator(copy[i]))
            ++i;
        if (i >= n)
            break;
        size_t end = i;
        while (end < n && !IsSeparator(copy[end]))
            ++end;
        std::string word = copy.substr(i, end - i);
        i = end;

        ScriptCommand command;
        // The word holds at least one character here, since separators were skipped first. A
        // leading '#' ends the list after this command if it gets to run: in "IFSET=a #SET=b
        // SET=c", b is set and the list stops when a is set, otherwise only c is set.
        if (word[0] == '#') {
            command.stop = true;
            word.erase(0, 1);
        }
        // The first '=' splits the word, so a value may itself contain '='.
        const size_t eq = word.find('=');
        const std::string keyword = eq == std::string::npos ? word : word.substr(0, eq);
        command.code = ParseCommandKeyword(keyword.c_str());
        // An unknown word keeps its place in the list with its keyword as argument; whatever
        // followed its '=' is dropped.
        if (command.code == 0)
            command.argument = keyword;
        else if (eq != std::string::npos)
            command.argument = word.substr(eq + 1);
        commands.push_back(std::move(command));
    }
    return true;
}

// A failed command disables the list until one non-condition command has been skipped, and SC_ELSE
// runs its next command only if the last result was a failure. For SC_IFSET a, SC_SET b, SC_ELSE,
// SC_SET c: with a set, b is set and c skipped; without it, b is skipped and c set. Returns false
// only for an empty list, not for a failed condition.
bool Player::RunCommands(const std::vector<ScriptCommand>& list, ScriptItem* item, bool instant)
{
    if (list.empty())
        return false;
    // Run from a copy: a command may delete the very action that runs, or rebind its location.
    const std::vector<ScriptCommand> commands = list;
    // A global item may move inside mItems while its commands run (a pick-up moves an item to
    // the end and may move the list in memory), so it is followed by its place in the list,
    // which the pick-up corrects.
    int globalIndex = item ? IndexOfItem(item, &mItems) : -1;
    // Registers this run's index so that a command moving global items can correct it. The
    // destructor removes it on every way out, so no pointer to a dead local stays behind, and
    // nested runs unwind in order.
    struct Following {
        std::vector<int*>& places;
        Following(std::vector<int*>& list, int* place) : places(list) { places.push_back(place); }
        ~Following() { places.pop_back(); }
    } following(mRunningGlobals, &globalIndex);
    bool enabled = true;
    bool elsePending = false;
    bool lastFailed = false;
    for (size_t i = 0; i < commands.size(); ++i) {
        // The pointer is fetched afresh before each command because the previous one may have
        // moved the items in memory.
        if (globalIndex >= 0)
            item = static_cast<size_t>(globalIndex) < mItems.size() ? &mItems[static_cast<size_t>(globalIndex)] : nullptr;
        const ScriptCommand& command = commands[i];
        const int code = command.code;
        if (code == SC_ELSE) {
            elsePending = true;
            continue;
        }
        // A delay takes just the one command after it, and the loop steps over that command. As
        // the last word of a list it has nothing to hold back and does nothing.
        if (code == SC_DELAY && i + 1 < commands.size()) {
            DelayedCommand entry;
            entry.command = commands[i + 1];
            entry.delay = ParseScriptValue(command.argument.c_str());
            // The item is stored as screen and position instead of a pointer, which could dangle
            // by the time the command is due. Without an item both stay -1.
            const int screen = item ? item->screenIndex : -1;
            const std::vector<ScriptItem>* items = item ? ItemsOf(screen) : nullptr;
            entry.itemIndex = items ? IndexOfItem(item, items) : -1;
            entry.screenIndex = screen;
            mDelayed.push_back(std::move(entry));
            ++i;
            continue;
        }
        if (elsePending) {
            elsePending = false;
            if (lastFailed) {
                // Clearing the failure keeps a second SC_ELSE from running its command as well.
                lastFailed = false;
                ExecuteCommand(code, command.argument, item ? item->object : nullptr, command.target, item, instant);
            }
            continue;
        }
        if (enabled) {
            if (code == SC_BREAK)
                break;
            if (!ExecuteCommand(code, command.argument, item ? item->object : nullptr, command.target, item, instant)) {
                enabled = false;
                lastFailed = true;
            } else {
                lastFailed = false;
            }
            if (command.stop)
                break;
            continue;
        }
        // After a failure: the rest of the condition chain and one command are skipped.
        if (!IsConditionCode(code))
            enabled = true;
    }
    return true;
}

// The result tells RunCommands whether to go on normally; false has the same effect whether it
// comes from a condition or from an ordinary command.
bool Player::ExecuteCommand(int code, const std::string& argument, SceneObject* itemObject,
                            SceneObject* target, ScriptItem* item, bool instant)
{
    if (IsConditionCode(code))
        return Condition(code, argument, itemObject, target, item);
    switch (code) {
    case SC_NONE:
    case SC_CLICK:
    case SC_ELSE:
    case SC_DELAY:
    case SC_BREAK:
        return true;
    case SC_SET:
        SetFlag(argument);
        return true;
    case SC_CLEAR: {
        // SetFlag stores a flag once, so removing the first match is enough.
        auto it = std::find(SF.begin(), SF.end(), argument);
        if (it != SF.end())
            SF.erase(it);
        return true;
    }
    default:
        break;
    }
    // Keeps the table index below in range; a code outside it counts as done.
    if (code <= 0 || code >= SC_COUNT)
        return true;
    if (const CommandHandler handler = kCommandHandlers[code])
        (this->*handler)(CommandCall{code, argument, itemObject, target, item, instant});
    // The host hears of the command after its handler has run, and also when the table has no
    // handler for it.
    mHost->RunCommand(code, argument, itemObject, target, item, instant);
    switch (code) {
    // These report failure even though they ran, so RunCommands skips the command that follows
    // them.
    case SC_QUIT:
    case SC_DIARY:
    case SC_SHUTDOWN:
    case SC_CLEANVIDEOS:
        return false;
    default:
        return true;
    }
}

bool Player::Condition(int code, const std::string& argument, SceneObject* itemObject,
                       SceneObject* target, const ScriptItem* item) const
{
    // An empty argument means the running item's own object. The tests on objects pass when there
    // is no object to look at.
    SceneObject* chosen = argument.empty() ? itemObject : target;
    switch (code) {
    case SC_IFVISIBLE:
        return !chosen || (!chosen->hidden && !chosen->invisible);
    case SC_IFHIDDEN:
        // An object that is fading out but not yet hidden passes both this test and SC_IFVISIBLE.
        return !chosen || chosen->hidden || chosen->invisible || (chosen->flags & Orvo::kFlagFadingOut);
    case SC_IFACTIVE:
        return !target ||
               (!(target->flags & Orvo::kFlagStatic) && !target->hidden && !(target->flags & Orvo::kFlagFadingOut));
    case SC_IFDISABLED:
        return !target || (target->flags & Orvo::kFlagStatic);
    case SC_IFENABLED:
        return !target || !(target->flags & Orvo::kFlagStatic);
    case SC_IFRND: {
        // r lies between 0 and 99. An argument of 30 passes for r from 71 up, and an empty one for
        // r from 51 up.
        const int r = Orvo::CrtRand() % 100;
        if (argument.empty())
            return r > 50;
        return r > 100 - ParseScriptInt(argument.c_str());
    }
    case SC_IFHAVE:
    case SC_IFNOTHAVE: {
        bool held = false;
        for (const ScriptItem& it : mItems)
            if (it.IsHeld() && EqualNoCase(it.name, argument)) {
                held = true;
                break;
            }
        return code == SC_IFHAVE ? held : !held;
    }
    case SC_IFUSED:
        for (const ScriptItem& it : mItems)
            if (it.name == argument && it.IsUsedUp())
                return true;
        return false;
    case SC_IFCOUNT: {
        // Without a running item there is no name to count, so nothing is counted.
        int count = 0;
        if (item)
            for (const ScriptItem& it : mItems)
                if (it.IsHeld() && it.name == item->name)
                    ++count;
        return count == ParseScriptInt(argument.c_str());
    }
    case SC_IFSET:
        return HasFlag(argument);
    case SC_IFCLEAR:
        return !HasFlag(argument);
    case SC_IFCLUE:
        return FindClue(argument);
    case SC_IFNOTCLUE:
        return !FindClue(argument);
    case SC_IFSCENE:
        return mHost->FindScreenIndex(Orvo::ToUpper(argument)) == mHost->ActiveScreenIndex();
    case SC_IFSURVEY:
    default:
        return false;
    }
}

bool Player::HasFlag(const std::string& flag) const
{
    return std::find(SF.begin(), SF.end(), flag) != SF.end();
}

void Player::SetFlag(const std::string& flag)
{
    // Setting a flag again does nothing, so the notice for a person appears only when the flag is
    // new.
    if (HasFlag(flag))
        return;
    // Seven characters means "PERSON" plus one more: "PERSON1" shows the notice, "PERSON12" is
    // stored as a plain flag.
    if (flag.size() == 7 && EqualNoCase(flag.substr(0, 6), "PERSON"))
        ShowNewPerson(flag);
    SF.push_back(flag);
}

bool Player::FindClue(const std::string& clue) const
{
    // Once the in-game screen exists its journal alone decides, and a missing journal means the
    // clue is not found.
    if (mScreenSelect)
        return mScreenSelect->Journal && mScreenSelect->Journal->FindClue(clue) >= 0;
    return mHost->FindClue(clue);
}

void Player::ShowNewPerson(const std::string& flag)
{
    if (!mScreenSelect) {
        mHost->ShowNewPerson(flag);
        return;
    }
    ScreenSelect& screen = *mScreenSelect;
    // The previous person's pictures are freed and cleared first, so that without an application
    // the screen is left with null pointers and not with deleted images.
    delete screen.PersonPortraitImage;
    screen.PersonPortraitImage = nullptr;
    delete screen.NewPersonImage;
    screen.NewPersonImage = nullptr;
    if (mApp) {
        screen.PersonPortraitImage = mApp->LoadImageFile("Data/pics/" + flag, true);
        screen.NewPersonImage = mApp->LoadImageFile("Data/pics/" + flag + "_Unknown", true);
    }
    screen.NewPersonName = flag;
    screen.PersonNoticeTime = 3.0f;
    screen.PersonNoticeHold = false;
    screen.ClearCursor();
}

void Player::UpdateDelayed(float dt)
{
    // Early in the play time and while a dialog is open, no delay counts down.
    if (GlobalTime() > 0.5f && !IsGameDialogOpen()) {
        // Entries appended while this runs are reached in the same pass.
        for (size_t i = 0; i < mDelayed.size(); ++i) {
            // dt is in ticks of 10 ms and delays are in seconds: with dt 2, a delay of 1.5 runs
            // out after about 75 frames.
            mDelayed[i].delay -= dt * 0.01f;
            if (mDelayed[i].delay > 0.0f)
                continue;
            // Copied because the command may queue further entries and so move mDelayed in memory.
            const DelayedCommand entry = mDelayed[i];
            ScriptItem* item = nullptr;
            // If the location or the position no longer exists, the command still runs, but
            // without an item.
            if (std::vector<ScriptItem>* list = ItemsOf(entry.screenIndex))
                if (entry.itemIndex >= 0 && entry.itemIndex < static_cast<int>(list->size()))
                    item = &(*list)[static_cast<size_t>(entry.itemIndex)];
            const std::vector<ScriptCommand> single(1, entry.command);
            RunCommands(single, item, false);
        }
    }
    // Entries are erased after the loop and not inside it, so the indices hold while commands
    // append to the queue.
    mDelayed.erase(std::remove_if(mDelayed.begin(), mDelayed.end(),
                                  [](const DelayedCommand& d) { return d.delay <= 0.0f && d.delay != -1.0f; }),
                   mDelayed.end());
}
