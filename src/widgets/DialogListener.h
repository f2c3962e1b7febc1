// Hears of presses and clicks on a dialog's buttons (1000 YES or OK, 1001 NO or CANCEL).
#pragma once

namespace Orvo {

class DialogListener {
public:
    virtual ~DialogListener() = default;

    virtual void OnDialogButtonDown(int dialogId, int buttonId) { (void)dialogId, (void)buttonId; }
    virtual void OnDialogButtonClick(int dialogId, int buttonId) { (void)dialogId, (void)buttonId; }
};

} // namespace Orvo
