// The helper side of the crash windows: a fresh start of the same program, with a display
// connection of its own, that shows the crashed process's windows and message boxes, holds its
// clipboard text and hides its game window, until the crashed process goes away.
#include "platform/Backend.h"
#include "platform/CrashSignals.h"
#include "platform/CrashWindow.h"
#include "platform/CrashWindowLink.h"
#include "platform/Cp1252.h"
#include "platform/Platform.h"
#include "platform/PlatformState.h"
#include "platform/SdlKeys.h"

#include <SDL.h>

#include <deque>
#include <map>
#include <memory>
#include <poll.h>

namespace Orvo::Platform::Detail {

namespace {

// One desktop window of the helper. It owns the SDL window, its renderer and a texture with the
// last picture received, so an uncovered window can be repainted without asking the crashed
// process.
class HelperWindow {
public:
    HelperWindow(SDL_Window* window, SDL_Renderer* renderer) : mWindow(window), mRenderer(renderer)
    {
        // Kept to match events: the main loop offers every desktop event to every window, and
        // Translate takes those that carry this id.
        mWindowId = SDL_GetWindowID(window);
    }
    ~HelperWindow()
    {
        // Texture before renderer: SDL frees a renderer's textures along with it, so the reverse
        // order would destroy the texture twice.
        if (mTexture)
            SDL_DestroyTexture(mTexture);
        SDL_DestroyRenderer(mRenderer);
        SDL_DestroyWindow(mWindow);
    }

    void Present(const uint32_t* pixels, int width, int height)
    {
        // Pictures of an unchanged size reuse the texture; a new size needs a new one, since a
        // texture's size is fixed.
        if (!mTexture || width != mTextureWidth || height != mTextureHeight) {
            if (mTexture)
                SDL_DestroyTexture(mTexture);
            mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            // Recorded even if creation failed; the null texture makes the next call try again.
            mTextureWidth = width;
            mTextureHeight = height;
        }
        if (!mTexture)
            return;
        // The pitch is in bytes, four per pixel: a 640 pixel row is 2560 bytes.
        SDL_UpdateTexture(mTexture, nullptr, pixels, width * 4);
        Redraw();
    }

    void Redraw()
    {
        // Nothing to paint before the first picture has arrived.
        if (!mTexture)
            return;
        SDL_RenderClear(mRenderer);
        SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
        SDL_RenderPresent(mRenderer);
    }

    void Show(bool visible)
    {
        if (visible) {
            SDL_ShowWindow(mWindow);
            SDL_RaiseWindow(mWindow);
        } else {
            SDL_HideWindow(mWindow);
        }
    }

    // This window's share of a desktop event.
    void Translate(const SDL_Event& e, std::deque<CrashWindowEvent>& out)
    {
        // Stays None for an event that belongs to another window or has no counterpart, and then
        // nothing is queued at the end.
        CrashWindowEvent ev;
        switch (e.type) {
        case SDL_WINDOWEVENT:
            // The close box is reported, not obeyed: the window stays until the crashed process
            // sends its Close message.
            if (e.window.windowID == mWindowId && e.window.event == SDL_WINDOWEVENT_CLOSE)
                ev.mKind = CrashWindowEvent::Close;
            else if (e.window.windowID == mWindowId &&
                     (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)) {
                // The kept picture is painted at once, so the window isn't blank while the crashed
                // process answers the Expose with a new one.
                Redraw();
                ev.mKind = CrashWindowEvent::Expose;
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID == mWindowId) {
                ev.mKind = CrashWindowEvent::MouseMove;
                ev.mX = e.motion.x;
                ev.mY = e.motion.y;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID == mWindowId) {
                ev.mKind = e.type == SDL_MOUSEBUTTONDOWN ? CrashWindowEvent::MouseDown : CrashWindowEvent::MouseUp;
                ev.mX = e.button.x;
                ev.mY = e.button.y;
                // Any button other than left or middle, side buttons included, counts as 3.
                ev.mButton = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 3;
                ev.mClicks = e.button.clicks;
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.windowID == mWindowId && e.wheel.y != 0) {
                ev.mKind = CrashWindowEvent::Wheel;
                // A flipped wheel reports the opposite sign; negating it keeps "away from the
                // user" positive, so a flipped -1 becomes 1.
                ev.mClicks = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.windowID == mWindowId) {
                ev.mKind = e.type == SDL_KEYDOWN ? CrashWindowEvent::KeyDown : CrashWindowEvent::KeyUp;
                ev.mKey = VirtualKeyFromSdlKey(e.key.keysym.sym);
            }
            break;
        case SDL_TEXTINPUT:
            if (e.text.windowID == mWindowId) {
                // One text event can hold several characters. Each is queued here as its own Char,
                // while ev stays None and adds nothing.
                for (char c : Cp1252FromUtf8(e.text.text, '?')) {
                    CrashWindowEvent ch;
                    ch.mKind = CrashWindowEvent::Char;
                    ch.mChar = c;
                    out.push_back(ch);
                }
            }
            break;
        default:
            break;
        }
        if (ev.mKind != CrashWindowEvent::None)
            out.push_back(ev);
    }

private:
    SDL_Window* mWindow;
    SDL_Renderer* mRenderer;
    SDL_Texture* mTexture = nullptr;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    uint32_t mWindowId = 0;
};

// Creates the window hidden; it appears when a Show message comes. Returns null if the window or
// its renderer can't be made.
std::unique_ptr<HelperWindow> OpenWindow(const std::string& title, int x, int y, int width, int height)
{
    SDL_Window* window = SDL_CreateWindow(Utf8FromCp1252(title).c_str(), x, y, width, height, SDL_WINDOW_HIDDEN);
    if (!window)
        return nullptr;
    // The software renderer: the graphics driver may be what failed.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        // No HelperWindow owns the window yet, so it has to be destroyed by hand.
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::make_unique<HelperWindow>(window, renderer);
}

} // namespace

// Serves the link on fd until it breaks, taking turns between messages from the crashed process
// and desktop events. The result becomes the helper's exit status.
int RunCrashWindowHelper(int fd)
{
    // A fault in the helper ends it plainly; the crashed process then goes on without windows.
    SetUnhandledExceptionFilter(nullptr);
    // Without a display the loop still runs and answers requests with 0, because the crashed
    // process waits for a message box's answer without a time limit.
    const bool display = Startup(BackendKind::Sdl) && !IsHeadless();
    std::map<uint32_t, std::unique_ptr<HelperWindow>> windows;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // With a display this doesn't block, as the wait for desktop events further down paces the
        // loop. Without one, the 50 ms here keep it from spinning.
        const int ready = poll(&p, 1, display ? 0 : 50);
        if (ready > 0) {
            CrashLinkHead head;
            std::string payload;
            // When the crashed process ends, its end of the socket closes, poll reports the
            // descriptor ready and the read fails, which ends the helper.
            if (!CrashLinkReceive(fd, head, payload))
                break;
            CrashLinkHead reply;
            // The waiting side matches a reply by kind and id, so the request's id goes back
            // unchanged.
            reply.mId = head.mId;
            switch (head.mKind) {
            case CrashLinkKind::Open: {
                std::unique_ptr<HelperWindow> window;
                if (display)
                    window = OpenWindow(payload, head.mValues[0], head.mValues[1], head.mValues[2], head.mValues[3]);
                reply.mKind = CrashLinkKind::Opened;
                // Must be read before the move below, which leaves the pointer null.
                reply.mValues[0] = window ? 1 : 0;
                if (window)
                    windows[head.mId] = std::move(window);
                CrashLinkSend(fd, reply, nullptr);
                break;
            }
            case CrashLinkKind::Present: {
                auto it = windows.find(head.mId);
                const int width = head.mValues[0];
                const int height = head.mValues[1];
                // Present reads width x height x 4 bytes from the payload, so a picture of any
                // other length is dropped: 2 x 3 pixels need exactly 24 bytes.
                if (it != windows.end() && width > 0 && height > 0 &&
                    payload.size() == size_t(width) * size_t(height) * 4)
                    it->second->Present(reinterpret_cast<const uint32_t*>(payload.data()), width, height);
                break;
            }
            case CrashLinkKind::Show: {
                auto it = windows.find(head.mId);
                if (it != windows.end())
                    it->second->Show(head.mValues[0] != 0);
                break;
            }
            case CrashLinkKind::Close: windows.erase(head.mId); break;
            case CrashLinkKind::MessageBox: {
                // The payload is the caption, a zero byte, then the text. Without a zero byte all
                // of it is the caption and the text is empty.
                const size_t split = payload.find('\0');
                const std::string caption = payload.substr(0, split);
                const std::string text = split == std::string::npos ? std::string() : payload.substr(split + 1);
                reply.mKind = CrashLinkKind::Answer;
                // No messages or window events are handled until the box returns.
                reply.mValues[0] = display ? GetBackend().ShowMessageBox(nullptr, text, caption, UINT(head.mValues[0])) : 0;
                CrashLinkSend(fd, reply, nullptr);
                break;
            }
            case CrashLinkKind::Clipboard:
                if (display)
                    GetBackend().SetClipboardText(payload);
                break;
            case CrashLinkKind::HideDesktopWindow:
                // The id arrives as two halves, low one first. Going through uint32_t stops a low
                // half such as 0x80000001, negative as int32_t, from filling the upper bits with
                // ones.
                if (display)
                    HideOtherClientsWindow(uint64_t(uint32_t(head.mValues[0])) | (uint64_t(uint32_t(head.mValues[1])) << 32));
                break;
            default: break;
            }
            // Waiting messages are all served before the next desktop event.
            continue;
        }
        if (!display)
            continue;
        SDL_Event e;
        // The 10 ms limit bounds how long a new message waits while the desktop is quiet.
        if (!SDL_WaitEventTimeout(&e, 10))
            continue;
        // Handles the event just fetched, then empties SDL's queue before looking at the link
        // again.
        do {
            for (auto& [id, window] : windows) {
                std::deque<CrashWindowEvent> events;
                window->Translate(e, events);
                for (const CrashWindowEvent& ev : events) {
                    CrashLinkHead out;
                    out.mKind = CrashLinkKind::Event;
                    out.mId = id;
                    // The slot order must match ReceiveOne, which rebuilds the event from the same
                    // seven values.
                    out.mValues[0] = int32_t(ev.mKind);
                    out.mValues[1] = ev.mX;
                    out.mValues[2] = ev.mY;
                    out.mValues[3] = ev.mButton;
                    out.mValues[4] = ev.mClicks;
                    out.mValues[5] = ev.mKey;
                    // Unsigned first, so that character 0xE9 travels as 233 and not as a negative
                    // number.
                    out.mValues[6] = static_cast<unsigned char>(ev.mChar);
                    if (!CrashLinkSend(fd, out, nullptr))
                        return 0;
                }
            }
        } while (SDL_PollEvent(&e));
    }
    return 0;
}

} // namespace Orvo::Platform::Detail
