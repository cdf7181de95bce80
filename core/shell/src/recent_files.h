#pragma once
// The recent-files list of the menu in use (entries 1..9, newest first).
#include <optional>
#include <string>

namespace zor::shell {

inline constexpr int kRecentFiles = 9;

// Moves path to the top (adds it when new); the oldest falls off.
void push_recent_file(const std::string& path);
// Entry n (1-based); nothing when n is not between 1 and the count.
std::optional<std::string> recent_file(int n);
int recent_file_count();
void clear_recent_files();

}  // namespace zor::shell
