// Receiver of a check box's changes.
#pragma once

namespace Orvo {

class CheckboxListener {
public:
    virtual ~CheckboxListener() = default;
    virtual void OnCheckboxChanged(int id, bool checked) { (void)id, (void)checked; }
};

} // namespace Orvo
