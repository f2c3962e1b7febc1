// Preloaded by scripts/reach.sh into the game when its crash report is tried: gcov writes its
// counters as a program ends normally, but the crash report ends the game by raising its fatal
// signal again, and the crash window helper (the game started again) ends with _exit. Both calls
// write the counters first. The game of the reach build exports __gcov_dump and __gcov_reset.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

static void (*gDump)(void);
static void (*gReset)(void);
static int (*gRaise)(int);
static void (*gExit)(int);
static void (*gAbort)(void);

// Looked up before the program runs: a fault may come while the dynamic loader's lock is held.
__attribute__((constructor)) static void FindCalls(void)
{
    gDump = (void (*)(void))dlsym(RTLD_DEFAULT, "__gcov_dump");
    gReset = (void (*)(void))dlsym(RTLD_DEFAULT, "__gcov_reset");
    gRaise = (int (*)(int))dlsym(RTLD_NEXT, "raise");
    gExit = (void (*)(int))dlsym(RTLD_NEXT, "_exit");
    gAbort = (void (*)(void))dlsym(RTLD_NEXT, "abort");
}

// gcov writes once unless reset: a program that lives on after a raise still adds what it runs
// later, merged into the same files.
static void Dump(void)
{
    if (gDump)
        gDump();
    if (gReset)
        gReset();
}

int raise(int signal)
{
    Dump();
    return gRaise(signal);
}

void _exit(int status)
{
    Dump();
    gExit(status);
    __builtin_unreachable();
}

void abort(void)
{
    Dump();
    gAbort();
    __builtin_unreachable();
}
