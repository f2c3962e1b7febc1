// Message boxes and the clipboard.
//
// On the SDL back end a message box is SDL's; headless, the answers are scripted by the test
// (or the first button is taken). Every box's caption and text go to standard error and into a
// log that tests can read. Texts are Windows-1252.
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <vector>

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_APPLMODAL = 0x0;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDRETRY = 4;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The button chosen; 0 when no box could be shown.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags);
// Wide texts are shown whole, whatever their characters (UTF-16 pairs joined); the log keeps
// them as UTF-8.
int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);

namespace Orvo::Platform {

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT flags = 0;
    int answer = 0;
};

// Headless: answers for the next boxes, in order. Once they are used up each box takes its
// first button (OK or Yes), and a Retry/Cancel box Cancel.
void ScriptMessageBoxAnswer(int answer);
// Every box shown since the last call, oldest first.
std::vector<MessageBoxRecord> TakeMessageBoxLog();

// Windows-1252 text; characters the desktop has that Windows-1252 lacks read back as '?'.
bool SetClipboardText(const std::string& text);
// "" when the clipboard holds no text.
std::string GetClipboardText();

} // namespace Orvo::Platform
