#pragma once
// The shell's registry values: under HKEY_CURRENT_USER
// "Software\Zorva Team\Zorva-3D\Version 7.0", in the key itself or in a
// subkey given with a leading backslash; written as REG_BINARY.
#include <optional>
#include <string>

namespace zor::shell {

std::optional<int> read_registry_int(const char* subkey, const char* name);
bool write_registry_int(const char* subkey, const char* name, int value);
// A value of up to max_size bytes, as stored.
std::optional<std::string> read_registry_bytes(const char* subkey, const char* name, int max_size);
bool write_registry_bytes(const char* subkey, const char* name, const void* data, int size);

}  // namespace zor::shell
