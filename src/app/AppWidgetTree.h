// What the application object calls of the widget tree. The tree lives in a higher layer, so the
// application reaches it only through this; the default answers are those of an empty tree.
#pragma once

namespace Orvo {

class Dialog;
class Image;
class Widget;
struct AppRect;

class AppWidgetTree {
public:
    virtual ~AppWidgetTree() = default;

    // One update of the whole tree; true when something became dirty.
    virtual bool UpdateTick() { return false; }
    virtual bool UpdateTickF(float fraction) { (void)fraction; return false; }
    // Draws the dirty widgets into the screen image; true when anything was drawn.
    virtual bool RedrawDirty() { return false; }

    virtual void SetScreenImage(Image* image) { (void)image; }
    virtual void SetMouseMapping(const AppRect& dest, const AppRect& src) { (void)dest, (void)src; }
    virtual void MapMousePoint(int& x, int& y) { (void)x, (void)y; }

    virtual void MouseMove(int x, int y) { (void)x, (void)y; }
    virtual void MouseDown(int x, int y, int clickCount) { (void)x, (void)y, (void)clickCount; }
    virtual void MouseUp(int x, int y, int clickCount) { (void)x, (void)y, (void)clickCount; }
    virtual void MouseWheel(int delta) { (void)delta; }
    virtual void MouseLeftWindow(int x, int y) { (void)x, (void)y; }
    virtual void KeyDown(int key) { (void)key; }
    virtual void KeyUp(int key) { (void)key; }
    virtual void KeyChar(char c) { (void)c; }

    virtual void AppGainedFocus() {}
    virtual void AppLostFocus() {}
    // Releases every button still held; returns the mask that was held.
    virtual int ReleaseHeldButtons() { return 0; }
    // Mask of held mouse buttons: 1 left, 2 right, 4 middle.
    virtual int GetDownButtons() { return 0; }
    // Clears the 255 key-down flags.
    virtual void ClearKeyStates() {}

    // Deletes a widget whose deletion the application deferred.
    virtual void DeleteWidget(Widget* widget) { (void)widget; }
    // The widget a dialog is (the dialog type is only complete in the widget layer); null
    // leaves the dialog to its owner.
    virtual Widget* AsWidget(Dialog* dialog) { (void)dialog; return nullptr; }

    virtual void InvalidateAll() {}
    virtual void SysColorChangedAll() {}
};

} // namespace Orvo
