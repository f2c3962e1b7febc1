/*
 * Loads a scene and manages its list of objects. The constructor reads the atlas tables from the
 * .scr file, then LoadObjects parses the .dat file, whose objects refer to those tables by name
 * index and frame number. Once all objects exist, DeriveObject works out layers, effect, child
 * scene and texts from each name, and masks and shadows are linked last. Lookups compare display
 * names, without their layer prefix, and return the first match in list order. Moving an object to
 * either end of the list shifts the positions of others, so object indexes must not be kept across
 * such calls.
 */
#include "game/scene/QelFile.h"

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/ParticleEmitter.h"
#include "game/scene/SceneDamage.h"
#include "graphics/Image.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace Orvo {

namespace {

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

bool StartsNoCase(const char* s, const char* prefix)
{
    for (; *prefix; ++s, ++prefix)
        if (!*s || std::tolower(static_cast<unsigned char>(*s)) != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Child scenes named by objects may name each other; a scene file must not make loading recurse
// without end. Nor may it fan out: a scene whose objects name it several times each would load
// that many times more scenes at every level, so one scene loads at most so many in all.
int gChildSceneDepth = 0;
// Depth limits nesting, while the second limit caps the total for one top-level scene.
constexpr int kMaxChildSceneDepth = 8;
int gChildScenesLoaded = 0;
constexpr int kMaxChildScenes = 256;

} // namespace

// Skips the layer prefix and returns a pointer into raw, valid only as long as raw is. #z25DOOR,
// #v13DOOR, #z2DOOR and #2DOOR all give DOOR, while a lone # is returned unchanged.
const char* DisplayNameOf(const char* raw)
{
    if (raw[0] != '#' || !raw[1])
        return raw;
    size_t len = std::strlen(raw);
    size_t skip;
    if (raw[1] == 'z' && IsDigit(raw[2]))
        skip = IsDigit(raw[3]) ? 4 : 3;
    else if (raw[1] == 'v' && raw[2] && raw[3])
        skip = 4;
    else
        skip = 2;
    return raw + std::min(skip, len);
}

// Makes a readable text: underscores become spaces, the first digit ends it, and only the first
// letter is a capital. RED_APPLE_2 becomes "Red apple". A name that begins with a digit gives an
// empty text.
std::string HiddenObjectText(const std::string& displayName)
{
    // The digit rule would cut this name down to its first letter.
    if (EqualNoCase(displayName.c_str(), "H2SO4"))
        return displayName;
    std::string text;
    for (char c : displayName) {
        if (IsDigit(c))
            break;
        text += c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

QelFile::QelFile(OrvoAppBase* application, const std::string& sceneName, bool loadImages)
    : app(application), name(sceneName)
{
    // Only a top-level scene restarts the count; child scenes are constructed at a depth above 0
    // and add to it.
    if (gChildSceneDepth == 0)
        gChildScenesLoaded = 0;
    // Both emitters have an interval of 0, so they show only particles that are handed to them.
    // The trail pulses, the sparks do not.
    sparkEmitter = (new ParticleEmitter)->Init(0, 0, 0, 0, 0, 50, 0, false, 0, true, 150, 0, 0);
    trailEmitter = (new ParticleEmitter)->Init(0, 0, 0, 0, 0, 50, 0, true, 0, true, 150, 0, 0);
    std::vector<uint8_t> bytes;
    std::string path = "Data/" + name + "/" + name + ".scr";
    std::string readError;
    // A failed read that gives no error text is not reported; the scene just stays without an
    // atlas and loaded remains false.
    if (ReadSceneFileBytes(path, bytes, &readError)) {
        std::string error;
        if (ParseAtlas(bytes, atlas, error)) {
            loaded = true;
        } else {
            errorText = error + " in File '" + path + "'";
            ReportDamagedScene(errorText);
        }
    } else if (!readError.empty()) {
        errorText = readError + " in File '" + path + "'";
        ReportDamagedScene(errorText);
    }
    // Must follow the atlas, because ParseObjects refuses objects while loaded is false.
    LoadObjects(0);
    if (loadImages)
        LoadImages();
    leafImage = LoadSceneImage("Data/" + name + "/leaf");
}

// The scene owns its objects, these emitters and these images. Slots that were never filled are
// null, which delete ignores.
QelFile::~QelFile()
{
    DeleteObjects();
    delete smokeEmitter;
    delete steamEmitter;
    delete sparkEmitter;
    delete trailEmitter;
    delete leafEmitter;
    delete leafImage;
    delete backgroundImage;
    delete atlasImage;
    delete monochromeImage;
    delete variantImage;
}

// Returns null without an application, so a scene can be built for checking alone.
Image* QelFile::LoadSceneImage(const std::string& path)
{
    return app ? app->LoadImageFile(path, true) : nullptr;
}

void QelFile::DeleteObjects()
{
    for (SceneObject* o : objects)
        delete o;
    objects.clear();
}

// Replaces all objects with those of the given variant: 0 reads name.dat and 2 reads name_2.dat.
// The old objects are deleted first, so on failure the scene is left empty, and pointers to old
// objects are invalid either way.
bool QelFile::LoadObjects(int variant)
{
    DeleteObjects();
    sceneLength = 0;
    std::string path = "Data/" + name + "/" + name + (variant ? "_" + std::to_string(variant) : "") + ".dat";
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!ReadSceneFileBytes(path, bytes, &readError)) {
        if (!readError.empty()) {
            errorText = readError + " in File '" + path + "'";
            ReportDamagedScene(errorText);
        }
        return false;
    }
    std::string error;
    if (!ParseObjects(bytes, error)) {
        // An atlas error explains more than the objects that could not use it.
        if (loaded || errorText.empty()) {
            errorText = error + " in File '" + path + "'";
            ReportDamagedScene(errorText);
        }
        // ParseObjects may stop halfway with some objects already in the list.
        DeleteObjects();
        sceneLength = 0;
        return false;
    }
    // Runs after parsing because deriving one object can look up others by name.
    for (int i = 0; i < int(objects.size()); ++i)
        DeriveObject(objects[i], i);
    for (SceneObject* o : objects) {
        o->attachedObject = nullptr;
        o->spare = 0;
        const char* display = DisplayNameOf(GetName(o->nameIndex));
        // An object LAMP is masked by MASK_LAMP, which in turn may be masked by MASK_MASK_LAMP.
        o->mask = FindObject(("MASK_" + std::string(display)).c_str());
        // A mask named after itself would make the pixel tests walk the chain forever.
        if (o->mask == o)
            o->mask = nullptr;
        if (o->mask)
            o->mask->hidden = true;
        // Shadows are marked inactive below, so one marked earlier in this loop does not look for
        // a shadow of its own.
        if (!o->inactive) {
            o->shadow = FindObject((std::string(display) + "_Shadow").c_str());
            if (o->shadow == o)
                o->shadow = nullptr;
            if (o->shadow) {
                o->shadow->flags |= kFlagStatic;
                o->shadow->inactive = true;
            }
        }
    }
    // Masks of masks: drop any chain that loops back on itself.
    for (SceneObject* o : objects) {
        SceneObject* slow = o;
        SceneObject* fast = o;
        // slow takes one step and fast two, so they can meet only on a loop. For A masked by B and
        // B by A, they meet at A on the second round, A loses its mask, and B's chain then ends at
        // A.
        while (fast && fast->mask) {
            slow = slow->mask;
            fast = fast->mask->mask;
            if (slow == fast) {
                o->mask = nullptr;
                break;
            }
        }
    }
    return true;
}

// Checks a pair of file contents without adding them to a real scene, and names the failing one in
// the error. Only parsing is tested: DeriveObject does not run on these objects, so effects and
// child scenes are not covered.
bool QelFile::CheckSceneBytes(const std::vector<uint8_t>& scr, const std::vector<uint8_t>& dat, std::string& error)
{
    AtlasTables tables;
    if (!ParseAtlas(scr, tables, error)) {
        error = "atlas file: " + error;
        return false;
    }
    // A scene of no files, given the tables as if its atlas file had been read.
    QelFile probe(nullptr, std::string(), false);
    probe.atlas = std::move(tables);
    probe.loaded = true;
    if (!probe.ParseObjects(dat, error)) {
        error = "object file: " + error;
        return false;
    }
    return true;
}

// Reads the header, then all object records, then the tracks. On failure the objects read so far
// stay in the list, and the caller has to drop them.
bool QelFile::ParseObjects(const std::vector<uint8_t>& bytes, std::string& errorText)
{
    SceneFileReader r(bytes);
    reservedA = r.U16();
    reservedB = r.U16();
    reservedC = r.U32();
    objectCount = r.S16();
    reservedD = r.U8();
    reservedE = r.U8();
    if (r.Failed()) {
        errorText = "object file header is cut short";
        return false;
    }
    int count = objectCount > 0 ? objectCount : 0;
    // Each object takes at least 13 bytes, so 100 objects need 1300. Testing this first keeps a
    // damaged count from allocating many objects. A negative count was turned into 0 above.
    if (r.Remaining() < size_t(count) * 13) {
        errorText = FormatString("object count %d does not fit the file", count);
        return false;
    }
    // Objects need the atlas tables for their names and frames.
    if (count > 0 && !loaded) {
        errorText = "objects without a readable atlas file";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        auto* o = new SceneObject(this);
        // Added to the list before it is read, so an early return does not leak it.
        objects.push_back(o);
        o->ReadFromDat(r);
        if (o->nameIndex >= atlas.names.size()) {
            errorText = FormatString("object %d names entry %u of %d", i, o->nameIndex, int(atlas.names.size()));
            return false;
        }
    }
    // Tracks follow the last object record, in object order and only for flagged objects, so this
    // loop cannot be merged with the one above.
    for (int i = 0; i < count; ++i) {
        SceneObject* o = objects[i];
        if (!(o->flags & kFlagTrackInFile))
            continue;
        if (!o->ReadTrack(&r)) {
            errorText = FormatString("track of object %d is cut short", i);
            return false;
        }
        // The scene lasts as long as its latest track: ends of 3, 7.5 and 5 give 7.5.
        if (o->track->end > sceneLength)
            sceneLength = o->track->end;
    }
    return true;
}

// Must run once per loaded object, since it replaces values from the file with derived ones. The
// frame and the layers have to be set before AssignEffectType, which measures the object and
// copies its depthLayer.
void QelFile::DeriveObject(SceneObject* o, int i)
{
    o->index = i;
    // Turns the frame number within the name's list into an atlas rectangle index. A second run
    // would take that index for a frame number.
    o->frame = GetFrameRect(o->nameIndex, o->frame);
    const char* raw = GetName(o->nameIndex);
    if (raw[0] == '#') {
        // #z25 puts a floor object on layer 2 with second layer 5; without the second digit, as in
        // #z2, the second layer is 3.
        if (raw[1] == 'z' && IsDigit(raw[2])) {
            o->floorPlane = true;
            o->depthLayer = raw[2] - '0';
            o->secondLayer = IsDigit(raw[3]) ? raw[3] - '0' : 3;
        } else if (raw[1] == 'v' && IsDigit(raw[2]) && IsDigit(raw[3])) {
            // #v13 marks a wall with depthLayer 1 and secondLayer 3.
            o->wallPlane = true;
            o->depthLayer = raw[2] - '0';
            o->secondLayer = raw[3] - '0';
        } else if (raw[1]) {
            o->depthLayer = raw[1] - '0';
        }
    }
    std::string display = DisplayNameOf(raw);
    o->effectType = AssignEffectType(o, display.c_str());
    std::string text = HiddenObjectText(display);

    // Unlike the other name tests here, this one is case-sensitive. Once a limit is reached the
    // object is kept, just without a child scene.
    if (display.compare(0, 3, "QEL") == 0 && gChildSceneDepth < kMaxChildSceneDepth &&
        gChildScenesLoaded < kMaxChildScenes) {
        ++gChildScenesLoaded;
        // Raised before the constructor runs, so that the child does not restart the count of
        // loaded scenes.
        ++gChildSceneDepth;
        // QEL_CLOCK first tries the scene CLOCK, without the first four characters. If that has no
        // readable atlas, the full name QEL_CLOCK is tried and kept whether it loads or not.
        auto* child = new QelFile(app, display.size() > 4 ? display.substr(4) : std::string(), false);
        if (!child->loaded) {
            delete child;
            child = new QelFile(app, display, false);
        }
        --gChildSceneDepth;
        o->childScene = child;
        float latest = 0;
        for (SceneObject* c : child->objects)
            if (c->track && c->track->end > latest)
                latest = c->track->end;
        // The object's own track is stretched to cover the child's longest one. ReadTrack with
        // null supplies a track where the file gave none.
        if (latest > 0) {
            if (!o->track)
                o->ReadTrack(nullptr);
            o->track->start = 0;
            o->track->end = latest;
        }
    }
    if (StartsNoCase(display.c_str(), "PART_"))
        LinkPart(o, display);

    o->textKey = text;
    // The key doubles as the shown text until a translation that is not empty replaces it.
    o->displayText = text;
    if (app) {
        std::string translated = app->GetString(text);
        if (!translated.empty())
            o->displayText = translated;
    }
    o->savedEffectType = o->effectType;
}

// Ties together the objects of one part: for PART_KEY these are target_KEY, the placed object KEY
// and the animations whose names begin with anim_PART_KEY. Without a target nothing more is
// linked. Objects later in the list can be found although they are not derived yet, because the
// search needs only their name index.
void QelFile::LinkPart(SceneObject* part, const std::string& display)
{
    std::string rest = display.substr(5);
    SceneObject* target = FindObject(("target_" + rest).c_str());
    part->partLink = target;
    if (!target)
        return;
    SceneObject* placed = FindObject(rest.c_str());
    target->placedPart = placed;
    if (placed) {
        placed->isPlacedPart = true;
        placed->partLink = part;
        // The placed object starts hidden and is revealed when the last animation ends.
        placed->Hide(false);
        part->isPartObject = true;
        target->isPartObject = true;
    }
    std::string animPrefix = "anim_" + display;
    SceneObject* latest = nullptr;
    for (SceneObject* o : objects) {
        if (!o->track || !StartsNoCase(DisplayNameOf(GetName(o->nameIndex)), animPrefix.c_str()))
            continue;
        o->track->hideAtEnd = true;
        o->Hide(false);
        // Picks the animation that ends last: ends of 2, 4 and 3 choose the second. On a tie the
        // earlier object stays.
        if (o->track->end > (latest ? latest->track->end : 0.0f))
            latest = o;
    }
    // When the longest animation finishes, the placed object appears and the target disappears in
    // the same step.
    if (latest && placed) {
        latest->track->endShowObject = placed;
        latest->track->endHideObject = target;
    }
}

// An index out of range gives an empty text and not null, so callers can read the first character
// without a check.
const char* QelFile::GetName(int nameIndex) const
{
    if (nameIndex < 0 || nameIndex >= int(atlas.names.size()))
        return "";
    return atlas.names[nameIndex].c_str();
}

const char* QelFile::GetObjectName(int objectIndex) const
{
    if (objectIndex < 0 || objectIndex >= int(objects.size()))
        return "";
    return DisplayNameOf(GetName(objects[objectIndex]->nameIndex));
}

const char* QelFile::NameOf(const SceneObject* object) const
{
    return object ? DisplayNameOf(GetName(object->nameIndex)) : "";
}

SceneObject* QelFile::FindObject(const char* wanted) const
{
    int i = FindObjectIndex(wanted);
    return i < 0 ? nullptr : objects[i];
}

// Ignores case and compares names without their layer prefix. Of several objects with the same
// name, the first in the list wins.
int QelFile::FindObjectIndex(const char* wanted) const
{
    if (!wanted)
        return -1;
    for (int i = 0; i < int(objects.size()); ++i)
        if (EqualNoCase(DisplayNameOf(GetName(objects[i]->nameIndex)), wanted))
            return i;
    return -1;
}

// Compares the raw atlas name exactly, including case and layer prefix. 255 means not found, so
// only the first 255 names are searched.
uint8_t QelFile::FindNameIndex(const char* wanted) const
{
    for (int i = 0; i < int(atlas.names.size()) && i < 255; ++i)
        if (atlas.names[i] == wanted)
            return static_cast<uint8_t>(i);
    return 255;
}

SceneObject* QelFile::FindObjectByNameIndex(int16_t nameIndex) const
{
    for (SceneObject* o : objects)
        if (o->nameIndex == uint16_t(nameIndex))
            return o;
    return nullptr;
}

SceneObject* QelFile::FindObjectByEffectType(int type) const
{
    for (SceneObject* o : objects)
        if (o->effectType == type)
            return o;
    return nullptr;
}

// Continues a search past the given object. Returns null if that object is not in the list or no
// later one matches.
SceneObject* QelFile::FindNextObjectByNameIndex(SceneObject* after, int16_t nameIndex) const
{
    auto it = std::find(objects.begin(), objects.end(), after);
    if (it == objects.end())
        return nullptr;
    for (++it; it != objects.end(); ++it)
        if ((*it)->nameIndex == uint16_t(nameIndex))
            return *it;
    return nullptr;
}

// With a null prefix no object is shown; every object gets its initial transform back instead.
void QelFile::ShowByPrefix(const char* prefix, bool fade)
{
    for (SceneObject* o : objects) {
        if (!prefix)
            o->RestoreInitialTransform();
        else if (StartsNoCase(DisplayNameOf(GetName(o->nameIndex)), prefix))
            o->Show(fade);
    }
}

// A null prefix hides nothing. The result is the number of objects in the scene, not the number
// hidden.
int QelFile::HideByPrefix(const char* prefix, bool fade)
{
    for (SceneObject* o : objects)
        if (prefix && StartsNoCase(DisplayNameOf(GetName(o->nameIndex)), prefix))
            o->Hide(fade);
    return int(objects.size());
}

bool QelFile::IsObjectAtHome(int objectIndex) const
{
    return objectIndex >= 0 && objectIndex < int(objects.size()) && objects[objectIndex]->IsAtHome();
}

// Gives the current list position, which can differ from the object's index field after the list
// has been reordered.
int QelFile::PositionOf(const SceneObject* object) const
{
    auto it = std::find(objects.begin(), objects.end(), object);
    return it == objects.end() ? -1 : int(it - objects.begin());
}

int QelFile::GetObjectWidth(int objectIndex) const
{
    if (!loaded || objectIndex < 0 || objectIndex >= int(objects.size()))
        return 0;
    SceneObject* o = objects[objectIndex];
    // An object's own image counts at full size. Otherwise the atlas rectangle is scaled in
    // percent: 200 wide at scale 50 gives 100.
    if (o->ownImage)
        return o->ownImage->mWidth;
    return int(GetRectWidth(o->frame) * o->scale / 100);
}

int QelFile::GetObjectHeight(int objectIndex) const
{
    if (!loaded || objectIndex < 0 || objectIndex >= int(objects.size()))
        return 0;
    SceneObject* o = objects[objectIndex];
    if (o->ownImage)
        return o->ownImage->mHeight;
    return int(GetRectHeight(o->frame) * o->scale / 100);
}

int QelFile::GetRectWidth(int rect) const
{
    const auto* r = RectAt(rect);
    return r ? r->x2 - r->x1 : 0;
}

int QelFile::GetRectHeight(int rect) const
{
    const auto* r = RectAt(rect);
    return r ? r->y2 - r->y1 : 0;
}

int QelFile::GetRectLeft(int rect) const
{
    const auto* r = RectAt(rect);
    return r ? r->x1 : 0;
}

int QelFile::GetRectTop(int rect) const
{
    const auto* r = RectAt(rect);
    return r ? r->y1 : 0;
}

int QelFile::GetFrameCount(int nameIndex) const
{
    int n = int(atlas.names.size());
    if (nameIndex < 0 || nameIndex >= n)
        return 0;
    int first = atlas.firstFrames[nameIndex];
    // A name's frames end where the next name's begin, and the last name's run to the end of the
    // table. First frames 0, 3 and 7 with 10 frames in all give counts of 3, 4 and 3.
    int next = nameIndex + 1 < n ? atlas.firstFrames[nameIndex + 1] : int(atlas.frames.size());
    return next - first;
}

int16_t QelFile::GetFrameRect(int nameIndex, int frameNumber) const
{
    int count = GetFrameCount(nameIndex);
    // An empty frame list shows rectangle 0.
    if (count <= 0)
        return 0;
    // Frame numbers wrap around. With 4 frames, 5 gives 1, and -1 gives 3 because the negative
    // remainder is moved up by the count.
    int f = frameNumber % count;
    if (f < 0)
        f += count;
    return static_cast<int16_t>(atlas.frames[atlas.firstFrames[nameIndex] + f]);
}

void QelFile::SetObjectFrame(int objectIndex, int frameNumber)
{
    if (objectIndex < 0 || objectIndex >= int(objects.size()))
        return;
    SceneObject* o = objects[objectIndex];
    o->frame = GetFrameRect(o->nameIndex, frameNumber);
    // The kept quad still has the texture coordinates of the old frame.
    o->InvalidateQuad();
}

// Returns the new position 0, or -1 for a bad index. Objects that stood before it move up by one,
// while their index fields stay as they were.
int QelFile::SendToBack(int objectIndex)
{
    if (objectIndex < 0 || objectIndex >= int(objects.size()))
        return -1;
    SceneObject* o = objects[objectIndex];
    objects.erase(objects.begin() + objectIndex);
    objects.insert(objects.begin(), o);
    return 0;
}

void QelFile::SendToBackAndReset(int objectIndex)
{
    if (SendToBack(objectIndex) < 0)
        return;
    // After the move the object is first in the list, so the old objectIndex may now belong to
    // another object.
    SceneObject* o = objects.front();
    o->x = o->homeX;
    o->y = o->homeY;
    o->angle = 0;
    o->InvalidateQuad();
}

// Returns the new last position, or -1 for a bad index. Objects that stood behind it move down by
// one.
int QelFile::BringToFront(int objectIndex)
{
    if (objectIndex < 0 || objectIndex >= int(objects.size()))
        return -1;
    SceneObject* o = objects[objectIndex];
    objects.erase(objects.begin() + objectIndex);
    objects.push_back(o);
    return int(objects.size()) - 1;
}

int QelFile::BringObjectToFront(SceneObject* object)
{
    auto it = std::find(objects.begin(), objects.end(), object);
    return it == objects.end() ? -1 : BringToFront(int(it - objects.begin()));
}

// The new object is not added to the list, so the caller must do that or delete it. DeriveObject
// is not run, so no layers, effect or text are derived from its name. The frame is looked up in
// the source scene's atlas if one is given.
SceneObject* QelFile::NewObject(QelFile* source, uint8_t nameIndex, int16_t px, int16_t py)
{
    auto* o = new SceneObject(this);
    o->x = px;
    o->y = py;
    o->flags = 0;
    o->nameIndex = nameIndex;
    o->frame = (source ? source : this)->GetFrameRect(nameIndex, 0);
    return o;
}

// Also removes the trail particles still in flight, so no part of a hint stays on screen.
void QelFile::ClearHintMarks()
{
    for (SceneObject* o : objects)
        o->hintMark = false;
    if (trailEmitter)
        trailEmitter->particles.clear();
}

} // namespace Orvo
