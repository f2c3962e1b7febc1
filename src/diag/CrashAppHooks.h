// The application operations the crash catcher calls, each with the plain stand-in used while
// the application object does not offer it: the crash path must work with any application.
#pragma once

#include "app/Buffer.h"
#include "app/OrvoAppBase.h"
#include "platform/MessageBox.h"

#include <fstream>
#include <iterator>
#include <string>

namespace Orvo::CrashHooks {

template <typename App>
auto CopyToClipboard(App* app, const std::string& text, int) -> decltype(app->CopyToClipboard(text), void())
{
    app->CopyToClipboard(text);
}

template <typename App>
void CopyToClipboard(App* app, const std::string& text, long)
{
    // A demo being played back must not see the clipboard change.
    if (!app->mPlayingDemo)
        Platform::SetClipboardText(text);
}

// Ends a demo recording with a padding record and writes its file.
template <typename App>
auto CloseDemoRecording(App* app, int)
    -> decltype(app->WriteDemoRecordPrefix(), app->mDemoBuffer.WriteNumBits(0, 1), app->WriteDemoFile(), void())
{
    app->WriteDemoRecordPrefix();
    app->mDemoBuffer.WriteNumBits(0, 1);
    app->mDemoBuffer.WriteNumBits(31, 5);
    app->WriteDemoFile();
}

template <typename App>
void CloseDemoRecording(App*, long)
{
}

template <typename App>
auto GetCrashReportDemoFile(App* app, int) -> decltype(std::string(app->GetCrashReportDemoFile()))
{
    return app->GetCrashReportDemoFile();
}

template <typename App>
std::string GetCrashReportDemoFile(App*, long)
{
    return std::string();
}

template <typename App>
auto ReadFileToBuffer(App* app, const std::string& path, Buffer& buffer, int)
    -> decltype(bool(app->ReadFileToBuffer(path, buffer, true)))
{
    return app->ReadFileToBuffer(path, buffer, true);
}

template <typename App>
bool ReadFileToBuffer(App*, const std::string& path, Buffer& buffer, long)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    buffer.SetData(bytes);
    return true;
}

} // namespace Orvo::CrashHooks
