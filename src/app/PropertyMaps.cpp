/*
 * Looks up named values by id, each getter in the map of its own type, and answers the caller's
 * default or an empty value when the id is absent. Lookups use find rather than the index
 * operator, so reading adds no entry and the getters can be const. Strings are kept wide and
 * narrowed on each read.
 */
#include "app/PropertyMaps.h"

namespace Orvo {

namespace {

// Units 0 to 255 narrow to the byte of the same value; anything else makes the whole text
// unconvertible, which reads as "".
std::string Narrow(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        // Where wchar_t is signed, a negative unit becomes a huge unsigned number here and is
        // rejected too.
        if (static_cast<unsigned long>(c) > 255)
            return std::string();
        out.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

std::string PropertyMaps::GetString(const std::string& id) const
{
    auto it = mStringProperties.find(id);
    return it == mStringProperties.end() ? std::string() : Narrow(it->second);
}

std::string PropertyMaps::GetString(const std::string& id, const std::string& defaultValue) const
{
    auto it = mStringProperties.find(id);
    // The default stands in only for an absent id; a stored text that cannot be narrowed still
    // gives "".
    return it == mStringProperties.end() ? defaultValue : Narrow(it->second);
}

bool PropertyMaps::GetBoolean(const std::string& id, bool defaultValue) const
{
    auto it = mBoolProperties.find(id);
    return it == mBoolProperties.end() ? defaultValue : it->second;
}

int PropertyMaps::GetInteger(const std::string& id, int defaultValue) const
{
    auto it = mIntProperties.find(id);
    return it == mIntProperties.end() ? defaultValue : it->second;
}

double PropertyMaps::GetDouble(const std::string& id, double defaultValue) const
{
    auto it = mDoubleProperties.find(id);
    return it == mDoubleProperties.end() ? defaultValue : it->second;
}

std::vector<std::string> PropertyMaps::GetStringVector(const std::string& id) const
{
    auto it = mStringVectorProperties.find(id);
    return it == mStringVectorProperties.end() ? std::vector<std::string>() : it->second;
}

} // namespace Orvo
