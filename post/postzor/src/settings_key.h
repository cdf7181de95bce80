#pragma once
// Where the postprocessor manager keeps its settings, and the editor it
// falls back on when the script editor cannot be started.
#include <string>

namespace postzor {

inline constexpr const char* kSettingsKey = "Software\\Zorva Team\\Zorva-3D\\Version 7.0\\postzor";

// The value "Editor" of the settings key, "notepad.exe" when there is none.
std::string FallbackEditor();

}  // namespace postzor
