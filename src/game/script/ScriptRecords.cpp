/*
 * Turns the text of scripts into what the engine works with: a keyword becomes a command code, an
 * argument becomes a number, and an item name becomes a readable title. The lookups on an item
 * then find the action that fits a name, a kind or a target object, with -1 for none. The plain
 * number parsers report no errors; text that is no number gives 0, which a caller cannot tell from
 * a written 0. Only the RND form draws on the random generator.
 */
#include "game/script/ScriptRecords.h"

#include "app/Random.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The position in the table is the command code, so order and length must follow the SC_ codes; a
// short list would leave null entries, which ParseCommandKeyword would dereference. Entry 0 is
// empty because 0 stands for no command.
const char* const kKeywords[SC_COUNT] = {
    "", "APPLY", "HIDE", "HIDENOW", "SHOW", "SHOWNOW", "INVISIBLE", "CLICK", "USE", "IFVISIBLE",
    "IFACTIVE", "ELSE", "IFRND", "IFHAVE", "IFNOTHAVE", "IFHIDDEN", "IFUSED", "IFCOUNT", "IFSET",
    "IFCLEAR", "GROUP", "SET", "CLEAR", "FREEZE", "DIALOG", "TALK", "TALK1", "TIP", "ACH", "ADD",
    "REMOVE", "DISABLE", "ENABLE", "FORCECENTER", "HOSCENE", "DARKNESS", "BLINK", "STARS",
    "ACTION", "IFDISABLED", "IFENABLED", "QUAKE", "TRANSITION", "ZPARAM", "PARALLAX", "PLAY",
    "PAUSE", "LOOP", "ONEWAY", "REVERSE", "NOSMOOTH", "LASTFRAME", "CYCLE", "NOLOOP", "STOP",
    "DELAY", "NAV", "SFX", "SFXSTOP", "GUI", "FADE", "ALPHASPEED", "DELETEACTION", "CURSOR",
    "CURSORX", "CURSORY", "CURSORANG", "INDOOR", "OUTDOOR", "WATER", "PARENT", "TOP", "CLUE",
    "CLUEREMOVE", "IFCLUE", "IFSCENE", "IFNOTCLUE", "IFSURVEY", "CLUEREF", "INTRO", "OVERLAY",
    "HINT", "INTROSTOP", "INTROSPEED", "INTROMUSIC", "QUIT", "DIARY", "CLEANVIDEOS", "SHUTDOWN",
    "PUZZLE", "CMD", "STORY", "FLASHLIGHT", "UV_LAMP", "RAIN", "DRONE", "MCLEAR", "MSHOW",
    "MHIDE", "TRACK", "HELP", "LOCK", "LOCK1", "COLOR", "DX", "DY", "FX", "BREAK",
};

bool EqualNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

} // namespace

const char* ScriptKeyword(int code) { return code > 0 && code < SC_COUNT ? kKeywords[code] : ""; }

int ParseCommandKeyword(const char* text)
{
    if (!text || !*text)
        return 0;
    for (int code = 1; code < SC_COUNT; ++code)
        if (EqualNoCase(text, kKeywords[code]))
            return code;
    return 0;
}

// ELSE does not count as a condition. A new IF code has to be added to this list as well as to the
// keywords.
bool IsConditionCode(int code)
{
    switch (code) {
    case SC_IFVISIBLE: case SC_IFACTIVE: case SC_IFRND: case SC_IFHAVE: case SC_IFNOTHAVE:
    case SC_IFHIDDEN: case SC_IFUSED: case SC_IFCOUNT: case SC_IFSET: case SC_IFCLEAR:
    case SC_IFDISABLED: case SC_IFENABLED: case SC_IFCLUE: case SC_IFSCENE: case SC_IFNOTCLUE:
    case SC_IFSURVEY:
        return true;
    default:
        return false;
    }
}

float ParseScriptValue(const char* text)
{
    if (!text)
        return 0.0f;
    if (std::strncmp(text, "RND", 3) == 0) {
        // The two characters after RND are single-digit numbers; a missing one reads as 0.
        const char* p = text + 3;
        float a = p[0] ? static_cast<float>(DigitValue(p[0])) : 0.0f;
        const float b = p[0] && p[1] ? static_cast<float>(DigitValue(p[1])) : 0.0f;
        if (a == 0.0f)
            a = 0.5f;
        // For "RND28" with r = 51 the result is 2 + 0.2 * 6 = 3.2; since r stays below 255, 8
        // itself is not reached. With the second digit missing, as in "RND3", the range runs from
        // 3 down towards 0.
        const int r = Orvo::CrtRand() % 255;
        return a + (static_cast<float>(r) / 255.0f) * (b - a);
    }
    return ParseScriptDecimal(text);
}

float ParseScriptDecimal(const char* text)
{
    if (!text)
        return 0.0f;
    // Only a plain decimal: "nan" or "inf" would leave a delayed command in the queue forever.
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* q = p;
    if (*q == '+' || *q == '-')
        ++q;
    // Text after the number is ignored, so "1.5s" gives 1.5; "-.5" is accepted too.
    if (!std::isdigit(static_cast<unsigned char>(*q)) &&
        !(*q == '.' && std::isdigit(static_cast<unsigned char>(q[1]))))
        return 0.0f;
    const double d = std::strtod(p, nullptr);
    // The limit lies below the largest float, about 3.4e38, so the cast cannot overflow.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38)
        return 0.0f;
    return static_cast<float>(d);
}

int ParseScriptInt(const char* text)
{
    if (!text)
        return 0;
    // Reads up to the first non-digit, so "12px" gives 12. Numbers too large are clamped:
    // "99999999999" gives INT_MAX.
    const long long n = std::strtoll(text, nullptr, 10);
    if (n > INT_MAX)
        return INT_MAX;
    if (n < INT_MIN)
        return INT_MIN;
    return static_cast<int>(n);
}

int ScriptItem::FindAction(const std::string& actionName) const
{
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].name == actionName)
            return static_cast<int>(i);
    return -1;
}

int ScriptItem::FindActionByKind(int actionKind, const std::string& target) const
{
    for (size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].kind != actionKind)
            continue;
        if (target.empty() || actions[i].targetName == target)
            return static_cast<int>(i);
    }
    return -1;
}

// A null target gives -1, even where secondObject or an action's targetObject is null too.
int ScriptItem::FindActionFor(const Orvo::SceneObject* target) const
{
    // The item's own target object takes its first APPLY action whatever that action names.
    if (target && target == secondObject)
        return FindActionByKind(SC_APPLY, std::string());
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i].kind == SC_APPLY && target && actions[i].targetObject == target)
            return static_cast<int>(i);
    return -1;
}

// Underscores become spaces first and trailing ones are trimmed last: "OLD_KEY_" gives "Old key".
// A leading one stays as a space, and a name of underscores alone ends up empty.
std::string MakeDisplayName(const std::string& name)
{
    std::string out = name.substr(0, 255);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '_')
            c = ' ';
    }
    if (!out.empty())
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}
