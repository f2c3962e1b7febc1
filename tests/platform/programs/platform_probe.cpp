// Plays a second instance: takes the named mutex and, when another process holds it, posts
// the registered message to HWND_BROADCAST as the program does before it exits.
// Exit code 0: the mutex was free; 2: it was held and the notify went out; 3: it was held and
// the notify could not be sent; 1: bad use.
#include "platform/NamedObjects.h"
#include "platform/Platform.h"
#include "platform/Window.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <mutex name> <message name>\n", argv[0]);
        return 1;
    }
    Orvo::Platform::Startup(Orvo::Platform::BackendKind::Headless);
    HANDLE mutex = CreateMutexA(nullptr, true, argv[1]);
    if (!mutex)
        return 1;
    if (GetLastError() != static_cast<DWORD>(ERROR_ALREADY_EXISTS))
        return 0;
    const UINT id = RegisterWindowMessageA(argv[2]);
    PostMessageA(HWND_BROADCAST, id, 0, 0);
    const bool sent = !Orvo::Platform::Testing::IsFirstInstanceListener(argv[2]);
    Orvo::Platform::Shutdown();
    return sent ? 2 : 3;
}
