// Connects the diagnostics to the application object: HTTP transfers record their results into
// the application's demo stream and replay them from it, and the application's debug keys drive
// the profiler. The application library cannot see this one, so the program installs the links.
#pragma once

namespace Orvo {

class OrvoAppBase;

// Links the transfers' demo stream and the profiler hooks to app; null removes both. The links
// follow the application only while it is the live application object (gOrvoAppBase), so a
// destroyed one is never reached.
void InstallDiagnostics(OrvoAppBase* app);

} // namespace Orvo
