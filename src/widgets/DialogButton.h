// The dialog's push button: its frame is a nine-grid stretch of a component image (or of one
// state's part of it), and its face moves by a small offset while held.
#pragma once

#include "widgets/ButtonWidget.h"

namespace Orvo {

class DialogButton : public ButtonWidget {
public:
    Image* mComponentImage;
    int mPressedOffsetX = 1;
    int mPressedOffsetY = 1;
    int mLabelOffsetX = 0;
    int mLabelOffsetY = 0;

    DialogButton(Image* componentImage, int id, ButtonListener* listener);
    ~DialogButton() override;

    void Draw(Graphics* g) override;
};

} // namespace Orvo
