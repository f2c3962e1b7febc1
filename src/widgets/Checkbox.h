// A check box that toggles on every press and tells its receiver.
#pragma once

#include "widgets/CheckboxListener.h"
#include "widgets/Widget.h"

namespace Orvo {

class Image;

class Checkbox : public Widget {
public:
    CheckboxListener* mListener;
    int mId;
    bool mChecked = false;
    Image* mUncheckedImage;
    Image* mCheckedImage;
    Rect mCheckedRect;   // with a width, both states are parts of mUncheckedImage
    Rect mUncheckedRect;
    Color mOutlineColor{255, 255, 255};
    Color mFillColor{80, 80, 80};
    Color mCheckColor{255, 255, 0};

    Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener);
    ~Checkbox() override;

    virtual void SetChecked(bool checked, bool tellListener = true);
    virtual bool IsChecked();

    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDownButton(int x, int y, int button, int clickCount) override;
};

} // namespace Orvo
