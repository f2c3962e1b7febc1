// A display that draws nothing, for programs that test the window and its input, not pictures.
#pragma once

#include <string>

#include "app/AppDisplay.h"

class NullDisplay : public Orvo::AppDisplay {
public:
    int Init(void*, bool) override { return ResultOk; }
    bool Redraw(const Orvo::AppRect*) override { return true; }
    Orvo::Image* GetScreenImage() override { return nullptr; }
    std::string ResultToString(int result) override { return std::to_string(result); }
    std::string GetErrorText() override { return ""; }
    int GetWidth() override { return 320; }
    int GetHeight() override { return 240; }
    int GetWindowWidth() override { return 320; }
    int GetWindowHeight() override { return 240; }
};
