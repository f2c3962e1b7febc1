// The toolkit's framed message dialog: a header, a word-wrapped body, an optional footer and one
// or two buttons, drawn from a nine-grid frame image or as a plain box with a drop shadow. It
// can be dragged; a click on a button becomes its result and goes to the dialog listener.
// Its buttons are siblings in the manager, not children, and lie just in front of it.
#pragma once

#include <climits>
#include <string>

#include "widgets/ButtonListener.h"
#include "widgets/DialogListener.h"
#include "widgets/Insets.h"
#include "widgets/Widget.h"

namespace Orvo {

class DialogButton;
class Font;
class Image;

class Dialog : public Widget, public ButtonListener {
public:
    enum { ID_YES = 1000, ID_NO = 1001, ID_OK = 1000, ID_CANCEL = 1001 };
    enum { BUTTONS_NONE = 0, BUTTONS_YES_NO = 1, BUTTONS_OK_CANCEL = 2, BUTTONS_FOOTER = 3 };
    enum ColorId {
        COLOR_HEADER = 0,
        COLOR_LINES = 1,
        COLOR_FOOTER = 2,
        COLOR_BUTTON_TEXT = 3,
        COLOR_BUTTON_TEXT_HILITE = 4,
        COLOR_BKG = 5,
        COLOR_OUTLINE = 6,
    };
    static const char* const YES_STRING;
    static const char* const NO_STRING;
    static const char* const OK_STRING;
    static const char* const CANCEL_STRING;

    DialogListener* mDialogListener;
    Image* mComponentImage;
    DialogButton* mYesButton = nullptr;
    DialogButton* mNoButton = nullptr;
    std::string mHeader;
    std::string mFooter;
    std::string mLines;
    int mButtonMode;
    Font* mHeaderFont = nullptr;
    Font* mLinesFont = nullptr;
    int mLinesJustify = 0;
    int mLineSpacingOffset = 0;
    int mButtonHeight;
    Insets mOuterInsets;
    Insets mInnerInsets{24, 24, 24, 24};
    int mSpaceAfterHeader = 10;
    bool mDragging = false;
    int mDragAnchorX = 0;
    int mDragAnchorY = 0;
    int mId;
    bool mIsModal;
    int mResult = INT_MAX;
    int mButtonSpacing = 8;
    int mButtonSideMargin = 0;

    Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal, const std::string& header,
           const std::string& lines, const std::string& footer, int buttonMode);
    // Deletes the buttons and the fonts; the dialog has left the tree before.
    ~Dialog() override;

    virtual void SetButtonFont(Font* font);
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    virtual int GetPreferredHeight(int width);
    virtual bool IsModal();
    // Pumps the application until a button is clicked, the dialog leaves the tree or the
    // application stops; INT_MAX when no button was clicked.
    virtual int WaitForResult(bool autoKill);

    void AddedToManager(WidgetManager* manager) override;
    void RemovedFromManager(WidgetManager* manager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void ZOrderChanged() override;
    void SetColor(int index, const Color& color) override;
    void Resize(int x, int y, int width, int height) override;
    void MouseDownButton(int x, int y, int button, int clickCount) override;
    void MouseUpButton(int x, int y, int button, int clickCount) override;
    void MouseUpAt(int x, int y) override;
    void MouseDrag(int x, int y) override;

    using ButtonListener::OnButtonDown;
    void OnButtonDown(int id) override;
    void OnButtonClick(int id) override;
    void OnButtonHeld(int id) override;

private:
    void EnsureFonts();
    int LineSpacing();
};

} // namespace Orvo
