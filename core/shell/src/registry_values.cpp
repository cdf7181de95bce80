/*
 * Reads and writes the shell's values as raw bytes under one fixed key of the current user. The
 * integer functions are thin layers over the byte functions, and each call opens and closes the
 * key itself, so no handle is kept between calls. A failed read gives nullopt and a failed write
 * gives false.
 */
#include "registry_values.h"

#include <cstring>
#include <string>

#include "platform/registry.h"

namespace zor::shell {
namespace {

constexpr const char* kRoot = "Software\\Zorva Team\\Zorva-3D\\Version 7.0";

std::string key_path(const char* subkey) { return std::string(kRoot) + (subkey ? subkey : ""); }

}  // namespace

std::optional<std::string> read_registry_bytes(const char* subkey, const char* name, int max_size) {
  HKEY key = nullptr;
  if (max_size <= 0 || RegOpenKeyExA(HKEY_CURRENT_USER, key_path(subkey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  std::string value(static_cast<size_t>(max_size), '\0');
  DWORD size = static_cast<DWORD>(max_size);
  DWORD type = 0;
  // size goes in as the buffer's capacity and comes back as the stored length; a value longer than
  // max_size fails the query instead of being cut.
  LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return std::nullopt;
  value.resize(size);
  return value;
}

bool write_registry_bytes(const char* subkey, const char* name, const void* data, int size) {
  HKEY key = nullptr;
  // Creates the key when it does not exist yet, so a first write needs no setup.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key_path(subkey).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExA(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  RegCloseKey(key);
  return r == ERROR_SUCCESS;
}

std::optional<int> read_registry_int(const char* subkey, const char* name) {
  auto bytes = read_registry_bytes(subkey, name, sizeof(int));
  // A shorter value is refused here, a longer one already by the read, so memcpy copies exactly
  // four stored bytes.
  if (!bytes || bytes->size() != sizeof(int)) return std::nullopt;
  int value = 0;
  std::memcpy(&value, bytes->data(), sizeof value);
  return value;
}

bool write_registry_int(const char* subkey, const char* name, int value) {
  return write_registry_bytes(subkey, name, &value, sizeof value);
}

}  // namespace zor::shell
