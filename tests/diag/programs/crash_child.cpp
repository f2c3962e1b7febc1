// Faults on purpose, for the crash catcher's test: "segv", "ill", "abort" or "fpe". With
// "fields" it also prints the crash catcher's texts, to show which ones ended up in the report.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/CrashReport.h"

int main(int argc, char** argv)
{
    // Keeps the catcher, and its installer, in this program.
    volatile auto filter = &Orvo::CrashExceptionFilter;
    (void)filter;
    const char* mode = argc > 1 ? argv[1] : "segv";
    std::fprintf(stderr, "crash_child: %s\n", mode);
    if (std::strcmp(mode, "segv") == 0)
        *reinterpret_cast<volatile int*>(uintptr_t(16)) = 1;
    else if (std::strcmp(mode, "ill") == 0)
        __builtin_trap();
    else if (std::strcmp(mode, "abort") == 0)
        std::abort();
    else if (std::strcmp(mode, "fpe") == 0)
        std::raise(SIGFPE);
    std::fprintf(stderr, "crash_child: still running\n");
    return 0;
}
