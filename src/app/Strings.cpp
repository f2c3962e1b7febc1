/*
 * Formats, converts, compares, parses and escapes text. Narrow and wide variants mostly share one
 * template each, so a change to a template alters both public functions built on it. The parsers
 * report success through their return value and deliver the number through a reference. The
 * functions keep no state between calls, though some wide ones follow the C library's current
 * locale.
 */
#include "app/Strings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace Orvo {

namespace {

template <typename C> C AsciiUpper(C c)
{
    return (c >= 'a' && c <= 'z') ? C(c - 'a' + 'A') : c;
}

template <typename C> C AsciiLower(C c)
{
    return (c >= 'A' && c <= 'Z') ? C(c - 'A' + 'a') : c;
}

// A fixed set of six characters, so the narrow Trim does not depend on the locale and is not
// handed negative char values as the C library's test would be.
bool IsClassicSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <typename S, typename IsSpace> S TrimT(const S& text, IsSpace isSpace)
{
    size_t first = 0;
    while (first < text.size() && isSpace(text[first]))
        ++first;
    size_t last = text.size();
    // Stopping at first keeps the length from wrapping below zero: a text of blanks only ends with
    // both positions equal and gives an empty result.
    while (last > first && isSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// A copy of the text with every character passed through map.
template <typename S, typename Map> S MapChars(const S& text, Map map)
{
    S out = text;
    for (auto& c : out)
        c = map(c);
    return out;
}

// Parses an optional minus and then decimal digits, or hexadecimal ones after a leading "0x". The
// whole text must match: a blank, a plus sign or any other stray character makes it fail with out
// at 0. For "0x1F" the x switches the radix, 1 gives 1, and F gives 1 * 16 + 15 = 31.
template <typename S> bool StringToIntT(const S& text, int& out)
{
    out = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Unsigned arithmetic: overlong numbers wrap instead of overflowing.
    uint32_t value = 0;
    uint32_t radix = 10;
    for (; i < text.size(); ++i) {
        auto c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = int(c - '0');
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = int(c - 'A' + 10);
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = int(c - 'a' + 10);
        if (digit >= 0) {
            value = value * radix + uint32_t(digit);
            continue;
        }
        // The x counts only as the second character and after a zero, so "10x5" is refused.
        if ((c == 'x' || c == 'X') && i == 1 && value == 0) {
            radix = 16;
            continue;
        }
        out = 0;
        return false;
    }
    // Negating in unsigned arithmetic also covers the lowest int, whose positive counterpart does
    // not fit an int.
    out = int(negative ? 0u - value : value);
    return true;
}

// Accepts an optional minus, digits and at most one point, independent of the locale; exponents,
// plus signs and blanks make it fail with out at 0. For "-2.25" the whole part gives 2, the
// decimals add 2 * 0.1 and 5 * 0.01, and the sign is applied last.
template <typename S> bool StringToDoubleT(const S& text, double& out)
{
    out = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    double value = 0;
    for (; i < text.size() && text[i] != '.'; ++i) {
        auto c = text[i];
        if (c < '0' || c > '9') {
            out = 0;
            return false;
        }
        value = value * 10 + double(c - '0');
    }
    if (i < text.size()) {
        double w = 0.1;
        // A second point is not a digit, so "1.2.3" fails in this loop.
        for (++i; i < text.size(); ++i) {
            auto c = text[i];
            if (c < '0' || c > '9') {
                out = 0;
                return false;
            }
            value += double(c - '0') * w;
            w /= 10;
        }
    }
    out = negative ? -value : value;
    return true;
}

// Makes a single pass and does not look again at what it has decoded, so "&amp;lt;" becomes the
// text "&lt;" and not "<".
template <typename S> S XmlDecodeT(const S& text)
{
    S out;
    size_t i = 0;
    while (i < text.size()) {
        auto c = text[i];
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        size_t semi = text.find(';', i + 1);
        // With no semicolon left in the text, the ampersand is kept as an ordinary character.
        if (semi == S::npos) {
            out += c;
            ++i;
            continue;
        }
        S name = text.substr(i + 1, semi - i - 1);
        // The names are plain ASCII, so copying the units into a narrow string lets both text
        // types share the comparisons below.
        std::string n(name.begin(), name.end());
        // A name that matches none of those below also yields '&', and the name itself is dropped.
        char r = '&';
        if (n == "lt")
            r = '<';
        else if (n == "amp")
            r = '&';
        else if (n == "gt")
            r = '>';
        else if (n == "quot")
            r = '"';
        else if (n == "apos")
            r = '\'';
        else if (n == "nbsp")
            r = ' ';
        else if (n == "cr")
            r = '\n';
        out += typename S::value_type(r);
        i = semi + 1;
    }
    return out;
}

// Writes the entities that XmlDecodeT reads back, including its own "&cr;" for a line feed.
template <typename S> S XmlEncodeT(const S& text)
{
    S out;
    bool lastWasBlank = false;
    auto append = [&out](const char* s) {
        while (*s)
            out += typename S::value_type(*s++);
    };
    for (auto c : text) {
        switch (c) {
        case '\n': append("&cr;"); break;
        case '"': append("&quot;"); break;
        case '&': append("&amp;"); break;
        case '\'': append("&apos;"); break;
        case '<': append("&lt;"); break;
        case '>': append("&gt;"); break;
        case ' ':
            // Only the first blank of a run stays plain, so the others survive a reader that
            // collapses blanks: three blanks become one blank and two "&nbsp;".
            if (lastWasBlank)
                append("&nbsp;");
            else
                out += c;
            break;
        default: out += c; break;
        }
        lastWasBlank = c == ' ';
    }
    return out;
}

} // namespace

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatStringV(format, args);
    va_end(args);
    return text;
}

std::string FormatStringV(const char* format, va_list args)
{
    char stackBuffer[160];
    va_list copy;
    // Formatting uses up a va_list, so each pass works on its own copy and args stays fresh for
    // the second.
    va_copy(copy, args);
    int n = std::vsnprintf(stackBuffer, sizeof(stackBuffer), format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    // The count excludes the terminating zero, so up to 159 characters fit the stack buffer.
    if (n < int(sizeof(stackBuffer)))
        return std::string(stackBuffer, size_t(n));
    // Too long for the stack: the first pass told the exact length.
    std::vector<char> heap(size_t(n) + 1);
    va_copy(copy, args);
    std::vsnprintf(heap.data(), heap.size(), format, copy);
    va_end(copy);
    return std::string(heap.data(), size_t(n));
}

std::wstring FormatStringW(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text = FormatStringVW(format, args);
    va_end(args);
    return text;
}

std::wstring FormatStringVW(const wchar_t* format, va_list args)
{
    // vswprintf does not report the needed length, so the buffer doubles until it fits.
    size_t size = 160;
    // The last size tried is 1,310,720 characters. A negative result can also mean a character
    // that cannot be converted; that too is retried up to the limit and ends as an empty text.
    while (size <= 1000000 * 2) {
        std::vector<wchar_t> buffer(size + 1);
        va_list copy;
        va_copy(copy, args);
        int n = std::vswprintf(buffer.data(), buffer.size(), format, copy);
        va_end(copy);
        if (n >= 0)
            return std::wstring(buffer.data(), size_t(n));
        size *= 2;
    }
    return std::wstring();
}

// Puts a comma wherever the number of digits still to come is a multiple of three: 1234567 has 6
// left before the 2 and 3 left before the 5, giving "1,234,567". A negative value gives "".
std::string CommaSeparate(int value)
{
    if (value < 0)
        return std::string();
    std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string ToUpper(const std::string& text)
{
    return MapChars(text, AsciiUpper<char>);
}

std::string UpperCased(const std::string& text)
{
    return ToUpper(text);
}

std::string ToLower(const std::string& text)
{
    return MapChars(text, AsciiLower<char>);
}

std::string LowerCased(const std::string& text)
{
    return ToLower(text);
}

std::wstring ToUpperW(const std::wstring& text)
{
    // towupper follows the C locale, so letters beyond a-z may change here, whereas ToLowerW
    // touches only A-Z.
    return MapChars(text, [](wchar_t c) { return wchar_t(std::towupper(wint_t(c))); });
}

std::wstring UpperCasedW(const std::wstring& text)
{
    return ToUpperW(text);
}

std::wstring ToLowerW(const std::wstring& text)
{
    return MapChars(text, AsciiLower<wchar_t>);
}

std::wstring LowerCasedW(const std::wstring& text)
{
    // Unlike ToLowerW this follows the C locale, so the two can differ on letters beyond A-Z.
    return MapChars(text, [](wchar_t c) { return wchar_t(std::towlower(wint_t(c))); });
}

std::wstring NarrowToWide(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (char c : text)
        out += wchar_t(static_cast<unsigned char>(c));
    return out;
}

std::string WideToNarrow(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // A zero unit ends the text, as with the C library's conversion.
        if (c == 0)
            break;
        // Units after a terminating zero are not reached, so they cannot make the result empty.
        if (uint32_t(c) > 255)
            return std::string();
        out += char(static_cast<unsigned char>(c));
    }
    return out;
}

std::string CopyToStdString(const std::string& text)
{
    return text;
}

std::string CopyFromStdString(const std::string& text)
{
    return text;
}

std::string Trim(const std::string& text)
{
    return TrimT(text, IsClassicSpace);
}

std::wstring TrimW(const std::wstring& text)
{
    return TrimT(text, [](wchar_t c) { return std::iswspace(wint_t(c)) != 0; });
}

// Returns the index of the first match ignoring ASCII case, or -1: "LL" in "Hello" gives 2. An
// empty pattern matches at 0, but an empty or null text gives -1 whatever the pattern.
int FindNoCase(const char* text, const char* pattern)
{
    if (!text || !pattern || !*text)
        return -1;
    for (int start = 0; text[start]; ++start) {
        int i = 0;
        while (pattern[i] && text[start + i] && AsciiLower(text[start + i]) == AsciiLower(pattern[i]))
            ++i;
        if (!pattern[i])
            return start;
        // The text ran out during a partial match, and later starts have even less text left, so
        // the search can end here.
        if (!text[start + i])
            return -1;
    }
    return -1;
}

// Compares at most maxLength characters, so a longer prefix is checked only that far. A limit of
// zero or less answers true without reading either text.
bool StartsWithNoCase(const char* text, const char* prefix, int maxLength)
{
    if (maxLength <= 0)
        return true;
    for (int i = 0; i < maxLength; ++i) {
        // Testing the prefix's end first makes a text equal to the prefix count as a match.
        if (!prefix[i])
            return true;
        if (!text[i])
            return false;
        if (AsciiLower(text[i]) != AsciiLower(prefix[i]))
            return false;
    }
    return true;
}

// Orders by lower-cased bytes taken as unsigned, so bytes above 127 sort after ASCII. When one
// text begins with the other, the shorter comes first; texts that differ only in ASCII case are
// equal, so neither is less.
bool StringLessNoCase(const std::string& a, const std::string& b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = AsciiLower(static_cast<unsigned char>(a[i]));
        int cb = AsciiLower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

bool StringToInt(const std::string& text, int& out)
{
    return StringToIntT(text, out);
}

bool StringToDouble(const std::string& text, double& out)
{
    return StringToDoubleT(text, out);
}

bool StringToIntW(const std::wstring& text, int& out)
{
    return StringToIntT(text, out);
}

bool StringToDoubleW(const std::wstring& text, double& out)
{
    return StringToDoubleT(text, out);
}

// Reads hexadecimal digits only, with no sign or "0x" prefix. An empty text succeeds with 0, and
// beyond eight digits only the low 32 bits remain.
bool HexStringToInt(int& out, const std::string& text)
{
    out = 0;
    uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        value = value * 16 + uint32_t(digit);
        // Stored after each digit, so on failure out holds the digits read so far: "1G" returns
        // false with out at 1.
        out = int(value);
    }
    return true;
}

// Escapes only the characters listed and turns a blank into '+'; other bytes, including those
// above 127, pass unchanged. "a b&c" becomes "a+b%26c".
std::string UrlEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '\t': case '\n': case '\r': case '%': case '&': case '+': case '?':
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
            break;
        case ' ': out += '+'; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string XmlDecodeEntities(const std::string& text)
{
    return XmlDecodeT(text);
}

std::wstring XmlDecodeEntitiesWide(const std::wstring& text)
{
    return XmlDecodeT(text);
}

std::string XmlEncodeEntities(const std::string& text)
{
    return XmlEncodeT(text);
}

std::wstring XmlEncodeEntitiesWide(const std::wstring& text)
{
    return XmlEncodeT(text);
}

// Replaces each %name% with its value, or with nothing when the name is unknown. With user set to
// Ann, "Hi %user%!" becomes "Hi Ann!". A last percent sign without a partner stays as it is.
std::string ReplaceVariables(const std::string& text, const std::map<std::string, std::string>& variables)
{
    std::string out = text;
    size_t from = 0;
    for (;;) {
        size_t open = out.find('%', from);
        if (open == std::string::npos)
            break;
        size_t close = out.find('%', open + 1);
        if (close == std::string::npos)
            break;
        auto it = variables.find(out.substr(open + 1, close - open - 1));
        std::string value = it == variables.end() ? std::string() : it->second;
        out.replace(open, close - open + 1, value);
        // Continuing after the inserted value means percent signs inside it are not expanded, so a
        // value that names itself cannot loop forever.
        from = open + value.size();
    }
    return out;
}

} // namespace Orvo
