/*
 * Asks the dynamic loader which ELF segments are mapped and works on their address ranges. Both
 * public parts start from a fresh walk of the loader's list, so nothing is cached between calls.
 * One joins readable neighbours into runs; the other finds the segment holding a range and changes
 * the protection of its pages until the object is destroyed.
 */
#include "platform/LoadedProgram.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Orvo::Platform {

namespace {

struct Segment {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    int protection = 0;
};

int ProtectionOf(ElfW(Word) flags)
{
    return ((flags & PF_R) ? PROT_READ : 0) | ((flags & PF_W) ? PROT_WRITE : 0) | ((flags & PF_X) ? PROT_EXEC : 0);
}

// Every loaded segment, in the loader's order of objects (the program first).
std::vector<std::vector<Segment>> LoadedSegments()
{
    std::vector<std::vector<Segment>> objects;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) {
            auto* out = static_cast<std::vector<std::vector<Segment>>*>(data);
            std::vector<Segment> segments;
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& header = info->dlpi_phdr[i];
                if (header.p_type != PT_LOAD || header.p_memsz == 0)
                    continue;
                Segment s;
                // Header addresses are relative to the object's load base.
                s.begin = uintptr_t(info->dlpi_addr + header.p_vaddr);
                // The memory size, unlike the file size, also covers zero-filled data.
                s.end = s.begin + header.p_memsz;
                s.protection = ProtectionOf(header.p_flags);
                segments.push_back(s);
            }
            if (!segments.empty())
                out->push_back(std::move(segments));
            // A non-zero result would end the walk early.
            return 0;
        },
        &objects);
    return objects;
}

} // namespace

std::vector<MemoryRun> LoadedProgramRuns()
{
    std::vector<MemoryRun> runs;
    for (const std::vector<Segment>& object : LoadedSegments()) {
        // Runs stop at gaps and at segments that cannot be read.
        bool open = false;
        for (const Segment& s : object) {
            if (!(s.protection & PROT_READ)) {
                open = false;
                continue;
            }
            // Only an exact touch joins: a segment ending at 0x1800 and one starting at 0x2000
            // stay two runs.
            if (open && runs.back().begin + runs.back().size == reinterpret_cast<uint8_t*>(s.begin)) {
                runs.back().size += s.end - s.begin;
            } else {
                runs.push_back(MemoryRun{reinterpret_cast<uint8_t*>(s.begin), size_t(s.end - s.begin)});
                open = true;
            }
        }
    }
    return runs;
}

ScopedWritable::ScopedWritable(void* address, size_t size)
{
    const uintptr_t from = reinterpret_cast<uintptr_t>(address);
    const uintptr_t to = from + size;
    for (const std::vector<Segment>& object : LoadedSegments()) {
        for (const Segment& s : object) {
            if (from < s.begin || to > s.end)
                continue;
            // Leaves mOk true and mChanged false, so the destructor does nothing.
            if (s.protection & PROT_WRITE)
                return;
            const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
            // mprotect needs a page-aligned start. With 4096-byte pages, 8 bytes at 0x5FFC give
            // first 0x5000 and last 0x7000, so two pages change.
            const uintptr_t first = from & ~(page - 1);
            const uintptr_t last = (to + page - 1) & ~(page - 1);
            mPages = reinterpret_cast<uint8_t*>(first);
            mLength = last - first;
            mRestore = s.protection;
            // Existing rights are kept, so code on these pages can still run.
            mOk = mprotect(mPages, mLength, s.protection | PROT_READ | PROT_WRITE) == 0;
            mChanged = mOk;
            return;
        }
    }
}

ScopedWritable::~ScopedWritable()
{
    if (mChanged)
        mprotect(mPages, mLength, mRestore);
}

} // namespace Orvo::Platform
