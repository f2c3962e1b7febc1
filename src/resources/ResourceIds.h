// The game's resource ids bound to global variables, filled from the resource manager once each
// group is loaded. Generated from the manifest's ids; keep it in step with the manifest.
#pragma once

namespace Orvo {

class Font;
class Image;
class MemoryImage;
class ResourceManager;

enum ResourceId {
    FONT_OSPRAVENSMALL_ID = 0,
    FONT_OSPRAVENDIARY_ID,
    FONT_OSPRAVENDIARYSMALL_ID,
    FONT_OSPRAVENCREDITS_ID,
    FONT_OSPRAVENMEDIUM_ID,
    FONT_OSPRAVEN_ID,
    IMAGE_SPLASH_ID,
    IMAGE_SPLASH1280_ID,
    IMAGE_FIREWORKS_ID,
    IMAGE_LEAF_ID,
    IMAGE_FLAME_ID,
    IMAGE_SMOKE_ID,
    IMAGE_SMOKESMALL_ID,
    IMAGE_ARROW_ID,
    IMAGE_FLARE_ID,
    IMAGE_LENS_FLARE_ID,
    RESOURCE_ID_MAX
};

extern Font* FONT_OSPRAVENSMALL;
extern Font* FONT_OSPRAVENDIARY;
extern Font* FONT_OSPRAVENDIARYSMALL;
extern Font* FONT_OSPRAVENCREDITS;
extern Font* FONT_OSPRAVENMEDIUM;
extern Font* FONT_OSPRAVEN;
extern Image* IMAGE_SPLASH;
extern Image* IMAGE_SPLASH1280;
extern Image* IMAGE_FIREWORKS;
extern Image* IMAGE_LEAF;
extern Image* IMAGE_FLAME;
extern Image* IMAGE_SMOKE;
extern Image* IMAGE_SMOKESMALL;
extern Image* IMAGE_ARROW;
extern Image* IMAGE_FLARE;
extern Image* IMAGE_LENS_FLARE;

bool FetchInitResources(ResourceManager* manager);
bool FetchTitleScreenResources(ResourceManager* manager);
bool FetchOspravenResources(ResourceManager* manager);
bool FetchResourcesByGroupName(ResourceManager* manager, const char* group);

const char* GetStringIdForResourceId(ResourceId id);
ResourceId GetResourceIdForStringId(const char* stringId);

ResourceId GetResourceIdForVariable(void* resource);
ResourceId GetResourceIdForVariable(Image* resource);
ResourceId GetResourceIdForVariable(Font* resource);
ResourceId GetResourceIdForVariable(int soundId);

// The variable of an id (0 to RESOURCE_ID_MAX - 1) and its value, typed as the id's kind: Image*,
// Font* or int (a sound id). Every variable is pointer-sized; a sound id is held in its low word.
template <typename T> T* GetResourceVariableById(ResourceId id);
template <typename T> T GetResourceById(ResourceId id)
{
    return *GetResourceVariableById<T>(id);
}
template <> Image** GetResourceVariableById<Image*>(ResourceId id);
template <> Font** GetResourceVariableById<Font*>(ResourceId id);
template <> int* GetResourceVariableById<int>(ResourceId id);

Image* LoadImageById(ResourceManager* manager, ResourceId id);
void ReplaceImageById(ResourceManager* manager, ResourceId id, MemoryImage* image);

} // namespace Orvo
