#pragma once
// The recent-files list of the menu in use: up to 9 paths, newest first,
// kept in the registry under a subkey ("\Last3DFiles", "\Last2DFiles") as
// "FilesNumber" and "LastFile1".."LastFile9".
#include <optional>
#include <string>

namespace zor::shell {

inline constexpr int kRecentFiles = 9;

// Reads the list stored under subkey (an empty list when there is none).
void load_recent_files(const std::string& subkey);
// Moves path to the top (adds it when new; the oldest falls off) and
// writes the list back. A bare file name is completed with the current folder.
void push_recent_file(const std::string& path);
// Entry n (1-based); nothing when n is not between 1 and the count.
std::optional<std::string> recent_file(int n);
int recent_file_count();
void clear_recent_files();

}  // namespace zor::shell
