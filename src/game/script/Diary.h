// The journal: the scene "diary" shown as a book over the game, with the story and clue pages
// found so far (kept as mark-up source, laid out at every draw), page turning, a pull-out film
// strip from which cutscenes are replayed, and location markers that travel to their location.
// The in-game screen owns one for the whole game and hands it every update, draw and pointer
// event while it is open.
#pragma once

#include "game/scene/QelFile.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class KeyValueStore;
class ScreenSelect;
struct DiaryToken;

namespace Orvo {
class Graphics;
class Image;
class OrvoAppBase;
class SceneObject;
} // namespace Orvo

// What the journal asks of the running game. The in-game screen gives the journal it makes a
// host that answers through the screen; without one the journal asks nothing (no sounds, no
// cutscene replay, no travel), so a journal works on its own. Every host answers every request.
class DiaryHost {
public:
    virtual ~DiaryHost() = default;

    virtual void PlaySound(const std::string& name) = 0;
    // Index of the location of exactly that (upper-cased) name, -1 when none.
    virtual int FindScreenIndex(const std::string& name) = 0;
    virtual int ActiveScreenIndex() = 0;
    virtual void SetActiveScreen(int index) = 0;
    // The in-game screen stops showing the journal and takes the input back.
    virtual void CloseJournal() = 0;
    // Starts the cutscene as the script command INTRO does, set up to be skipped at once.
    virtual void ReplayCutscene(const std::string& name) = 0;
};

class Diary : public Orvo::QelFile {
public:
    Diary(Orvo::OrvoAppBase* app, ScreenSelect* owner);
    ~Diary() override;

    // The scene's own draw and update stay reachable beside the journal's.
    using Orvo::QelFile::Draw;

    // Pages. The bookmark title is not used.
    void AddPage(const std::string& bookmarkTitle, const std::string& text);
    void AddClue(const std::string& name);
    int FindClue(const std::string& name) const;
    void RemoveClue(const std::string& name);
    void SetPage(int n);
    // The source of page n, "" for an index outside the pages.
    const std::string& PageText(int n) const;
    // A turn is possible from the page shown: forward onto a page with text, back from any but
    // the first.
    bool CanTurnForward() const;
    bool CanTurnBack() const;

    // The open journal, driven by the in-game screen; dt in ticks of 10 ms.
    void Update(float dt);
    void Draw(Orvo::Graphics* g);
    void DrawZoomed(Orvo::Graphics* g);
    void DrawPage(Orvo::Graphics* g, int page, int alpha);
    void MouseMove(int x, int y);
    void MouseDown(int x, int y, int clicks);
    void MouseUp(int x, int y, int clicks);
    void TakeSnapshot();

    // The journal's part of the saved game. Loading returns false when a saved count was out
    // of range; that list is then left empty and the rest is still read.
    bool SaveState(KeyValueStore& store);
    bool LoadState(KeyValueStore& store);

    // The host the journal keeps, and one it borrows in its place (null gives the kept one
    // back); tests listen in through a borrowed one.
    void SetHost(std::unique_ptr<DiaryHost> host);
    void BorrowHost(DiaryHost* host);

    // The most entries a saved list may claim.
    static const int kMaxSavedEntries = 10000;

    ScreenSelect* Owner;
    std::vector<std::string> Pages;
    std::vector<std::pair<std::string, int>> Bookmarks;
    std::vector<std::pair<std::string, Orvo::Image*>> ImageCache;
    int PageID = 0;
    int PrevPageID = 0;
    float PageFade = 0;
    float CloseSlide = 1;
    int OpenAnchorX = 0, OpenAnchorY = 0;
    bool CloseButtonHover = false, CloseButtonPressed = false;
    float OpenZoom = 0;
    bool Closing = false;
    Orvo::Image* Snapshot = nullptr;
    bool FilmOpen = false;
    int FilmPos = 0;

private:
    // The objects the journal uses by name, looked up once (null when the scene lacks one).
    struct Parts {
        Orvo::SceneObject* Journal = nullptr;
        Orvo::SceneObject* StaticJournal = nullptr;
        Orvo::SceneObject* FilmStrip = nullptr;
        Orvo::SceneObject* FilmStripBg = nullptr;
        Orvo::SceneObject* FilmStripUp = nullptr;
        Orvo::SceneObject* FilmStripDown = nullptr;
        Orvo::SceneObject* Play = nullptr;
        Orvo::SceneObject* PageLeft = nullptr;
        Orvo::SceneObject* PageRight = nullptr;
        Orvo::SceneObject* Selection = nullptr;
        Orvo::SceneObject* Legend = nullptr;
        Orvo::SceneObject* CloseButtonBg = nullptr;
        Orvo::SceneObject* Ok = nullptr;
        Orvo::SceneObject* OkHighlight = nullptr;
        Orvo::SceneObject* OkPressed = nullptr;
    } mParts;

    // The objects every loaded journal shows, whatever the save says.
    std::array<Orvo::SceneObject*, 6> AlwaysShownParts() const;
    // Lays the saved hidden flags over the objects; savedCount is the number of names saved.
    void LoadObjectStates(KeyValueStore& store, int savedCount);

    // The host, null when none was given.
    DiaryHost* Host();
    void PlayHostSound(const char* name);
    Orvo::Image* CachedPicture(const std::string& name);
    // One layout pass over a page; returns the room left and whether a picture was placed.
    int LayoutPass(Orvo::Graphics* g, const std::vector<DiaryToken>& tokens, int x, int y, int width,
                   int room, float scale, int alpha, int textAlpha, bool draw, bool& picture);
    // Pointer tests in scene coordinates.
    bool OnPixels(Orvo::SceneObject* object, int sx, int sy);
    bool InFilmBox(int sx, int sy) const;
    bool IsFilmFrame(int objectIndex) const;
    int ShownFilmFrames() const;
    // The marker's stem when the object is a location marker ("..._location"), else "".
    std::string MarkerStem(int objectIndex) const;
    bool NearMarker(const Orvo::SceneObject* marker, int sx, int sy) const;
    std::vector<Orvo::SceneObject*> AttachedPreviews() const;
    void HideAttachedPreviews();
    void BeginClosing();

    std::unique_ptr<DiaryHost> mOwnHost;
    DiaryHost* mBorrowedHost = nullptr;
};
