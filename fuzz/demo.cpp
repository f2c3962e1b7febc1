// Reads untrusted bytes as a demo file and plays its record stream into an application with an
// empty widget tree, calling the demo-synchronised services along the way so that their records
// are taken too.
#include "app/Buffer.h"
#include "app/OrvoAppBase.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = (Orvo::Platform::Startup(Orvo::Platform::BackendKind::Headless), true);
    (void)started;
    Orvo::OrvoAppBase app;
    std::string error;
    if (!app.ParseDemoFile(data, size > (1 << 20) ? (1 << 20) : size, error))
        return 0;
    app.mPlayingDemo = true;
    app.mLoaded = true;
    app.mDemoLoadingCompleted = true;
    app.ReadDemoScreenMode();
    int refused = 0;
    for (int step = 0; step < 5000 && refused < 3 && !app.mShutdown; ++step) {
        app.PlayDemoInput();
        if (!app.TryUpdateFrame()) {
            ++refused;
            continue;
        }
        refused = 0;
        Orvo::Buffer buffer;
        switch (app.mUpdateCount % 5) {
        case 0: app.ReadFileToBuffer("fuzz-none.txt", buffer, false); break;
        case 1: app.GetClipboardText(); break;
        case 2: app.FileExists("fuzz-none.txt"); break;
        case 3: {
            int value = 0;
            app.DemoSyncInt(value);
            break;
        }
        default: app.DemoSyncBuffer(buffer); break;
        }
    }
    app.mPlayingDemo = false;
    return 0;
}
