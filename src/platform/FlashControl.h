// The hosted Flash player as the movie widget uses it: a windowless, transparent control that
// plays one movie, paints into the pixels of a surface, learns of the pointer through window
// messages, asks the place it lives in for repaints and reports its events by dispatch id.
// No player exists on this platform: CreateFlashControl makes none unless a maker was
// installed (tests install one).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/DXResult.h"
#include "platform/WinTypes.h"

struct DDSurfaceDC;

// The answer of an event receiver to a dispatch id it does not know.
constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);

namespace Orvo {

// Dispatch ids of the player's events.
enum FlashEventId : int {
    FlashEventFSCommand = 150,
    FlashEventOnProgress = 1958,
    FlashEventOnReadyStateChange = -609,
};

// One argument of an event: text as single bytes, anything else by its kind only.
struct FlashEventArg {
    enum Kind { String, Number, Other };
    Kind mKind = Other;
    std::string mText;
    double mNumber = 0;
};

// What the control asks of the place it lives in.
class FlashControlSite {
public:
    virtual ~FlashControlSite() = default;
    // Part of the control needs painting, in the rectangle it was given; null asks for all of it.
    virtual void InvalidateRect(const RECT* rect, bool erase) = 0;
    virtual void InvalidateRgn() = 0;
};

// Receives the control's events. The arguments come as a dispatch call carries them: the
// event's last argument first. Answers S_OK, or DISP_E_MEMBERNOTFOUND for an unknown id.
class FlashControlEvents {
public:
    virtual ~FlashControlEvents() = default;
    virtual HRESULT Invoke(int dispId, const std::vector<FlashEventArg>& args) = 0;
};

class FlashControl {
public:
    // Closes the control without saving; from then on it calls neither its site nor its events.
    virtual ~FlashControl() = default;

    // Loads the movie at a full path; it starts with Play.
    virtual bool LoadMovie(const std::string& fullPath) = 0;
    virtual bool Play() = 0;
    virtual bool StopPlay() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Rewind() = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void GotoFrame(int frame) = 0;
    virtual int CurrentFrame() = 0;
    // "Low", "Medium" or "High".
    virtual void SetQuality(const std::string& quality) = 0;
    virtual void CallFrame(const std::string& target, int frame) = 0;
    virtual void CallLabel(const std::string& target, const std::string& label) = 0;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    virtual std::string GetVariable(const std::string& name) = 0;
    virtual std::string CurrentLabel(const std::string& target) = 0;
    // The player's version with the major number in the upper 16 bits.
    virtual int32_t FlashVersion() = 0;

    // The control's place, as position and clip rectangles (left, top, right, bottom).
    virtual void SetObjectRects(const RECT& position, const RECT& clip) = 0;
    // Paints the movie scaled to bounds into the surface's pixels, changing nothing outside clip.
    virtual void Draw(DDSurfaceDC* dc, const RECT& bounds, const RECT& clip) = 0;
    // WM_MOUSEMOVE, WM_LBUTTONDOWN or WM_LBUTTONUP with the point packed as in a window message.
    virtual void OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

using FlashControlMaker =
    std::function<std::unique_ptr<FlashControl>(FlashControlSite* site, FlashControlEvents* events)>;

// A control wired to site and events (either may be null); null when no player exists.
std::unique_ptr<FlashControl> CreateFlashControl(FlashControlSite* site, FlashControlEvents* events);

// Replaces how controls are made; an empty maker brings back the platform's own.
void SetFlashControlMaker(FlashControlMaker maker);

} // namespace Orvo
