// A Flash movie inside the widget tree. The player runs windowless: it paints into an off-screen
// surface image the widget's size, which the widget then draws like any image, it hears of the
// pointer through forwarded window messages and it asks for repaints through the widget's site.
// Without a player the widget stays in place, draws its background and plays nothing.
#pragma once

#include <memory>
#include <string>

#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "widgets/Widget.h"

namespace Orvo {

class ControlSite;
class DDImage;
class FlashControl;
class FlashSink;
class Image;

class FlashListener {
public:
    virtual ~FlashListener() = default;

    virtual void OnFlashAnimEnded(int id) { (void)id; }
    virtual void OnFlashCommand(int id, const std::string& command, const std::string& args)
    {
        (void)id, (void)command, (void)args;
    }
};

class FlashWidget : public Widget {
public:
    int mState = 0; // 0 not playing, 1 playing, 2 ended
    int mId;
    FlashListener* mListener;
    std::unique_ptr<ControlSite> mControlSite;
    std::unique_ptr<FlashSink> mFlashSink;
    std::unique_ptr<FlashControl> mFlashInterface; // null when there is no player
    DDImage* mSurfaceImage = nullptr;              // what the control paints into; made by Resize
    int mPauseCount = 0;
    bool mPausedInactive = false;
    Rect mDirtyRect;   // in the parent's coordinates
    // Hides the container's dirty mark on purpose: the control's repaint request has to survive
    // the tree's redraw walk, which clears that mark after every draw.
    bool mDirty = true;
    bool mFlashCursor = false;
    bool mAutoPause = true;
    Image* mBackgroundImage = nullptr; // borrowed
    Rect mBackgroundSrcRect;           // the whole image when empty
    Color mBackgroundColor{0, 0, 0, 0};

    FlashWidget(int id, FlashListener* listener);
    ~FlashWidget() override;

    // Movie control. StartAnimation needs a player and answers false without one; the others
    // do nothing, or answer as a stopped movie would, without one.
    bool StartAnimation(const std::string& fileName);
    void Pause();
    void Unpause();
    void Rewind();
    void Back();
    void Forward();
    void GotoFrame(int frame);
    bool IsPlaying();
    int GetCurrentFrame();
    // 0 low, 1 medium, 2 high.
    void SetQuality(int quality);
    void CallFrame(const std::string& target, int frame);
    void CallLabel(const std::string& target, const std::string& label);
    void SetVariable(const std::string& name, const std::string& value);
    std::string GetVariable(const std::string& name);
    std::string GetCurrentLabel(const std::string& target);
    // The installed player's major version; 0 without one.
    static double GetFlashVersion();

    virtual void DrawBackground(Graphics* g);

    void Update() override;
    void Draw(Graphics* g) override;
    void SysColorChanged() override;
    void Resize(int x, int y, int width, int height) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDownButton(int x, int y, int button, int clickCount) override;
    void MouseUpButton(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

private:
    bool AppHasFocus() const;
    void SendMouseMessage(unsigned message, unsigned wParam, int x, int y);
    void UpdateCursor();
    // Set while the widget holds a pause of its own for the lost focus.
    bool mInactivePauseHeld = false;
};

} // namespace Orvo
