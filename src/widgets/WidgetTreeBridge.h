// Joins the widget tree to the application object. The application sits in a lower layer and
// sees the manager only through its tree interface; the manager reaches the application through
// WidgetHost. Install with app->SetWidgetManager(new WidgetTreeBridge(app)); the application then
// owns the bridge and with it the manager.
#pragma once

#include "app/AppWidgetTree.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

class OrvoAppBase;

class WidgetTreeBridge : public AppWidgetTree, public WidgetHost {
public:
    explicit WidgetTreeBridge(OrvoAppBase* app);
    ~WidgetTreeBridge() override;

    WidgetManager* GetManager() { return &mManager; }

    // The application's side.
    bool UpdateTick() override;
    bool UpdateTickF(float fraction) override;
    bool RedrawDirty() override;
    void SetScreenImage(Image* image) override;
    void SetMouseMapping(const AppRect& dest, const AppRect& src) override;
    void MapMousePoint(int& x, int& y) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseWheel(int delta) override;
    void MouseLeftWindow(int x, int y) override;
    void KeyDown(int key) override;
    void KeyUp(int key) override;
    void KeyChar(char c) override;
    void AppGainedFocus() override;
    void AppLostFocus() override;
    int ReleaseHeldButtons() override;
    int GetDownButtons() override;
    void ClearKeyStates() override;
    void DeleteWidget(Widget* widget) override;
    Widget* AsWidget(Dialog* dialog) override;
    Dialog* NewDialog(int id, bool isModal, const std::string& header, const std::string& lines,
                      const std::string& footer, int buttonMode) override;
    Dialog* NewDemoJumpDialog(int id, const std::string& text) override;
    Dialog* NewDemoMarkerDialog(int id, const std::vector<std::pair<std::string, int>>& markers) override;
    int GetDialogId(Dialog* dialog) override;
    bool IsDialogModal(Dialog* dialog) override;
    int GetDialogWidth(Dialog* dialog) override;
    int GetDialogPreferredHeight(Dialog* dialog, int width) override;
    int GetDialogResult(Dialog* dialog) override;
    void SetDialogResult(Dialog* dialog, int result) override;
    void ResizeWidget(Widget* widget, int x, int y, int width, int height) override;
    void AddWidget(Widget* widget) override;
    void RemoveWidget(Widget* widget) override;
    void PushModalDefault(Widget* widget) override;
    void PopModal(Widget* widget) override;
    void InvalidateAll() override;
    void SysColorChangedAll() override;

    // The widgets' side.
    void SetCursor(int cursorId) override;
    bool HasAppFocus() override;
    bool Is3DAccelerated() override;
    Font* CreateSysFont(const std::string& face, int pointSize, int charset, bool bold, bool italic,
                        bool underline) override;
    void CopyToClipboard(const std::string& text) override;
    std::string GetClipboardText() override;
    void GetAppSize(int& width, int& height) override;
    bool IsTabletPC() override;
    // The system caret of the application's main window.
    void CreateSystemCaret() override;
    void DestroySystemCaret() override;
    void ShowSystemCaret(bool show) override;
    void SetSystemCaretPos(int x, int y) override;

private:
    OrvoAppBase* mApp;
    WidgetManager mManager;
};

} // namespace Orvo
