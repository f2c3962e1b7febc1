/*
 * The test plays a list of monitor power levels to PollMonitorPower and checks what the active
 * window is asked and whether the monitor is switched back on. ScriptedPower stands in for the
 * desktop, and PowerProc records each request in gAsked and refuses it when gRefuse is set. The
 * level last seen is kept from one poll to the next, so the readings form one story and cannot be
 * reordered freely.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/DesktopSaver.h"
#include "platform/Platform.h"
#include "platform/Window.h"

namespace MonitorPowerTest {

namespace {

using Orvo::Platform::Detail::MonitorPowerControl;

struct Asked {
    WPARAM command;
    LPARAM level;
};
std::vector<Asked> gAsked;
bool gRefuse = false;

// Refusing means returning 0 without passing the command on to DefWindowProcA.
LRESULT PowerProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_SYSCOMMAND) {
        // The low four bits of a system command are used by the system itself, so they are masked
        // off before comparing.
        gAsked.push_back({w & 0xFFF0, l});
        if (gRefuse)
            return 0;
    }
    return DefWindowProcA(hwnd, message, w, l);
}

// The desktop's power levels as a script, one per reading.
class ScriptedPower : public MonitorPowerControl {
public:
    int mLevel = 0;
    bool mReadable = true;
    int mForcedOn = 0;
    // Hands out the level even when it reports failure, so the caller has to go by the return
    // value.
    bool ReadLevel(int& level) override
    {
        level = mLevel;
        return mReadable;
    }
    // Also sets the level to 0, so a reading taken afterwards finds the monitor on.
    void ForceOn() override
    {
        ++mForcedOn;
        mLevel = 0;
    }
};

TEST(MonitorPower, TheActiveWindowIsAskedWhenTheMonitorPowersDownAndARefusalPowersItOn)
{
    // Ends whatever an earlier test left running, so that Startup begins afresh with the headless
    // backend.
    Orvo::Platform::Shutdown();
    ASSERT_TRUE(Orvo::Platform::Startup(Orvo::Platform::BackendKind::Headless));
    WNDCLASSA wc;
    wc.lpfnWndProc = &PowerProc;
    wc.lpszClassName = "PowerWindow";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND hwnd = CreateWindowExA(0, "PowerWindow", "power", WS_POPUP, 0, 0, 320, 200, nullptr);
    ASSERT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    ASSERT_EQ(GetActiveWindow(), hwnd);

    // Levels 1 and 2 both reach the window as 1, and level 3 as 2. A question is expected only on
    // going from on to a lower level: the step from 1 to 3 while already down asks nothing.
    struct Reading {
        const char* what;
        int level;
        bool readable;
        bool refuse;
        std::vector<LPARAM> asked; // SC_MONITORPOWER levels the window is asked about
        bool forcedOn;
    } readings[] = {
        {"on", 0, true, false, {}, false},
        {"off, refused", 3, true, true, {2}, true},
        {"on again after the refusal", 0, true, false, {}, false},
        {"standby, let through", 1, true, false, {1}, false},
        {"still standby: asked only once", 1, true, false, {}, false},
        {"deeper while down", 3, true, false, {}, false},
        {"unreadable", 0, false, false, {}, false},
        {"on", 0, true, false, {}, false},
        {"suspend, let through", 2, true, false, {1}, false},
    };
    ScriptedPower power;
    // Lives outside the loop because PollMonitorPower compares against it; reset for each row,
    // "still standby" would ask again.
    int last = 0;
    for (const Reading& r : readings) {
        SCOPED_TRACE(r.what);
        power.mLevel = r.level;
        power.mReadable = r.readable;
        // Cleared for each row along with gAsked, so both checks see the effects of a single poll.
        power.mForcedOn = 0;
        gRefuse = r.refuse;
        gAsked.clear();
        Orvo::Platform::Detail::PollMonitorPower(power, last);
        std::vector<LPARAM> levels;
        for (const Asked& a : gAsked) {
            EXPECT_EQ(a.command, SC_MONITORPOWER);
            levels.push_back(a.level);
        }
        EXPECT_EQ(levels, r.asked);
        EXPECT_EQ(power.mForcedOn, r.forcedOn ? 1 : 0);
    }
    DestroyWindow(hwnd);
    Orvo::Platform::Shutdown();
}

} // namespace

}  // namespace MonitorPowerTest
