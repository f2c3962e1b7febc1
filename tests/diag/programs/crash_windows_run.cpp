// The real game's crash windows on a real desktop (run under Xvfb): the game is started full
// screen, killed with SIGSEGV while it runs, and each window that follows is worked with xdotool
// as a player would: "Close Now", "Send Report" with a description and "Continue" to a server,
// Retry and Cancel after a failure, "Abort" in the details and in the progress window. Each run
// must end with the window gone and the game ended by its fault, never hanging.
//   crash_windows_run <game>            every window case once
//   crash_windows_run <game> kills <n>  n kills at random moments, each closed with "Close Now"
// Exits 0 when every run went as it should.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/OrvoAppBase.h"
#include "diag/CrashWindows.h"
#include "../LoopbackServer.h"

namespace {

namespace fs = std::filesystem;

std::string gGame;
int gFailures = 0;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++gFailures;
}

std::string Run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char chunk[512];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        out.append(chunk, n);
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The first visible window with this exact title, waiting at most the given seconds; "" if none.
std::string WaitForWindow(const std::string& title, int seconds)
{
    std::string id = Run("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '^" +
                         title + "$' 2>/dev/null | head -1");
    return id;
}

bool WindowShown(const std::string& title)
{
    return !Run("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty();
}

// With CRASH_WINDOWS_SHOTS naming a folder, the screen as it is now, for whoever looks at the
// windows.
void Shot(const std::string& name)
{
    if (const char* folder = std::getenv("CRASH_WINDOWS_SHOTS"))
        Run("xwd -root -silent -out '" + std::string(folder) + "/" + name + ".xwd'");
}

// Clicks at a point of the window's client area.
void Click(const std::string& window, int x, int y)
{
    Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " sleep 0.2 click 1");
}

class Game {
public:
    // A fresh per-user folder, the game full screen and, when given, the report host.
    explicit Game(const std::string& reportHost)
    {
        char pattern[] = "/tmp/crash_windows_run.XXXXXX";
        mFolder = mkdtemp(pattern);
        fs::create_directories(mFolder + "/data");
        fs::create_directories(mFolder + "/run");
        chmod((mFolder + "/run").c_str(), 0700);
        setenv("XDG_DATA_HOME", (mFolder + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (mFolder + "/run").c_str(), 1);
        {
            // The game's own settings file, written the way the game writes it.
            Orvo::OrvoAppBase settings;
            settings.mProductName = "Velmora - Stillreach";
            settings.mProductVersion = "1.0";
            fs::create_directories(fs::path(settings.GetSettingsPath()).parent_path());
            settings.RegistryWriteInteger("ScreenMode", 1);
            if (!reportHost.empty())
                settings.RegistryWriteString(Orvo::kCrashReportHostSetting, reportHost);
        }
        mLog = mFolder + "/game.log";
        mPid = fork();
        if (mPid == 0) {
            const std::string log = mLog;
            if (!freopen(log.c_str(), "w", stderr) || !freopen(log.c_str(), "a", stdout))
                _exit(126);
            chdir(fs::path(gGame).parent_path().c_str());
            execl(gGame.c_str(), gGame.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Game()
    {
        if (mPid > 0 && !mEnded) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    // Waits for the game's window and lets it run for a moment.
    bool WaitUntilRunning(int extraMs)
    {
        const std::string id = Run("timeout 60 xdotool search --sync --onlyvisible --pid " + std::to_string(mPid) +
                                   " 2>/dev/null | head -1");
        if (id.empty()) {
            Fail("the game showed no window\n" + Log());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(extraMs));
        return true;
    }

    std::string GameWindows() { return Run("xdotool search --onlyvisible --pid " + std::to_string(mPid)); }

    void Crash() { kill(mPid, SIGSEGV); }

    // True when the game ended by its fault within the time; the status is checked too.
    bool WaitForEnd(int seconds)
    {
        if (mEnded)
            return true;
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mEnded = true;
                if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGSEGV)
                    Fail("the game did not end by its fault: status " + std::to_string(status) + "\n" + Log());
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Fail("the game did not end after its crash windows closed\n" + Log());
        return false;
    }

    std::string Log()
    {
        std::string text = Run("tail -c 3000 '" + mLog + "'");
        return text;
    }

private:
    std::string mFolder;
    std::string mLog;
    pid_t mPid = -1;
    bool mEnded = false;
};

// Crash window buttons, in client coordinates: "Send Report" left, "Close Now" right (or alone).
// The game starts and the windows are worked before the report reaches the server.
constexpr int kServerWaitMs = 120000;

constexpr int kButtonY = 280;
constexpr int kLeftButtonX = 102;
constexpr int kRightButtonX = 298;
constexpr int kAloneButtonX = 200;

// Kills the running game and waits for its crash window; "" when it did not come.
std::string CrashAndWaitForReport(Game& game)
{
    game.Crash();
    const std::string crash = WaitForWindow("Fatal Error!", 60);
    if (crash.empty()) {
        Fail("no crash window after the fault\n" + game.Log());
        return crash;
    }
    // The game's own window has been hidden for the report.
    if (!game.GameWindows().empty())
        Fail("the game's window is still shown beside the crash window");
    Shot("fatal-error");
    return crash;
}

void CheckWindowsGone()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const char* title : {"Fatal Error!", "Error Details", "Submitting Report", "Connection Failed"}) {
        if (WindowShown(title))
            Fail(std::string("\"") + title + "\" is still shown after the game ended");
    }
}

void CloseNowWithoutAHost()
{
    std::fprintf(stderr, "case: Close Now without a report host\n");
    Game game("");
    if (!game.WaitUntilRunning(1500))
        return;
    const std::string crash = CrashAndWaitForReport(game);
    if (crash.empty())
        return;
    Click(crash, kAloneButtonX, kButtonY);
    game.WaitForEnd(30);
    CheckWindowsGone();
}

// Send Report, then what the details window gets.
void SendReport(const char* what, OrvoTest::TestServer* server, int port,
                const std::function<void(Game&, const std::string& details)>& onDetails)
{
    std::fprintf(stderr, "case: %s\n", what);
    Game game("127.0.0.1:" + std::to_string(server ? server->Port() : port));
    if (!game.WaitUntilRunning(1500))
        return;
    const std::string crash = CrashAndWaitForReport(game);
    if (crash.empty())
        return;
    Click(crash, kLeftButtonX, kButtonY);
    const std::string details = WaitForWindow("Error Details", 30);
    if (details.empty()) {
        Fail(std::string(what) + ": no details window after Send Report\n" + game.Log());
        return;
    }
    if (WindowShown("Fatal Error!"))
        Fail(std::string(what) + ": the crash window stayed beside the details window");
    Shot("error-details");
    onDetails(game, details);
    game.WaitForEnd(60);
    CheckWindowsGone();
}

void TypeAndContinue(const std::string& details, const std::string& text)
{
    Click(details, 200, 170);
    Run("xdotool type --delay 30 '" + text + "'");
    Shot("error-details-typed");
    Click(details, kLeftButtonX, kButtonY);
}

void RunWindowCases()
{
    CloseNowWithoutAHost();

    {
        OrvoTest::TestServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nthanks"}, true, true, 0, kServerWaitMs});
        SendReport("Send Report and Continue to a server that takes the report", &server, 0,
                   [&server](Game& game, const std::string& details) {
                       TypeAndContinue(details, "It froze on the map");
                       game.WaitForEnd(60);
                       const std::string request = server.Request();
                       if (request.find("name=\"usertext\"\r\n\r\nIt froze on the map\r\n") == std::string::npos)
                           Fail("the server did not get the typed description:\n" + request.substr(0, 2000));
                   });
    }

    SendReport("Continue to a server that refuses: Retry, then Cancel", nullptr, 1,
               [](Game& game, const std::string& details) {
                   TypeAndContinue(details, "x");
                   const struct {
                       const char* button;
                       int x;
                   } answers[] = {{"Retry", 136}, {"Cancel", 224}};
                   for (const auto& answer : answers) {
                       const std::string box = WaitForWindow("Connection Failed", 60);
                       if (box.empty()) {
                           Fail(std::string("no \"Connection Failed\" window for ") + answer.button + "\n" + game.Log());
                           return;
                       }
                       Shot(std::string("connection-failed-") + answer.button);
                       Click(box, answer.x, 74);
                       // The window goes before a retry can bring the next one.
                       for (int i = 0; i < 100 && WindowShown("Connection Failed"); ++i)
                           std::this_thread::sleep_for(std::chrono::milliseconds(50));
                   }
               });

    SendReport("Abort in the details window", nullptr, 1, [](Game&, const std::string& details) {
        Click(details, kRightButtonX, kButtonY);
    });

    {
        // Takes the report and never answers: only Abort ends the upload.
        OrvoTest::TestServer silent({{}, false, false, 0, kServerWaitMs});
        SendReport("Abort in the progress window", &silent, 0, [&silent](Game& game, const std::string& details) {
            TypeAndContinue(details, "y");
            const std::string progress = WaitForWindow("Submitting Report", 30);
            if (progress.empty()) {
                Fail("no progress window after Continue\n" + game.Log());
                return;
            }
            for (int i = 0; i < 200 && silent.Request().empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            Shot("submitting-report");
            Click(progress, 120, 47);
        });
    }
}

void RunKills(int count)
{
    std::mt19937 random(12345);
    int ended = 0;
    for (int i = 0; i < count; ++i) {
        const int failuresBefore = gFailures;
        Game game("");
        if (!game.WaitUntilRunning(200 + int(random() % 3000)))
            continue;
        const std::string crash = CrashAndWaitForReport(game);
        if (!crash.empty()) {
            Click(crash, kAloneButtonX, kButtonY);
            game.WaitForEnd(30);
        }
        if (gFailures == failuresBefore)
            ++ended;
        std::fprintf(stderr, "kill %d of %d: %s\n", i + 1, count, gFailures == failuresBefore ? "report shown, ended" : "FAILED");
    }
    std::fprintf(stderr, "%d of %d kills showed the report window and ended cleanly\n", ended, count);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: crash_windows_run <game> [kills <n>]\n");
        return 2;
    }
    gGame = fs::absolute(argv[1]).string();
    if (argc >= 4 && std::strcmp(argv[2], "kills") == 0)
        RunKills(std::atoi(argv[3]));
    else
        RunWindowCases();
    std::fprintf(stderr, gFailures == 0 ? "crash_windows_run: ok\n" : "crash_windows_run: %d failures\n", gFailures);
    return gFailures == 0 ? 0 : 1;
}
