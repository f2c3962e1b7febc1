// The Player's part of the saved game: settling the game (delayed commands run at once, help
// closed, finished videos ended), the Player's own keys and the inventory, then the in-game
// screen's keys. Loading rebuilds the game from the scripts and lays the saved values over it.
#include "game/script/Player.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/ScreenSelect.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/KeyValueStore.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A pass of the delayed queue at save time runs at most this many commands; a command that keeps
// queueing itself would otherwise never let the save finish.
constexpr int kSettleRuns = 100;
// The most entries a saved list may claim; a larger count is damage.
constexpr int kMaxSavedEntries = 10000;

// Reads the length of a saved list. A zero, negative or oversized count makes the list empty
// instead of being cut down: 10000 is accepted, while 10001 gives 0.
int SavedCount(KeyValueStore& store, const char* key)
{
    const int n = store.GetInt(key);
    return n > 0 && n <= kMaxSavedEntries ? n : 0;
}

// Position of the object in its scene's own list, or -1 when it is null, has no scene or is not
// listed there. The number stays meaningful only while a reload builds the scene's objects in the
// same order.
int IndexInScene(const Orvo::SceneObject* object)
{
    if (!object || !object->scene)
        return -1;
    const std::vector<Orvo::SceneObject*>& objects = object->scene->objects;
    const auto it = std::find(objects.begin(), objects.end(), object);
    return it == objects.end() ? -1 : static_cast<int>(it - objects.begin());
}

// Writes a pointer as two numbers, the object's place in its scene and the scene's place in
// Screens, which LoadObjectRef turns back into a pointer. Without a listed object only the -1 is
// written, and the screen key is left alone.
void SaveObjectRef(KeyValueStore& store, ScreenSelect& screen, const char* objectKey, const char* screenKey, int i,
                   const Orvo::SceneObject* object)
{
    const int index = IndexInScene(object);
    if (index < 0) {
        store.SetString(store.IndexedKey(objectKey, i), "-1");
        return;
    }
    store.SetInt(store.IndexedKey(objectKey, i), index);
    // A scene that belongs to no location gives -1 here, which LoadObjectRef rejects, so such an
    // item falls back to the object the scripts gave it.
    store.SetInt(store.IndexedKey(screenKey, i), screen.FindScreenByScene(object->scene));
}

// The saved object reference, when it names an object of an existing location; otherwise the
// item keeps what the scripts gave it.
void LoadObjectRef(KeyValueStore& store, ScreenSelect& screen, const char* objectKey, const char* screenKey, int i,
                   Orvo::SceneObject*& object)
{
    const int index = store.GetInt(store.IndexedKey(objectKey, i));
    if (index == -1)
        return;
    // Both numbers come from the store, so each is checked against the lists as they are now
    // before it is used as an index.
    const int s = store.GetInt(store.IndexedKey(screenKey, i));
    if (s < 0 || s >= static_cast<int>(screen.Screens.size()))
        return;
    Orvo::QelFile* scene = screen.Screens[static_cast<size_t>(s)].Scene;
    if (scene && index >= 0 && index < scene->ObjectCount())
        object = scene->objects[static_cast<size_t>(index)];
}

} // namespace

// Saving changes the running game: queued commands really run, and help and videos are closed.
// With a null store only this settling happens, and the result is still true.
bool Player::SaveState(KeyValueStore* store)
{
    auto settle = [&]() {
        if (mScreenSelect) {
            mScreenSelect->CloseHelp(true);
            mScreenSelect->EndFinishedVideo();
            mScreenSelect->ReleaseSceneVideos();
        }
    };
    // The queue is never saved: what waits in it happens now, without fades or sounds.
    auto runQueue = [&](bool settleAfterMessage) {
        // The limit counts commands, not rounds, so the two calls below run at most 200 between
        // them.
        for (int run = 0; run < kSettleRuns && !mDelayed.empty(); ++run) {
            // Copied and taken off the queue before it runs, because the command may add entries
            // to mDelayed, which would invalidate a reference into it.
            const DelayedCommand entry = mDelayed.front();
            mDelayed.erase(mDelayed.begin());
            // The entry holds indexes, not pointers, so the item is looked up at the last moment.
            // If the index no longer fits, the command still runs, with a null item.
            std::vector<ScriptItem>* items = ItemsOf(entry.screenIndex);
            ScriptItem* item = items && entry.itemIndex >= 0 && entry.itemIndex < static_cast<int>(items->size())
                                   ? &(*items)[static_cast<size_t>(entry.itemIndex)]
                                   : nullptr;
            RunCommands(std::vector<ScriptCommand>{entry.command}, item, true);
            // A message opened by one command is closed before the next one runs. The second pass
            // also ends and releases videos at this point.
            if (mScreenSelect && mScreenSelect->IsMessageShown()) {
                if (settleAfterMessage)
                    settle();
                else
                    mScreenSelect->CloseHelp(true);
            }
        }
    };

    settle();
    runQueue(false);
    settle();
    // Commands the first pass queued.
    runQueue(true);
    // Whatever is still waiting after both passes is dropped, not saved.
    mDelayed.clear();
    settle();
    // Fetched only after the last queued command has run, so the rest of the save works with the
    // screen those commands left.
    ScreenSelect* screen = mScreenSelect;

    if (!store)
        return true;
    store->SetInt("mTipID", mTipID);
    store->SetFloat("fShowHelp", fShowHelp);
    if (bSparkles)
        store->SetInt("bSparkles", 1000);
    // Lists are stored as a size and numbered entries: two flags give a size of 2 and entries 0
    // and 1. LoadState relies on the same layout.
    store->SetInt("SF.size", static_cast<int>(SF.size()));
    for (size_t i = 0; i < SF.size(); ++i)
        store->SetString(store->IndexedKey("SF", static_cast<int>(i)), SF[i].c_str());
    if (screen)
        store->SetBool("bSpawnFrame", screen->MessageAlpha > 0 && screen->SpawnFrame);
    store->SetInt("mSpawnLater.size", static_cast<int>(mSpawnLater.size()));
    for (size_t i = 0; i < mSpawnLater.size(); ++i)
        store->SetString(store->IndexedKey("mSpawnLater", static_cast<int>(i)), mSpawnLater[i].c_str());
    // Only the name of an unfinished intro is kept, not how far it has played; LoadState creates
    // it anew from that name.
    if (mIntro && !mIntro->IsFinished()) {
        store->SetBool("bIntro", true);
        store->SetString("mIntro", mIntro->GetName().c_str());
    }

    if (!screen)
        return true;
    // LoadState takes a 0 under this key to mean there is no game to restore.
    store->SetInt("mScreenSelect->mID", screen->mTypeID);
    store->SetFloat("fHint", fHint);
    store->SetInt("mUsedHints", mUsedHints);
    store->SetInt("mUsedSkips", mUsedSkips);
    store->SetInt("mItems.size", static_cast<int>(mItems.size()));
    // An item is saved as its name plus the values that change in play. The rest of it is copied
    // from the script's definition on loading, found by that name.
    for (size_t n = 0; n < mItems.size(); ++n) {
        const int i = static_cast<int>(n);
        const ScriptItem& item = mItems[n];
        store->SetString(store->IndexedKey("I.N", i), item.name.c_str());
        SaveObjectRef(*store, *screen, "I.O", "I.OSID", i, item.object);
        SaveObjectRef(*store, *screen, "I.OT", "I.OTSID", i, item.secondObject);
        store->SetInt(store->IndexedKey("I.U", i), item.used);
        store->SetInt(store->IndexedKey("I.G", i), item.group);
        // The fraction is cut off: a target of 412.7 is stored as 412. The current position is not
        // saved at all.
        store->SetInt(store->IndexedKey("I.TX", i), static_cast<int>(item.targetX));
        store->SetInt(store->IndexedKey("I.TY", i), static_cast<int>(item.targetY));
        store->SetInt(store->IndexedKey("I.M", i), item.maxUses);
        store->SetBool(store->IndexedKey("I.FPU", i), item.flySoundPending);
    }
    screen->SaveState(store);
    return true;
}

bool Player::LoadState(KeyValueStore* store)
{
    // Done before the store is checked, so the running intro is gone even when the load is
    // refused.
    delete mIntro;
    mIntro = nullptr;
    if (!store || store->GetInt("mScreenSelect->mID") == 0)
        return false;

    mTipID = store->GetInt("mTipID");
    fShowHelp = store->GetFloat("fShowHelp");
    bSparkles = store->GetInt("bSparkles") > 0;
    mSpawnLater.assign(static_cast<size_t>(SavedCount(*store, "mSpawnLater.size")), std::string());
    for (size_t i = 0; i < mSpawnLater.size(); ++i)
        mSpawnLater[i] = store->GetString(store->IndexedKey("mSpawnLater", static_cast<int>(i)));

    // Must come before the values below, which are laid over what it builds; the item loop also
    // needs the definitions in mItems and the locations in Screens.
    LoadAll();

    // Kept within 0 to 1 whatever the store holds: 1.7 becomes 1 and -0.2 becomes 0.
    fHint = std::max(0.0f, std::min(1.0f, store->GetFloat("fHint")));
    mUsedHints = store->GetInt("mUsedHints");
    mUsedSkips = store->GetInt("mUsedSkips");
    // After the rebuild: the flags the locations' own scripts set as they are bound are a new
    // game's, and the saved ones replace them.
    SF.assign(static_cast<size_t>(SavedCount(*store, "SF.size")), std::string());
    for (size_t i = 0; i < SF.size(); ++i)
        SF[i] = store->GetString(store->IndexedKey("SF", static_cast<int>(i)));

    if (mScreenSelect)
        mScreenSelect->LoadState(store);

    // A count of 0 leaves the item list as the scripts built it.
    const int count = SavedCount(*store, "mItems.size");
    if (count > 0 && mScreenSelect) {
        ScreenSelect& screen = *mScreenSelect;
        // Filled on the side because each FindItem call still searches mItems for definitions; the
        // old list is replaced only after the loop.
        std::vector<ScriptItem> items(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // A name the scripts do not define leaves a default item in its slot, so the items
            // after it keep their saved positions.
            const ScriptItem* defined = FindItem(store->GetString(store->IndexedKey("I.N", i)), &mItems);
            if (!defined)
                continue;
            ScriptItem& item = items[static_cast<size_t>(i)];
            item = *defined;
            LoadObjectRef(*store, screen, "I.O", "I.OSID", i, item.object);
            LoadObjectRef(*store, screen, "I.OT", "I.OTSID", i, item.secondObject);
            item.used = store->GetInt(store->IndexedKey("I.U", i));
            item.group = store->GetInt(store->IndexedKey("I.G", i));
            item.maxUses = store->GetInt(store->IndexedKey("I.M", i));
            item.targetX = static_cast<float>(store->GetInt(store->IndexedKey("I.TX", i)));
            item.targetY = static_cast<float>(store->GetInt(store->IndexedKey("I.TY", i)));
            // An item that was flying when saved starts at its target, and FindFlyingItem does not
            // see it as moving.
            item.currentX = item.targetX;
            item.currentY = item.targetY;
            item.flySoundPending = store->GetInt(store->IndexedKey("I.FPU", i)) > 0;
        }
        mItems = std::move(items);
    }

    // Repeated after the rebuild, so that an intro present by now is freed before the pointer is
    // set again.
    delete mIntro;
    mIntro = nullptr;
    if (store->GetBool("bIntro")) {
        const std::string name = store->GetString("mIntro");
        mIntro = new Intro(mApp, name, 0, 1, 0.0f, false, false, true, false);
        if (mApp)
            mApp->UnloadSounds();
        Sound(name, 1.0f, 1.0f, false, false, true);
    } else if (mApp) {
        mApp->UnloadSounds();
    }

    // Comes last, so the dialog opens over the restored locations and items.
    if (store->GetBool("bSpawnFrame"))
        ExecuteCommand(SC_DIALOG, "ALLCLUESFOUND", nullptr, nullptr, nullptr, false);
    return true;
}
