// Small diagnostic outlets callable from anywhere: formatted debugger output, a pair of rolling
// trace files in the working directory, and a tracker of live allocations that reports what was
// never freed to "mem_leaks.txt" at exit.
#pragma once

#include "app/CriticalSection.h"

#include <cstdint>
#include <map>
#include <string>

namespace Orvo {

// Formats printf-style and hands the text to the debugger output stream unchanged (no line end
// is added).
void OutputDebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Trace files "trace1.txt" and "trace2.txt", switching to the other one after about 100000
// characters. One thread at a time.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceLine(const char* text);
// Characters the trace file switches after.
constexpr int kTraceFileLimit = 100000;

class MemoryLeakTracker {
public:
    struct Allocation {
        int mSize = 0;
        std::string mFile; // at most kMaxFileName characters
        int mLine = 0;
    };
    static constexpr size_t kMaxFileName = 260;

    MemoryLeakTracker();
    // Writes the report when anything was ever recorded.
    ~MemoryLeakTracker();
    MemoryLeakTracker(const MemoryLeakTracker&) = delete;
    MemoryLeakTracker& operator=(const MemoryLeakTracker&) = delete;

    // Addresses are full pointer width: cut to 32 bits, distinct allocations would merge.
    void RecordAllocation(uintptr_t address, int size, const char* file, int line);
    void RecordFree(uintptr_t address);
    // Writes "mem_leaks.txt" in the working directory and the same lines to the debugger output.
    void WriteMemoryLeakReport();

    // For tests and tools: the live records and whether a report is due.
    size_t GetAllocationCount();
    bool IsReportDue();

private:
    std::map<uintptr_t, Allocation> mAllocations;
    CriticalSection mLock;
    bool mAlive = false;
    bool mReport = false;
};

// The process-wide tracker, alive from static initialisation to exit.
extern MemoryLeakTracker gMemoryLeakTracker;

// Writes the process-wide tracker's report now.
void WriteMemoryLeakReport();

} // namespace Orvo
