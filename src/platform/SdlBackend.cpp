#include "platform/SdlBackend.h"

#include "platform/Cp1252.h"
#include "platform/DesktopSaver.h"
#include "platform/DirectDrawInternal.h"
#include "platform/IconArt.h"
#include "platform/MessageBox.h"
#include "platform/ModeView.h"
#include "platform/PlatformState.h"
#include "platform/SdlKeys.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace Orvo::Platform::Detail {

std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

namespace {

SDL_Window* Native(WindowRecord& w) { return static_cast<SDL_Window*>(w.native); }

// Every top-level window learns that the session ends, as on Windows.
void EndSession()
{
    State& s = GetState();
    std::vector<HWND> tops;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        for (auto& [id, w] : s.windows) {
            if (!w.parent)
                tops.push_back(w.Handle());
        }
    }
    for (HWND h : tops)
        PostToWindow(h, WM_ENDSESSION, 1, 0);
}

HWND WindowForSdlId(uint32_t windowId)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindNativeWindow(windowId);
    if (!w && s.active)
        w = FindWindow(s.active);
    return w ? w->Handle() : nullptr;
}

// Where the window shows a display mode scaled to fit: false for a window that shows none.
bool ModePlaceOf(WindowRecord& w, ModePlace& place)
{
    if (!w.native || w.modeWidth <= 0 || w.modeHeight <= 0)
        return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(Native(w), &width, &height);
    place = FitPicture(w.modeWidth, w.modeHeight, width, height);
    return true;
}

// The mode's pixel under a point of a window that shows a display mode (place: where the mode
// shows). Where the pointer was put when the mode began, and where it was put from, tell the
// pixel it keeps, until the pointer is seen elsewhere.
void ToModePoint(WindowRecord& w, const ModePlace& place, int& x, int& y)
{
    if (w.pointerKept) {
        if ((x == w.keptArea.x && y == w.keptArea.y) || (x == w.keptFrom.x && y == w.keptFrom.y)) {
            x = w.keptPoint.x;
            y = w.keptPoint.y;
            return;
        }
        w.pointerKept = false;
    }
    AreaToMode(place, w.modeWidth, w.modeHeight, x, y);
}

// A pointer point of the real window as the program sees it: on a window that shows a display
// mode, the mode's pixel under it.
void ToProgramPoint(uint32_t windowId, int& x, int& y)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindNativeWindow(windowId);
    ModePlace place;
    if (w && ModePlaceOf(*w, place))
        ToModePoint(*w, place, x, y);
}

} // namespace

bool SdlBackend::Start()
{
    // SIGTERM should end the session, not a closed window: closing goes through WM_CLOSE.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        mStartError = SDL_GetError();
        return false;
    }
    // With no display server SDL settles on a driver that draws nowhere; that counts as no
    // display unless someone picked it on purpose.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!chosen || !*chosen) && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
        mStartError = std::string("no display server answered; only SDL's ") + driver + " video driver started";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_StartTextInput();
    mStarted = true;
    return true;
}

void SdlBackend::Stop()
{
    if (!mStarted)
        return;
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    mStarted = false;
}

uint64_t SdlDesktopWindowId(const WindowRecord& w)
{
    // SDL keeps the id in its own record (it makes a new X window when a renderer needs one),
    // and hands it out without a call on the display.
    if (!w.native)
        return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(w.native), &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return uint64_t(info.info.x11.window);
}

bool SdlBackend::CreateNative(WindowRecord& w)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!(w.style & (WS_BORDER | WS_DLGFRAME)))
        flags |= SDL_WINDOW_BORDERLESS;
    if (w.exStyle & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    SDL_Window* window = SDL_CreateWindow(Utf8FromCp1252(w.title).c_str(), w.rect.left, w.rect.top, w.Width(),
                                          w.Height(), flags);
    if (!window)
        return false;
    w.native = window;
    w.nativeId = SDL_GetWindowID(window);
    return true;
}

void SdlBackend::DestroyNative(WindowRecord& w)
{
    if (w.native) {
        DirectDrawDetail::DropWindowState(w.native);
        SDL_DestroyWindow(Native(w));
    }
    w.native = nullptr;
    w.nativeId = 0;
}

namespace {
// A window that appears under the pointer learns where the pointer is, as on Windows, without
// waiting for the pointer to move: until then the game would draw its pointer in the corner.
// The same when the window moves or changes size under a still pointer (the program's own
// change or the desktop's): the pointer now stands elsewhere on the window, and the game's own
// pointer would stay behind until the mouse moved.
void TellPointerPlace(WindowRecord& w)
{
    SDL_Window* window = Native(w);
    int px = 0, py = 0, wx = 0, wy = 0, width = 0, height = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_GetWindowPosition(window, &wx, &wy);
    SDL_GetWindowSize(window, &width, &height);
    int x = px - wx, y = py - wy;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    ModePlace place;
    if (ModePlaceOf(w, place))
        ToModePoint(w, place, x, y);
    DeliverInput(w.Handle(), InputEvent::At(InputKind::MouseMove, x, y));
}
} // namespace

void SdlBackend::ShowNative(WindowRecord& w, int command)
{
    struct AfterShow {
        WindowRecord& w;
        int command;
        ~AfterShow()
        {
            if (command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED)
                TellPointerPlace(w);
        }
    } afterShow{w, command};
    SDL_Window* window = Native(w);
    switch (command) {
    case SW_HIDE:
        SDL_HideWindow(window);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        SDL_ShowWindow(window);
        SDL_MinimizeWindow(window);
        break;
    case SW_SHOWMAXIMIZED:
        SDL_ShowWindow(window);
        SDL_MaximizeWindow(window);
        break;
    case SW_RESTORE:
        SDL_ShowWindow(window);
        SDL_RestoreWindow(window);
        SDL_RaiseWindow(window);
        break;
    case SW_SHOWNOACTIVATE:
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
        SDL_ShowWindow(window);
        SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
        break;
    default:
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        break;
    }
}

void SdlBackend::ActivateNative(WindowRecord& w) { SDL_RaiseWindow(Native(w)); }

void SdlBackend::MoveNative(WindowRecord& w, const RECT& wanted)
{
    SDL_SetWindowPosition(Native(w), wanted.left, wanted.top);
    SDL_SetWindowSize(Native(w), wanted.right - wanted.left, wanted.bottom - wanted.top);
    // SDL reports no move or size change that it was asked for itself.
    if (w.visible)
        TellPointerPlace(w);
}

namespace {
// The window manager's frame around a captioned window, as last seen on a shown one: a window
// not shown yet has none to report.
struct Frame {
    int top = 0, left = 0, bottom = 0, right = 0;
};
Frame gLastFrame;

// An offset into free room of one size (negative when the window overhangs) as the same share of
// free room of another size, to the nearest pixel; the middle when there was no room to share, or
// when an overhanging window was held flush with one edge (a program that keeps a window's corner
// on the desktop says nothing of where it wanted it).
int KeepShare(int offset, int roomBefore, int roomAfter)
{
    if (roomBefore == 0 || (roomBefore < 0 && (offset >= 0 || offset <= roomBefore)))
        return roomAfter / 2;
    int64_t part = offset, whole = roomBefore;
    if (whole < 0) {
        part = -part;
        whole = -whole;
    }
    part = std::clamp<int64_t>(part, 0, whole);
    return int((part * roomAfter * 2 + whole) / (whole * 2));
}
} // namespace

RECT SdlBackend::PlaceOnDesktop(WindowRecord& w, const RECT& wanted)
{
    SDL_Window* window = Native(w);
    if (!window || !(w.style & (WS_BORDER | WS_DLGFRAME)) || w.modeWidth > 0 ||
        (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)))
        return wanted;
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return wanted;
    Frame frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
        (frame.top || frame.left || frame.bottom || frame.right)) {
        gLastFrame = frame;
        w.framePlaced = true;
    } else {
        frame = gLastFrame;
    }
    int width = wanted.right - wanted.left, height = wanted.bottom - wanted.top;
    const int roomW = usable.w - frame.left - frame.right, roomH = usable.h - frame.top - frame.bottom;
    if (width <= 0 || height <= 0 || roomW <= 0 || roomH <= 0)
        return wanted;
    int left = wanted.left, top = wanted.top;
    // Too big for the room: the largest size of the client's own shape that fits, never less,
    // standing where the wanted place stood in the room (a window centred on the desktop stays
    // centred, one placed a third of the way down stays so): the place a program works out for
    // the smaller size is then the same, and the window does not move again once it knows.
    if (width > roomW || height > roomH) {
        const ModePlace fit = FitPicture(width, height, roomW, roomH);
        const int roomLeft = usable.x + frame.left, roomTop = usable.y + frame.top;
        left = roomLeft + KeepShare(left - roomLeft, roomW - width, roomW - fit.width);
        top = roomTop + KeepShare(top - roomTop, roomH - height, roomH - fit.height);
        width = fit.width;
        height = fit.height;
    }
    const int x = std::clamp(left, usable.x + frame.left, usable.x + usable.w - frame.right - width);
    const int y = std::clamp(top, usable.y + frame.top, usable.y + usable.h - frame.bottom - height);
    return RECT{x, y, x + width, y + height};
}

void SdlBackend::PlaceOnceFrameKnown(uint32_t windowId)
{
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    WindowRecord* w = FindNativeWindow(windowId);
    if (!w || w->framePlaced || !w->visible || w->minimized || w->maximized)
        return;
    // Where the window is now: the window manager may have moved it since the record last heard.
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(Native(*w), &x, &y);
    SDL_GetWindowSize(Native(*w), &width, &height);
    const RECT now{x, y, x + width, y + height};
    const RECT placed = PlaceOnDesktop(*w, now);
    if (!w->framePlaced || std::memcmp(&placed, &now, sizeof placed) == 0)
        return;
    MoveNative(*w, placed);
    w->rect = w->normalRect = placed;
}

void SdlBackend::SetTitleNative(WindowRecord& w) { SDL_SetWindowTitle(Native(w), Utf8FromCp1252(w.title).c_str()); }

void SdlBackend::SetIconNative(WindowRecord& w, const IconPicture* icon)
{
    if (!icon || !w.native)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->argb.data()), icon->width,
                                                              icon->height, 32, icon->width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    // SDL copies the pixels into the window's icon property.
    SDL_SetWindowIcon(Native(w), surface);
    SDL_FreeSurface(surface);
    w.icon = icon;
}

void SdlBackend::SetCaptureNative(bool captured) { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); }

void SdlBackend::WarpCursor(WindowRecord* w, int x, int y)
{
    ModePlace place;
    if (w && ModePlaceOf(*w, place))
        ModeToArea(place, w->modeWidth, w->modeHeight, x, y);
    if (w && w->native)
        SDL_WarpMouseInWindow(Native(*w), x, y);
    else
        SDL_WarpMouseGlobal(x, y);
}

void SdlBackend::SetCursorNative(CursorRecord* cursor, bool visible)
{
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    SetCursorShape(cursor);
    // SDL gives each window the pointer only when something changes; a window made since (or
    // one that went full screen) would keep the desktop's own. A null cursor makes SDL put its
    // current state on every window.
    SDL_SetCursor(nullptr);
}

bool SdlBackend::PointerShownOver(WindowRecord& w)
{
    return w.native && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

bool SdlBackend::PointerOffWindows(POINT& desktop)
{
    // Only an X desktop is asked (SDL's own answer waits for events that may never come).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (SDL_GetMouseFocus() || !driver || std::strcmp(driver, "x11") != 0)
        return false;
    int x = 0, y = 0;
    if (!DesktopPointer(x, y))
        return false;
    // While a window shows a display mode, the screen is the mode's: its pixels are the points.
    State& s = GetState();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (auto& [id, w] : s.windows) {
        ModePlace place;
        if (!w.visible || !ModePlaceOf(w, place))
            continue;
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(Native(w), &wx, &wy);
        x -= wx;
        y -= wy;
        ToModePoint(w, place, x, y);
        break;
    }
    desktop = {x, y};
    return true;
}

void SdlBackend::KeepPointerInMode(WindowRecord& w, POINT point)
{
    w.pointerKept = false;
    SDL_Window* window = Native(w);
    ModePlace place;
    if (!window || std::this_thread::get_id() != GetState().backendThread || !ModePlaceOf(w, place))
        return;
    int px = 0, py = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_GetWindowPosition(window, &wx, &wy);
    const POINT from{px - wx, py - wy};
    int x = from.x, y = from.y;
    AreaToMode(place, w.modeWidth, w.modeHeight, x, y);
    const bool onPicture = from.x >= place.x && from.y >= place.y && from.x < place.x + place.width &&
                           from.y < place.y + place.height;
    if (onPicture && x == point.x && y == point.y) {
        // Already there; the window may have been told another point before its mode began.
        DeliverInput(w.Handle(), InputEvent::At(InputKind::MouseMove, point.x, point.y));
        return;
    }
    int areaX = point.x, areaY = point.y;
    ModeToArea(place, w.modeWidth, w.modeHeight, areaX, areaY);
    SDL_WarpMouseGlobal(wx + areaX, wy + areaY);
    w.pointerKept = true;
    w.keptPoint = point;
    w.keptArea = {areaX, areaY};
    w.keptFrom = from;
}

bool SdlBackend::PointerInMode(WindowRecord& w, POINT& point)
{
    SDL_Window* window = Native(w);
    ModePlace place;
    if (!window || std::this_thread::get_id() != GetState().backendThread || !ModePlaceOf(w, place))
        return false;
    int px = 0, py = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&px, &py);
    SDL_GetWindowPosition(window, &wx, &wy);
    int x = px - wx, y = py - wy;
    AreaToMode(place, w.modeWidth, w.modeHeight, x, y);
    point = {x, y};
    return true;
}

void SdlBackend::ConfinePointerToMode(WindowRecord& w)
{
    SDL_Window* window = Native(w);
    if (!window || std::this_thread::get_id() != GetState().backendThread)
        return;
    ModePlace place;
    if (ModePlaceOf(w, place) && place.width > 0 && place.height > 0) {
        const SDL_Rect picture{place.x, place.y, place.width, place.height};
        SDL_SetWindowMouseRect(window, &picture);
    } else {
        SDL_SetWindowMouseRect(window, nullptr);
    }
}

void SdlBackend::SetCursorShape(CursorRecord* cursor)
{
    if (!cursor)
        return;
    if (!cursor->native) {
        if (!cursor->argb.empty()) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
                cursor->argb.data(), cursor->width, cursor->height, 32, cursor->width * 4, SDL_PIXELFORMAT_ARGB8888);
            if (surface) {
                cursor->native = SDL_CreateColorCursor(surface, cursor->hotX, cursor->hotY);
                SDL_FreeSurface(surface);
            }
        } else if (cursor->systemId) {
            SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
            switch (cursor->systemId) {
            case 32513: id = SDL_SYSTEM_CURSOR_IBEAM; break;
            case 32514: id = SDL_SYSTEM_CURSOR_WAIT; break;
            case 32515: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
            case 32646: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
            case 32648: id = SDL_SYSTEM_CURSOR_NO; break;
            case 32649: id = SDL_SYSTEM_CURSOR_HAND; break;
            default: break;
            }
            cursor->native = SDL_CreateSystemCursor(id);
        } else {
            // Windows masks: rows padded to 16 bits; SDL's: rows of width / 8 bytes, where
            // mask = NOT and, data = NOT and XOR xor gives the same four kinds of pixel.
            const int rowIn = ((cursor->width + 15) / 16) * 2;
            const int rowOut = cursor->width / 8;
            std::vector<Uint8> data(static_cast<size_t>(rowOut) * cursor->height);
            std::vector<Uint8> mask(data.size());
            for (int y = 0; y < cursor->height; ++y) {
                for (int b = 0; b < rowOut; ++b) {
                    const size_t in = static_cast<size_t>(y) * rowIn + b;
                    const Uint8 a = cursor->andMask[in];
                    const Uint8 x = cursor->xorMask[in];
                    data[static_cast<size_t>(y) * rowOut + b] = static_cast<Uint8>(~a ^ x);
                    mask[static_cast<size_t>(y) * rowOut + b] = static_cast<Uint8>(~a);
                }
            }
            cursor->native = SDL_CreateCursor(data.data(), mask.data(), cursor->width, cursor->height,
                                              cursor->hotX, cursor->hotY);
        }
    }
    if (cursor->native)
        SDL_SetCursor(static_cast<SDL_Cursor*>(cursor->native));
}

void SdlBackend::PlaceTextInputNative(WindowRecord*, const RECT* place)
{
    // SDL keeps one place, for the window with the keyboard. With no caret it goes back to the
    // window's corner, where an input method puts itself for a window without one.
    SDL_Rect rect{0, 0, 0, 0};
    if (place)
        rect = {place->left, place->top, place->right - place->left, place->bottom - place->top};
    SDL_SetTextInputRect(&rect);
}

int SdlBackend::TouchScreenCount()
{
    // Touch pads count as touch devices too, but they are not a screen to write on.
    int screens = 0;
    const int devices = SDL_GetNumTouchDevices();
    for (int i = 0; i < devices; ++i) {
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT)
            ++screens;
    }
    return screens;
}

void SdlBackend::DestroyCursorNative(CursorRecord& cursor)
{
    if (cursor.native)
        SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor.native));
    cursor.native = nullptr;
}

void SdlBackend::CheckWindowPlaces()
{
    const Uint32 now = SDL_GetTicks();
    if (now - mPlacesCheckedTicks < 100)
        return;
    mPlacesCheckedTicks = now;
    std::vector<std::pair<HWND, POINT>> moved;
    {
        State& s = GetState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        for (auto& [id, w] : s.windows) {
            // A window showing a display mode covers its screen wherever the real window is.
            if (!w.native || !w.visible || w.minimized || w.modeWidth > 0)
                continue;
            int x = 0, y = 0;
            if (DesktopWindowOrigin(SdlDesktopWindowId(w), x, y) && (x != w.rect.left || y != w.rect.top))
                moved.push_back({w.Handle(), POINT{x, y}});
        }
    }
    for (const auto& [hwnd, at] : moved)
        DeliverInput(hwnd, InputEvent::At(InputKind::Moved, int(at.x), int(at.y)));
}

void SdlBackend::PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Handle(event);
    CheckWindowPlaces();
    PollDesktopSaver();
}

bool SdlBackend::WaitForEvents(int ms)
{
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms > 0 ? ms : 1))
        Handle(event);
    CheckWindowPlaces();
    PollDesktopSaver();
    return true;
}

RECT SdlBackend::DesktopRect()
{
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0)
        return {0, 0, 1024, 768};
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

RECT SdlBackend::ScreenRect()
{
    SDL_Rect r;
    if (SDL_GetDisplayBounds(0, &r) != 0)
        return DesktopRect();
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

bool SdlBackend::DesktopPixelFormat(int& bits, uint32_t& red, uint32_t& green, uint32_t& blue)
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return false;
    Uint32 alpha = 0;
    if (!SDL_PixelFormatEnumToMasks(mode.format, &bits, &red, &green, &blue, &alpha))
        return false;
    // SDL counts the used bits (15 for 5-5-5, 24 for 8-8-8 padded to a word); what is stored
    // per pixel is what a surface of the screen's format holds.
    bits = SDL_BYTESPERPIXEL(mode.format) * 8;
    return true;
}

namespace {

// SDL shows an X11 message box from a child it forks, which inherits the game's display
// connection: left alone it outlives a killed game, box and game window both on screen, and it
// keeps the game deaf to SIGTERM and SIGINT while it waits. While a box is up, a forked child
// dies with the thread that forked it and tells its id through a pipe, so that either signal can
// close the box; the signal is delivered again once the box is gone and ends the game as usual.
int gBoxPipe[2] = {-1, -1};
pid_t gBoxParent = 0;
volatile std::sig_atomic_t gBoxArmed = 0;
volatile std::sig_atomic_t gBoxForking = 0;
volatile std::sig_atomic_t gBoxSignal = 0;
volatile std::sig_atomic_t gBoxChild = 0;
// Once a box was closed by the end of the session, no later box holds the game up.
std::atomic<bool> gSessionEndedInBox{false};

void BoxForkPrepare()
{
    if (gBoxArmed)
        gBoxForking = 1;
}

void BoxForkChild()
{
    if (!gBoxArmed)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent already gone, or a signal that came before the fork, leaves nothing to show.
    if (getppid() != gBoxParent || gBoxSignal)
        _exit(1);
    const pid_t self = getpid();
    if (write(gBoxPipe[1], &self, sizeof self) != ssize_t(sizeof self))
        _exit(1);
}

extern "C" void OnSignalDuringBox(int signal)
{
    const int saved = errno;
    gBoxSignal = signal;
    if (!gBoxChild && gBoxForking) {
        // Forked, but the child may not have told its id yet.
        pollfd p{gBoxPipe[0], POLLIN, 0};
        poll(&p, 1, 500);
    }
    pid_t child = 0;
    while (read(gBoxPipe[0], &child, sizeof child) == ssize_t(sizeof child))
        gBoxChild = child;
    if (gBoxChild > 0)
        kill(pid_t(gBoxChild), SIGKILL);
    errno = saved;
}

class BoxChildGuard {
public:
    BoxChildGuard()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            if (pipe2(gBoxPipe, O_CLOEXEC | O_NONBLOCK) == 0)
                pthread_atfork(BoxForkPrepare, nullptr, BoxForkChild);
        });
        mLock = std::unique_lock<std::mutex>(Lock());
        if (gBoxPipe[0] < 0)
            return;
        pid_t stale = 0;
        while (read(gBoxPipe[0], &stale, sizeof stale) == ssize_t(sizeof stale)) {
        }
        gBoxParent = getpid();
        gBoxSignal = 0;
        gBoxChild = 0;
        gBoxForking = 0;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnSignalDuringBox;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &mOldTerm);
        sigaction(SIGINT, &action, &mOldInt);
        gBoxArmed = 1;
        mArmed = true;
    }
    ~BoxChildGuard()
    {
        if (!mArmed)
            return;
        gBoxArmed = 0;
        sigaction(SIGTERM, &mOldTerm, nullptr);
        sigaction(SIGINT, &mOldInt, nullptr);
        // SDL's own handler turns it into the end of the session.
        if (gBoxSignal) {
            gSessionEndedInBox = true;
            raise(int(gBoxSignal));
        }
    }
    BoxChildGuard(const BoxChildGuard&) = delete;
    BoxChildGuard& operator=(const BoxChildGuard&) = delete;

    bool Interrupted() const { return gBoxSignal != 0; }

private:
    // One box at a time: the pipe and the handlers are shared.
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }

    std::unique_lock<std::mutex> mLock;
    struct sigaction mOldTerm {};
    struct sigaction mOldInt {};
    bool mArmed = false;
};

} // namespace

int SdlBackend::ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    // Listed right to left as SDL lays them out from the right by default.
    auto add = [&buttons](int id, const char* label, Uint32 f) { buttons.push_back({f, id, label}); };
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MB_YESNOCANCEL:
        add(IDYES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDNO, "No", 0);
        add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MB_YESNO:
        add(IDYES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDNO, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MB_RETRYCANCEL:
        add(IDRETRY, "Retry", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    default:
        add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    }
    Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
    if ((flags & MB_ICONMASK) == MB_ICONERROR)
        kind = SDL_MESSAGEBOX_ERROR;
    else if ((flags & MB_ICONMASK) == MB_ICONWARNING)
        kind = SDL_MESSAGEBOX_WARNING;
    const std::string& text8 = text;
    const std::string& caption8 = caption;
    SDL_MessageBoxData data;
    std::memset(&data, 0, sizeof data);
    data.flags = kind;
    {
        State& s = GetState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        WindowRecord* w = FindWindow(owner);
        data.window = (w && w->native) ? Native(*w) : nullptr;
    }
    data.title = caption8.c_str();
    data.message = text8.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int answer = 0;
    if (gSessionEndedInBox)
        answer = -1;
    else {
        BoxChildGuard guard;
        // A full-screen window may stay above the box; it gives way while the box is up.
        SDL_Window* hidden = nullptr;
        if (data.window && (SDL_GetWindowFlags(data.window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) &&
            (SDL_GetWindowFlags(data.window) & SDL_WINDOW_SHOWN) && std::this_thread::get_id() == GetState().backendThread) {
            hidden = data.window;
            SDL_HideWindow(hidden);
            data.window = nullptr;
        }
        const int rc = SDL_ShowMessageBox(&data, &answer);
        if (hidden && !guard.Interrupted()) {
            SDL_ShowWindow(hidden);
            SDL_RaiseWindow(hidden);
        }
        if (guard.Interrupted())
            answer = -1;
        else if (rc != 0)
            return 0;
    }
    // Closing the box without a button counts as its escape button.
    if (answer < 0)
        answer = (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    return answer;
}

bool SdlBackend::SetClipboardText(const std::string& utf8) { return SDL_SetClipboardText(utf8.c_str()) == 0; }

bool SdlBackend::GetClipboardText(std::string& utf8)
{
    char* text = SDL_GetClipboardText();
    if (!text)
        return false;
    utf8 = text;
    SDL_free(text);
    return true;
}

bool SdlBackend::Inject(HWND hwnd, const InputEvent& e)
{
    Uint32 windowId = 0;
    {
        State& s = GetState();
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        WindowRecord* w = FindWindow(hwnd);
        if (!w || !w->native)
            return false;
        windowId = w->nativeId;
    }
    SDL_Event ev;
    std::memset(&ev, 0, sizeof ev);
    const Uint32 now = SDL_GetTicks();
    auto windowEvent = [&](Uint8 which, int d1 = 0, int d2 = 0) {
        ev.type = SDL_WINDOWEVENT;
        ev.window.timestamp = now;
        ev.window.windowID = windowId;
        ev.window.event = which;
        ev.window.data1 = d1;
        ev.window.data2 = d2;
    };
    switch (e.kind) {
    case InputKind::KeyDown:
    case InputKind::KeyUp:
        ev.type = e.kind == InputKind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.timestamp = now;
        ev.key.windowID = windowId;
        ev.key.state = e.kind == InputKind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
        ev.key.repeat = e.repeat ? 1 : 0;
        ev.key.keysym.sym = SdlKeyFromVirtualKey(e.key);
        ev.key.keysym.scancode = SDL_GetScancodeFromKey(ev.key.keysym.sym);
        if (!ev.key.keysym.sym)
            return false;
        break;
    case InputKind::Text:
        if (e.text.size() >= sizeof ev.text.text)
            return false;
        ev.type = SDL_TEXTINPUT;
        ev.text.timestamp = now;
        ev.text.windowID = windowId;
        std::memcpy(ev.text.text, e.text.c_str(), e.text.size() + 1);
        break;
    case InputKind::MouseMove:
        ev.type = SDL_MOUSEMOTION;
        ev.motion.timestamp = now;
        ev.motion.windowID = windowId;
        ev.motion.x = e.x;
        ev.motion.y = e.y;
        break;
    case InputKind::MouseDown:
    case InputKind::MouseUp:
        ev.type = e.kind == InputKind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        ev.button.timestamp = now;
        ev.button.windowID = windowId;
        ev.button.button = static_cast<Uint8>(e.button);
        ev.button.state = e.kind == InputKind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
        ev.button.clicks = static_cast<Uint8>(e.clicks);
        ev.button.x = e.x;
        ev.button.y = e.y;
        break;
    case InputKind::Wheel:
        ev.type = SDL_MOUSEWHEEL;
        ev.wheel.timestamp = now;
        ev.wheel.windowID = windowId;
        ev.wheel.y = e.wheel;
        ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        break;
    case InputKind::MouseLeave: windowEvent(SDL_WINDOWEVENT_LEAVE); break;
    case InputKind::FocusGained: windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); break;
    case InputKind::FocusLost: windowEvent(SDL_WINDOWEVENT_FOCUS_LOST); break;
    case InputKind::Exposed: windowEvent(SDL_WINDOWEVENT_EXPOSED); break;
    case InputKind::Moved: windowEvent(SDL_WINDOWEVENT_MOVED, e.x, e.y); break;
    case InputKind::Resized: windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, e.x, e.y); break;
    case InputKind::Minimized: windowEvent(SDL_WINDOWEVENT_MINIMIZED); break;
    case InputKind::Maximized: windowEvent(SDL_WINDOWEVENT_MAXIMIZED); break;
    case InputKind::Restored: windowEvent(SDL_WINDOWEVENT_RESTORED); break;
    case InputKind::CloseRequest: windowEvent(SDL_WINDOWEVENT_CLOSE); break;
    case InputKind::Terminate:
        ev.type = SDL_QUIT;
        ev.quit.timestamp = now;
        break;
    case InputKind::DisplayChanged:
        ev.type = SDL_DISPLAYEVENT;
        ev.display.timestamp = now;
        ev.display.event = SDL_DISPLAYEVENT_CONNECTED;
        break;
    }
    return SDL_PushEvent(&ev) == 1;
}

void SdlBackend::Handle(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int vk = VirtualKeyFromSdlKey(ev.key.keysym.sym);
        const HWND hwnd = WindowForSdlId(ev.key.windowID);
        if (vk && hwnd)
            DeliverInput(hwnd, InputEvent::Key(ev.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp, vk,
                                               ev.key.repeat != 0));
        break;
    }
    case SDL_TEXTINPUT:
        if (const HWND hwnd = WindowForSdlId(ev.text.windowID))
            DeliverInput(hwnd, InputEvent::Typed(ev.text.text));
        break;
    case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID)
            break;
        if (const HWND hwnd = WindowForSdlId(ev.motion.windowID)) {
            int x = ev.motion.x, y = ev.motion.y;
            ToProgramPoint(ev.motion.windowID, x, y);
            DeliverInput(hwnd, InputEvent::At(InputKind::MouseMove, x, y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button < 1 || ev.button.button > 3)
            break;
        if (const HWND hwnd = WindowForSdlId(ev.button.windowID)) {
            int x = ev.button.x, y = ev.button.y;
            ToProgramPoint(ev.button.windowID, x, y);
            DeliverInput(hwnd, InputEvent::At(ev.type == SDL_MOUSEBUTTONDOWN ? InputKind::MouseDown : InputKind::MouseUp,
                                              x, y, ev.button.button, ev.button.clicks));
        }
        break;
    case SDL_MOUSEWHEEL: {
        int notches = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (const HWND hwnd = WindowForSdlId(ev.wheel.windowID))
            DeliverInput(hwnd, InputEvent::WheelNotches(notches));
        break;
    }
    case SDL_WINDOWEVENT: {
        const HWND hwnd = WindowForSdlId(ev.window.windowID);
        if (!hwnd)
            break;
        PlaceOnceFrameKnown(ev.window.windowID);
        switch (ev.window.event) {
        case SDL_WINDOWEVENT_EXPOSED: DeliverInput(hwnd, InputEvent(InputKind::Exposed)); break;
        case SDL_WINDOWEVENT_MOVED: {
            DeliverInput(hwnd, InputEvent::At(InputKind::Moved, ev.window.data1, ev.window.data2));
            State& s = GetState();
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            if (WindowRecord* w = FindNativeWindow(ev.window.windowID))
                TellPointerPlace(*w);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            State& s = GetState();
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            WindowRecord* w = FindNativeWindow(ev.window.windowID);
            if (w)
                ConfinePointerToMode(*w);
            DeliverInput(hwnd, InputEvent::At(InputKind::Resized, ev.window.data1, ev.window.data2));
            if (w)
                TellPointerPlace(*w);
            break;
        }
        case SDL_WINDOWEVENT_MINIMIZED: DeliverInput(hwnd, InputEvent(InputKind::Minimized)); break;
        case SDL_WINDOWEVENT_MAXIMIZED: DeliverInput(hwnd, InputEvent(InputKind::Maximized)); break;
        case SDL_WINDOWEVENT_RESTORED: DeliverInput(hwnd, InputEvent(InputKind::Restored)); break;
        case SDL_WINDOWEVENT_LEAVE: DeliverInput(hwnd, InputEvent(InputKind::MouseLeave)); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: DeliverInput(hwnd, InputEvent(InputKind::FocusGained)); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: DeliverInput(hwnd, InputEvent(InputKind::FocusLost)); break;
        case SDL_WINDOWEVENT_CLOSE: DeliverInput(hwnd, InputEvent(InputKind::CloseRequest)); break;
        default: break;
        }
        break;
    }
    case SDL_DISPLAYEVENT: {
        const RECT desktop = DesktopRect();
        State& s = GetState();
        std::vector<HWND> natives;
        {
            std::lock_guard<std::recursive_mutex> lock(s.mutex);
            for (auto& [id, w] : s.windows) {
                if (w.native)
                    natives.push_back(w.Handle());
            }
        }
        for (HWND h : natives)
            DeliverInput(h, InputEvent::At(InputKind::DisplayChanged, desktop.right - desktop.left,
                                           desktop.bottom - desktop.top));
        break;
    }
    case SDL_QUIT:
        EndSession();
        break;
    default:
        break;
    }
}

} // namespace Orvo::Platform::Detail
