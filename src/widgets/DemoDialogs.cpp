#include "widgets/DemoDialogs.h"

#include "app/OrvoAppBase.h"
#include "graphics/Font.h"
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
    manager->SetFocus(mEdit);
}

void DemoJumpDialog::RemovedFromManager(WidgetManager* manager)
{
    Dialog::RemovedFromManager(manager);
    manager->RemoveWidget(mEdit);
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
            mList = new ListWidget(kFieldId, mFont, this);
            for (const auto& marker : mMarkers)
                mList->AddLine(marker.first, false);
            // The dialog may have been placed before the list existed.
            Resize(mX, mY, mWidth, mHeight);
        }
    }
    if (mList)
        manager->AddWidget(mList);
}

void DemoMarkerDialog::RemovedFromManager(WidgetManager* manager)
{
    Dialog::RemovedFromManager(manager);
    if (mList)
        manager->RemoveWidget(mList);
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
