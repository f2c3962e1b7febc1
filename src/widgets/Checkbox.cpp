/*
 * Holds a two-way state that a mouse press flips or SetChecked sets; both store the new value
 * first, then notify the listener, then ask for a repaint. Draw picks its look from the images and
 * rectangles the box was given.
 */
#include "widgets/Checkbox.h"

#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Orvo {

Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener)
    : mListener(listener), mId(id), mUncheckedImage(uncheckedImage), mCheckedImage(checkedImage)
{
    mHandCursor = true;
}

Checkbox::~Checkbox() = default;

// Notifies even when the value stays the same, so a listener that sets the box from inside its own
// callback passes false to avoid being called again.
void Checkbox::SetChecked(bool checked, bool tellListener)
{
    mChecked = checked;
    if (tellListener && mListener != nullptr)
        mListener->OnCheckboxChanged(mId, checked);
    Invalidate();
}

bool Checkbox::IsChecked()
{
    return mChecked;
}

void Checkbox::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

void Checkbox::MouseDownButton(int, int, int, int)
{
    mChecked = !mChecked;
    if (mListener != nullptr)
        mListener->OnCheckboxChanged(mId, mChecked);
    Invalidate();
}

void Checkbox::Draw(Graphics* g)
{
    // Two images count only while mCheckedRect has no width; giving it one switches to parts of
    // the unchecked image even when both are set.
    if (mCheckedRect.mWidth == 0 && mCheckedImage != nullptr && mUncheckedImage != nullptr) {
        g->DrawImage(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
    } else if (mCheckedRect.mWidth != 0 && mUncheckedImage != nullptr) {
        g->DrawImage(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
    } else if (mCheckedImage == nullptr && mUncheckedImage == nullptr) {
        g->SetColor(mOutlineColor);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(mFillColor);
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
        if (mChecked) {
            g->SetColor(mCheckColor);
            g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
}

} // namespace Orvo
