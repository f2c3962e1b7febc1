// A push button drawn from state images (or parts of one face image), or as a bevelled face
// with a label; its hover image fades in and out.
#pragma once

#include <string>

#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

namespace Orvo {

class Font;
class Image;

class ButtonWidget : public Widget {
public:
    enum ColorId {
        COLOR_LABEL = 0,
        COLOR_LABEL_HILITE = 1,
        COLOR_DARK_OUTLINE = 2,
        COLOR_LIGHT_OUTLINE = 3,
        COLOR_MEDIUM_OUTLINE = 4,
        COLOR_BKG = 5,
        NUM_COLORS = 6,
    };
    enum { BUTTON_LABEL_LEFT = -1, BUTTON_LABEL_CENTER = 0, BUTTON_LABEL_RIGHT = 1 };

    int mId;
    std::string mLabel;
    int mLabelJustify = BUTTON_LABEL_CENTER;
    Font* mFont = nullptr;
    Image* mFaceImage = nullptr;
    Image* mHoverImage = nullptr;
    Image* mPressedImage = nullptr;
    Image* mDisabledImage = nullptr;
    Rect mFaceRect;
    Rect mHoverRect;
    Rect mPressedRect;
    Rect mDisabledRect;
    bool mInvertLook = false;
    bool mSkipDraw = false;
    bool mSkipFrame = false;
    ButtonListener* mListener;
    double mHoverAlpha = 0;
    double mHoverFadeOutStep = 0;
    double mHoverFadeInStep = 0;

    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    virtual void DrawButtonImage(Graphics* g, Image* image, const Rect& rect, int x, int y);
    virtual void SetFont(Font* font);
    virtual bool IsButtonDown();

    void Update() override;
    void Draw(Graphics* g) override;
    void SetDisabled(bool disabled) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseDownButton(int x, int y, int button, int clickCount) override;
    void MouseUpButton(int x, int y, int button, int clickCount) override;
    void MouseUpAt(int x, int y) override;

    bool HaveButtonImage(Image* image, const Rect& rect) const { return image != nullptr || rect.mWidth != 0; }
    bool HasFaceImage() const { return HaveButtonImage(mFaceImage, mFaceRect); }
    bool HasHoverImage() const { return HaveButtonImage(mHoverImage, mHoverRect); }
    bool HasPressedImage() const { return HaveButtonImage(mPressedImage, mPressedRect); }
    bool HasDisabledImage() const { return HaveButtonImage(mDisabledImage, mDisabledRect); }

protected:
    // Repaints on hover changes only when they change the look.
    void InvalidateForHover();
    // The default label font; the button owns it.
    void EnsureFont(int pointSize, int charset);
};

} // namespace Orvo
