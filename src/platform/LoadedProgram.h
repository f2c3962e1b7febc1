// The program as it lies in memory: its loaded segments, and a way to write into one that is
// mapped read-only (live constants bind their records in place).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvo::Platform {

struct MemoryRun {
    uint8_t* begin = nullptr;
    size_t size = 0;
};

// The readable loaded segments, the program's own first and then each shared library's, with
// adjacent segments of one object joined into one run.
std::vector<MemoryRun> LoadedProgramRuns();

// Makes [address, address + size) writable for its lifetime and gives the pages back the
// protection their segment was loaded with. Memory outside the loaded program is left alone
// (it is taken as writable already).
class ScopedWritable {
public:
    ScopedWritable(void* address, size_t size);
    ~ScopedWritable();
    ScopedWritable(const ScopedWritable&) = delete;
    ScopedWritable& operator=(const ScopedWritable&) = delete;
    // False when the pages could not be made writable.
    bool Ok() const { return mOk; }

private:
    uint8_t* mPages = nullptr;
    size_t mLength = 0;
    int mRestore = 0;
    bool mChanged = false;
    bool mOk = true;
};

} // namespace Orvo::Platform
