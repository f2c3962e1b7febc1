#include "platform/MessageBox.h"

#include "platform/Cp1252.h"
#include "platform/PlatformState.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace {

std::mutex gLogMutex;
std::deque<int> gScripted;
std::vector<Orvo::Platform::MessageBoxRecord> gLog;

int FirstButton(UINT flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

std::string Narrow(const wchar_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(static_cast<unsigned char>(*text));
    return out;
}

} // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags)
{
    using namespace Orvo::Platform;
    const std::string t = text ? text : "";
    const std::string c = caption ? caption : "Error";
    std::fprintf(stderr, "[message box] %s: %s\n", Utf8FromCp1252(c).c_str(), Utf8FromCp1252(t).c_str());
    Detail::Backend& backend = Detail::GetBackend();
    int answer = 0;
    if (backend.IsHeadless()) {
        std::lock_guard<std::mutex> lock(gLogMutex);
        if (!gScripted.empty()) {
            answer = gScripted.front();
            gScripted.pop_front();
        } else {
            answer = FirstButton(flags);
        }
    } else {
        answer = backend.ShowMessageBox(owner, t, c, flags);
    }
    std::lock_guard<std::mutex> lock(gLogMutex);
    gLog.push_back({t, c, flags, answer});
    return answer;
}

int MessageBoxW(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags)
{
    const std::string t = Narrow(text);
    const std::string c = caption ? Narrow(caption) : std::string("Error");
    return MessageBoxA(owner, t.c_str(), c.c_str(), flags);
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
