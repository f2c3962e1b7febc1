#include "diag/CrashWindows.h"

#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "diag/CrashReport.h"
#include "diag/CrashTextBox.h"
#include "diag/CrashUpload.h"
#include "diag/DebugOutput.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "platform/Clock.h"
#include "platform/CrashWindow.h"
#include "platform/MessageBox.h"
#include "platform/Threads.h"
#include "widgets/ButtonListener.h"
#include "widgets/ButtonWidget.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/WidgetManager.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace Orvo {

namespace {

constexpr size_t kMaxUserText = 8191;
constexpr int kFirstButton = 1;
constexpr int kSecondButton = 2;
constexpr int kClosed = -1;
const Color kButtonFace(212, 208, 200);

void StartUploadThread()
{
    // The thread only builds the request and hands it over; the transfer's worker sends it.
    Platform::StartThread(UploadCrashReport).detach();
}

// The host comes from the game's settings when nothing set it; empty (the default) sends nothing.
void ReadReportHostSetting()
{
    if (CrashReportSettings::mReportHost.empty() && gOrvoAppBase) {
        std::string host;
        if (gOrvoAppBase->RegistryReadString(kCrashReportHostSetting, host))
            CrashReportSettings::mReportHost = Trim(host);
    }
}

// One crash window: the project's widgets drawn into a picture of the window's client size,
// shown in a desktop window of its own. Without a desktop the picture is still drawn.
class CrashDialog : public ButtonListener {
public:
    CrashDialog(const std::string& title, int x, int y, int width, int height)
        : mManager(&mHost), mWidth(width), mHeight(height)
    {
        mImage.Create(width, height);
        mManager.mWidth = width;
        mManager.mHeight = height;
        mWindow = Platform::OpenCrashWindow(title, x, y, width, height);
    }
    ~CrashDialog() override
    {
        mManager.RemoveAllWidgets(false, false);
    }

    bool HasWindow() const { return mWindow != nullptr; }

    Font* MakeFont(const char* face, int points, bool bold)
    {
        mFonts.push_back(std::make_unique<SysFont>(face, points, bold));
        return mFonts.back().get();
    }

    ButtonWidget* AddButton(int id, const std::string& label, int x, int y, int w, int h, Font* font, bool disabled)
    {
        auto button = std::make_unique<ButtonWidget>(id, this);
        button->mLabel = label;
        // The button owns its font.
        button->mFont = font ? font->Duplicate() : nullptr;
        button->Resize(x, y, w, h);
        button->SetDisabled(disabled);
        if (disabled)
            button->SetColor(ButtonWidget::COLOR_LABEL, Color(128, 128, 128));
        ButtonWidget* raw = button.get();
        mManager.AddWidget(raw);
        mWidgets.push_back(std::move(button));
        return raw;
    }

    CrashTextBox* AddText(const std::string& text, int x, int y, int w, int h, Font* font, bool readOnly, bool framed)
    {
        ScrollbarWidget* scrollbar = nullptr;
        int boxWidth = w;
        if (framed) {
            auto bar = std::make_unique<ScrollbarWidget>(0, nullptr);
            boxWidth = w - kScrollbarWidth;
            scrollbar = bar.get();
            mManager.AddWidget(scrollbar);
            mWidgets.push_back(std::move(bar));
        }
        auto box = std::make_unique<CrashTextBox>(font, scrollbar, readOnly, framed);
        CrashTextBox* raw = box.get();
        if (scrollbar) {
            scrollbar->mListener = raw;
            scrollbar->ResizeWithButtons(x + boxWidth, y, kScrollbarWidth, h);
        }
        box->Resize(x, y, boxWidth, h);
        box->SetText(text);
        mManager.AddWidget(raw);
        mWidgets.push_back(std::move(box));
        return raw;
    }

    void Focus(Widget* w) { mManager.SetFocus(w); }

    void Show(bool visible)
    {
        if (mWindow) {
            if (visible)
                Render();
            mWindow->Show(visible);
        }
    }

    // The window's picture as it is drawn now.
    MemoryImage& Render()
    {
        Graphics g(&mImage);
        g.SetColor(kButtonFace);
        g.FillRect(0, 0, mWidth, mHeight);
        mManager.DrawAllTo(&g);
        if (mWindow)
            mWindow->Present(mImage.GetBits(), mWidth, mHeight);
        return mImage;
    }

    // Serves the window for at most waitMs: the button clicked, kClosed for the close box, or 0.
    int Pump(int waitMs)
    {
        mClicked = 0;
        Platform::CrashWindowEvent e;
        bool any = false;
        while (mClicked == 0 && mWindow && mWindow->NextEvent(e, any ? 0 : waitMs)) {
            any = true;
            switch (e.mKind) {
            case Platform::CrashWindowEvent::Close: return kClosed;
            case Platform::CrashWindowEvent::MouseMove:
                mMouseX = e.mX;
                mMouseY = e.mY;
                mManager.MouseMove(e.mX, e.mY);
                break;
            case Platform::CrashWindowEvent::Wheel:
                // The report box takes no focus, so the wheel goes to the widget under the mouse.
                if (Widget* under = mManager.GetWidgetAt(mMouseX, mMouseY))
                    under->MouseWheel(e.mClicks);
                break;
            case Platform::CrashWindowEvent::MouseDown:
                mManager.MouseDown(e.mX, e.mY, ClickCount(e));
                // The manager marks the pressed widget as under the mouse only while dragging;
                // a drag of no distance does that, so a click without a move first still counts.
                mManager.MouseDrag(e.mX, e.mY);
                break;
            case Platform::CrashWindowEvent::MouseUp: mManager.MouseUp(e.mX, e.mY, ClickCount(e)); break;
            case Platform::CrashWindowEvent::KeyDown: mManager.KeyDown(e.mKey); break;
            case Platform::CrashWindowEvent::KeyUp: mManager.KeyUp(e.mKey); break;
            case Platform::CrashWindowEvent::Char: mManager.KeyChar(e.mChar); break;
            default: break;
            }
        }
        if (any)
            Render();
        else if (!mWindow)
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        return mClicked;
    }

    void OnButtonClick(int id) override { mClicked = id; }

private:
    static constexpr int kScrollbarWidth = 16;

    static int ClickCount(const Platform::CrashWindowEvent& e)
    {
        if (e.mButton == 3)
            return -1;
        if (e.mButton == 2)
            return 3;
        return e.mClicks > 1 ? 2 : 1;
    }

    // The crash windows ask nothing of the application: the defaults answer.
    WidgetHost mHost;
    WidgetManager mManager;
    int mWidth;
    int mHeight;
    MemoryImage mImage;
    std::unique_ptr<Platform::CrashWindow> mWindow;
    std::vector<std::unique_ptr<Font>> mFonts;
    std::vector<std::unique_ptr<Widget>> mWidgets;
    int mClicked = 0;
    int mMouseX = 0;
    int mMouseY = 0;
};

// What the failure box says: a server that answered, but not with success, is no failure to
// connect, so its own answer is shown.
std::string FailureBoxText(HTTPResult result, const std::string& reason)
{
    if ((result == HTTPResult::HTTPError || result == HTTPResult::NotFound) && !reason.empty())
        return "The server did not take the report: " + reason + ".";
    return WideToNarrow(CrashReportSettings::mConnectFailedText);
}

// After a failed upload: true for Retry. With a desktop the question is a window drawn like the
// others (a message box of the desktop's own may not be there to show); without, a message box.
bool AskToRetry(bool windowed, const std::string& text)
{
    if (windowed) {
        CrashDialog box("Connection Failed", 88, 88, 280, 96);
        if (box.HasWindow()) {
            Font* font = box.MakeFont("Tahoma", 8, false);
            box.AddText(text, 16, 20, 248, 32, font, true, false);
            box.AddButton(kFirstButton, "Retry", 96, 62, 80, 24, font, false);
            box.AddButton(kSecondButton, "Cancel", 184, 62, 80, 24, font, false);
            box.Show(true);
            for (;;) {
                const int clicked = box.Pump(100);
                if (clicked == kFirstButton)
                    return true;
                if (clicked == kSecondButton || clicked == kClosed)
                    return false;
            }
        }
    }
    return MessageBoxA(nullptr, text.c_str(), "Connection Failed", MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY;
}

// Polls the upload until it ends: Done or Aborted close the windows; a failure is offered again
// (Retry) or given up (Cancel). tick runs every 20 ms while the upload is under way.
template <typename Tick>
void WatchUpload(Tick tick, bool windowed)
{
    HTTPTransfer& transfer = CrashReportSettings::mUploadTransfer;
    while (!CrashReportSettings::mWindowDone) {
        tick();
        // The upload thread may not have handed over its request yet: the transfer then still
        // reads NotStarted, which is waited out like InProgress.
        const HTTPResult result = transfer.GetResult();
        if (result == HTTPResult::NotStarted || result == HTTPResult::InProgress)
            continue;
        if (result == HTTPResult::Done || result == HTTPResult::Aborted) {
            CrashReportSettings::mWindowDone = true;
            break;
        }
        const std::string reason = transfer.GetFailureReason();
        OutputDebugPrintf("The crash report was not sent: %s\r\n", reason.c_str());
        transfer.Reset();
        if (AskToRetry(windowed, FailureBoxText(result, reason)))
            StartUploadThread();
        else
            CrashReportSettings::mWindowDone = true;
    }
}

void RunProgressWindow()
{
    CrashDialog progress("Submitting Report", 64, 64, 240, 64);
    Font* bold = progress.MakeFont("Tahoma", 10, true);
    Font* small = progress.MakeFont("Tahoma", 8, false);
    CrashTextBox* line = progress.AddText("Please Wait", 24, 10, 224, 24, bold, true, false);
    progress.AddButton(kSecondButton, "Abort", 72, 36, 96, 22, small, false);
    progress.Show(true);
    StartUploadThread();
    auto lastTick = std::chrono::steady_clock::now();
    bool abortAsked = false;
    WatchUpload(
        [&] {
            const int clicked = progress.Pump(20);
            // Abort and the close box only ask the transfer to stop; the window goes when it has.
            // Asked again at every tick: an abort before the upload thread has handed over its
            // request would otherwise be cleared by the transfer's start.
            if (clicked == kSecondButton || clicked == kClosed)
                abortAsked = true;
            if (abortAsked)
                CrashReportSettings::mUploadTransfer.Abort();
            const auto now = std::chrono::steady_clock::now();
            if (now - lastTick >= std::chrono::seconds(1)) {
                lastTick = now;
                ++CrashReportSettings::mTickCount;
                std::string text = "Please Wait";
                for (int i = 0; i < CrashReportSettings::mTickCount % 10; ++i)
                    text += " .";
                line->SetText(text);
                progress.Render();
            }
        },
        progress.HasWindow());
    progress.Show(false);
}

// Headless: the scripted answers of message boxes stand for the buttons, and the description is
// whatever mUserText already holds.
void RunScriptedWindows(bool canSend, const std::string& reportText)
{
    const std::string text = WideToNarrow(CrashReportSettings::mHeaderText) + "\r\n\r\n" + reportText;
    const int answer = MessageBoxA(nullptr, text.c_str(), "Fatal Error!", (canSend ? MB_OKCANCEL : MB_OK) | MB_ICONERROR);
    if (canSend && answer == IDOK)
        ShowSubmitInfoWindow();
    CrashReportSettings::mWindowDone = true;
}

} // namespace

const char* const kCrashReportHostSetting = "CrashReportHost";

void ShowCrashWindow(const std::string& errorTitle, const std::string& reportText)
{
    CrashReportSettings::mNoCustomFonts = !Platform::GetSystemVersion().mIsNT;
    CrashReportSettings::mErrorTitle = errorTitle;
    CrashReportSettings::mErrorText = reportText;
    ReadReportHostSetting();

    const bool offered = CrashReportSettings::mAllowSubmit && !CrashReportSettings::mReportHost.empty();
    const bool canSend = offered && gOrvoAppBase != nullptr;

    CrashDialog crash("Fatal Error!", 64, 64, 400, 300);
    if (!crash.HasWindow()) {
        RunScriptedWindows(canSend, reportText);
        return;
    }
    Font* headline = crash.MakeFont("Arial", 9, true);
    Font* fixed = crash.MakeFont("Courier New", 8, false);
    crash.AddText(WideToNarrow(CrashReportSettings::mHeaderText), 8, 8, 384, 84, headline, true, false);
    crash.AddText(reportText, 8, 92, 384, 168, fixed, true, true);
    if (offered) {
        crash.AddButton(kFirstButton, "Send Report", 8, 268, 188, 24, headline, !canSend);
        crash.AddButton(kSecondButton, "Close Now", 204, 268, 188, 24, headline, false);
    } else {
        crash.AddButton(kSecondButton, "Close Now", 8, 268, 384, 24, headline, false);
    }
    crash.Show(true);
    while (!CrashReportSettings::mWindowDone) {
        const int clicked = crash.Pump(100);
        if (clicked == kClosed || clicked == kSecondButton) {
            CrashReportSettings::mWindowDone = true;
        } else if (clicked == kFirstButton && canSend) {
            crash.Show(false);
            ShowSubmitInfoWindow();
        }
    }
}

void ShowSubmitInfoWindow()
{
    CrashDialog details("Error Details", 80, 80, 400, 300);
    if (!details.HasWindow()) {
        const std::string headline = WideToNarrow(CrashReportSettings::mSubmitInfoText);
        const int answer = MessageBoxA(nullptr, headline.c_str(), "Error Details", MB_OKCANCEL | MB_ICONINFORMATION);
        if (answer != IDOK)
            return;
        if (CrashReportSettings::mUserText.size() > kMaxUserText)
            CrashReportSettings::mUserText.resize(kMaxUserText);
        ShowSubmitProgressWindow();
        return;
    }
    Font* headline = details.MakeFont("Arial", 9, true);
    Font* fixed = details.MakeFont("Courier New", 8, false);
    details.AddText(WideToNarrow(CrashReportSettings::mSubmitInfoText), 8, 8, 384, 84, headline, true, false);
    CrashTextBox* box = details.AddText("", 8, 92, 384, 168, fixed, false, true);
    details.AddButton(kFirstButton, "Continue", 8, 268, 188, 24, headline, gOrvoAppBase == nullptr);
    details.AddButton(kSecondButton, "Abort", 204, 268, 188, 24, headline, false);
    details.Focus(box);
    details.Show(true);
    while (!CrashReportSettings::mWindowDone) {
        const int clicked = details.Pump(100);
        if (clicked == kClosed || clicked == kSecondButton) {
            CrashReportSettings::mWindowDone = true;
        } else if (clicked == kFirstButton && gOrvoAppBase) {
            details.Show(false);
            CrashReportSettings::mUserText = box->GetText().substr(0, kMaxUserText);
            ShowSubmitProgressWindow();
        }
    }
}

void ShowSubmitProgressWindow()
{
    RunProgressWindow();
}

} // namespace Orvo
