#include "registry_values.h"

#include <string>

#include "platform/registry.h"

namespace zor::shell {
namespace {

constexpr const char* kRoot = "Software\\Zorva Team\\Zorva-3D\\Version 7.0";

std::string key_path(const char* subkey) { return std::string(kRoot) + (subkey ? subkey : ""); }

}  // namespace

std::optional<int> read_registry_int(const char* subkey, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key_path(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  int value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || size != sizeof value) return std::nullopt;
  return value;
}

bool write_registry_int(const char* subkey, const char* name, int value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key_path(subkey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

}  // namespace zor::shell
