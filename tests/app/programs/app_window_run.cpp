// Runs an application on a real window: a synthetic click and Alt+F4 go through the window
// procedure, the pump and the fixed-step loop; the run ends through the close and writes its
// settings. Exits 0 when all of that happened.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/OrvoAppBase.h"
#include "app/SettingsStore.h"
#include "platform/InputEvent.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

#include "NullDisplay.h"

namespace {

class InputLog : public Orvo::AppWidgetTree {
public:
    std::vector<std::string> mEvents;
    int mUpdates = 0;
    std::function<void()> mAfterTwentyUpdates;
    bool UpdateTick() override
    {
        if (++mUpdates == 20 && mAfterTwentyUpdates)
            mAfterTwentyUpdates();
        return false;
    }
    void MouseDown(int x, int y, int clicks) override { Add("down", x, y, clicks); }
    void MouseUp(int x, int y, int clicks) override { Add("up", x, y, clicks); }

private:
    void Add(const char* what, int x, int y, int clicks)
    {
        mEvents.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                          std::to_string(clicks));
    }
};

class WindowRunApp : public Orvo::OrvoAppBase {
public:
    InputLog* mLog = new InputLog();
    WindowRunApp()
    {
        mProductName = "AppWindowRun";
        mRegistryKey = "Quorvane\\AppWindowRun";
        mTitle = "Application window check";
        mWidth = 320;
        mHeight = 240;
        mSkipCommandLine = true;
        mDisplayFactory = [](Orvo::OrvoAppBase*) { return new NullDisplay(); };
        SetWidgetManager(mLog);
    }
};

int Fail(const std::string& why)
{
    std::fprintf(stderr, "app_window_run: %s\n", why.c_str());
    return 1;
}

} // namespace

int main()
{
    using namespace Orvo::Platform;
    if (!Startup(BackendKind::Auto))
        return Fail("no back end");
    std::string events;
    std::string settingsPath;
    {
        WindowRunApp app;
        settingsPath = app.GetSettingsPath();
        std::filesystem::create_directories(std::filesystem::path(settingsPath).parent_path());
        app.Init();
        if (!app.mHWnd)
            return Fail("no main window");
        const InputEvent click[] = {
            InputEvent::At(InputKind::MouseMove, 40, 30),
            InputEvent::At(InputKind::MouseDown, 40, 30, 1),
            InputEvent::At(InputKind::MouseUp, 40, 30, 1),
        };
        for (const InputEvent& e : click)
            if (!InjectInput(app.mHWnd, e))
                return Fail("input not accepted");
        // The pointer has moved on before the loop handles the queued click: the click still
        // lands where it was made, in the window as full screen.
        POINT later{200, 150};
        ClientToScreen(app.mHWnd, &later);
        SetCursorPos(later.x, later.y);
        // Alt+F4 once the loop has been running for a while.
        HWND window = app.mHWnd;
        app.mLog->mAfterTwentyUpdates = [window] {
            for (int key : {VK_MENU, VK_F4})
                InjectInput(window, InputEvent::Key(InputKind::KeyDown, key));
            for (int key : {VK_F4, VK_MENU})
                InjectInput(window, InputEvent::Key(InputKind::KeyUp, key));
        };
        app.Start();
        for (const std::string& e : app.mLog->mEvents)
            events += e + ";";
        if (!app.mShutdown)
            return Fail("the loop ended without a shutdown");
        if (app.mLog->mUpdates < 20)
            return Fail("the loop stopped after " + std::to_string(app.mLog->mUpdates) + " updates");
    }
    if (events != "down 40,30 1;up 40,30 1;")
        return Fail("the click arrived as '" + events + "'");
    Orvo::SettingsStore store;
    if (!store.Load(settingsPath) || store.Get("InProgress") != "0")
        return Fail("settings not written at shutdown");
    Shutdown();
    std::printf("app_window_run: ok\n");
    return 0;
}
