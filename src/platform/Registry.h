// The few registry values the program keeps, in a small per-user file
// (<per-user data folder>/orvo/registry.txt). Keys are paths compared without regard to case;
// opening a key that does not exist fails and creates nothing.
#pragma once

#include "platform/WinTypes.h"

#include <string>

struct HKEY__;
using HKEY = HKEY__*;

inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));

constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, DWORD access, HKEY* result);
// Opens the key, making it (and the file) when missing.
LONG RegCreateKeyExA(HKEY root, const char* subKey, HKEY* result);
// With data null only the size is reported; a buffer too small gives ERROR_MORE_DATA and the
// size needed.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueA(HKEY key, const char* name);
LONG RegCloseKey(HKEY key);

namespace Orvo::Platform {
std::string RegistryFilePath();
} // namespace Orvo::Platform
