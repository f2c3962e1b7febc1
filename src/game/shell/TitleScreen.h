// The first screen: the splash pictures, each cross-faded into the next and brightened as the
// game's resources load; a click moves on. The sequence ends on a final picture that fades to
// black, and then the application hands over to the board.
#pragma once

#include "game/shell/CEventListener.h"
#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

class GameApp;

namespace Orvo {
class Image;
class QelFile;
} // namespace Orvo

class TitleScreen : public Orvo::Widget, public Orvo::ButtonListener, public CEventListener {
public:
    explicit TitleScreen(GameApp* app);
    ~TitleScreen() override;

    void Init() {}

    void AddedToManager(Orvo::WidgetManager* manager) override { Orvo::Widget::AddedToManager(manager); }
    void RemovedFromManager(Orvo::WidgetManager* manager) override { Orvo::Widget::RemovedFromManager(manager); }
    // dt in ticks of 10 ms.
    void UpdateF(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override { (void)x, (void)y; }
    void MouseDown(int x, int y, int clickCount) override;
    void OnButtonClick(int id) override { (void)id; }

    bool IsDone() const;
    // Leaves the widget tree (deleted after the current step) and shows the board.
    void Finish();

    // Image file stems of a numbered splash and of the final picture, for the logical width.
    static std::string SplashPath(int number, int logicalWidth);
    static std::string FinalPath(int logicalWidth);

    GameApp* mApp;
    float mSplashTimer = 0.0f;
    float mOpacity = 0.0f;
    Orvo::Image* mCurrentImage = nullptr;
    Orvo::Image* mPreviousImage = nullptr;
    Orvo::QelFile* mCurrentScene = nullptr;
    Orvo::QelFile* mPreviousScene = nullptr;
    bool mFinal = false;
    float mFinalFade = 0.0f;

private:
    bool IsManifestImage(const Orvo::Image* image) const;
    void MoveOn(int number);
    Orvo::Image* LoadSplashImage(const std::string& path);
};
