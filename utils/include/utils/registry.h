#pragma once
#include "utils/export.h"
// Settings in the registry: binary values under the key
// "Software\Zorva Team\Zorva-3D\Version 7.0" of the current user, one
// subkey per area. A subkey is appended to the key's text as given, so it
// is named with a leading backslash ("\GKS"); an empty subkey (or null)
// means the key itself. Values are written with the caller's size
// (integers 4 bytes, texts with their terminating zero) and read into the
// caller's buffer whatever their stored type. Failures give 0 without a
// message.
#include <cstddef>
#include <string>

#include "utils/ui_hooks.h"

namespace utils {

constexpr const char* kRegistryKey = "Software\\Zorva Team\\Zorva-3D\\Version 7.0";

// The registry-shaped store the functions below use; keys are full paths
// below HKEY_CURRENT_USER.
struct RegistryHooks {
  // Creates the key when needed and writes the value as binary data.
  bool (*write)(const std::string& key, const std::string& name, const void* data, size_t size) = nullptr;
  // Copies the value into buffer and gives its stored size; -1 when the key
  // or the value is missing or the value is larger than size.
  long (*read)(const std::string& key, const std::string& name, void* buffer, size_t size) = nullptr;
};
// Replaces the store; returns the previous one. By default the platform's
// registry-shaped store (RegCreateKeyExA, RegSetValueExA as REG_BINARY,
// RegQueryValueExA) serves; without a store every function gives 0.
UTILS_API RegistryHooks set_registry_hooks(const RegistryHooks& hooks);

}  // namespace utils

UTILS_API int RegWriteValue(const char* value_name, const char* subkey, size_t size, const void* data);
UTILS_API int RegWriteRootValue(const char* value_name, size_t size, const void* data);
UTILS_API int RegReadValue(const char* value_name, const char* subkey, size_t size, void* buffer);
UTILS_API int RegReadRootValue(const char* value_name, size_t size, void* buffer);

// The main window's placement: "flags", "showCmd" (4 bytes each) and
// "rcNormal" (16 bytes: left, top, right, bottom) under the key itself.
// Save: 1 when all three were written. Restore: 1 when the placement was
// set; 0 when a value is missing or the stored position lies beyond the
// present screen (the window is then left as it is).
UTILS_API int SaveWindowState(utils::WindowRef window);
UTILS_API int RestoreWindowState(utils::WindowRef window);

// Folders of APT programs (kind 0, "AptPath") and NC programs (kind 1,
// "MshPath") under "\postzor"; other kinds give 0.
UTILS_API int ZorGetDirectory(int kind, size_t size, char* buffer);
UTILS_API int ZorSetDirectory(int kind, const char* path);
