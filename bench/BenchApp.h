// A headless application on the real display, image library and software 3D device, started
// from the sample game's data folder, for benchmarks that go through the game's own loaders
// and drawing.
#pragma once

#include "app/OrvoAppBase.h"
#include "platform/DirectDraw.h"
#include "platform/Platform.h"
#include "platform/Window.h"
#include "widgets/AppServices.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace OrvoBench {

class BenchApp : public Orvo::OrvoAppBase {
public:
    BenchApp(int width, int height)
    {
        mProductName = "BenchApp";
        mRegistryKey = "Quorvane\\BenchApp";
        mWidth = width;
        mHeight = height;
        mSkipCommandLine = true;
        Orvo::InstallAppServices(this);
    }
    void Shutdown() override
    {
        mUserChanged3D = false;
        OrvoAppBase::Shutdown();
    }
};

// Headless platform, a throwaway user folder and the sample data as the working folder.
// Returns false (with a message) when the sample data is not where the build says.
inline bool StartHeadless(const std::string& dataDir)
{
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "orvo-bench-home";
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("ORVO_HEADLESS", "1", 1);
    if (!std::filesystem::exists(dataDir + "/Data")) {
        std::fprintf(stderr, "no sample data in %s\n", dataDir.c_str());
        return false;
    }
    std::filesystem::current_path(dataDir);
    DirectDrawResetConfig();
    if (!Orvo::Platform::Startup(Orvo::Platform::BackendKind::Headless))
        return false;
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &Orvo::OrvoAppBase::AppWindowProc;
    windowClass.lpszClassName = "MainWindow";
    RegisterClassA(&windowClass);
    return true;
}

} // namespace OrvoBench
