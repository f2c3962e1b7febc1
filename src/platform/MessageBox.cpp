#include "platform/MessageBox.h"

#include "platform/Cp1252.h"
#include "platform/PlatformState.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>

namespace {

std::mutex gLogMutex;
std::deque<int> gScripted;
std::vector<Orvo::Platform::MessageBoxRecord> gLog;

// The answer of a box nobody can see: its first button, except that Retry is not taken: retrying
// what just failed, with no one to stop it, could go on for ever.
int UnseenAnswer(UINT flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

// Wide text as UTF-8: each unit a code point, or a UTF-16 surrogate pair joined into one; a lone
// surrogate becomes U+FFFD.
std::string Utf8FromWide(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text) {
        uint32_t c = uint32_t(*text);
        if (c >= 0xD800 && c <= 0xDBFF && uint32_t(text[1]) >= 0xDC00 && uint32_t(text[1]) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[1]) - 0xDC00);
            ++text;
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Both forms end here with UTF-8 texts; the log keeps the texts as the caller gave them.
int ShowBox(HWND owner, const std::string& text8, const std::string& caption8, const std::string& logText,
            const std::string& logCaption, UINT flags)
{
    using namespace Orvo::Platform;
    std::fprintf(stderr, "[message box] %s: %s\n", caption8.c_str(), text8.c_str());
    Detail::Backend& backend = Detail::GetBackend();
    int answer = 0;
    if (backend.IsHeadless()) {
        std::lock_guard<std::mutex> lock(gLogMutex);
        if (!gScripted.empty()) {
            answer = gScripted.front();
            gScripted.pop_front();
        } else {
            answer = UnseenAnswer(flags);
        }
    } else {
        answer = backend.ShowMessageBox(owner, text8, caption8, flags);
    }
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back({logText, logCaption, flags, answer});
    return answer;
}

} // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags)
{
    using namespace Orvo::Platform;
    const std::string t = text ? text : "";
    const std::string c = caption ? caption : "Error";
    return ShowBox(owner, Utf8FromCp1252(t), Utf8FromCp1252(c), t, c, flags);
}

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags)
{
    const std::string t = Utf8FromWide(text);
    const std::string c = caption ? Utf8FromWide(caption) : std::string("Error");
    return ShowBox(owner, t, c, t, c, flags);
}

namespace Orvo::Platform {

void ScriptMessageBoxAnswer(int answer)
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    gScripted.push_back(answer);
}

std::vector<MessageBoxRecord> TakeMessageBoxLog()
{
    std::lock_guard<std::mutex> lock(gLogMutex);
    std::vector<MessageBoxRecord> out;
    out.swap(gLog);
    return out;
}

bool SetClipboardText(const std::string& text)
{
    return Detail::GetBackend().SetClipboardText(Utf8FromCp1252(text));
}

std::string GetClipboardText()
{
    std::string utf8;
    if (!Detail::GetBackend().GetClipboardText(utf8))
        return "";
    return Cp1252FromUtf8(utf8, '?');
}

} // namespace Orvo::Platform
