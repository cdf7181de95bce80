#pragma once
// A registry-shaped settings store: keys under HKEY_CURRENT_USER with
// typed values (REG_SZ, REG_DWORD, REG_BINARY, ...), kept in a text file
// that is rewritten (temporary file + rename) after every change, so a
// value survives the process.
//
// The file is named by the environment variable ZOR_REGISTRY (the value
// ":memory:" keeps the store in memory only, as the tests do); by default
// it is registry.txt in $XDG_CONFIG_HOME/zorva or ~/.config/zorva. Key and
// value names compare without regard to letter case.
#include <filesystem>
#include <string>

#include "platform/win_types.h"

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

using REGSAM = DWORD;
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Results are ERROR_SUCCESS or an error code: ERROR_FILE_NOT_FOUND for a
// missing key or value, ERROR_MORE_DATA when the caller's buffer is too
// small (*size then holds the size needed), ERROR_INVALID_HANDLE,
// ERROR_WRITE_FAULT when the file could not be written (the value is kept
// for the run).
LONG RegCreateKeyExA(HKEY key, const char* subkey, DWORD reserved, char* class_name, DWORD options, REGSAM sam,
                     void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyExA(HKEY key, const char* subkey, DWORD options, REGSAM sam, HKEY* result);
LONG RegCloseKey(HKEY key);
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValueA(HKEY key, const char* name);
LONG RegDeleteKeyA(HKEY key, const char* subkey);

inline LONG RegCreateKeyEx(HKEY key, const char* subkey, DWORD reserved, char* class_name, DWORD options, REGSAM sam,
                           void* security, HKEY* result, DWORD* disposition) {
  return RegCreateKeyExA(key, subkey, reserved, class_name, options, sam, security, result, disposition);
}
inline LONG RegOpenKeyEx(HKEY key, const char* subkey, DWORD options, REGSAM sam, HKEY* result) {
  return RegOpenKeyExA(key, subkey, options, sam, result);
}
inline LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  return RegSetValueExA(key, name, reserved, type, data, size);
}
inline LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
  return RegQueryValueExA(key, name, reserved, type, data, size);
}
inline LONG RegDeleteValue(HKEY key, const char* name) { return RegDeleteValueA(key, name); }

namespace plat::registry {

// The file the store lives in; empty when it is kept in memory only.
std::filesystem::path location();
// Switches to another file (empty: memory only) and reads it.
void use_file(const std::filesystem::path& file);
// Reads the file again, as a new process would.
void reload();
// Why the file could not be read, or empty. A file that cannot be read is
// never overwritten: changes are then kept for the run only.
std::string load_error();

}  // namespace plat::registry
