// The window over the main menu or the running game on the scene "extra": the extras home, the
// help picture, the strategy guide, the wallpapers, the extra video and the achievements. The
// owner feeds it updates, drawing and mouse events and deletes it once the final result is set.
#pragma once

#include "game/scene/QelFile.h"
#include "game/shell/CEventListener.h"
#include "game/shell/StrategyGuide.h"

#include <functional>
#include <string>

class GameApp;
class MainMenu;
struct ProfileRecord;

// What the window needs of the main menu and of the game's message box; those screens fill
// these in. Unset, no profile is read (every extra reads as locked) and no message is shown.
struct HelpWindowHooks {
    std::function<ProfileRecord*(MainMenu*)> currentRecord;
    std::function<void(const std::string& text, const std::string& header)> messageBox;
};
HelpWindowHooks& GetHelpWindowHooks();

class HelpWindow : public CEventListener, public Orvo::QelFile {
public:
    HelpWindow(GameApp* app, MainMenu* owner);
    ~HelpWindow() override;

    void ShowPage(int page);
    bool SetGuideChapter(int page);
    bool LoadGuide();
    void DrawGuidePage(Orvo::Graphics* g, GuidePage* page);
    void DrawAchievement(Orvo::Graphics* g, int index, int x, int y, bool showComplete);

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override { MouseMove(x, y); }

    int GetFinalResult() const { return mFinalResult; }
    // The current guide page, or null when the guide has no such page.
    GuidePage* CurrentGuidePage() const;
    // The owner's current profile record, or null.
    ProfileRecord* OwnerRecord() const;
    // The OK button's caption id for the current state.
    const char* OkCaptionId() const;
    // The description line of an achievement for the current phase.
    std::string AchievementText(int index, bool showComplete) const;
    // Why the last guide load failed; "" after a good one.
    const std::string& GetGuideError() const { return mGuideError; }

    bool mMouseHeld = false;
    int mHovered = -1;
    int mFinalResult = -1;
    int mPendingResult = -1;
    float mTimer = 0;
    float mFade = 500;
    MainMenu* mOwner;
    int mPage = 1;
    bool mBackLabel = true;
    Orvo::Image* mZoomed = nullptr;
    GuidePages mGuidePages;
    int mCurrentGuidePage = -1;
    int mGuidePageCount = -1;
    int mSelectedWallpaper = -1;
    int mWallpaperSize = 1;

private:
    // The extras pages' share of MouseDown; true when the hovered object was one of their buttons.
    bool ExtrasMouseDown();
    void DrawExtras(Orvo::Graphics* g);
    bool HoveredIs(const char* name) const;
    int FrameRectWidth() const;
    int FrameRectHeight() const;
    int Alpha() const { return 255 - int(mFade * 255 / 500); }
    void Play(const char* sound);
    void ShowMessage(const char* textId, const char* headerId);

    GameApp* mApp;
    std::string mGuideError;
};
