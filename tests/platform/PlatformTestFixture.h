// A headless platform with one shown 640 x 480 window at (100, 100) whose queue the tests drain.
#pragma once

#include "platform/InputTranslator.h"
#include "platform/Platform.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace Orvo::Platform {
inline std::ostream& operator<<(std::ostream& os, const TranslatedMessage& m)
{
    return os << "{0x" << std::hex << m.message << ", " << std::dec << m.wParam << ", 0x" << std::hex
              << static_cast<uint32_t>(m.lParam) << std::dec << "}";
}
} // namespace Orvo::Platform

namespace OrvoTest {

class HeadlessWindowTest : public ::testing::Test {
protected:
    static LRESULT CALLBACK_Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
    {
        sDispatched.push_back({message, w, l});
        return DefWindowProcA(hwnd, message, w, l);
    }

    void SetUp() override
    {
        Orvo::Platform::Shutdown();
        ASSERT_TRUE(Orvo::Platform::Startup(Orvo::Platform::BackendKind::Headless));
        sDispatched.clear();
        WNDCLASSA wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &CALLBACK_Proc;
        wc.lpszClassName = "MainWindow";
        ASSERT_TRUE(RegisterClassA(&wc));
        mHwnd = CreateWindowExA(0, "MainWindow", "Test", WS_POPUP, 100, 100, 640, 480, nullptr);
        ASSERT_NE(mHwnd, nullptr);
        ShowWindow(mHwnd, SW_SHOW);
        Drain();
        sDispatched.clear();
    }

    void TearDown() override { Orvo::Platform::Shutdown(); }

    // Every waiting message in order, without dispatching.
    // Every waiting message in order, without dispatching. WM_SETCURSOR's window handle is
    // given as 0 so that expectations need not know it.
    std::vector<Orvo::Platform::TranslatedMessage> Drain()
    {
        std::vector<Orvo::Platform::TranslatedMessage> out;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            EXPECT_EQ(msg.hwnd, mHwnd);
            if (msg.message == WM_SETCURSOR) {
                EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(mHwnd));
                msg.wParam = 0;
            }
            out.push_back({msg.message, msg.wParam, msg.lParam});
        }
        return out;
    }

    HWND mHwnd = nullptr;
    static inline std::vector<Orvo::Platform::TranslatedMessage> sDispatched;
};

} // namespace OrvoTest
