/*
 * Translates key codes in both directions between SDL and the Windows virtual-key set. Letters,
 * digits and F1 to F12 are converted by offset arithmetic; other keys go through one table that
 * both directions scan from the top. Several SDL keys can share a virtual key, so a round trip may
 * come back with a different SDL key.
 */
#include "platform/SdlKeys.h"

#include "platform/VirtualKeys.h"

#include <SDL.h>

namespace Orvo::Platform {

namespace {

// Row order matters: the reverse lookup takes the first row with a given virtual key, so left
// modifiers must precede right ones and Return must precede keypad Enter.
struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};

// Keys other than letters, digits and F1..F12, which follow from their codes.
const KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},      {SDLK_TAB, VK_TAB},           {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN},     {SDLK_LSHIFT, VK_SHIFT},      {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},       {SDLK_RCTRL, VK_CONTROL},     {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},           {SDLK_PAUSE, VK_PAUSE},       {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},       {SDLK_SPACE, VK_SPACE},       {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},       {SDLK_END, VK_END},           {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},           {SDLK_UP, VK_UP},             {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},           {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT},
    {SDLK_DELETE, VK_DELETE},       {SDLK_LGUI, VK_LWIN},         {SDLK_RGUI, VK_RWIN},
    {SDLK_APPLICATION, VK_APPS},    {SDLK_KP_0, VK_NUMPAD0},      {SDLK_KP_1, VK_NUMPAD0 + 1},
    {SDLK_KP_2, VK_NUMPAD0 + 2},    {SDLK_KP_3, VK_NUMPAD0 + 3},  {SDLK_KP_4, VK_NUMPAD0 + 4},
    {SDLK_KP_5, VK_NUMPAD0 + 5},    {SDLK_KP_6, VK_NUMPAD0 + 6},  {SDLK_KP_7, VK_NUMPAD0 + 7},
    {SDLK_KP_8, VK_NUMPAD0 + 8},    {SDLK_KP_9, VK_NUMPAD0 + 9},  {SDLK_KP_MULTIPLY, VK_MULTIPLY},
    {SDLK_KP_PLUS, VK_ADD},         {SDLK_KP_MINUS, VK_SUBTRACT}, {SDLK_KP_PERIOD, VK_DECIMAL},
    {SDLK_KP_DIVIDE, VK_DIVIDE},    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_SEMICOLON, VK_OEM_1},     {SDLK_EQUALS, VK_OEM_PLUS},   {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},     {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},     {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6},  {SDLK_QUOTE, VK_OEM_7},
};

} // namespace

int VirtualKeyFromSdlKey(int32_t sdlKey)
{
    // Offsets work because both sets keep these runs contiguous: SDLK_c is 2 past SDLK_a and gives
    // 'A' + 2, which is 'C'.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
        return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
        return '0' + (sdlKey - SDLK_0);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
        return VK_F1 + (sdlKey - SDLK_F1);
    for (const KeyPair& k : kKeys) {
        if (k.sdl == sdlKey)
            return k.vk;
    }
    return 0;
}

int32_t SdlKeyFromVirtualKey(int vk)
{
    // Only capitals count as letters here: lowercase 'a' is 0x61, the code of VK_NUMPAD0 + 1, and
    // so must reach the table.
    if (vk >= 'A' && vk <= 'Z')
        return SDLK_a + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return SDLK_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12)
        return SDLK_F1 + (vk - VK_F1);
    for (const KeyPair& k : kKeys) {
        if (k.vk == vk)
            return k.sdl;
    }
    return 0;
}

int VirtualKeyFromSdlKeyName(const char* name)
{
    if (!name)
        return 0;
    // SDL answers SDLK_UNKNOWN for a name it doesn't know; "Right Shift" resolves to SDLK_RSHIFT
    // and then to VK_SHIFT.
    const SDL_Keycode key = SDL_GetKeyFromName(name);
    return key == SDLK_UNKNOWN ? 0 : VirtualKeyFromSdlKey(key);
}

} // namespace Orvo::Platform
