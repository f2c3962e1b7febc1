// What the widget tree asks of the application object. The application derives from this and
// answers; a tree without an application (tools, tests) gets the defaults below.
#pragma once

#include <string>

namespace Orvo {

class Font;

class WidgetHost {
public:
    // Character sets of the system fonts the controls ask for.
    enum { AnsiCharset = 0, DefaultCharset = 1 };

    virtual ~WidgetHost() = default;

    // Cursor ids: 0 arrow, 1 hand, 2 slider thumb, 3 edit field.
    virtual void SetCursor(int cursorId) { (void)cursorId; }
    // The application window is active and not minimised.
    virtual bool HasAppFocus() { return true; }
    virtual bool Is3DAccelerated() { return false; }
    // In windowed mode: true with the window's client size; mouse mapping then scales by it.
    virtual bool GetWindowedClientSize(int& width, int& height)
    {
        (void)width, (void)height;
        return false;
    }
    // A system font at the window's logical resolution, owned by the caller; null when the
    // application cannot make one, and the control then draws no label.
    virtual Font* CreateSysFont(const std::string& face, int pointSize, int charset, bool bold, bool italic,
                                bool underline)
    {
        (void)face, (void)pointSize, (void)charset, (void)bold, (void)italic, (void)underline;
        return nullptr;
    }

    // Clipboard text, single bytes; "" when there is none.
    virtual void CopyToClipboard(const std::string& text) { (void)text; }
    virtual std::string GetClipboardText() { return std::string(); }
    // Typed characters 128 to 255 are accepted.
    virtual bool AllowsExtendedChars() { return true; }
    // The logical size of the application's drawing area; left unchanged when unknown.
    virtual void GetAppSize(int& width, int& height) { (void)width, (void)height; }
    // On a tablet PC a text field moves the system caret of the main window to itself so that
    // the pen input panel finds it; the caret has no size and shows nothing. Positions are in
    // the application's drawing area.
    virtual bool IsTabletPC() { return false; }
    virtual void CreateSystemCaret() {}
    virtual void DestroySystemCaret() {}
    virtual void ShowSystemCaret(bool show) { (void)show; }
    virtual void SetSystemCaretPos(int x, int y) { (void)x, (void)y; }
};

} // namespace Orvo
