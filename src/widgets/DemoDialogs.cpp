#include "widgets/DemoDialogs.h"

#include "app/OrvoAppBase.h"
#include "graphics/Font.h"
#include "platform/VirtualKeys.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

namespace {

constexpr int kFieldId = 100;
constexpr int kFieldHeight = 24;
constexpr int kListHeight = 160;
constexpr int kGap = 12;

Font* DialogFont(WidgetManager* manager)
{
    return manager && manager->mApp ? manager->mApp->CreateSysFont("Tahoma", 12, WidgetHost::AnsiCharset, false,
                                                                   false, false)
                                    : nullptr;
}

// Found by address alone: a widget that left the tree meanwhile may be gone.
bool InTree(const WidgetContainer* container, const Widget* w)
{
    for (const Widget* c : container->mChildren)
        if (c == w || InTree(c, w))
            return true;
    return false;
}

// A dialog's field takes the keys when the dialog is added, before the modal barrier goes up,
// so the barrier would give them back to the field. The widget that held them before (the game
// below, which the replay's recorded keys go to) is kept and gets them back when it closes.
Widget* TakeFocus(WidgetManager* manager, Widget* part)
{
    Widget* before = manager->mFocusWidget;
    manager->SetFocus(part);
    return before;
}

void GiveBackFocus(WidgetManager* manager, Widget* before)
{
    if (before && !manager->mFocusWidget && InTree(manager, before))
        manager->SetFocus(before);
}

// Holds the focus while the marker dialog is open; Escape there is the dialog's "Close".
class MarkerList : public ListWidget {
public:
    MarkerList(int id, Font* font, DemoMarkerDialog* dialog) : ListWidget(id, font, dialog), mDialog(dialog) {}
    void KeyDown(int keyCode) override
    {
        if (keyCode == VK_ESCAPE)
            mDialog->OnButtonClick(Dialog::ID_OK);
        else
            ListWidget::KeyDown(keyCode);
    }

private:
    DemoMarkerDialog* mDialog;
};

} // namespace

DemoJumpDialog::DemoJumpDialog(OrvoAppBase* app, int id, const std::string& text)
    : Dialog(nullptr, nullptr, id, true, "Jump To Time", "", "", BUTTONS_OK_CANCEL), mApp(app),
      mEdit(new EditWidget(kFieldId, this))
{
    mEdit->SetText(text);
    // The stored time is selected, so typing replaces it.
    mEdit->mHilitePos = 0;
    mEdit->mCursorPos = int(mEdit->mText.size());
}

// A dialog still in the tree when it is deleted takes its own parts out first.
DemoJumpDialog::~DemoJumpDialog()
{
    if (mManager)
        mManager->RemoveWidget(mEdit);
    delete mEdit;
    delete mFont;
}

void DemoJumpDialog::AddedToManager(WidgetManager* manager)
{
    Dialog::AddedToManager(manager);
    if (!mFont && (mFont = DialogFont(manager)) != nullptr)
        mEdit->SetFont(mFont);
    manager->AddWidget(mEdit);
    mFocusBefore = TakeFocus(manager, mEdit);
}

void DemoJumpDialog::RemovedFromManager(WidgetManager* manager)
{
    Dialog::RemovedFromManager(manager);
    manager->RemoveWidget(mEdit);
    GiveBackFocus(manager, mFocusBefore);
}

int DemoJumpDialog::GetPreferredHeight(int width)
{
    return Dialog::GetPreferredHeight(width) + kFieldHeight + kGap;
}

void DemoJumpDialog::Resize(int x, int y, int width, int height)
{
    Dialog::Resize(x, y, width, height);
    // Just above the buttons, across the dialog's inner width.
    const int buttonsTop = y + height - mInnerInsets.mBottom - mOuterInsets.mBottom - mButtonHeight;
    const int left = x + mOuterInsets.mLeft + mInnerInsets.mLeft;
    mEdit->Resize(left, buttonsTop - kGap - kFieldHeight, x + width - mOuterInsets.mRight - mInnerInsets.mRight - left,
                  kFieldHeight);
}

void DemoJumpDialog::OnButtonClick(int id)
{
    Dialog::OnButtonClick(id);
    if (id == ID_OK)
        mApp->DemoJumpToTime(mEdit->mText);
    else if (id == ID_CANCEL)
        mApp->KillDialog(mId);
}

void DemoJumpDialog::OnEditText(int, const std::string& text)
{
    mApp->DemoJumpToTime(text);
}

bool DemoJumpDialog::AllowEditKey(int, int keyCode)
{
    if (keyCode != VK_ESCAPE)
        return true;
    OnButtonClick(ID_CANCEL);
    return false;
}

DemoMarkerDialog::DemoMarkerDialog(OrvoAppBase* app, int id, const std::vector<std::pair<std::string, int>>& markers)
    : Dialog(nullptr, nullptr, id, true, "Marker List", "", "Close", BUTTONS_FOOTER), mApp(app), mMarkers(markers)
{
}

DemoMarkerDialog::~DemoMarkerDialog()
{
    if (mManager && mList)
        mManager->RemoveWidget(mList);
    delete mList;
    delete mFont;
}

void DemoMarkerDialog::AddedToManager(WidgetManager* manager)
{
    Dialog::AddedToManager(manager);
    if (!mList) {
        mFont = DialogFont(manager);
        // Without a font the list cannot show lines; the dialog then only offers to close.
        if (mFont) {
            mList = new MarkerList(kFieldId, mFont, this);
            for (const auto& marker : mMarkers)
                mList->AddLine(marker.first, false);
            // The dialog may have been placed before the list existed.
            Resize(mX, mY, mWidth, mHeight);
        }
    }
    if (mList) {
        manager->AddWidget(mList);
        // The keys typed while it is open are the list's, not the game's below.
        mFocusBefore = TakeFocus(manager, mList);
    }
}

void DemoMarkerDialog::RemovedFromManager(WidgetManager* manager)
{
    Dialog::RemovedFromManager(manager);
    if (mList)
        manager->RemoveWidget(mList);
    GiveBackFocus(manager, mFocusBefore);
}

int DemoMarkerDialog::GetPreferredHeight(int width)
{
    return Dialog::GetPreferredHeight(width) + kListHeight + kGap;
}

void DemoMarkerDialog::Resize(int x, int y, int width, int height)
{
    Dialog::Resize(x, y, width, height);
    const int buttonsTop = y + height - mInnerInsets.mBottom - mOuterInsets.mBottom - mButtonHeight;
    const int left = x + mOuterInsets.mLeft + mInnerInsets.mLeft;
    if (mList)
        mList->Resize(left, buttonsTop - kGap - kListHeight, x + width - mOuterInsets.mRight - mInnerInsets.mRight - left,
                      kListHeight);
}

void DemoMarkerDialog::OnButtonClick(int id)
{
    Dialog::OnButtonClick(id);
    if (id == ID_OK)
        mApp->KillDialog(mId);
}

void DemoMarkerDialog::OnListClicked(int, int index, int clickCount)
{
    if (clickCount == 2 && index >= 0 && index < int(mMarkers.size()))
        mApp->DemoJumpToMarker(mMarkers[size_t(index)].second);
}

} // namespace Orvo
