/*
 * Lets HTTP transfers record into and replay from the application's demo stream, and hands the
 * application the profiler's functions. InstallDiagnostics stores the application pointer in one
 * static adapter and sets or clears both links. Each demo call from a transfer looks the
 * application up again through App(), so once it is gone, queries get fallback answers and writes
 * do nothing.
 */
#include "diag/AppDiagnostics.h"

#include "app/AppProfiler.h"
#include "app/Buffer.h"
#include "app/OrvoAppBase.h"
#include "diag/HTTPTransfer.h"
#include "diag/Profiler.h"

#include <atomic>

namespace Orvo {

namespace {

// The application's demo recording and playback as a transfer sees them.
class AppHTTPDemoStream : public HTTPDemoStream {
public:
    void SetApp(OrvoAppBase* app) { mApp.store(app); }

    bool IsRecordingDemo() override
    {
        OrvoAppBase* app = App();
        return app && app->mRecordingDemo;
    }
    bool IsPlayingDemo() override
    {
        OrvoAppBase* app = App();
        return app && app->mPlayingDemo;
    }
    Buffer& GetDemoBuffer() override
    {
        OrvoAppBase* app = App();
        // Only asked for while a demo runs; the spare keeps a late caller off a dead buffer.
        return app ? app->mDemoBuffer : mSpare;
    }
    void WriteDemoRecordPrefix() override
    {
        if (OrvoAppBase* app = App())
            app->WriteDemoRecordPrefix();
    }
    bool ReadDemoRecordHeader() override
    {
        OrvoAppBase* app = App();
        return app && app->ReadDemoRecordHeader();
    }
    bool IsDemoRecordInput() override
    {
        OrvoAppBase* app = App();
        return !app || app->mDemoIsInputRecord;
    }
    int GetDemoRecordCommand() override
    {
        OrvoAppBase* app = App();
        return app ? app->mDemoCommand : OrvoAppBase::kDemoPadding;
    }
    void SetDemoRecordConsumed() override
    {
        if (OrvoAppBase* app = App())
            app->mDemoNeedsHeader = true;
    }

private:
    // The installed application while it still exists.
    OrvoAppBase* App() const
    {
        // Loaded once, so the pointer tested is the one returned even if SetApp runs meanwhile. It
        // is compared here without being dereferenced.
        OrvoAppBase* app = mApp.load();
        return app && app == gOrvoAppBase ? app : nullptr;
    }

    std::atomic<OrvoAppBase*> mApp{nullptr};
    Buffer mSpare;
};

AppHTTPDemoStream gDemoStream;

const AppProfilerHooks* ProfilerHooks()
{
    // Built on the first call and static, because the hooks are handed over by address.
    static const AppProfilerHooks hooks = [] {
        AppProfilerHooks h;
        h.mIsRunning = &ProfilerIsRunning;
        h.mStart = &ProfilerStart;
        h.mStop = &ProfilerStop;
        h.mGetReport = &ProfilerGetReport;
        h.mSuspend = &ProfilerSuspend;
        return h;
    }();
    return &hooks;
}

} // namespace

void InstallDiagnostics(OrvoAppBase* app)
{
    // Set before the stream is registered, so a transfer that finds the stream finds the
    // application too; on removal, late callers already get the fallbacks.
    gDemoStream.SetApp(app);
    SetHTTPDemoStream(app ? &gDemoStream : nullptr);
    SetAppProfilerHooks(app ? ProfilerHooks() : nullptr);
}

} // namespace Orvo
