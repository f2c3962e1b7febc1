// Internet shortcut files ("survey.url", "more.url"): the bytes as a shortcut file through the
// reader the menu uses, and as text through the parser and the web-address check it applies.
#include "FuzzFile.h"
#include "game/shell/UrlShortcut.h"

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string parsed = ParseUrlShortcut(text);
    // What the parser gives is a part of one line of the input.
    if (parsed.size() > size || parsed.find('\n') != std::string::npos)
        std::abort();
    IsWebAddress(parsed);
    IsWebAddress(text);

    const std::string path = WriteFuzzFile(data, size, ".url");
    if (path.empty())
        return 0;
    const std::string address = ReadUrlShortcut(path);
    // Only a web address ever leaves the reader, the one the parser finds.
    if (!address.empty() && (!IsWebAddress(address) || address != parsed))
        std::abort();
    std::filesystem::remove(path);
    return 0;
}
