// How a button reports to whoever owns it; the listener tells buttons apart by id.
#pragma once

namespace Orvo {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    virtual void OnButtonDown(int id, int clickCount)
    {
        (void)clickCount;
        OnButtonDown(id);
    }
    virtual void OnButtonDown(int id) { (void)id; }
    virtual void OnButtonClick(int id) { (void)id; }
    virtual void OnButtonHeld(int id) { (void)id; }
    virtual void OnButtonEnter(int id) { (void)id; }
    virtual void OnButtonLeave(int id) { (void)id; }
    virtual void OnButtonMouseMove(int id, int x, int y) { (void)id, (void)x, (void)y; }
};

} // namespace Orvo
