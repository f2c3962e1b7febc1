// Text helpers: printf-style formatting, case and byte-for-byte wide conversion, trimming,
// number parsing and entity/URL encoding. Only A-Z and a-z change case.
#pragma once

#include <cstdarg>
#include <map>
#include <string>

namespace Orvo {

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args);
std::wstring FormatStringW(const wchar_t* format, ...);
std::wstring FormatStringVW(const wchar_t* format, va_list args);
std::string CommaSeparate(int value);

std::string ToUpper(const std::string& text);
std::string UpperCased(const std::string& text);
std::string ToLower(const std::string& text);
std::string LowerCased(const std::string& text);
std::wstring ToUpperW(const std::wstring& text);
std::wstring UpperCasedW(const std::wstring& text);
std::wstring ToLowerW(const std::wstring& text);
std::wstring LowerCasedW(const std::wstring& text);

// Bytes 0-255 become the units of the same value and back; a unit above 255 cannot be narrowed
// and makes the whole result empty.
std::wstring NarrowToWide(const std::string& text);
std::string WideToNarrow(const std::wstring& text);
std::string CopyToStdString(const std::string& text);
std::string CopyFromStdString(const std::string& text);

std::string Trim(const std::string& text);
std::wstring TrimW(const std::wstring& text);
int FindNoCase(const char* text, const char* pattern);
bool StartsWithNoCase(const char* text, const char* prefix, int maxLength);
bool StringLessNoCase(const std::string& a, const std::string& b);

bool StringToInt(const std::string& text, int& out);
bool StringToDouble(const std::string& text, double& out);
bool StringToIntW(const std::wstring& text, int& out);
bool StringToDoubleW(const std::wstring& text, double& out);
bool HexStringToInt(int& out, const std::string& text);

std::string UrlEncode(const std::string& text);
std::string XmlDecodeEntities(const std::string& text);
std::wstring XmlDecodeEntitiesWide(const std::wstring& text);
std::string XmlEncodeEntities(const std::string& text);
std::wstring XmlEncodeEntitiesWide(const std::wstring& text);
std::string ReplaceVariables(const std::string& text, const std::map<std::string, std::string>& variables);

} // namespace Orvo
