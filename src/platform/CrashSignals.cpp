#include "platform/CrashSignals.h"
#include "platform/Threads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <link.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
constexpr unsigned kReportWatchdogSeconds = 60;
// Room for the report, the stack walk, the map-file reader and the crash windows after a stack
// overflow. Reserved, not committed: only the pages a crash touches are ever made.
constexpr size_t kAltStackSize = 8 * 1024 * 1024;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> gFilter{nullptr};
std::atomic<UINT> gErrorMode{0};
struct sigaction gPreviousActions[kSignalCount];
std::atomic<bool> gHandlersInstalled{false};
// A fault inside the filter on the same thread must end the process, not recurse.
thread_local bool tInFilter = false;

// One thread's alternate signal stack, with a guard page below it; given back when the thread
// ends (or the handlers go away, for the installing thread).
class AltStack {
public:
    void Install()
    {
        if (mMemory)
            return;
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* memory = mmap(nullptr, kAltStackSize + page, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED)
            return;
        mprotect(memory, page, PROT_NONE);
        stack_t alt;
        std::memset(&alt, 0, sizeof(alt));
        alt.ss_sp = static_cast<char*>(memory) + page;
        alt.ss_size = kAltStackSize;
        if (sigaltstack(&alt, &mPrevious) != 0) {
            munmap(memory, kAltStackSize + page);
            return;
        }
        mMemory = memory;
        mSize = kAltStackSize + page;
    }
    void Remove()
    {
        if (!mMemory)
            return;
        stack_t current;
        if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_ONSTACK)) {
            if (mPrevious.ss_flags & SS_DISABLE) {
                stack_t off;
                std::memset(&off, 0, sizeof(off));
                off.ss_flags = SS_DISABLE;
                sigaltstack(&off, nullptr);
            } else {
                sigaltstack(&mPrevious, nullptr);
            }
            munmap(mMemory, mSize);
        }
        mMemory = nullptr;
    }
    ~AltStack() { Remove(); }

private:
    void* mMemory = nullptr;
    size_t mSize = 0;
    stack_t mPrevious{};
};

thread_local AltStack tAltStack;

WORD ReadDataSegments(WORD& es)
{
    WORD ds = 0;
#if defined(__x86_64__)
    __asm__ volatile("mov %%ds, %0" : "=r"(ds));
    __asm__ volatile("mov %%es, %0" : "=r"(es));
#else
    es = 0;
#endif
    return ds;
}

void FillContext(const void* userContext, CONTEXT& context)
{
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(userContext);
    const greg_t* g = uc->uc_mcontext.gregs;
    context.Rax = static_cast<uint64_t>(g[REG_RAX]);
    context.Rbx = static_cast<uint64_t>(g[REG_RBX]);
    context.Rcx = static_cast<uint64_t>(g[REG_RCX]);
    context.Rdx = static_cast<uint64_t>(g[REG_RDX]);
    context.Rsi = static_cast<uint64_t>(g[REG_RSI]);
    context.Rdi = static_cast<uint64_t>(g[REG_RDI]);
    context.Rip = static_cast<uint64_t>(g[REG_RIP]);
    context.Rsp = static_cast<uint64_t>(g[REG_RSP]);
    context.Rbp = static_cast<uint64_t>(g[REG_RBP]);
    context.EFlags = static_cast<DWORD>(g[REG_EFL]);
    // cs, gs, fs and (when the kernel saved it) ss, 16 bits each from the low end.
    const auto csgsfs = static_cast<uint64_t>(g[REG_CSGSFS]);
    context.SegCs = static_cast<WORD>(csgsfs & 0xFFFF);
    context.SegGs = static_cast<WORD>((csgsfs >> 16) & 0xFFFF);
    context.SegFs = static_cast<WORD>((csgsfs >> 32) & 0xFFFF);
    constexpr unsigned long kContextHasSS = 0x2;
    if (uc->uc_flags & kContextHasSS) {
        context.SegSs = static_cast<WORD>((csgsfs >> 48) & 0xFFFF);
    } else {
        WORD ss = 0;
        __asm__ volatile("mov %%ss, %0" : "=r"(ss));
        context.SegSs = ss;
    }
    context.SegDs = ReadDataSegments(context.SegEs);
    context.SignalContext = userContext;
#else
    (void)userContext;
    (void)context;
#endif
}

// Set by the first thread that reports a fault; a second faulting thread waits for the first to
// end the process instead of opening windows of its own.
std::atomic<bool> gReporting{false};

// The reporter: a thread started with the handlers that runs the filter for a faulting thread.
// The fault may have come while its thread held the heap's lock; the reporter allocates from an
// arena of its own, taken at its start, so the report is still built. The faulting thread only
// hands over and waits, with nothing but async-signal-safe calls.
sem_t gReportAsked;
sem_t gReportDone;
EXCEPTION_POINTERS* gReportPointers = nullptr;
DWORD gReportThreadId = 0;
std::atomic<bool> gReporterRunning{false};

thread_local bool tIsReporter = false;

void* ReporterMain(void*)
{
    tIsReporter = true;
    // A fatal signal sent to the process (kill) must go to a thread that can hand it over. A
    // fault of the reporter's own still ends the process.
    sigset_t fatal;
    sigemptyset(&fatal);
    for (int signal : kFatalSignals)
        sigaddset(&fatal, signal);
    pthread_sigmask(SIG_BLOCK, &fatal, nullptr);
    // The first allocation of a thread takes its arena: a new one, not the faulting thread's.
    void* volatile first = std::malloc(64);
    std::free(first);
    for (;;) {
        while (sem_wait(&gReportAsked) != 0) {
        }
        tInFilter = true;
        Orvo::Platform::ReportAsThread(gReportThreadId);
        if (LPTOP_LEVEL_EXCEPTION_FILTER filter = gFilter.load())
            filter(gReportPointers);
        sem_post(&gReportDone);
    }
    return nullptr;
}

// A second standing thread for the parts of a report that ask the dynamic loader: a fault in
// the middle of loading a library leaves the loader's lock held, and even starting a thread
// then waits on it.
struct LoaderJob {
    std::mutex lock;
    std::condition_variable changed;
    // Kept here, never on a caller's stack: a job that times out may still run later.
    std::function<void()> job;
    bool pending = false;
    bool finished = false;
};
LoaderJob* gLoaderJob = nullptr;

void* LoaderMain(void*)
{
    sigset_t fatal;
    sigemptyset(&fatal);
    for (int signal : kFatalSignals)
        sigaddset(&fatal, signal);
    pthread_sigmask(SIG_BLOCK, &fatal, nullptr);
    void* volatile first = std::malloc(64);
    std::free(first);
    LoaderJob* const current = gLoaderJob;
    std::unique_lock<std::mutex> lock(current->lock);
    for (;;) {
        current->changed.wait(lock, [current] { return current->pending; });
        lock.unlock();
        current->job();
        lock.lock();
        current->pending = false;
        current->finished = true;
        current->changed.notify_all();
    }
    return nullptr;
}

void StartReporter()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    if (sem_init(&gReportAsked, 0, 0) != 0 || sem_init(&gReportDone, 0, 0) != 0)
        return;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, ReporterMain, nullptr) != 0)
        return;
    pthread_detach(thread);
    gLoaderJob = new LoaderJob;
    pthread_t loader;
    if (pthread_create(&loader, nullptr, LoaderMain, nullptr) == 0)
        pthread_detach(loader);
    else
        gLoaderJob = nullptr;
    // A child made by fork has no reporter: it reports on the faulting thread.
    pthread_atfork(nullptr, nullptr, [] { gReporterRunning.store(false); });
    gReporterRunning.store(true);
}

void OnFatalSignal(int signal, siginfo_t* info, void* userContext)
{
    LPTOP_LEVEL_EXCEPTION_FILTER filter = gFilter.load();
    if (!tInFilter && filter) {
        tInFilter = true;
        if (gReporting.exchange(true)) {
            for (;;)
                pause();
        }
        // Building the report can meet a lock the fault left held (the heap's, a library's); the
        // watchdog then ends the process instead of leaving it hanging.
        alarm(kReportWatchdogSeconds);
        EXCEPTION_RECORD record = Orvo::Platform::ExceptionRecordFromSignal(
            signal, info ? info->si_code : 0, info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
        CONTEXT context;
        FillContext(userContext, context);
        record.ExceptionAddress = static_cast<uintptr_t>(context.Rip);
        if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION &&
            Orvo::Platform::LooksLikeStackOverflow(record.ExceptionInformation[1], context.Rsp))
            record.ExceptionCode = EXCEPTION_STACK_OVERFLOW;
#if defined(__x86_64__)
        if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && userContext) {
            // Bit 1 of the page-fault error code marks a write.
            const auto* uc = static_cast<const ucontext_t*>(userContext);
            record.ExceptionInformation[0] = (uc->uc_mcontext.gregs[REG_ERR] & 2) ? 1 : 0;
        }
#endif
        EXCEPTION_POINTERS pointers{&record, &context};
        if (gReporterRunning.load() && !tIsReporter) {
            gReportPointers = &pointers;
            gReportThreadId = GetCurrentThreadId();
            sem_post(&gReportAsked);
            while (sem_wait(&gReportDone) != 0) {
            }
        } else {
            filter(&pointers);
        }
    }
    // Continue search: the system's own handling ends the process.
    if (gErrorMode.load() & SEM_NOGPFAULTERRORBOX) {
        struct rlimit none = {0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof(fallback));
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // A fault re-runs its instruction on return; a raised or sent signal needs raising again.
    raise(signal);
}

void InstallHandlers()
{
    tAltStack.Install();
    StartReporter();

    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &action, &gPreviousActions[i]);
    gHandlersInstalled.store(true);
}

void RemoveHandlers()
{
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kFatalSignals[i], &gPreviousActions[i], nullptr);
    // Other threads keep theirs until they end.
    tAltStack.Remove();
    gHandlersInstalled.store(false);
}

struct ImageSearch {
    uintptr_t address;
    bool found;
    Orvo::Platform::AddressImage* image;
};

int VisitImage(struct dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<ImageSearch*>(data);
    const uintptr_t base = info->dlpi_addr;
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        const uintptr_t start = base + ph.p_vaddr;
        if (search->address >= start && search->address - start < ph.p_memsz)
            holds = true;
    }
    if (!holds)
        return 0;
    search->found = true;
    search->image->mBase = base;
    search->image->mSections.clear();
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        Orvo::Platform::ImageSection section;
        section.mVirtualAddress = static_cast<uint32_t>(ph.p_vaddr);
        section.mVirtualSize = static_cast<uint32_t>(ph.p_memsz);
        section.mRawSize = static_cast<uint32_t>(ph.p_filesz);
        search->image->mSections.push_back(section);
    }
    if (info->dlpi_name && info->dlpi_name[0]) {
        search->image->mFileName = info->dlpi_name;
    } else {
        // The program itself is listed without a name.
        char path[4096];
        const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
        search->image->mFileName.assign(path, n > 0 ? static_cast<size_t>(n) : 0);
    }
    return 1;
}

} // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    LPTOP_LEVEL_EXCEPTION_FILTER previous = gFilter.exchange(filter);
    if (filter && !gHandlersInstalled.load())
        InstallHandlers();
    else if (!filter && gHandlersInstalled.load())
        RemoveHandlers();
    return previous;
}

UINT SetErrorMode(UINT mode)
{
    return gErrorMode.exchange(mode);
}

namespace Orvo::Platform {

void PrepareThreadForFaults()
{
    if (gHandlersInstalled.load())
        tAltStack.Install();
}

bool QueryAddressImage(uintptr_t address, AddressImage& image)
{
    ImageSearch search{address, false, &image};
    dl_iterate_phdr(VisitImage, &search);
    return search.found;
}

SystemVersion GetSystemVersion()
{
    SystemVersion version;
    struct utsname name;
    if (uname(&name) == 0) {
        // "major.minor.build" followed by anything.
        int* parts[3] = {&version.mMajor, &version.mMinor, &version.mBuild};
        const char* p = name.release;
        for (int i = 0; i < 3; ++i) {
            int value = 0;
            bool any = false;
            while (*p >= '0' && *p <= '9' && value < 100000000) {
                value = value * 10 + (*p - '0');
                ++p;
                any = true;
            }
            if (!any)
                break;
            *parts[i] = value;
            if (*p != '.')
                break;
            ++p;
        }
    }
    return version;
}

bool RunOnLoaderThread(const std::function<void()>& job, int timeoutMs)
{
    if (!gLoaderJob || !gReporterRunning.load()) {
        job();
        return true;
    }
    LoaderJob* current = gLoaderJob;
    std::unique_lock<std::mutex> lock(current->lock);
    if (current->pending)
        return false;
    current->finished = false;
    current->job = job;
    current->pending = true;
    current->changed.notify_all();
    if (current->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [current] { return current->finished; }))
        return true;
    // Still running, perhaps for ever: no later job is given to it (the record is never freed).
    gLoaderJob = nullptr;
    return false;
}

bool CrashHandlerWanted()
{
    if (!std::getenv("ORVO_TEST_OUTPUT"))
        return true;
    const char* asked = std::getenv("ORVO_CRASH_HANDLER");
    return asked && std::strcmp(asked, "1") == 0;
}

void DisarmCrashWatchdog()
{
    alarm(0);
}

bool LooksLikeStackOverflow(uintptr_t dataAddress, uintptr_t stackPointer)
{
    // A thread that ran out of stack faults on the guard page right at its stack pointer.
    constexpr uintptr_t kNear = 64 * 1024;
    const uintptr_t distance = dataAddress > stackPointer ? dataAddress - stackPointer : stackPointer - dataAddress;
    return dataAddress != 0 && distance < kNear;
}

EXCEPTION_RECORD ExceptionRecordFromSignal(int signal, int code, uintptr_t dataAddress)
{
    EXCEPTION_RECORD record;
    switch (signal) {
    case SIGSEGV:
        record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
        record.NumberParameters = 2;
        record.ExceptionInformation[1] = dataAddress;
        break;
    case SIGBUS:
        record.ExceptionCode = code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
        break;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: record.ExceptionCode = EXCEPTION_INT_DIVIDE_BY_ZERO; break;
        case FPE_INTOVF: record.ExceptionCode = EXCEPTION_INT_OVERFLOW; break;
        case FPE_FLTDIV: record.ExceptionCode = EXCEPTION_FLT_DIVIDE_BY_ZERO; break;
        case FPE_FLTOVF: record.ExceptionCode = EXCEPTION_FLT_OVERFLOW; break;
        case FPE_FLTUND: record.ExceptionCode = EXCEPTION_FLT_UNDERFLOW; break;
        case FPE_FLTRES: record.ExceptionCode = EXCEPTION_FLT_INEXACT_RESULT; break;
        case FPE_FLTSUB: record.ExceptionCode = EXCEPTION_ARRAY_BOUNDS_EXCEEDED; break;
        default: record.ExceptionCode = EXCEPTION_FLT_INVALID_OPERATION; break;
        }
        break;
    case SIGILL:
        record.ExceptionCode = (code == ILL_PRVOPC || code == ILL_PRVREG) ? EXCEPTION_PRIV_INSTRUCTION
                                                                          : EXCEPTION_ILLEGAL_INSTRUCTION;
        break;
    default:
        record.ExceptionCode = STATUS_FATAL_APP_EXIT;
        break;
    }
    return record;
}

} // namespace Orvo::Platform
