// What the application object calls of the widget tree. The tree lives in a higher layer, so the
// application reaches it only through this; the default answers are those of an empty tree.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
    // The key-down flag of a virtual-key code (the debug keys read Shift, Ctrl and Alt).
    virtual bool IsKeyDown(int key) { (void)key; return false; }
    // The last mouse position the tree was given, in logical coordinates.
    virtual void GetLastMousePos(int& x, int& y) { x = 0, y = 0; }

    // Deletes a widget whose deletion the application deferred.
    virtual void DeleteWidget(Widget* widget) { (void)widget; }
    // The widget a dialog is (the dialog type is only complete in the widget layer); null
    // leaves the dialog to its owner.
    virtual Widget* AsWidget(Dialog* dialog) { (void)dialog; return nullptr; }

    // Framework dialogs, made, measured and placed through the tree since their type is only
    // complete there. An empty tree makes none.
    virtual Dialog* NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                              const std::string& footer, int buttonMode)
    {
        (void)id, (void)isModal, (void)header, (void)lines, (void)footer, (void)buttonMode;
        return nullptr;
    }
    // The demo playback dialogs; null where the tree has none.
    virtual Dialog* NewDemoJumpDialog(int id, const std::string& text) { (void)id, (void)text; return nullptr; }
    virtual Dialog* NewDemoMarkerDialog(int id, const std::vector<std::pair<std::string, int>>& markers)
    {
        (void)id, (void)markers;
        return nullptr;
    }
    virtual int GetDialogId(Dialog* dialog) { (void)dialog; return 0; }
    virtual bool IsDialogModal(Dialog* dialog) { (void)dialog; return false; }
    // 0 until the dialog has been sized.
    virtual int GetDialogWidth(Dialog* dialog) { (void)dialog; return 0; }
    virtual int GetDialogPreferredHeight(Dialog* dialog, int width) { (void)dialog, (void)width; return 0; }
    virtual int GetDialogResult(Dialog* dialog) { (void)dialog; return 0; }
    virtual void SetDialogResult(Dialog* dialog, int result) { (void)dialog, (void)result; }
    virtual void ResizeWidget(Widget* widget, int x, int y, int width, int height)
    {
        (void)widget, (void)x, (void)y, (void)width, (void)height;
    }
    virtual void AddWidget(Widget* widget) { (void)widget; }
    virtual void RemoveWidget(Widget* widget) { (void)widget; }
    // Mouse and keyboard then reach only this widget, until it is popped again.
    virtual void PushModalDefault(Widget* widget) { (void)widget; }
    virtual void PopModal(Widget* widget) { (void)widget; }

    virtual void InvalidateAll() {}
    virtual void SysColorChangedAll() {}
};

} // namespace Orvo
