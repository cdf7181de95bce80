#pragma once
// The shell's registry values: under HKEY_CURRENT_USER
// "Software\Zorva Team\Zorva-3D\Version 7.0", in the key itself or in a
// subkey given with a leading backslash; written as REG_BINARY.
#include <optional>

namespace zor::shell {

std::optional<int> read_registry_int(const char* subkey, const char* name);
bool write_registry_int(const char* subkey, const char* name, int value);

}  // namespace zor::shell
