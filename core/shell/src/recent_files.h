#pragma once
// The recent-files list of the menu in use: up to 9 paths, newest first,
// kept in the registry under a subkey ("\Last3DFiles", "\Last2DFiles") as
// "FilesNumber" and "LastFile1".."LastFile9".
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace zor::shell {

inline constexpr int kRecentFiles = 9;
inline constexpr unsigned kFirstRecentCommand = 40321;
inline constexpr unsigned kNoRecentCommand = 40331;

// One recent-files list under its registry subkey.
class RecentFileList {
 public:
  void load(const std::string& subkey);
  void push(const std::string& path);
  std::optional<std::string> get(int n) const;
  int count() const;
  void clear();
  // The entries "&1 path".. as commands 40321.. in the submenu that stands
  // third from the end of the menu bar's first pop-up; the placeholder
  // 40331 goes once the list has entries.
  void fill_menu(HMENU bar) const;

 private:
  void store_locked() const;
  mutable std::mutex mutex_;
  std::string subkey_;
  std::vector<std::string> paths_;
};

// The main menu's list, which the functions below use.
RecentFileList& recent_files();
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
