// A test's own per-user folders: settings, profiles and the single-instance lock of the games
// it makes stay apart from those of tests running beside it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

class PrivateUserFolder {
public:
    PrivateUserFolder()
    {
        for (Saved& saved : mSaved) {
            const char* old = std::getenv(saved.name);
            saved.had = old != nullptr;
            saved.value = old ? old : "";
        }
        std::filesystem::create_directories(mDir.File("data"));
        std::filesystem::create_directories(mDir.File("run"));
        setenv("XDG_DATA_HOME", mDir.File("data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", mDir.File("run").c_str(), 1);
    }
    ~PrivateUserFolder()
    {
        for (const Saved& saved : mSaved) {
            if (saved.had)
                setenv(saved.name, saved.value.c_str(), 1);
            else
                unsetenv(saved.name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool had = false;
        std::string value;
    };
    OrvoTest::TempDir mDir;
    Saved mSaved[2] = {{"XDG_DATA_HOME", false, ""}, {"XDG_RUNTIME_DIR", false, ""}};
};
