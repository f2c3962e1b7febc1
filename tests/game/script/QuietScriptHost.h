// A script host for tests that has no locations: a test's host overrides only what it records
// or sets up.
#pragma once

#include "game/script/ScriptHost.h"

#include <string>
#include <vector>

struct QuietScriptHost : ScriptHost {
    void StartTransition() override {}
    void ResetScreens() override {}
    bool HasScreens() const override { return false; }
    bool AddScreen(const std::string&) override { return false; }
    int ScreenCount() const override { return 0; }
    std::vector<ScriptItem>* ScreenItems(int) override { return nullptr; }
    Orvo::QelFile* ScreenScene(int) override { return nullptr; }
    int FindScreenIndex(const std::string&) const override { return -1; }
    int ActiveScreenIndex() const override { return -1; }
};
