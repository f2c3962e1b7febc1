// The visible, interactive node of the widget tree; every control derives from it.
#pragma once

#include <string>
#include <vector>

#include "graphics/Color.h"
#include "widgets/Insets.h"
#include "widgets/WidgetContainer.h"

namespace Orvo {

// Declares the layout bits and the base class that controls derive from. The container code walks
// the tree and calls Update, UpdateF and Draw on its nodes, while the mouse, key and focus
// handlers are hooks with simple or empty defaults. Positions are relative to the parent, and
// changes to them go through the virtual Resize. The flags and insets kept here steer drawing, hit
// tests and redraw marking in WidgetContainer.
class Image;

// Bits of Widget::Layout, applied in ascending order.
enum LayoutFlags : int {
    // The width passed to Layout is added to the reference's width, so 0 copies it and -10 makes
    // the widget 10 narrower.
    LayoutSameWidth = 0x1,
    LayoutSameHeight = 0x2,
    // The four Set bits take the passed numbers as they are, without the reference.
    LayoutSetLeft = 0x10,
    LayoutSetTop = 0x20,
    LayoutSetWidth = 0x40,
    LayoutSetHeight = 0x80,
    LayoutAbove = 0x100,
    LayoutBelow = 0x200,
    LayoutRightOf = 0x400,
    LayoutLeftOf = 0x800,
    LayoutSameLeft = 0x1000,
    LayoutSameRight = 0x2000,
    LayoutSameTop = 0x4000,
    LayoutSameBottom = 0x8000,
    // The Grow bits change the size and keep x and y as the earlier bits left them.
    LayoutGrowToRight = 0x10000,
    LayoutGrowToLeft = 0x20000,
    LayoutGrowToTop = 0x40000,
    LayoutGrowToBottom = 0x80000,
    LayoutCenterHorizontally = 0x100000,
    LayoutCenterVertically = 0x200000,
};

class Widget : public WidgetContainer {
public:
    bool mVisible = true;
    // When false, the hit test passes over this widget but still looks at its children.
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mPressed = false;
    bool mHovered = false;
    // Keeps the widget from counting as an opaque cover, so that what lies beneath it is redrawn
    // too.
    bool mHasTransparentParts = false;
    // Indexed by SetColor; reading past the end yields the fallback or a default colour.
    std::vector<Color> mColors;
    // Shrinks the rectangle that the hit test uses; Contains ignores it.
    Insets mMouseInsets;
    bool mHandCursor = false;
    bool mWantsFocus = false;
    // Followed by KeyDown on Tab, mTabPrev with Shift held; null keeps the focus here.
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;

    Widget();
    // Does not detach: a widget is removed from its parent before it is destroyed.
    ~Widget() override;

    void Update() override;
    void UpdateF(float fraction) override;
    void Draw(Graphics* g) override;

    virtual void ZOrderChanged();
    virtual void SetVisible(bool visible);
    virtual void SetColorsRGBA(const int colors[][4], int count);
    virtual void SetColorsRGB(const int colors[][3], int count);
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& fallback) const;
    virtual const Color& GetColor(int index) const;
    virtual void SetDisabled(bool disabled);
    virtual void ShowHandCursor(bool show);
    virtual void ResizeTo(const Rect& r);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void DrawOverlayAt(Graphics* g, int priority);
    virtual void DrawOverlay(Graphics* g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(char c);
    virtual void KeyDown(int keyCode);
    virtual void KeyUp(int keyCode);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    virtual void MouseDownButton(int x, int y, int button, int clickCount);
    // The sign and value of clickCount carry the button, which the default decodes for
    // MouseDownButton.
    virtual void MouseDown(int x, int y, int clickCount);
    virtual void MouseUpButton(int x, int y, int button, int clickCount);
    virtual void MouseUp(int x, int y, int clickCount);
    virtual void MouseUpAt(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int delta);
    virtual bool IsPointVisible(int x, int y);
    virtual Rect WriteCenteredLineShadowed(Graphics* g, int y, const std::string& text, const Color& color,
                                           const Color& shadowColor, const Point& shadowOffset);
    virtual Rect WriteCenteredLine(Graphics* g, int y, const std::string& text);
    virtual int WriteString(Graphics* g, const std::string& text, int x, int y, int width, int justification,
                            bool drawString, int offset, int length);
    virtual int WriteWordWrapped(Graphics* g, const Rect& r, const std::string& text, int lineSpacing,
                                 int justification);
    virtual int GetWordWrappedHeight(Graphics* g, int width, const std::string& text, int lineSpacing);
    virtual int GetNumDigits(int n);
    virtual void WriteNumberFromStrip(Graphics* g, int n, int x, int y, Image* digitStrip, int spacing);
    virtual bool Contains(int x, int y);
    virtual Rect GetInsetRect();

    void Layout(int layoutFlags, Widget* reference, int left, int top, int width, int height);
    void DeferOverlay(int priority);
    // Leaves mParent set; RemoveWidget clears it.
    void DetachFromManager();

    bool IsVisible() const { return mVisible; }
    bool IsDisabled() const { return mDisabled; }
    bool HasFocus() const { return mHasFocus; }
};

} // namespace Orvo
