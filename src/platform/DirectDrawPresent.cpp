// The only part of the DirectDraw stand-in that touches SDL: showing a presented frame.
#include <SDL.h>

#include "platform/DirectDrawInternal.h"

namespace DirectDrawDetail {

namespace {

const char* const kStateKey = "orvo.ddraw.present";

// Kept on the window itself, so a window made at the address of a destroyed one starts afresh.
struct WindowState {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    UploadFormat textureFormat = UploadFormat::ARGB8888;
    bool fullscreen = false;
    int windowedWidth = 0;
    int windowedHeight = 0;
};

} // namespace

void PresentToWindow(const PresentRequest& request)
{
    auto* window = static_cast<SDL_Window*>(request.window);
    auto* state = static_cast<WindowState*>(SDL_GetWindowData(window, kStateKey));
    if (!state) {
        state = new WindowState;
        SDL_SetWindowData(window, kStateKey, state);
    }
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer)
        return;
    if (renderer != state->renderer) {
        // The old texture went with the old renderer.
        state->renderer = renderer;
        state->texture = nullptr;
    }
    // No real mode switch: full screen is the desktop with the mode as the logical size.
    if (request.fullscreen != state->fullscreen) {
        SDL_SetWindowFullscreen(window, request.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        state->fullscreen = request.fullscreen;
        state->windowedWidth = 0;
    }
    if (!request.fullscreen &&
        (state->windowedWidth != request.width || state->windowedHeight != request.height)) {
        SDL_SetWindowSize(window, request.width, request.height);
        state->windowedWidth = request.width;
        state->windowedHeight = request.height;
    }
    SDL_RenderSetLogicalSize(renderer, request.width, request.height);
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
        if (!state->texture)
            return;
    }
    SDL_UpdateTexture(state->texture, nullptr, request.pixels, request.pitch);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, state->texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

} // namespace DirectDrawDetail
