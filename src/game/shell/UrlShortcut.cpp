/*
 * Gets a web address out of an Internet shortcut file, with an empty string standing for every
 * kind of failure. ReadUrlShortcut loads a bounded number of bytes, has ParseUrlShortcut pick out
 * the address and returns it only if IsWebAddress accepts it. The parser does not judge the
 * address, so code calling it directly must run that check itself. No state is kept between calls.
 */
#include "game/shell/UrlShortcut.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "app/AppSystem.h"

namespace {

// A real shortcut is a few hundred bytes; anything far larger is not one.
constexpr std::streamoff kMaxShortcutBytes = 64 * 1024;

std::string Trim(const std::string& s)
{
    size_t begin = 0, end = s.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(s[begin])))
        ++begin;
    // For an all-blank string begin has already reached end, so this stops at once and the result
    // is empty.
    while (end > begin && std::isspace(static_cast<unsigned char>(s[end - 1])))
        --end;
    return s.substr(begin, end - begin);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string ParseUrlShortcut(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        // Any other header clears inSection, so a URL key in a later section is ignored.
        if (line[0] == '[') {
            inSection = Lower(line) == "[internetshortcut]";
            continue;
        }
        // Splitting at the first '=' keeps later ones in the value: "URL=a?x=1" gives "a?x=1".
        const size_t eq = line.find('=');
        if (inSection && eq != std::string::npos && Lower(Trim(line.substr(0, eq))) == "url")
            return Trim(line.substr(eq + 1));
    }
    return std::string();
}

bool IsWebAddress(const std::string& address)
{
    const std::string lower = Lower(address);
    size_t hostStart;
    if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else
        return false;
    if (hostStart >= address.size() || address[hostStart] == '/')
        return false;
    for (char c : address) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '`' || c == '\\')
            return false;
    }
    return true;
}

std::string ReadUrlShortcut(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::string();
    // At most one byte more than a shortcut may hold is read: the size is known before the
    // contents are, whatever the file is (a huge file, a device, a pipe).
    std::string content(size_t(kMaxShortcutBytes) + 1, '\0');
    file.read(&content[0], std::streamsize(content.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case, so only
    // badbit counts as failure.
    if (file.bad())
        return std::string();
    content.resize(size_t(file.gcount()));
    if (std::streamoff(content.size()) > kMaxShortcutBytes) {
        Orvo::AppOutputDebugString("Shortcut " + path + " not read: it is larger than " +
                                   std::to_string(kMaxShortcutBytes) + " bytes\n");
        return std::string();
    }
    const std::string address = ParseUrlShortcut(content);
    return IsWebAddress(address) ? address : std::string();
}
