// Start and end of the platform layer and the choice of back end.
//
// SDL2 gives a real window, keyboard, mouse, clipboard and message boxes. Headless needs no
// display: input is injected, message-box answers and clipboard text are scripted and the clock
// is virtual. Without an explicit Startup the first use picks one: headless when ORVO_HEADLESS
// is set (not "0"), else SDL. When SDL cannot open its video system the program is told so on
// stderr, the headless back end stands in, and the display (DirectDrawCreate) refuses to start.
#pragma once

#include <cstdint>
#include <string>

namespace Orvo::Platform {

enum class BackendKind { Auto, Sdl, Headless };

// Starts the chosen back end; false when SDL was asked for and cannot start. Calling it again
// while a back end runs returns whether that one is of the asked kind (Auto always matches).
bool Startup(BackendKind kind = BackendKind::Auto);
// Destroys every window, empties every queue and timer and ends the back end, so that a
// later Startup begins afresh.
void Shutdown();
bool IsHeadless();
// Whether the environment asks for the headless back end: ORVO_HEADLESS set, not empty, not "0".
// Every stand-in reads its headless default through this, so they all agree.
bool HeadlessRequested();
// The screen the headless back end reports, 1920 x 1080 until set; kept across restarts.
void SetHeadlessDesktopSize(int width, int height);
// The touch screens the headless back end reports, none until set; kept across restarts.
void SetHeadlessTouchScreens(int count);
// The pixel layout of the screen the windows show on: bits per pixel and the red, green and blue
// masks. False when the back end cannot tell (headless).
bool DesktopPixelFormat(int& bits, uint32_t& red, uint32_t& green, uint32_t& blue);
// Why there is no display to run on, "" when there is one (or headless running was asked for).
std::string NoDisplayReason();

} // namespace Orvo::Platform
