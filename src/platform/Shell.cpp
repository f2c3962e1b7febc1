/*
 * Opens documents and web addresses on the desktop, and rebuilds the program's command line as one
 * string. An open request goes to the installed launcher or, without one, to a spawned xdg-open
 * whose exit status a background thread awaits. That thread files the target as opened or failed,
 * and the two Take functions hand over and empty those lists.
 */
#include "platform/Shell.h"
#include "platform/Threads.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

std::mutex gLauncherMutex;
Orvo::Platform::Launcher gLauncher;

// Guards both lists below, which the waiting threads fill while callers empty them.
std::mutex gFailedMutex;
std::vector<std::string> gFailedOpens;
std::vector<std::string> gOpened;

// The opener's own answer comes later: xdg-open ends with an error when no program (no browser)
// takes the target.
bool SpawnDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    // These pointers borrow the strings in argv; posix_spawnp needs a null pointer at the end.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    // Reap it whenever it ends so that no zombie stays behind.
    const std::string target = argv.back();
    Orvo::Platform::StartThread([pid, target] {
        int status = 0;
        pid_t done = 0;
        // A signal can interrupt the wait, so EINTR means try again; after another error the
        // outcome is unknown and neither list gets the target.
        while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (done != pid)
            return;
        std::lock_guard<std::mutex> lock(gFailedMutex);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            gOpened.push_back(target);
        else
            gFailedOpens.push_back(target);
    }).detach();
    return true;
}

} // namespace

namespace Orvo::Platform {

void SetLauncher(Launcher launcher)
{
    std::lock_guard<std::mutex> lock(gLauncherMutex);
    gLauncher = std::move(launcher);
}

std::vector<std::string> TakeFailedOpens()
{
    std::lock_guard<std::mutex> lock(gFailedMutex);
    std::vector<std::string> failed;
    failed.swap(gFailedOpens);
    return failed;
}

std::vector<std::string> TakeOpenedTargets()
{
    std::lock_guard<std::mutex> lock(gFailedMutex);
    std::vector<std::string> opened;
    opened.swap(gOpened);
    return opened;
}

} // namespace Orvo::Platform

// Follows the Windows convention that results above 32 mean success, hence 42 and 31 at the end.
// Success means only that the opener was started.
intptr_t ShellExecuteA(HWND, const char* verb, const char* file, const char*, const char*, int)
{
    if (verb && *verb && std::string(verb) != "open")
        return 5;
    if (!file || !*file)
        return 2;
    std::string target = file;
    // Documents name their paths the Windows way; web addresses keep theirs.
    if (target.find("://") == std::string::npos && target.compare(0, 7, "mailto:") != 0) {
        for (char& c : target) {
            if (c == '\\')
                c = '/';
        }
    }
    // xdg-open would read a leading dash as an option.
    if (target[0] == '-')
        return 5;
    const std::vector<std::string> argv = {"xdg-open", target};
    Orvo::Platform::Launcher launcher;
    {
        // Copying under the lock lets the launcher run without it, so it may call SetLauncher
        // itself.
        std::lock_guard<std::mutex> lock(gLauncherMutex);
        launcher = gLauncher;
    }
    const bool started = launcher ? launcher(argv) : SpawnDetached(argv);
    return started ? 42 : 31;
}

const char* GetCommandLineA()
{
    static std::once_flag once;
    static std::string line;
    // The line is built once, so the returned pointer stays valid across calls.
    std::call_once(once, [] {
        std::ifstream in("/proc/self/cmdline", std::ios::binary);
        const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t start = 0;
        while (start < raw.size()) {
            size_t end = raw.find('\0', start);
            if (end == std::string::npos)
                end = raw.size();
            const std::string arg = raw.substr(start, end - start);
            if (!line.empty())
                line += ' ';
            // Quotes keep such arguments in one piece: prog, my file and an empty one become prog
            // "my file" "".
            if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
                line += '"' + arg + '"';
            else
                line += arg;
            start = end + 1;
        }
    });
    return line.c_str();
}
