#include "game/shell/LangTable.h"

#include "app/AppSystem.h"
#include "app/OrvoAppBase.h"
#include "app/PakInterface.h"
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

// A table far beyond any real one is refused rather than read into memory.
constexpr long kMaxTableBytes = 64L * 1024 * 1024;

bool ReadWholeFile(const char* path, std::string& out, std::string& error)
{
    PakFileHandle* file = PakOpen(path, "rb");
    if (!file) {
        error = "the file cannot be opened";
        return false;
    }
    bool ok = PakSeek(file, 0, SEEK_END) == 0;
    const long size = ok ? PakTell(file) : -1;
    if (ok && size > kMaxTableBytes) {
        error = "the file is larger than " + std::to_string(kMaxTableBytes) + " bytes";
        ok = false;
    }
    ok = ok && size >= 0 && PakSeek(file, 0, SEEK_SET) == 0;
    if (ok) {
        out.assign(static_cast<size_t>(size), '\0');
        ok = size == 0 || PakRead(&out[0], 1, static_cast<int>(size), file) == static_cast<int>(size);
    }
    if (!ok && error.empty())
        error = "the file cannot be read";
    PakClose(file);
    return ok;
}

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
    if (!ReadWholeFile(path, text, error))
        return Refuse(path, error);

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
