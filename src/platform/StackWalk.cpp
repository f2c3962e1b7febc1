/*
 * Collects stack frames with libunwind and turns code addresses into module, function and source
 * line, first through dladdr and then through an optional libdwfl session held in gDwfl.
 * Separately, it lists the loaded libraries and reads segments, functions and line tables straight
 * from a program file. Both naming paths pass symbols through FunctionNameOfSymbol, so a name in a
 * report matches the one read from the file. StartSymbolLookup must succeed before
 * DescribeCodeAddress can give source lines; EndSymbolLookup releases the session.
 */
#include "platform/StackWalk.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <gelf.h>
#include <gnu/libc-version.h>
#include <link.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Orvo::Platform {

namespace {

// Null while no session is open; DescribeCodeAddress then stops at what dladdr knows. No lock
// guards it.
Dwfl* gDwfl = nullptr;

// The qualified name without its argument list: "Orvo::Run(int, char)" reads "Orvo::Run".
std::string WithoutArguments(const std::string& name)
{
    // Depth inside template arguments, where a parenthesis does not start the argument list:
    // "Foo<int (*)(char)>::Run(int)" is cut to "Foo<int (*)(char)>::Run".
    int angle = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<') {
            ++angle;
        } else if (c == '>' && angle > 0) {
            // The depth test keeps the '>' of "operator->" from taking the count below zero.
            --angle;
        } else if (c == '(' && angle == 0 && i > 0) {
            // The compiler's "(anonymous namespace)" is part of the qualified name, so the scan
            // goes on past it.
            if (name.compare(i, 20, "(anonymous namespace") == 0)
                continue;
            return name.substr(0, i);
        }
    }
    return name;
}

// readlink adds no terminator, so the string is built from the returned length; a failure gives an
// empty path.
std::string ProgramPath()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

// Called by dl_iterate_phdr once per loaded object. It returns 0 even for an entry it skips,
// because any other value would end the listing.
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
    // When the name leads to no file, realpath fails and the version is read from the name as
    // given. The resolved path serves the version alone; mPath keeps the loader's name.
    if (char* real = realpath(library.mPath.c_str(), nullptr)) {
        resolved = real;
        std::free(real);
    }
    const size_t slash = resolved.rfind('/');
    const std::string file = slash == std::string::npos ? resolved : resolved.substr(slash + 1);
    // The C library's file name carries just its interface number, as in "libc.so.6", so the
    // running library is asked instead.
    if (file.compare(0, 7, "libc.so") == 0 || file.compare(0, 10, "libc-2.") == 0) {
        library.mVersion = gnu_get_libc_version();
    } else {
        const size_t so = file.find(".so.");
        // The 4 skips ".so.": in "libfoo.so.1.2.3" it is found at 6, and the text from 10 on is
        // "1.2.3".
        if (so != std::string::npos)
            library.mVersion = file.substr(so + 4);
    }
    list->push_back(library);
    return 0;
}

} // namespace

std::string FunctionNameOfSymbol(const char* symbol)
{
    if (!symbol || !symbol[0])
        return std::string();
    int status = 0;
    char* plain = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    // Plain C names such as "main" are not mangled and end up here unchanged.
    if (status != 0 || !plain) {
        std::free(plain);
        return symbol;
    }
    // The demangled text belongs to the caller and is freed once the string is built.
    // "_Z3Runi.cold" demangles to "Run(int) [clone .cold]", is cut to "Run" here and becomes
    // "Run.cold" below.
    std::string text = WithoutArguments(plain);
    std::free(plain);
    // A mangled name holds no '.', so one starts the optimiser's clone suffix, which the
    // demangler moves behind the argument list: it goes back onto the name.
    if (const char* clone = std::strchr(symbol, '.'))
        text += clone;
    return text;
}

// Never inlined: a walk from the caller leaves out exactly this function's own frame.
__attribute__((noinline)) int WalkStack(const void* signalContext, std::vector<StackFrame>& frames, size_t maxFrames)
{
    unw_context_t context;
    unw_cursor_t cursor;
    int rc;
    if (signalContext) {
        // On this system the unwinder's context is the signal's ucontext.
        std::memcpy(&context, signalContext, sizeof(context));
        // The flag marks the first pc as the interrupted instruction itself. Otherwise it would be
        // treated as a return address and looked up one byte earlier, perhaps in the wrong
        // function.
        rc = unw_init_local2(&cursor, &context, UNW_INIT_SIGNAL_FRAME);
    } else {
        unw_getcontext(&context);
        rc = unw_init_local(&cursor, &context);
        // Steps from this function's frame to its caller's; 0 means there is no caller to report.
        if (rc >= 0)
            rc = unw_step(&cursor);
        if (rc == 0)
            return 0;
    }
    if (rc < 0)
        return rc;
    // The limit applies to the vector's whole size, so frames already in it count. Reaching it
    // returns 0, like the end of the stack.
    while (frames.size() < maxFrames) {
        unw_word_t pc = 0;
        unw_word_t cfa = 0;
        unw_get_reg(&cursor, UNW_REG_IP, &pc);
        unw_get_reg(&cursor, UNW_X86_64_CFA, &cfa);
        if (pc == 0)
            return 0;
        frames.push_back(StackFrame{static_cast<uintptr_t>(pc), static_cast<uintptr_t>(cfa)});
        // A positive result means another frame was found, 0 the outermost one, and a negative
        // value is the error handed to the caller. Frames gathered before an error stay in the
        // vector.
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
    // Static because the session keeps a pointer to this table for as long as it lives.
    static const Dwfl_Callbacks callbacks = {dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, nullptr};
    Dwfl* dwfl = dwfl_begin(&callbacks);
    if (!dwfl)
        return false;
    dwfl_report_begin(dwfl);
    // Registers the modules mapped into this process at this moment. The global is set only after
    // that worked, so a failed start leaves no half-built session behind.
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
    // Clearing it makes a second call harmless and lets StartSymbolLookup open a fresh session.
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
        // dladdr can find the file but no covering symbol; the function then stays empty and the
        // session below gets its turn.
        if (dl.dli_sname && dl.dli_saddr) {
            info.mFunction = FunctionNameOfSymbol(dl.dli_sname);
            info.mDisplacement = address - reinterpret_cast<uintptr_t>(dl.dli_saddr);
        }
    }
    if (gDwfl) {
        if (Dwfl_Module* module = dwfl_addrmodule(gDwfl, address)) {
            Dwarf_Addr start = 0;
            const char* file = nullptr;
            if (const char* name = dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, &file, nullptr)) {
                // What dladdr found takes precedence; the session fills in the module only when
                // that is missing.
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
                    info.mFunction = FunctionNameOfSymbol(name);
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

bool ReadImageSymbols(const std::string& path, ImageSymbols& symbols, std::string& error)
{
    symbols = ImageSymbols();
    // libelf requires this version handshake before elf_begin will work.
    elf_version(EV_CURRENT);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
    size_t headers = 0;
    if (!elf || elf_kind(elf) != ELF_K_ELF || elf_getphdrnum(elf, &headers) != 0) {
        error = "not a program file";
        if (elf)
            elf_end(elf);
        close(fd);
        return false;
    }
    for (size_t i = 0; i < headers; ++i) {
        GElf_Phdr header;
        // Other header types are skipped, so the position in mSegments counts loadable segments
        // alone.
        if (gelf_getphdr(elf, static_cast<int>(i), &header) && header.p_type == PT_LOAD)
            symbols.mSegments.push_back(ImageSegment{header.p_vaddr, header.p_memsz, header.p_filesz});
    }
    // The full symbol table names the static functions the dynamic one leaves out.
    Elf_Scn* section = nullptr;
    while ((section = elf_nextscn(elf, section)) != nullptr) {
        GElf_Shdr sectionHeader;
        // A stripped file has no such section: mFunctions stays empty and the call still succeeds.
        if (!gelf_getshdr(section, &sectionHeader) || sectionHeader.sh_type != SHT_SYMTAB)
            continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        // An entry size of zero in a damaged file would otherwise divide by zero.
        const size_t count = sectionHeader.sh_entsize ? sectionHeader.sh_size / sectionHeader.sh_entsize : 0;
        for (size_t i = 0; data && i < count; ++i) {
            GElf_Sym symbol;
            if (!gelf_getsym(data, static_cast<int>(i), &symbol) || GELF_ST_TYPE(symbol.st_info) != STT_FUNC ||
                symbol.st_value == 0)
                continue;
            const char* name = elf_strptr(elf, sectionHeader.sh_link, symbol.st_name);
            if (name && name[0])
                symbols.mFunctions.push_back(ImageFunction{symbol.st_value, FunctionNameOfSymbol(name)});
        }
    }
    // Without debug information this is null and mLines stays empty, which is no error.
    if (Dwarf* dwarf = dwarf_begin_elf(elf, DWARF_C_READ, nullptr)) {
        Dwarf_Off offset = 0;
        Dwarf_Off next = 0;
        size_t headerSize = 0;
        while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
            Dwarf_Die unit;
            Dwarf_Lines* lines = nullptr;
            size_t lineCount = 0;
            // The unit's top entry lies right behind its header, hence offset plus headerSize.
            if (dwarf_offdie(dwarf, offset + headerSize, &unit) && dwarf_getsrclines(&unit, &lines, &lineCount) == 0) {
                // One entry where a line starts; the rows that only repeat it add nothing.
                const char* lastFile = nullptr;
                int lastLine = -1;
                for (size_t i = 0; i < lineCount; ++i) {
                    Dwarf_Line* line = dwarf_onesrcline(lines, i);
                    Dwarf_Addr address = 0;
                    int number = 0;
                    bool endSequence = false;
                    if (!line || dwarf_lineaddr(line, &address) != 0 || dwarf_lineno(line, &number) != 0)
                        continue;
                    dwarf_lineendsequence(line, &endSequence);
                    const char* file = dwarf_linesrc(line, nullptr, nullptr);
                    if (endSequence || !file || number <= 0) {
                        lastLine = -1;
                        continue;
                    }
                    // The names are compared as pointers; equal text at different addresses costs
                    // no more than an extra entry.
                    if (file == lastFile && number == lastLine)
                        continue;
                    lastFile = file;
                    lastLine = number;
                    symbols.mLines.push_back(ImageLine{address, file, number});
                }
            }
            offset = next;
        }
        // The debug reader rests on elf, and elf on fd, so they are closed in that order. The file
        // names were copied into mLines before this.
        dwarf_end(dwarf);
    }
    elf_end(elf);
    close(fd);
    return true;
}

bool ReadMemory(uintptr_t address, void* into, size_t size)
{
    // The kernel checks the source range and answers with an error instead of a fault.
    iovec local{into, size};
    iovec remote{reinterpret_cast<void*>(address), size};
    // A range that runs into unreadable memory may be copied in part; the shorter count then gives
    // false, and the contents of into must not be used.
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

} // namespace Orvo::Platform
