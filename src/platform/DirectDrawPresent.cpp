// The only part of the DirectDraw stand-in that touches SDL: showing a presented frame.
#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/DirectDrawInternal.h"
#include "platform/ModeView.h"
#include "platform/PlatformState.h"

namespace DirectDrawDetail {

namespace {

const char* const kStateKey = "orvo.ddraw.present";

// Kept on the window itself, so a window made at the address of a destroyed one starts afresh.
struct WindowState {
    SDL_Renderer* renderer = nullptr;
    bool ownRenderer = false;
    bool softwareRenderer = false;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    UploadFormat textureFormat = UploadFormat::ARGB8888;
    // The window's place and size before it went full screen, given back when it leaves.
    bool haveWindowed = false;
    SDL_Rect windowed{};
    // What the texture holds: the last frame uploaded from this base, and when the whole frame
    // was last sent (a window is refreshed in full every wholeFrameMs whatever happens).
    const void* shownBase = nullptr;
    Uint32 wholeTicks = 0;
    // Whether the texture holds the last frame: not after a frame that went straight to the
    // window's surface. And where that frame went, to know the surface still holds it there.
    bool textureCurrent = false;
    const void* directPixels = nullptr;
    SDL_Rect directPlace{};
    // Where the picture went on the window's output last time.
    SDL_Rect place{};
};

WindowState* StateOf(SDL_Window* window)
{
    auto* state = static_cast<WindowState*>(SDL_GetWindowData(window, kStateKey));
    if (!state) {
        state = new WindowState;
        SDL_SetWindowData(window, kStateKey, state);
    }
    return state;
}

// Full screen covers the whole display the window is on. The window is given the display's
// place and size first: a window manager would do it for a full-screen window, but without one
// (a bare X server) nothing else does, and the picture would show through a window of the old
// size. Leaving full screen gives the window back the place and size it had.
void ApplyFullscreen(SDL_Window* window, bool fullscreen)
{
    WindowState* state = StateOf(window);
    if (fullscreen) {
        state->haveWindowed = true;
        SDL_GetWindowPosition(window, &state->windowed.x, &state->windowed.y);
        SDL_GetWindowSize(window, &state->windowed.w, &state->windowed.h);
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
            SDL_SetWindowPosition(window, bounds.x, bounds.y);
            SDL_SetWindowSize(window, bounds.w, bounds.h);
        }
    }
    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen && state->haveWindowed) {
        state->haveWindowed = false;
        SDL_SetWindowSize(window, state->windowed.w, state->windowed.h);
        SDL_SetWindowPosition(window, state->windowed.x, state->windowed.y);
    }
    // The desktop may give the window its default pointer again on the change.
    Orvo::Platform::Detail::ReapplyCursor();
}

// Whether a GL renderer runs on a software rasteriser (llvmpipe and its kin): its context is the
// current one right after the renderer is made.
bool RunsOnSoftwareGl(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name || SDL_strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned int kGlRenderer = 0x1F01;
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name)
        return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (SDL_strstr(name, software))
            return true;
    return false;
}

// Whether any GL here can only be a software one, known without loading a driver: direct
// rendering needs a graphics device, and without one (a bare X server, a container) the GL is
// llvmpipe or its kin. Once loaded, that driver keeps some 50 MB resident for the whole run
// (LLVM), even after its renderer is gone. A display on another machine may have its own GPU.
bool OnlySoftwareGl()
{
    const char* forced = SDL_getenv("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && SDL_strcmp(forced, "0") != 0)
        return true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* display = SDL_getenv("DISPLAY");
    if (driver && SDL_strcmp(driver, "x11") == 0 && display && display[0] != ':' &&
        SDL_strncmp(display, "unix:", 5) != 0)
        return false;
    struct stat info {};
    for (const char* device : {"/dev/dri", "/dev/nvidiactl", "/dev/nvidia0", "/dev/mali0", "/dev/kgsl-3d0"})
        if (stat(device, &info) == 0)
            return false;
    return true;
}

// A software GL draws the frame's quad with several threads to do what a copy does; SDL's
// software renderer on the window's own surface is far cheaper then. A renderer the user chose
// (SDL_RENDER_DRIVER) and a hardware GL are kept.
SDL_Renderer* CreateRenderer(SDL_Window* window)
{
    const bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    SDL_Renderer* renderer = nullptr;
    if (chosen || !OnlySoftwareGl()) {
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer || chosen || !RunsOnSoftwareGl(renderer))
            return renderer;
        SDL_DestroyRenderer(renderer);
    }
    // The window's surface in plain memory, not a GL texture behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer ? renderer : SDL_CreateRenderer(window, -1, 0);
}

// The window's own surface when SDL's software renderer would copy the picture onto it unscaled at
// `place`: the rows can then go there directly. Null when the surface is not 32-bit RGB or the
// place does not lie on it.
SDL_Surface* UnscaledSurface(SDL_Window* window, const SDL_Rect& place)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || !surface->pixels || surface->format->format != SDL_PIXELFORMAT_RGB888 || place.x < 0 ||
        place.y < 0 || place.x + place.w > surface->w || place.y + place.h > surface->h)
        return nullptr;
    return surface;
}

} // namespace

bool PresentToWindow(const PresentRequest& request)
{
    auto* window = static_cast<SDL_Window*>(request.window);
    WindowState* state = StateOf(window);
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    bool created = false;
    if (!renderer) {
        // A GL renderer makes SDL re-make the desktop's window, which then forgets its pointer
        // and goes back to the place it was first made at.
        int x = 0, y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        renderer = CreateRenderer(window);
        created = true;
        int nowX = 0, nowY = 0;
        SDL_GetWindowPosition(window, &nowX, &nowY);
        if ((nowX != x || nowY != y) && !(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP))
            SDL_SetWindowPosition(window, x, y);
        Orvo::Platform::Detail::ReapplyCursor();
    }
    if (!renderer)
        return false;
    if (renderer != state->renderer) {
        // The old texture went with the old renderer.
        state->renderer = renderer;
        state->ownRenderer = created;
        state->texture = nullptr;
        SDL_RendererInfo info{};
        state->softwareRenderer =
            SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    // No real mode switch: full screen is the desktop with the mode as the logical size.
    const bool fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // Only the rows that changed go, while the window and its texture stay as they were.
    bool whole = !request.base || request.base != state->shownBase || !state->texture ||
                 SDL_GetTicks() - state->wholeTicks >= request.wholeFrameMs;
    if (request.fullscreen != fullscreen) {
        whole = true;
        ApplyFullscreen(window, request.fullscreen);
    }
    // Full screen shows the mode's picture scaled to fit the screen with its shape kept, bars
    // beside it, as a monitor shows a mode of another aspect; a window shows its part of the
    // screen in its place, or the picture stretched to its client area. Placed here rather than
    // by SDL's logical size, which would also rescale pointer events behind the program's back.
    // A present never sizes the window: the window is what the desktop made it.
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    SDL_Rect place{0, 0, outW, outH};
    if (request.fullscreen) {
        const Orvo::Platform::Detail::ModePlace fit =
            Orvo::Platform::Detail::FitPicture(request.width, request.height, outW, outH);
        place = SDL_Rect{fit.x, fit.y, fit.width, fit.height};
    } else if (request.areaWidth > 0 && request.areaHeight > 0) {
        // The output may have more pixels than the area has points.
        const auto across = [&](int v) { return int(int64_t(v) * outW / request.areaWidth); };
        const auto down = [&](int v) { return int(int64_t(v) * outH / request.areaHeight); };
        place.x = across(request.placeX);
        place.y = down(request.placeY);
        place.w = across(request.placeX + request.width) - place.x;
        place.h = down(request.placeY + request.height) - place.y;
        if (place.w <= 0 || place.h <= 0)
            return false;
    }
    const bool scaled = place.w != request.width || place.h != request.height;
    const bool covers = place.x == 0 && place.y == 0 && place.w == outW && place.h == outH;
    if (!SDL_RectEquals(&place, &state->place)) {
        state->place = place;
        whole = true;
    }
    if (!state->texture || state->textureWidth != request.width || state->textureHeight != request.height ||
        state->textureFormat != request.format) {
        if (state->texture)
            SDL_DestroyTexture(state->texture);
        Uint32 format =
            request.format == UploadFormat::XRGB8888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
        state->texture =
            SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, request.width, request.height);
        state->textureWidth = request.width;
        state->textureHeight = request.height;
        state->textureFormat = request.format;
        whole = true;
        if (!state->texture)
            return false;
        // Every pixel presented is opaque: a plain copy, never a blend.
        SDL_SetTextureBlendMode(state->texture, SDL_BLENDMODE_NONE);
    }
    int changedTop = request.changedTop, changedBottom = request.changedBottom;
    bool uploaded = false;
    // SDL's software renderer would only copy the texture onto the window's surface, a plain
    // buffer that keeps what it was given: rows written there directly spare that copy.
    SDL_Surface* surface = request.writer && state->softwareRenderer && request.format == UploadFormat::XRGB8888 &&
                                   !scaled
                               ? UnscaledSurface(window, place)
                               : nullptr;
    bool direct = surface != nullptr;
    if (direct) {
        whole = whole || surface->pixels != state->directPixels || !SDL_RectEquals(&place, &state->directPlace);
        if (whole && (place.w != surface->w || place.h != surface->h)) {
            // The bars around the picture: cleared at once, before the rows are written.
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_RenderFlush(renderer);
        }
        // What the surface holds is not known after a failed lock: the texture takes the frame.
        direct = !SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0;
        whole = whole || !direct;
    }
    if (direct) {
        auto* rows =
            static_cast<uint8_t*>(surface->pixels) + size_t(place.y) * size_t(surface->pitch) + size_t(place.x) * 4;
        request.writer->WriteRows(rows, surface->pitch, whole, changedTop, changedBottom);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        state->directPixels = surface->pixels;
        state->directPlace = place;
        state->textureCurrent = false;
    } else {
        state->directPixels = nullptr;
        whole = whole || !state->textureCurrent;
        if (request.writer) {
            // SDL's software renderer keeps a streaming texture as a surface in plain memory: a lock
            // gives its pixels as they were last written, so the rows go there in place of a copy
            // through an upload.
            void* rows = nullptr;
            int pitch = 0;
            if (state->softwareRenderer && SDL_LockTexture(state->texture, nullptr, &rows, &pitch) == 0) {
                request.writer->WriteRows(static_cast<uint8_t*>(rows), pitch, whole, changedTop, changedBottom);
                SDL_UnlockTexture(state->texture);
                uploaded = true;
            } else {
                // What the texture holds is not known after a failed lock.
                whole = whole || state->softwareRenderer;
                request.writer->WriteRows(nullptr, 0, whole, changedTop, changedBottom);
            }
        }
    }
    if (!whole && changedTop >= changedBottom)
        return false; // the window already shows this frame
    if (whole)
        state->wholeTicks = SDL_GetTicks();
    if (!direct) {
        if (!uploaded && whole) {
            SDL_UpdateTexture(state->texture, nullptr, request.pixels, request.pitch);
        } else if (!uploaded) {
            const int top = std::max(0, changedTop);
            const int bottom = std::min(request.height, changedBottom);
            const SDL_Rect rows{0, top, request.width, bottom - top};
            SDL_UpdateTexture(state->texture, &rows,
                              static_cast<const uint8_t*>(request.pixels) + size_t(top) * size_t(request.pitch),
                              request.pitch);
        }
        state->textureCurrent = true;
        // An opaque copy over the whole output needs no clearing: a software renderer's output is
        // plain memory that keeps its contents, so that would only be a wasted pass; the bars
        // beside a fitted picture, and other renderers' output, are cleared every frame as SDL
        // asks.
        if (!covers || !state->softwareRenderer) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
        }
        SDL_RenderCopy(renderer, state->texture, nullptr, &place);
    }
    state->shownBase = request.base;
    if (request.capture) {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        // Read the whole output, bars included, as a screenshot of the window would.
        request.capture->assign(size_t(w) * size_t(h), 0);
        if (w > 0 && h > 0 &&
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, request.capture->data(), w * 4) == 0) {
            *request.captureWidth = w;
            *request.captureHeight = h;
        } else {
            request.capture->clear();
        }
    }
    SDL_RenderPresent(renderer);
    return true;
}

SDL_Renderer* CreateWindowRenderer(void* sdlWindow)
{
    return CreateRenderer(static_cast<SDL_Window*>(sdlWindow));
}

std::string RendererName(void* sdlWindow)
{
    SDL_Renderer* renderer = SDL_GetRenderer(static_cast<SDL_Window*>(sdlWindow));
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "";
}

void SetWindowFullscreen(void* sdlWindow, bool fullscreen)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    const bool now = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (now == fullscreen)
        return;
    ApplyFullscreen(window, fullscreen);
}

void ForgetWindow(void* sdlWindow)
{
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    auto* state = static_cast<WindowState*>(SDL_SetWindowData(window, kStateKey, nullptr));
    if (!state)
        return;
    if (state->texture && state->renderer == SDL_GetRenderer(window))
        SDL_DestroyTexture(state->texture);
    if (state->ownRenderer && state->renderer == SDL_GetRenderer(window))
        SDL_DestroyRenderer(state->renderer);
    // A window still full screen keeps the place it goes back to for the next DirectDraw object.
    if (state->haveWindowed) {
        auto* kept = new WindowState;
        kept->haveWindowed = true;
        kept->windowed = state->windowed;
        SDL_SetWindowData(window, kStateKey, kept);
    }
    delete state;
}

void DropWindowState(void* sdlWindow)
{
    // The renderer and its texture go with the window.
    delete static_cast<WindowState*>(SDL_SetWindowData(static_cast<SDL_Window*>(sdlWindow), kStateKey, nullptr));
}

} // namespace DirectDrawDetail
