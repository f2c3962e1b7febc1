#include "resources/XmlNesting.h"

#include <tinyxml.h>

#include <cstring>

namespace Orvo {

namespace {
// Longer than any step TinyXML takes over one character (four bytes in UTF-8).
constexpr size_t kUtf8Overrun = 8;
} // namespace

bool XmlNestingWithin(const std::string& text, int maxDepth)
{
    int depth = 0;
    size_t i = 0;
    const size_t n = text.size();
    auto skipPast = [&](const char* end) {
        size_t at = text.find(end, i);
        i = at == std::string::npos ? n : at + std::strlen(end);
    };
    while (i < n) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            skipPast("-->");
        } else if (text.compare(i, 9, "<![CDATA[") == 0) {
            skipPast("]]>");
        } else if (i + 1 < n && (text[i + 1] == '!' || text[i + 1] == '?')) {
            skipPast(">");
        } else if (i + 1 < n && text[i + 1] == '/') {
            skipPast(">");
            if (depth > 0)
                --depth;
        } else {
            ++i;
            char quote = 0;
            bool selfClosing = false;
            while (i < n) {
                char c = text[i++];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    selfClosing = i >= 2 && text[i - 2] == '/';
                    break;
                }
            }
            if (!selfClosing && ++depth > maxDepth)
                return false;
        }
    }
    return true;
}

bool ParseXmlDocument(const std::string& text, TiXmlDocument& doc, std::string& error)
{
    error.clear();
    if (!XmlNestingWithin(text, kMaxXmlDepth)) {
        error = "elements are nested too deeply (more than " + std::to_string(kMaxXmlDepth) + " levels)";
        return false;
    }
    // TinyXML steps over a whole UTF-8 sequence from its lead byte without looking for the
    // terminator, so a lead byte in the last bytes of a file walks it past the end of the
    // text. Zero bytes beyond the longest sequence stop it there.
    std::string padded;
    padded.reserve(text.size() + kUtf8Overrun);
    padded.append(text).append(kUtf8Overrun, '\0');
    doc.Parse(padded.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    if (doc.Error()) {
        error = std::string("malformed XML: ") + doc.ErrorDesc();
        if (doc.ErrorRow() > 0)
            error += " at line " + std::to_string(doc.ErrorRow());
        return false;
    }
    return true;
}

} // namespace Orvo
