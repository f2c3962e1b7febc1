#include "game/shell/LangTable.h"

#include "app/AppSystem.h"
#include "app/DataFile.h"
#include "app/OrvoAppBase.h"
#include "app/Strings.h"
#include "resources/XmlNesting.h"

#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const char* const kLanguageTablePath = "Data/Lang/Eng/lang.xml";

namespace {

// A real table is some tens of kilobytes; the XML reader needs about twelve times a file's
// size, so a table far beyond that is refused unread.
constexpr long kMaxTableBytes = 4L * 1024 * 1024;

// The game runs on with empty texts, so the reason goes to the log.
bool Refuse(const char* path, const std::string& reason)
{
    Orvo::AppOutputDebugString(std::string("Language table ") + path + " not loaded: " + reason + "\n");
    return false;
}

// atoi's reading with the result held to the int range: the C library leaves an out-of-range
// text undefined.
int IntValue(const char* val)
{
    const long long n = std::strtoll(val, nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

// strtoul base 16 with a 32-bit unsigned long: a value beyond 32 bits gives all ones, a minus
// sign negates modulo 2^32.
int HexValue(const char* val)
{
    const char* p = val;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    errno = 0;
    unsigned long long n = std::strtoull(p, nullptr, 16);
    // A second sign after the first is not a number; strtoull would take it.
    if (*p == '+' || *p == '-')
        n = 0;
    uint32_t bits;
    if (errno == ERANGE || n > 0xFFFFFFFFull)
        bits = 0xFFFFFFFFu;
    else
        bits = negative ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return static_cast<int>(bits);
}

// atof narrowed to single precision; beyond the float range the value becomes infinite as the
// hardware conversion makes it, instead of the undefined narrowing.
double FloatValue(const char* val)
{
    const double d = std::atof(val);
    if (d > FLT_MAX)
        return HUGE_VAL;
    if (d < -FLT_MAX)
        return -HUGE_VAL;
    return static_cast<double>(static_cast<float>(d));
}

bool BoolValue(const char* val)
{
    if (!*val)
        return false;
    return std::strcmp(val, "false") != 0 && std::strcmp(val, "FALSE") != 0;
}

} // namespace

bool LoadLanguageVariables(Orvo::OrvoAppBase* app, const char* path)
{
    if (!app || !path)
        return false;
    std::string text;
    std::string error;
    switch (Orvo::ReadDataFile(path, kMaxTableBytes, text, error)) {
    case Orvo::DataFileRead::Read: break;
    case Orvo::DataFileRead::Missing: return Refuse(path, "the file cannot be opened");
    case Orvo::DataFileRead::Refused: return Refuse(path, error);
    }

    TiXmlDocument doc;
    if (!Orvo::ParseXmlDocument(text, doc, error))
        return Refuse(path, error);

    TiXmlNode* root = doc.FirstChild("variables");
    if (!root)
        return true;
    for (TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* type = e->Value();
        const char* nameAttr = e->Attribute("name");
        const char* valAttr = e->Attribute("val");
        const std::string name = nameAttr ? nameAttr : "";
        const char* val = valAttr ? valAttr : "";
        if (std::strcmp(type, "int") == 0) {
            app->SetInteger(name, IntValue(val));
        } else if (std::strcmp(type, "float") == 0) {
            app->SetDouble(name, FloatValue(val));
        } else if (std::strcmp(type, "string") == 0) {
            app->SetString(name, Orvo::NarrowToWide(val));
        } else if (std::strcmp(type, "bool") == 0) {
            app->SetBoolean(name, BoolValue(val));
        } else if (std::strcmp(type, "hex") == 0) {
            app->SetInteger(name, HexValue(val));
        }
    }
    return true;
}
