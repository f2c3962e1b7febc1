// The states of a scene's objects in a saved game, keyed by scene and list position.
#include "game/scene/QelFile.h"

#include "game/scene/AnimationTrack.h"
#include "game/shell/KeyValueStore.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Orvo {

namespace {

// A saved number. Saved games are untrusted: text that is not a whole decimal number in int
// range, or lies outside [lo, hi], reads as a missing key (0), so the field keeps its default.
int SavedNumber(const KeyValueStore& store, const char* key, long lo = INT_MIN, long hi = INT_MAX)
{
    const char* text = store.GetString(key);
    if (!text || !*text)
        return 0;
    // strtol reports overflow through errno but never clears it, so an error left by earlier code
    // would make good text read as 0.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Overflow, text without digits and trailing characters are all refused: "12x" reads as 0, not
    // 12. The int limits are tested apart from lo and hi, so the cast below holds even where long
    // is wider than int and a caller passes a wider range.
    if (errno != 0 || end == text || *end != '\0' || v < lo || v > hi || v < INT_MIN || v > INT_MAX)
        return 0;
    return int(v);
}

// NaN fails both comparisons, so the negated test turns it into 0 together with values out of
// range. float(INT_MAX) rounds up to 2147483648, which is why the upper test must be strict.
int TruncatedMillis(float seconds)
{
    float ms = seconds * 1000.0f;
    if (!(ms > float(INT_MIN) && ms < float(INT_MAX)))
        return 0;
    return int(ms);
}

} // namespace

bool QelFile::SaveObjectStates(KeyValueStore& store, int sceneIndex)
{
    for (int i = 0; i < int(objects.size()); ++i) {
        const SceneObject* o = objects[i];
        if (o->hidden)
            store.SetString(store.IndexedKey2("S1", sceneIndex, i), "1");
        if (o->invisible)
            store.SetString(store.IndexedKey2("S2", sceneIndex, i), "1");
        store.SetInt(store.IndexedKey2("S3", sceneIndex, i), int(o->flags));
        // Stored inverted so that a missing key, read back as 0, means fully opaque: alpha 200 is
        // saved as 55 and loaded as 255 - 55 = 200.
        store.SetInt(store.IndexedKey2("S4", sceneIndex, i), int(255 - o->alpha));
        if (const AnimationTrack* t = o->track) {
            if (t->time != 0)
                store.SetInt(store.IndexedKey2("S5", sceneIndex, i), TruncatedMillis(t->time));
            if (t->playing)
                store.SetString(store.IndexedKey2("S6", sceneIndex, i), "1");
            if (t->loop)
                store.SetString(store.IndexedKey2("S7", sceneIndex, i), "1");
            if (t->keepLastFrame)
                store.SetString(store.IndexedKey2("S8", sceneIndex, i), "1");
        }
        if (o->piece)
            store.SetString(store.IndexedKey2("S9", sceneIndex, i), "1");
    }
    return true;
}

// Objects are matched by index alone, so the list must have the order it had when saved. A missing
// key does not keep the current value: the flags become 0, alpha 255 and the track time 0.
bool QelFile::LoadObjectStates(KeyValueStore& store, int sceneIndex)
{
    for (int i = 0; i < int(objects.size()); ++i) {
        SceneObject* o = objects[i];
        o->hidden = SavedNumber(store, store.IndexedKey2("S1", sceneIndex, i)) > 0;
        o->invisible = SavedNumber(store, store.IndexedKey2("S2", sceneIndex, i)) > 0;
        o->flags = uint32_t(SavedNumber(store, store.IndexedKey2("S3", sceneIndex, i)));
        o->alpha = float(255 - SavedNumber(store, store.IndexedKey2("S4", sceneIndex, i), 0, 255));
        if (AnimationTrack* t = o->track) {
            t->time = SavedNumber(store, store.IndexedKey2("S5", sceneIndex, i), 0) / 1000.0f;
            t->playing = SavedNumber(store, store.IndexedKey2("S6", sceneIndex, i)) > 0;
            t->loop = SavedNumber(store, store.IndexedKey2("S7", sceneIndex, i)) > 0;
            t->keepLastFrame = SavedNumber(store, store.IndexedKey2("S8", sceneIndex, i)) > 0;
        }
        o->piece = SavedNumber(store, store.IndexedKey2("S9", sceneIndex, i)) > 0;
    }
    return true;
}

} // namespace Orvo
