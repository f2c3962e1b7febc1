// Small text helpers the command files share.
#pragma once

#include <cctype>
#include <string>

namespace ScriptText {

// Equal sizes make each index valid in both strings. The unsigned char cast is needed because
// tolower is undefined for most negative values.
inline bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// An empty prefix matches any text.
inline bool StartsNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace ScriptText
