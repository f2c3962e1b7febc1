// Reading "Data/Scripts/all.xml" and the location scripts, and binding their names to objects.
#include "game/script/Player.h"

#include "app/AppSystem.h"
#include "app/DataFile.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "resources/XmlNesting.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

// The trailing slash is needed, since names are appended directly, as in "Data/Scripts/" + "main"
// + ".xml".
const char* const kScriptFolder = "Data/Scripts/";
const char* const kScriptListPath = "Data/Scripts/all.xml";

namespace {

// Real scripts are a few hundred kilobytes; the XML reader needs about twelve times a file's
// size, so anything far beyond is refused unread.
constexpr long kMaxScriptBytes = 4L * 1024 * 1024;

// A missing script is a location without one; any other failure is logged.
bool LoadDocument(const std::string& path, TiXmlDocument& doc)
{
    std::string text;
    std::string error;
    const Orvo::DataFileRead read = Orvo::ReadDataFile(path, kMaxScriptBytes, text, error);
    if (read == Orvo::DataFileRead::Read && Orvo::ParseXmlDocument(text, doc, error))
        return true;
    if (read != Orvo::DataFileRead::Missing)
        Orvo::AppOutputDebugString("Script file " + path + " not loaded: " + error + "\n");
    return false;
}

// A script name becomes part of a file path; one that could leave the scripts folder (or the
// scene folder named after it) is refused.
bool IsSafeScriptName(const std::string& name)
{
    if (name.empty() || name.size() > 255 || name.find("..") != std::string::npos)
        return false;
    for (char c : name) {
        // Where char is signed, a byte of 0x80 or above would be negative and fall under the 0x20
        // limit, so names with accented letters would be refused.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // At least one string has ended here; they are equal only if both have, so "DOOR" does not
    // match "DOORS".
    return *a == *b;
}

// These commands reach every object that shares the name; the others bind only to the one
// FindObject returns.
bool BindsLikeNamed(int code)
{
    switch (code) {
    case SC_HIDE: case SC_SHOW: case SC_HIDENOW: case SC_SHOWNOW: case SC_DISABLE: case SC_PLAY:
    case SC_STOP:
        return true;
    default:
        return false;
    }
}

} // namespace

// Old state is dropped before the list is read, so if the list cannot be loaded the engine stays
// without global items. "main" comes last, with index -1 for the global list: loading a script
// also runs its items' commands, and by then the locations they may name exist.
void Player::LoadAll()
{
    mHost->StartTransition();
    mDelayed.clear();
    fHint = 1.0f;
    mHost->ResetScreens();
    mItems.clear();

    TiXmlDocument doc;
    if (!LoadDocument(kScriptListPath, doc))
        return;
    TiXmlElement* root = doc.FirstChildElement("scripts");
    if (!root)
        return;
    for (TiXmlElement* e = root->FirstChildElement("script"); e; e = e->NextSiblingElement("script")) {
        const char* name = e->Attribute("name");
        if (!name || EqualNoCase(name, "main") || !IsSafeScriptName(name))
            continue;
        // When no record was added, ScreenCount() - 1 would be the location before, and this
        // script's items would land in that one's list.
        if (mHost->AddScreen(name))
            LoadScript(name, mHost->ScreenCount() - 1);
    }
    LoadScript("main", -1);
}

// Appends to the screen's item list, so a second load without a reset would double the items.
// Binding waits until the last item is in, because it passes on pointers into the vector, which
// growth would invalidate. A script without items still counts as loaded.
bool Player::LoadScript(const std::string& name, int screenIndex)
{
    std::vector<ScriptItem>* items = ItemsOf(screenIndex);
    if (!items || !IsSafeScriptName(name))
        return false;
    TiXmlDocument doc;
    if (!LoadDocument(kScriptFolder + name + ".xml", doc))
        return false;
    TiXmlElement* root = doc.FirstChildElement("items");
    if (!root)
        return false;
    for (TiXmlElement* e = root->FirstChildElement("item"); e; e = e->NextSiblingElement("item")) {
        const char* itemName = e->Attribute("name");
        if (!itemName)
            continue;
        ScriptItem item;
        item.name = itemName;
        item.screenIndex = screenIndex;
        item.navBack = item.name == "NAV_BACK";
        ParseCommands(e->Attribute("script"), item.commands);
        item.displayName = MakeDisplayName(item.name);
        for (TiXmlElement* a = e->FirstChildElement("action"); a; a = a->NextSiblingElement("action")) {
            const char* actionName = a->Attribute("name");
            if (!actionName)
                continue;
            ScriptAction action;
            action.name = actionName;
            // An unknown name gives kind 0; the action is kept and can still be found by its name.
            action.kind = ParseCommandKeyword(actionName);
            ParseCommands(a->Attribute("script"), action.commands);
            if (const char* target = a->Attribute("target"))
                action.targetName = target;
            item.actions.push_back(std::move(action));
        }
        items->push_back(std::move(item));
    }
    BindScreenObjects(screenIndex);
    return true;
}

// Resolves the names of all items first and only then runs the items' own commands, so these start
// with every item bound. Calling it again binds afresh and runs those commands again. Returns the
// number of items, or 0 when there is no list.
int Player::BindScreenObjects(int screenIndex)
{
    if (!mHost->HasScreens())
        return 0;
    std::vector<ScriptItem>* items = ItemsOf(screenIndex);
    if (!items)
        return 0;
    Orvo::QelFile* scene = screenIndex == -1 ? nullptr : mHost->ScreenScene(screenIndex);
    if (screenIndex != -1)
        for (ScriptItem& item : *items)
            item.object = scene ? scene->FindObject(item.name.c_str()) : nullptr;

    for (ScriptItem& item : *items) {
        BindCommands(item.commands, screenIndex);
        for (ScriptAction& action : item.actions) {
            BindCommands(action.commands, screenIndex);
            // Global actions have no scene to bind a target in.
            if (!action.targetName.empty())
                action.targetObject = scene ? scene->FindObject(action.targetName.c_str()) : nullptr;
        }
        item.clickShowsTip = false;
        // An empty target accepts any CLICK action, so only the first one is searched for a TIP.
        const int click = item.FindActionByKind(SC_CLICK, std::string());
        if (click >= 0)
            for (const ScriptCommand& c : item.actions[static_cast<size_t>(click)].commands)
                if (c.code == SC_TIP)
                    item.clickShowsTip = true;
    }

    // The item scripts may rebuild the list they live in (a puzzle restart rebinds), so each is
    // run from a copy and the list is re-read by index.
    const size_t count = items->size();
    // The count is fixed beforehand: items added meanwhile are not run, and a list that got
    // shorter ends the loop.
    for (size_t i = 0; i < count; ++i) {
        std::vector<ScriptItem>* list = ItemsOf(screenIndex);
        if (!list || i >= list->size())
            break;
        const std::vector<ScriptCommand> commands = (*list)[i].commands;
        RunCommands(commands, &(*list)[i], true);
    }
    std::vector<ScriptItem>* list = ItemsOf(screenIndex);
    return list ? static_cast<int>(list->size()) : 0;
}

// Can run repeatedly on the same list: copies from the last binding are removed and all targets
// cleared first, or copies would pile up and old object pointers survive. An argument that names
// no object keeps a null target, which commands such as PLAY then read as a location name.
void Player::BindCommands(std::vector<ScriptCommand>& commands, int screenIndex)
{
    if (screenIndex == -1 || commands.empty())
        return;
    commands.erase(std::remove_if(commands.begin(), commands.end(),
                                  [](const ScriptCommand& c) { return c.boundCopy; }),
                   commands.end());
    for (ScriptCommand& c : commands)
        c.target = nullptr;
    Orvo::QelFile* scene = mHost->ScreenScene(screenIndex);
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].argument.empty() || commands[i].target || !scene)
            continue;
        Orvo::SceneObject* first = scene->FindObject(commands[i].argument.c_str());
        commands[i].target = first;
        if (!first || !BindsLikeNamed(commands[i].code))
            continue;
        // Every other object of the same raw name gets its own copy, placed before this one.
        const ScriptCommand original = commands[i];
        for (Orvo::SceneObject* o : scene->objects) {
            if (!o || o == first)
                continue;
            const char* raw = scene->GetName(o->nameIndex);
            if (!raw || !EqualNoCase(raw, original.argument.c_str()))
                continue;
            ScriptCommand copy = original;
            copy.target = o;
            copy.boundCopy = true;
            // Inserting can move the vector's storage, hence the copy by value above. For a HIDE
            // at i = 2 and three objects of one name, copies land at 2 and 3 and the original ends
            // at 4, so the outer loop goes on at 5 and visits no copy.
            commands.insert(commands.begin() + static_cast<long>(i), copy);
            ++i;
        }
    }
}

// -1 is the global list; any other index out of range gives null, which callers have to check.
std::vector<ScriptItem>* Player::ItemsOf(int screenIndex)
{
    if (screenIndex == -1)
        return &mItems;
    if (screenIndex < 0 || screenIndex >= mHost->ScreenCount())
        return nullptr;
    return mHost->ScreenItems(screenIndex);
}

// Null items means the global list. The first match wins in either letter case, and the pointer
// holds only until the list grows or is rebuilt.
ScriptItem* Player::FindItem(const std::string& name, std::vector<ScriptItem>* items)
{
    std::vector<ScriptItem>& list = items ? *items : mItems;
    for (ScriptItem& item : list)
        if (EqualNoCase(item.name.c_str(), name.c_str()))
            return &item;
    return nullptr;
}

int Player::FindItemIndex(const std::string& name, const std::vector<ScriptItem>* items) const
{
    const std::vector<ScriptItem>& list = items ? *items : mItems;
    for (size_t i = 0; i < list.size(); ++i)
        if (EqualNoCase(list[i].name.c_str(), name.c_str()))
            return static_cast<int>(i);
    return -1;
}

// Compares addresses, not names, so the pointer must lead into that very list; a copy of the item
// gives -1.
int Player::IndexOfItem(const ScriptItem* item, const std::vector<ScriptItem>* items) const
{
    const std::vector<ScriptItem>& list = items ? *items : mItems;
    for (size_t i = 0; i < list.size(); ++i)
        if (&list[i] == item)
            return static_cast<int>(i);
    return -1;
}

int Player::FindItemByObject(const std::vector<ScriptItem>& items, const Orvo::SceneObject* object)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].object == object)
            return static_cast<int>(i);
    return -1;
}
