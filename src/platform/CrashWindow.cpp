#include "platform/CrashWindow.h"
#include "platform/Platform.h"

#include "platform/Cp1252.h"
#include "platform/SdlKeys.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <deque>

namespace Orvo::Platform {

namespace {

class SdlCrashWindow : public CrashWindow {
public:
    SdlCrashWindow(SDL_Window* window, SDL_Renderer* renderer) : mWindow(window), mRenderer(renderer)
    {
        mWindowId = SDL_GetWindowID(window);
    }
    ~SdlCrashWindow() override
    {
        if (mTexture)
            SDL_DestroyTexture(mTexture);
        SDL_DestroyRenderer(mRenderer);
        SDL_DestroyWindow(mWindow);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Present(const uint32_t* pixels, int width, int height) override
    {
        if (!mTexture || width != mTextureWidth || height != mTextureHeight) {
            if (mTexture)
                SDL_DestroyTexture(mTexture);
            mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
            mTextureWidth = width;
            mTextureHeight = height;
        }
        if (!mTexture)
            return;
        SDL_UpdateTexture(mTexture, nullptr, pixels, width * 4);
        SDL_RenderClear(mRenderer);
        SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
        SDL_RenderPresent(mRenderer);
    }

    void Show(bool visible) override
    {
        if (visible) {
            SDL_ShowWindow(mWindow);
            SDL_RaiseWindow(mWindow);
        } else {
            SDL_HideWindow(mWindow);
        }
    }

    bool NextEvent(CrashWindowEvent& event, int waitMs) override
    {
        if (mPending.empty())
            Fill(waitMs);
        if (mPending.empty())
            return false;
        event = mPending.front();
        mPending.pop_front();
        return true;
    }

private:
    // Takes what the desktop has; events of other windows (the game's, hidden now) are dropped.
    void Fill(int waitMs)
    {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, waitMs))
            return;
        do {
            Translate(e);
        } while (SDL_PollEvent(&e));
    }

    void Translate(const SDL_Event& e)
    {
        CrashWindowEvent out;
        switch (e.type) {
        case SDL_QUIT:
            out.mKind = CrashWindowEvent::Close;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID == mWindowId && e.window.event == SDL_WINDOWEVENT_CLOSE)
                out.mKind = CrashWindowEvent::Close;
            else if (e.window.windowID == mWindowId &&
                     (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN))
                out.mKind = CrashWindowEvent::Expose;
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID == mWindowId) {
                out.mKind = CrashWindowEvent::MouseMove;
                out.mX = e.motion.x;
                out.mY = e.motion.y;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID == mWindowId) {
                out.mKind = e.type == SDL_MOUSEBUTTONDOWN ? CrashWindowEvent::MouseDown : CrashWindowEvent::MouseUp;
                out.mX = e.button.x;
                out.mY = e.button.y;
                out.mButton = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_MIDDLE ? 2 : 3;
                out.mClicks = e.button.clicks;
            }
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.windowID == mWindowId && e.wheel.y != 0) {
                out.mKind = CrashWindowEvent::Wheel;
                out.mClicks = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.windowID == mWindowId) {
                out.mKind = e.type == SDL_KEYDOWN ? CrashWindowEvent::KeyDown : CrashWindowEvent::KeyUp;
                out.mKey = VirtualKeyFromSdlKey(e.key.keysym.sym);
            }
            break;
        case SDL_TEXTINPUT:
            if (e.text.windowID == mWindowId) {
                for (char c : Cp1252FromUtf8(e.text.text, '?')) {
                    CrashWindowEvent ch;
                    ch.mKind = CrashWindowEvent::Char;
                    ch.mChar = c;
                    mPending.push_back(ch);
                }
            }
            break;
        default:
            break;
        }
        if (out.mKind != CrashWindowEvent::None)
            mPending.push_back(out);
    }

    SDL_Window* mWindow;
    SDL_Renderer* mRenderer;
    SDL_Texture* mTexture = nullptr;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    uint32_t mWindowId = 0;
    std::deque<CrashWindowEvent> mPending;
};

} // namespace

std::unique_ptr<CrashWindow> OpenCrashWindow(const std::string& title, int x, int y, int width, int height)
{
    if (Orvo::Platform::HeadlessRequested())
        return nullptr;
    // Counted by SDL: the game's own use of the video system is not disturbed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    const std::string utf8 = Utf8FromCp1252(title);
    SDL_Window* window = SDL_CreateWindow(utf8.c_str(), x, y, width, height, SDL_WINDOW_HIDDEN);
    if (!window) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The software renderer: the graphics driver may be what failed.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_StartTextInput();
    return std::make_unique<SdlCrashWindow>(window, renderer);
}

} // namespace Orvo::Platform
