#pragma once
// Windows-style paths on Linux. The system's files name paths with
// backslashes, drive letters and any letter case ("..\post\groups.ini",
// "FONTS\gost.zkf"); these helpers turn them into paths that open here.
#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

// Backslashes become slashes; a drive prefix "c:" is dropped, so
// "c:\zortr.txt" names "/zortr.txt" — callers that write such fixed
// files should pass them through resolve_path with a base instead.
std::string to_posix_separators(std::string_view path);

// Resolves a Windows-style path against base (the current folder when empty).
// Each component that does not exist with the given case is matched
// case-insensitively against the folder's entries, as a Windows file
// system would; components that match nothing are kept as given, so the
// result can name a file that is about to be created.
std::filesystem::path resolve_path(std::string_view path, const std::filesystem::path& base = {});

// Folder of the running program (the "program folder" of the settings files).
std::filesystem::path program_folder();

}  // namespace plat
