#include "game/script/Player.h"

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

Player::Player(ScriptHost* host) : CEventListener(0, nullptr), mHost(host ? host : &mNoHost) {}

Player::~Player() = default;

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
        if (word[0] == '#') {
            command.stop = true;
            word.erase(0, 1);
        }
        const size_t eq = word.find('=');
        const std::string keyword = eq == std::string::npos ? word : word.substr(0, eq);
        command.code = ParseCommandKeyword(keyword.c_str());
        if (command.code == 0)
            command.argument = keyword;
        else if (eq != std::string::npos)
            command.argument = word.substr(eq + 1);
        commands.push_back(std::move(command));
    }
    return true;
}

bool Player::RunCommands(const std::vector<ScriptCommand>& commands, ScriptItem* item, bool instant)
{
    if (commands.empty())
        return false;
    bool enabled = true;
    bool elsePending = false;
    bool lastFailed = false;
    // The list is read by index: a command may change the list it came from (a location rebound
    // under a running script), so nothing is held across a call but the position.
    for (size_t i = 0; i < commands.size(); ++i) {
        const int code = commands[i].code;
        if (code == SC_ELSE) {
            elsePending = true;
            continue;
        }
        if (code == SC_DELAY && i + 1 < commands.size()) {
            DelayedCommand entry;
            entry.command = commands[i + 1];
            entry.delay = ParseScriptValue(commands[i].argument.c_str());
            const int screen = item ? item->screenIndex : -1;
            const std::vector<ScriptItem>* list = item ? ItemsOf(screen) : nullptr;
            entry.itemIndex = list ? IndexOfItem(item, list) : -1;
            entry.screenIndex = screen;
            mDelayed.push_back(std::move(entry));
            ++i;
            continue;
        }
        if (elsePending) {
            elsePending = false;
            if (lastFailed) {
                lastFailed = false;
                const ScriptCommand command = commands[i];
                ExecuteCommand(command.code, command.argument, item ? item->object : nullptr, command.target, item, instant);
            }
            continue;
        }
        if (enabled) {
            if (code == SC_BREAK)
                break;
            const ScriptCommand command = commands[i];
            if (!ExecuteCommand(command.code, command.argument, item ? item->object : nullptr, command.target, item, instant)) {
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
        auto it = std::find(SF.begin(), SF.end(), argument);
        if (it != SF.end())
            SF.erase(it);
        return true;
    }
    default:
        break;
    }
    if (code <= 0 || code >= SC_COUNT)
        return true;
    mHost->RunCommand(code, argument, itemObject, target, item, instant);
    switch (code) {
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
    SceneObject* chosen = argument.empty() ? itemObject : target;
    switch (code) {
    case SC_IFVISIBLE:
        return !chosen || (!chosen->hidden && !chosen->invisible);
    case SC_IFHIDDEN:
        return !chosen || chosen->hidden || chosen->invisible || (chosen->flags & Orvo::kFlagFadingOut);
    case SC_IFACTIVE:
        return !target ||
               (!(target->flags & Orvo::kFlagStatic) && !target->hidden && !(target->flags & Orvo::kFlagFadingOut));
    case SC_IFDISABLED:
        return !target || (target->flags & Orvo::kFlagStatic);
    case SC_IFENABLED:
        return !target || !(target->flags & Orvo::kFlagStatic);
    case SC_IFRND: {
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
        return mHost->FindClue(argument);
    case SC_IFNOTCLUE:
        return !mHost->FindClue(argument);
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
    if (HasFlag(flag))
        return;
    if (flag.size() == 7 && EqualNoCase(flag.substr(0, 6), "PERSON"))
        mHost->ShowNewPerson(flag);
    SF.push_back(flag);
}

void Player::UpdateDelayed(float dt)
{
    if (mHost->GlobalTime() > 0.5f && !mHost->IsGameDialogOpen()) {
        // Entries appended while this runs are reached in the same pass.
        for (size_t i = 0; i < mDelayed.size(); ++i) {
            mDelayed[i].delay -= dt * 0.01f;
            if (mDelayed[i].delay > 0.0f)
                continue;
            const DelayedCommand entry = mDelayed[i];
            ScriptItem* item = nullptr;
            if (std::vector<ScriptItem>* list = ItemsOf(entry.screenIndex))
                if (entry.itemIndex >= 0 && entry.itemIndex < static_cast<int>(list->size()))
                    item = &(*list)[static_cast<size_t>(entry.itemIndex)];
            const std::vector<ScriptCommand> single(1, entry.command);
            RunCommands(single, item, false);
        }
    }
    mDelayed.erase(std::remove_if(mDelayed.begin(), mDelayed.end(),
                                  [](const DelayedCommand& d) { return d.delay <= 0.0f && d.delay != -1.0f; }),
                   mDelayed.end());
}
