/*
 * Connects three forms of a resource: its numeric id, its name and the global variable holding its
 * pointer. The fetch functions fill the globals group by group from the resource manager, and the
 * lookups translate between the forms through two tables indexed by id. Finding an id from a
 * pointer uses a cached map, rebuilt when gResourcesChanged says that a variable may have been
 * written. A new resource therefore needs its global, an entry at the same position in both tables
 * and a place in a fetch list.
 */
#include "resources/ResourceIds.h"

#include "graphics/MemoryImage.h"
#include "resources/ResourceManager.h"

#include <cstring>
#include <map>
#include <string>

namespace Orvo {

// The globals are plain pointers that own nothing, and they stay null until a fetch or a load by
// id fills them.
Font* FONT_OSPRAVENSMALL = nullptr;
Font* FONT_OSPRAVENDIARY = nullptr;
Font* FONT_OSPRAVENDIARYSMALL = nullptr;
Font* FONT_OSPRAVENCREDITS = nullptr;
Font* FONT_OSPRAVENMEDIUM = nullptr;
Font* FONT_OSPRAVEN = nullptr;
Image* IMAGE_SPLASH = nullptr;
Image* IMAGE_SPLASH1280 = nullptr;
Image* IMAGE_FIREWORKS = nullptr;
Image* IMAGE_LEAF = nullptr;
Image* IMAGE_FLAME = nullptr;
Image* IMAGE_SMOKE = nullptr;
Image* IMAGE_SMOKESMALL = nullptr;
Image* IMAGE_ARROW = nullptr;
Image* IMAGE_FLARE = nullptr;
Image* IMAGE_LENS_FLARE = nullptr;

namespace {

// Addresses of the variables, by id. Every variable is pointer-sized; the typed accessors share
// this one table.
void* const kVariables[RESOURCE_ID_MAX] = {
    &FONT_OSPRAVENSMALL, &FONT_OSPRAVENDIARY, &FONT_OSPRAVENDIARYSMALL, &FONT_OSPRAVENCREDITS,
    &FONT_OSPRAVENMEDIUM, &FONT_OSPRAVEN, &IMAGE_SPLASH, &IMAGE_SPLASH1280, &IMAGE_FIREWORKS, &IMAGE_LEAF,
    &IMAGE_FLAME, &IMAGE_SMOKE, &IMAGE_SMOKESMALL, &IMAGE_ARROW, &IMAGE_FLARE, &IMAGE_LENS_FLARE,
};

// Must keep the order of kVariables: entry 6 is IMAGE_SPLASH in both. A table with too few entries
// still compiles and ends in null pointers, which the name lookup cannot turn into std::string
// keys.
const char* const kStringIds[RESOURCE_ID_MAX] = {
    "FONT_OSPRAVENSMALL", "FONT_OSPRAVENDIARY", "FONT_OSPRAVENDIARYSMALL", "FONT_OSPRAVENCREDITS",
    "FONT_OSPRAVENMEDIUM", "FONT_OSPRAVEN", "IMAGE_SPLASH", "IMAGE_SPLASH1280", "IMAGE_FIREWORKS", "IMAGE_LEAF",
    "IMAGE_FLAME", "IMAGE_SMOKE", "IMAGE_SMOKESMALL", "IMAGE_ARROW", "IMAGE_FLARE", "IMAGE_LENS_FLARE",
};

// Starts true so that the first lookup by value builds its map. Code that assigns a global
// directly, without going through this file, does not raise it, and the map then keeps the old
// pointer.
bool gResourcesChanged = true;

// Gives what the variable holds now, not its address. The id is not checked against the table.
void* ValueOf(int id)
{
    return *static_cast<void* const*>(kVariables[id]);
}

// Stops at the first font the manager throws for: the variables before it are already set, those
// after it keep their old values. The flag is raised before the loop so that such a partial fetch
// also renews the map.
bool FetchFonts(ResourceManager* manager, const std::pair<Font**, const char*>* list, int count)
{
    gResourcesChanged = true;
    try {
        for (int i = 0; i < count; ++i)
            *list[i].first = manager->GetFontThrow(list[i].second);
    } catch (const ResourceManagerException&) {
        return false;
    }
    return true;
}

bool FetchImages(ResourceManager* manager, const std::pair<Image**, const char*>* list, int count)
{
    gResourcesChanged = true;
    try {
        for (int i = 0; i < count; ++i) {
            SharedImageHandle handle = manager->GetImageThrow(list[i].second);
            // The manager's record keeps the image alive once the handle is released.
            *list[i].first = handle.GetImage();
        }
    } catch (const ResourceManagerException&) {
        return false;
    }
    return true;
}

} // namespace

bool FetchInitResources(ResourceManager* manager)
{
    static const std::pair<Font**, const char*> kList[] = {
        {&FONT_OSPRAVEN, "FONT_OSPRAVEN"},
        {&FONT_OSPRAVENCREDITS, "FONT_OSPRAVENCREDITS"},
        {&FONT_OSPRAVENDIARY, "FONT_OSPRAVENDIARY"},
        {&FONT_OSPRAVENDIARYSMALL, "FONT_OSPRAVENDIARYSMALL"},
        {&FONT_OSPRAVENMEDIUM, "FONT_OSPRAVENMEDIUM"},
        {&FONT_OSPRAVENSMALL, "FONT_OSPRAVENSMALL"},
    };
    // The count is written by hand, here and in the two fetches below, and must follow the list:
    // too large reads past its end, too small leaves the last variables unset.
    return FetchFonts(manager, kList, 6);
}

bool FetchTitleScreenResources(ResourceManager* manager)
{
    static const std::pair<Image**, const char*> kList[] = {
        {&IMAGE_SPLASH, "IMAGE_SPLASH"},
        {&IMAGE_SPLASH1280, "IMAGE_SPLASH1280"},
    };
    return FetchImages(manager, kList, 2);
}

bool FetchOspravenResources(ResourceManager* manager)
{
    static const std::pair<Image**, const char*> kList[] = {
        {&IMAGE_ARROW, "IMAGE_ARROW"},   {&IMAGE_FIREWORKS, "IMAGE_FIREWORKS"},
        {&IMAGE_FLAME, "IMAGE_FLAME"},   {&IMAGE_FLARE, "IMAGE_FLARE"},
        {&IMAGE_LEAF, "IMAGE_LEAF"},     {&IMAGE_LENS_FLARE, "IMAGE_LENS_FLARE"},
        {&IMAGE_SMOKE, "IMAGE_SMOKE"},   {&IMAGE_SMOKESMALL, "IMAGE_SMOKESMALL"},
    };
    return FetchImages(manager, kList, 8);
}

// Group names are matched exactly, case included, and must not be null. False means either an
// unknown group or a resource that could not be fetched.
bool FetchResourcesByGroupName(ResourceManager* manager, const char* group)
{
    if (std::strcmp(group, "Init") == 0)
        return FetchInitResources(manager);
    if (std::strcmp(group, "OSPRAVEN") == 0)
        return FetchOspravenResources(manager);
    if (std::strcmp(group, "TitleScreen") == 0)
        return FetchTitleScreenResources(manager);
    return false;
}

// RESOURCE_ID_MAX, the "not found" answer of the lookups below, is accepted here and gives an
// empty name.
const char* GetStringIdForResourceId(ResourceId id)
{
    if (id < 0 || id >= RESOURCE_ID_MAX)
        return "";
    return kStringIds[id];
}

// The map is filled on the first call and kept, as the names are constant. A null name is looked
// up as an empty one, since std::string cannot be built from null.
ResourceId GetResourceIdForStringId(const char* stringId)
{
    static std::map<std::string, int> byName;
    if (byName.empty())
        for (int i = 0; i < RESOURCE_ID_MAX; ++i)
            byName[kStringIds[i]] = i;
    auto it = byName.find(stringId ? stringId : "");
    return it == byName.end() ? RESOURCE_ID_MAX : static_cast<ResourceId>(it->second);
}

// Null is matched like any other value: while some variables are unset, it answers the highest id
// among them.
ResourceId GetResourceIdForVariable(void* resource)
{
    static std::map<void*, int> byValue;
    if (gResourcesChanged) {
        gResourcesChanged = false;
        byValue.clear();
        // Later ids overwrite earlier ones, so a shared value answers the highest id.
        for (int i = 0; i < RESOURCE_ID_MAX; ++i)
            byValue[ValueOf(i)] = i;
    }
    auto it = byValue.find(resource);
    return it == byValue.end() ? RESOURCE_ID_MAX : static_cast<ResourceId>(it->second);
}

ResourceId GetResourceIdForVariable(Image* resource)
{
    return GetResourceIdForVariable(static_cast<void*>(resource));
}

ResourceId GetResourceIdForVariable(Font* resource)
{
    return GetResourceIdForVariable(static_cast<void*>(resource));
}

// Widened to pointer size first, so that the number can be compared with the variables' contents.
ResourceId GetResourceIdForVariable(int soundId)
{
    return GetResourceIdForVariable(reinterpret_cast<void*>(static_cast<intptr_t>(soundId)));
}

namespace {

// Neither the id's range nor the variable's real type is checked: asking for a Font* with an
// image's id compiles and gives a wrongly typed address. Ask for the address again before each
// later write, because a lookup in between lowers the flag.
template <typename T> T* VariableOf(ResourceId id)
{
    static_assert(sizeof(T) <= sizeof(void*), "every variable is pointer-sized");
    // Whoever gets the address may write through it: the value lookup is built again.
    gResourcesChanged = true;
    return reinterpret_cast<T*>(kVariables[id]);
}

} // namespace

template <> Image** GetResourceVariableById<Image*>(ResourceId id)
{
    return VariableOf<Image*>(id);
}

template <> Font** GetResourceVariableById<Font*>(ResourceId id)
{
    return VariableOf<Font*>(id);
}

template <> int* GetResourceVariableById<int>(ResourceId id)
{
    return VariableOf<int>(id);
}

// The id must be in range and belong to an image. The handle is released on return, leaving the
// global and the caller with a bare pointer.
Image* LoadImageById(ResourceManager* manager, ResourceId id)
{
    SharedImageHandle handle = manager->GetImage(kStringIds[id]);
    *GetResourceVariableById<Image*>(id) = handle.GetImage();
    return *GetResourceVariableById<Image*>(id);
}

// Updates the manager's entry and the global together, so both name the new picture; copies of the
// old pointer kept elsewhere are not changed.
void ReplaceImageById(ResourceManager* manager, ResourceId id, MemoryImage* image)
{
    manager->ReplaceImage(kStringIds[id], image);
    *GetResourceVariableById<Image*>(id) = image;
}

} // namespace Orvo
