// The journal's scene set-up, its pages and its saved keys.
#include "game/script/Diary.h"

#include "app/Strings.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "game/script/DiaryMarkup.h"
#include "game/shell/KeyValueStore.h"
#include "graphics/Image.h"

#include <algorithm>
#include <map>

using Orvo::SceneObject;


Diary::Diary(Orvo::OrvoAppBase* app, ScreenSelect* owner) : Orvo::QelFile(app, "diary", false), Owner(owner)
{
    mParts.Journal = FindObject("JOURNAL");
    mParts.StaticJournal = FindObject("STATIC_JOURNAL");
    mParts.FilmStrip = FindObject("FILMSTRIP");
    mParts.FilmStripBg = FindObject("FILMSTRIP_BG");
    mParts.FilmStripUp = FindObject("FILMSTRIP_UP");
    mParts.FilmStripDown = FindObject("FILMSTRIP_DOWN");
    mParts.Play = FindObject("PLAY");
    mParts.PageLeft = FindObject("PAGE_LEFT");
    mParts.PageRight = FindObject("PAGE_RIGHT");
    mParts.Selection = FindObject("SELECTION");
    mParts.Legend = FindObject("STATIC_LEGEND_1");
    mParts.CloseButtonBg = FindObject("CLOSE_BUTTON_BG");
    mParts.Ok = FindObject("OK");
    mParts.OkHighlight = FindObject("OK_HIGHLIGHT");
    mParts.OkPressed = FindObject("OK_PRESSED");

    for (SceneObject* o : objects) {
        o->alphaSpeed = 4;
        o->Hide(false);
    }
    for (SceneObject* o : AlwaysShownParts())
        if (o)
            o->Show(false);
    // The strip starts pushed in under the book.
    if (mParts.StaticJournal)
        for (SceneObject* o : {mParts.FilmStrip, mParts.FilmStripBg, mParts.FilmStripUp, mParts.FilmStripDown, mParts.Play})
            if (o) {
                o->x = mParts.StaticJournal->x;
                o->InvalidateQuad();
            }
    for (SceneObject* o : {mParts.PageRight, mParts.PageLeft, mParts.FilmStripDown, mParts.Play, mParts.FilmStripUp})
        if (o) {
            o->alpha = 0;
            o->flags |= Orvo::kFlagFadingOut;
        }
    for (SceneObject* o : {mParts.Ok, mParts.OkHighlight, mParts.OkPressed})
        if (o)
            o->Hide(false);

    Bookmarks = {{"STORY", -1}, {"SUSPECTS", -1}, {"CLUES", -1}};
    CloseSlide = 1;
    PageID = 0;
}

Diary::~Diary()
{
    for (auto& entry : ImageCache)
        delete entry.second;
    ImageCache.clear();
    Bookmarks.clear();
    Pages.clear();
    delete Snapshot;
}

void Diary::SetHost(std::unique_ptr<DiaryHost> host)
{
    mOwnHost = std::move(host);
}

void Diary::BorrowHost(DiaryHost* host)
{
    mBorrowedHost = host;
}

DiaryHost* Diary::Host()
{
    return mBorrowedHost ? mBorrowedHost : mOwnHost.get();
}

void Diary::PlayHostSound(const char* name)
{
    if (DiaryHost* host = Host())
        host->PlaySound(name);
}

void Diary::AddPage(const std::string& bookmarkTitle, const std::string& text)
{
    (void)bookmarkTitle;
    Pages.push_back(text);
    SetPage(int(Pages.size()) - 1);
}

void Diary::AddClue(const std::string& name)
{
    AddPage("CLUES", kDiaryCluePrefix + name);
}

int Diary::FindClue(const std::string& name) const
{
    const std::string wanted = Orvo::ToUpper(kDiaryCluePrefix + name);
    for (size_t i = 0; i < Pages.size(); ++i)
        if (Orvo::ToUpper(Pages[i]) == wanted)
            return int(i);
    return -1;
}

void Diary::RemoveClue(const std::string& name)
{
    int i = FindClue(name);
    if (i < 0)
        return;
    Pages.erase(Pages.begin() + i);
    // Back onto the last left-hand page that still exists.
    int last = 2 * (int(Pages.size()) / 2) - 1;
    if (PageID > last)
        PageID = last;
}

void Diary::SetPage(int n)
{
    PrevPageID = PageID;
    PageFade = 255;
    PageID = n < 0 ? 0 : n;
}

const std::string& Diary::PageText(int n) const
{
    static const std::string kNone;
    return n >= 0 && n < int(Pages.size()) ? Pages[size_t(n)] : kNone;
}

bool Diary::CanTurnForward() const
{
    return PageID < int(Pages.size()) - 1 && !PageText(PageID + 1).empty();
}

bool Diary::CanTurnBack() const
{
    return PageID >= 1;
}

bool Diary::SaveState(KeyValueStore& store)
{
    // Previews are stored hidden.
    HideAttachedPreviews();
    store.SetInt("PageID", PageID);
    store.SetInt("BookmarksSize", int(Bookmarks.size()));
    for (size_t i = 0; i < Bookmarks.size(); ++i) {
        store.SetInt(store.IndexedKey("BookmarksPageID", int(i)), Bookmarks[i].second);
        store.SetString(store.IndexedKey("BookmarksTitle", int(i)), Bookmarks[i].first.c_str());
    }
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i]->hidden)
            store.SetString(store.IndexedKey("DiaryObject", int(i)), "1");
    // The names beside the indices, so a journal scene with objects added later still restores
    // each object's own state.
    store.SetInt("DiaryObjectsSize", int(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
        store.SetString(store.IndexedKey("DiaryObjectName", int(i)), GetObjectName(int(i)));
    store.SetInt("PagesSize", int(Pages.size()));
    for (size_t i = 0; i < Pages.size(); ++i)
        store.SetString(store.IndexedKey("PagesText", int(i)), Pages[i].c_str());
    return true;
}

std::array<SceneObject*, 6> Diary::AlwaysShownParts() const
{
    return {mParts.FilmStrip, mParts.FilmStripBg, mParts.StaticJournal, mParts.Journal, mParts.PageLeft, mParts.PageRight};
}

void Diary::LoadObjectStates(KeyValueStore& store, int savedCount)
{
    auto savedHidden = [&](int index) { return store.GetInt(store.IndexedKey("DiaryObject", index)) > 0; };
    // Which saved entry each object takes: by name when the save lists names; otherwise by index,
    // unless the book, its strip or its arrows come out hidden, which they never are in a save of
    // this object list (they are shown again below): such a save was made with another list, and
    // its indices would hide and show the wrong objects.
    std::vector<int> entry(objects.size(), -1);
    if (savedCount > 0) {
        std::map<std::string, std::vector<int>> byName;
        for (int k = savedCount - 1; k >= 0; --k)
            byName[store.GetString(store.IndexedKey("DiaryObjectName", k))].push_back(k);
        for (size_t i = 0; i < objects.size(); ++i) {
            std::vector<int>& saved = byName[GetObjectName(int(i))];
            if (!saved.empty()) {
                entry[i] = saved.back();
                saved.pop_back();
            }
        }
    } else {
        bool sameList = true;
        for (SceneObject* o : AlwaysShownParts())
            if (o && savedHidden(int(std::find(objects.begin(), objects.end(), o) - objects.begin())))
                sameList = false;
        if (sameList)
            for (size_t i = 0; i < objects.size(); ++i)
                entry[i] = int(i);
    }
    // An object the save does not know keeps the state the scripts gave it.
    for (size_t i = 0; i < objects.size(); ++i) {
        SceneObject* o = objects[i];
        if (entry[i] >= 0)
            o->hidden = savedHidden(entry[i]);
        o->alpha = 255;
        o->InvalidateQuad();
    }
}

bool Diary::LoadState(KeyValueStore& store)
{
    bool intact = true;
    // A damaged count would make a list of millions of entries: the list is left empty instead.
    auto count = [&](const char* key) {
        int n = store.GetInt(key);
        if (n >= 0 && n <= kMaxSavedEntries)
            return n;
        intact = false;
        return 0;
    };

    // A negative page is read as the first, as turning to one would.
    PageID = store.GetInt("PageID");
    if (PageID < 0)
        PageID = 0;

    Bookmarks.resize(size_t(count("BookmarksSize")), {"", -1});
    for (size_t i = 0; i < Bookmarks.size(); ++i) {
        Bookmarks[i].second = store.GetInt(store.IndexedKey("BookmarksPageID", int(i)));
        Bookmarks[i].first = store.GetString(store.IndexedKey("BookmarksTitle", int(i)));
    }

    Pages.resize(size_t(count("PagesSize")));
    for (size_t i = 0; i < Pages.size(); ++i)
        Pages[i] = store.GetString(store.IndexedKey("PagesText", int(i)));

    LoadObjectStates(store, count("DiaryObjectsSize"));
    CloseSlide = 1;
    for (SceneObject* o : AlwaysShownParts())
        if (o)
            o->Show(false);
    return intact;
}
