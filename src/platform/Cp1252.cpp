/*
 * Converts text through code points, using kHigh for bytes 0x80 to 0x9F and the identity for all
 * others. Encoding to UTF-8 cannot fail, since every byte has a code point. Decoding checks each
 * sequence before looking up its byte, and handles malformed input and characters without a byte
 * separately.
 */
#include "platform/Cp1252.h"

namespace Orvo::Platform {

namespace {

// 0x80..0x9F; the five bytes Windows leaves undefined keep their own code points so that
// text survives a round trip.
const uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are enough because every code point passed in comes from a single byte and is below
// 0x10000. For example, 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

int Cp1252FromCodePoint(uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // Code points 0x80 to 0x9F are looked up too, so 0x81 maps to itself but 0x85 gives -1.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp)
            return 0x80 + i;
    }
    return -1;
}

uint32_t CodePointFromCp1252(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHigh[byte - 0x80];
    return byte;
}

std::string Utf8FromCp1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        AppendUtf8(out, CodePointFromCp1252(c));
    return out;
}

std::string Cp1252FromUtf8(const std::string& text, char replacement)
{
    std::string out;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        }
        // A stray continuation byte leaves len at 0, and a sequence cut off by the end of the text
        // fails the length test before anything past it is read.
        bool valid = len != 0 && i + len <= n;
        for (size_t k = 1; valid && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                valid = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms are not characters.
        if (valid && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)))
            valid = false;
        if (!valid) {
            if (replacement)
                out += replacement;
            // Only one byte is passed over, so a valid character right after the bad byte is kept.
            // E2 82 at the end of the text yields two replacements.
            ++i;
            continue;
        }
        // A well-formed character yields at most one replacement, however many bytes it took.
        const int b = Cp1252FromCodePoint(cp);
        if (b >= 0)
            out += static_cast<char>(b);
        else if (replacement)
            out += replacement;
        i += len;
    }
    return out;
}

} // namespace Orvo::Platform
