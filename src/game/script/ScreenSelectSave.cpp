// The in-game screen's part of the saved game: the active and previous location, the HUD
// switches, each location's hidden-object progress, jigsaw, puzzle and object states, and the
// journal. Loading lays these over the screens the scripts have just built, matched by index.
#include "game/script/ScreenSelect.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "game/script/Player.h"
#include "game/shell/GameApp.h"
#include "game/shell/KeyValueStore.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kSaveGameVersion = 1;
// Jigsaw scenes keep their object states under the location's index plus this.
constexpr int kJigsawSceneIndex = 10000;

} // namespace

bool ScreenSelect::SaveState(KeyValueStore* store)
{
    if (HeldPart) {
        HeldPart->Show(false);
        HeldPart = nullptr;
    }
    ClearCursor();
    if (!store)
        return true;

    store->SetInt("SAVE_GAME_VERSION", kSaveGameVersion);
    store->SetInt("ActiveScreenID", ActiveScreenID);
    store->SetInt("PrevScreenID", PrevScreenID);
    store->SetInt("InventoryPos", InventoryPos);
    store->SetBool("GUI", GUI);
    store->SetBool("RAIN", RAIN);
    store->SetBool("LockedInventory", LockedInventory);
    store->SetInt("Screens.size", static_cast<int>(Screens.size()));

    for (size_t s = 0; s < Screens.size(); ++s) {
        const int i = static_cast<int>(s);
        ScreenRecord& record = Screens[s];
        if (!record.HOSceneItems.empty()) {
            store->SetBool(store->IndexedKey("AllFound", i), record.AllFound);
            store->SetString(store->IndexedKey("HOItem", i), record.HOItem.c_str());
            store->SetInt(store->IndexedKey("HOSceneItemsSize", i), static_cast<int>(record.HOSceneItems.size()));
            for (size_t k = 0; k < record.HOSceneItems.size(); ++k)
                store->SetInt(store->IndexedKey2("HOSceneItems", i, static_cast<int>(k)), record.HOSceneItems[k]);
        }
        store->SetInt(store->IndexedKey("JigsawElementsPlaced", i), record.JigsawElementsPlaced);
        if (record.Puzzle)
            record.Puzzle->SaveState(store);
        if (record.JigsawScene) {
            store->SetBool(store->IndexedKey("Jigsaw", i), true);
            record.JigsawScene->SaveObjectStates(*store, i + kJigsawSceneIndex);
        }
        if (record.Scene) {
            // A scene lock keeps the objects' own flags aside; the saved flags are the real ones.
            if (ThePlayer)
                ThePlayer->ExecuteCommand(SC_LOCK, std::string(), nullptr, nullptr, nullptr, false);
            record.Scene->SaveObjectStates(*store, i);
        }
    }

    if (Journal)
        Journal->SaveState(*store);
    return true;
}

bool ScreenSelect::LoadState(KeyValueStore* store)
{
    if (!store || store->GetInt("SAVE_GAME_VERSION") != kSaveGameVersion)
        return false;

    const int screens = static_cast<int>(Screens.size());
    // A store from other game data may name locations that these scripts did not build; the
    // scripts' start stays then.
    const int active = store->GetInt("ActiveScreenID");
    ActiveScreenID = active >= 0 && active < screens ? active : 0;
    const int previous = store->GetInt("PrevScreenID");
    PrevScreenID = previous >= -1 && previous < screens ? previous : -1;
    InventoryPos = std::max(0, store->GetInt("InventoryPos"));
    LockedInventory = store->GetBool("LockedInventory");
    GUI = store->GetBool("GUI");
    RAIN = store->GetBool("RAIN");

    const int saved = std::min(store->GetInt("Screens.size"), screens);
    for (int i = 0; i < saved; ++i) {
        ScreenRecord& record = Screens[static_cast<size_t>(i)];
        Orvo::QelFile* scene = record.Scene;
        const int objects = scene ? scene->ObjectCount() : 0;

        // The list names objects of the scene: a list that cannot be one is left out whole.
        const int count = store->GetInt(store->IndexedKey("HOSceneItemsSize", i));
        if (count > 0 && count <= objects) {
            std::vector<int> items(static_cast<size_t>(count));
            bool valid = true;
            for (int k = 0; k < count && valid; ++k) {
                items[static_cast<size_t>(k)] = store->GetInt(store->IndexedKey2("HOSceneItems", i, k));
                valid = items[static_cast<size_t>(k)] >= 0 && items[static_cast<size_t>(k)] < objects;
            }
            if (valid) {
                record.HOItem = store->GetString(store->IndexedKey("HOItem", i));
                record.HOScene = true;
                scene->hiddenObjectMode = true;
                scene->depthShading = false;
                record.HOSceneItems = std::move(items);
                record.AllFound = store->GetBool(store->IndexedKey("AllFound", i));
            }
        }

        record.JigsawElementsPlaced = store->GetInt(store->IndexedKey("JigsawElementsPlaced", i));
        if (scene)
            scene->LoadObjectStates(*store, i);
        if (record.Puzzle)
            record.Puzzle->LoadState(store);
        if (store->GetBool(store->IndexedKey("Jigsaw", i)) && scene) {
            delete record.JigsawScene;
            record.JigsawScene = new Orvo::QelFile(App, scene->name + "_puzzle", false);
            if (record.JigsawScene->loaded) {
                record.JigsawScene->LoadObjectStates(*store, i + kJigsawSceneIndex);
            } else {
                delete record.JigsawScene;
                record.JigsawScene = nullptr;
            }
        }
    }

    // Entering the saved location runs its LEAVE and ENTER; the game is not complete until the
    // journal and the Player's items are back, so it is not saved from there.
    // Entering also makes a plain location its own previous one, which would lose the saved
    // way back; it is kept unless the events went elsewhere.
    const int entered = ActiveScreenID;
    const int wayBack = PrevScreenID;
    RestoringGame = true;
    SetActiveScreen(static_cast<unsigned>(entered));
    RestoringGame = false;
    if (ActiveScreenID == entered)
        PrevScreenID = wayBack;
    FadeLevel = 0;
    if (Journal)
        Journal->LoadState(*store);

    if (store->GetBool("bSpawnFrame")) {
        ShowMessage(GetString("ALLCLUESFOUND"), true, false, true);
        SpawnFrame = true;
    }
    return true;
}
