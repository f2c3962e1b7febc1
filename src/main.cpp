// The program entry: one game application, started, run to its end and deleted.
#include "diag/CrashReport.h"
#include "game/shell/GameApp.h"

int main()
{
    // The crash catcher installs itself before this entry runs, once its file is linked in.
    (void)&Orvo::CrashExceptionFilter;
    GameApp* app = new GameApp();
    app->Init();
    app->Start();
    const bool failed = app->mLoadingFailed;
    delete app;
    return failed ? 1 : 0;
}
