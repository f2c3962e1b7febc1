#include "platform/StackWalk.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdwfl.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <sys/uio.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Orvo::Platform {

namespace {

Dwfl* gDwfl = nullptr;

// The qualified name without its argument list: "Orvo::Run(int, char)" reads "Orvo::Run".
std::string WithoutArguments(const std::string& name)
{
    int angle = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<') {
            ++angle;
        } else if (c == '>' && angle > 0) {
            --angle;
        } else if (c == '(' && angle == 0 && i > 0) {
            if (name.compare(i, 20, "(anonymous namespace") == 0)
                continue;
            return name.substr(0, i);
        }
    }
    return name;
}

std::string Demangle(const char* name)
{
    if (!name || !name[0])
        return std::string();
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !plain)
        return name;
    std::string text = WithoutArguments(plain);
    std::free(plain);
    return text;
}

std::string ProgramPath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

int CollectLibrary(struct dl_phdr_info* info, size_t, void* data)
{
    auto* list = static_cast<std::vector<LoadedLibrary>*>(data);
    LoadedLibrary library;
    library.mBase = info->dlpi_addr;
    // The program itself is listed first and without a name.
    library.mPath = (info->dlpi_name && info->dlpi_name[0]) ? info->dlpi_name : (list->empty() ? ProgramPath() : "");
    if (library.mPath.empty())
        return 0;
    // The file the name leads to carries the full version ("libfoo.so.1" -> "libfoo.so.1.2.3").
    std::string resolved = library.mPath;
    if (char* real = realpath(library.mPath.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    const size_t slash = resolved.rfind('/');
    const std::string file = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    if (file.compare(0, 7, "libc.so") == 0 || file.compare(0, 10, "libc-2.") == 0) {
        library.mVersion = gnu_get_libc_version();
    } else {
        const size_t so = file.find(".so.");
        if (so != std::string::npos)
            library.mVersion = file.substr(so + 4);
    }
    list->push_back(library);
    return 0;
}

} // namespace

int WalkStack(const void* signalContext, std::vector<StackFrame>& frames, size_t maxFrames)
{
    unw_context_t context;
    unw_cursor_t cursor;
    int rc;
    if (signalContext) {
        // On this system the unwinder's context is the signal's ucontext.
        std::memcpy(&context, signalContext, sizeof(context));
        rc = unw_init_local2(&cursor, &context, UNW_INIT_SIGNAL_FRAME);
    } else {
        unw_getcontext(&context);
        rc = unw_init_local(&cursor, &context);
    }
    if (rc < 0)
        return rc;
    while (frames.size() < maxFrames) {
        unw_word_t pc = 0;
        unw_word_t cfa = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &pc);
        unw_get_reg(&cursor, UNW_X86_64_CFA, &cfa);
        if (pc == 0)
            return 0;
        frames.push_back(StackFrame{static_cast<uintptr_t>(pc), static_cast<uintptr_t>(cfa)});
        rc = unw_step(&cursor);
        if (rc <= 0)
            return rc;
    }
    return 0;
}

bool StartSymbolLookup()
{
    if (gDwfl)
        return true;
    static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, nullptr};
    Dwfl* dwfl = dwfl_begin(&callbacks);
    if (!dwfl)
        return false;
    dwfl_report_begin(dwfl);
    if (dwfl_linux_proc_report(dwfl, getpid()) != 0) {
        dwfl_end(dwfl);
        return false;
    }
    dwfl_report_end(dwfl, nullptr, nullptr);
    gDwfl = dwfl;
    return true;
}

void EndSymbolLookup()
{
    if (gDwfl)
        dwfl_end(gDwfl);
    gDwfl = nullptr;
}

bool DescribeCodeAddress(uintptr_t address, CodeAddressInfo& info)
{
    info = CodeAddressInfo();
    Dl_info dl;
    std::memset(&dl, 0, sizeof(dl));
    if (dladdr(reinterpret_cast<void*>(address), &dl) != 0) {
        info.mModuleBase = reinterpret_cast<uintptr_t>(dl.dli_fbase);
        info.mModule = dl.dli_fname ? dl.dli_fname : "";
        if (dl.dli_sname && dl.dli_saddr) {
            info.mFunction = Demangle(dl.dli_sname);
            info.mDisplacement = address - reinterpret_cast<uintptr_t>(dl.dli_saddr);
        }
    }
    if (gDwfl) {
        if (Dwfl_Module* module = dwfl_addrmodule(gDwfl, address)) {
            Dwarf_Addr start = 0;
            const char* file = nullptr;
            if (const char* name = dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, &file, nullptr)) {
                if (info.mModule.empty()) {
                    info.mModule = file ? file : name;
                    info.mModuleBase = static_cast<uintptr_t>(start);
                }
            }
            // The file's own symbol table names what the dynamic symbols do not export.
            if (info.mFunction.empty()) {
                GElf_Off offset = 0;
                GElf_Sym symbol;
                if (const char* name = dwfl_module_addrinfo(module, address, &offset, &symbol, nullptr, nullptr, nullptr)) {
                    info.mFunction = Demangle(name);
                    info.mDisplacement = static_cast<uintptr_t>(offset);
                }
            }
            if (Dwfl_Line* line = dwfl_module_getsrc(module, address)) {
                int number = 0;
                if (const char* source = dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr)) {
                    info.mSourceFile = source;
                    info.mSourceLine = number;
                }
            }
        }
    }
    return !info.mModule.empty();
}

std::vector<LoadedLibrary> ListLoadedLibraries()
{
    std::vector<LoadedLibrary> list;
    dl_iterate_phdr(CollectLibrary, &list);
    return list;
}

bool ReadMemory(uintptr_t address, void* into, size_t size)
{
    // The kernel checks the source range and answers with an error instead of a fault.
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

} // namespace Orvo::Platform
