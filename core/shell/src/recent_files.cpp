/*
 * Keeps a short list of file paths in memory, mirrors it to the registry and shows it in a menu.
 * Loading picks the subkey and replaces the list; each push then reorders it and writes it all
 * back under that subkey. The public methods take the mutex themselves, and the free functions at
 * the end pass their calls to the session's one list.
 */
#include "recent_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/menu.h"
#include "platform/messages.h"
#include "registry_values.h"
#include "model/session.h"

namespace zor::shell {
namespace {

// Each stored path is 260 bytes with its terminator.
constexpr int kStoredPath = 260;

std::string value_name(int n) {
  return "LastFile" + std::to_string(n);
}

}  // namespace

RecentFileList& recent_files() { return zor::model::session().state<RecentFileList>(); }

// The caller holds mutex_. Without a subkey, before a load or after clear, the list stays in
// memory only.
void RecentFileList::store_locked() const {
  if (subkey_.empty()) return;
  // The entries are written only when the count was.
  if (!write_registry_int(subkey_.c_str(), "FilesNumber", static_cast<int>(paths_.size()))) return;
  for (size_t i = 0; i < paths_.size(); ++i) {
    char buf[kStoredPath] = {};
    plat::copy_bounded(paths_[i], buf, kStoredPath);
    write_registry_bytes(subkey_.c_str(), value_name(static_cast<int>(i) + 1).c_str(), buf, kStoredPath);
  }
}

void RecentFileList::load(const std::string& subkey) {
  std::lock_guard lock(mutex_);
  subkey_ = subkey;
  paths_.clear();
  // A missing or negative count gives an empty list, and a count above the limit is cut to 9.
  const int count = std::min(read_registry_int(subkey.c_str(), "FilesNumber").value_or(0), kRecentFiles);
  for (int n = 1; n <= count; ++n) {
    auto bytes = read_registry_bytes(subkey.c_str(), value_name(n).c_str(), kStoredPath);
    // The first unreadable entry ends the list, so the numbering has no gaps.
    if (!bytes) break;
    bytes->push_back('\0');  // forced to end with a terminator
    // Taking the text up to the first zero drops the padding of the 260-byte record, which would
    // otherwise make push miss an equal path.
    paths_.emplace_back(bytes->c_str());
  }
}

void RecentFileList::push(const std::string& given) {
  std::string path = given;
  if (path.find_first_of("\\/:") == std::string::npos) {
    std::error_code ec;
    path = (std::filesystem::current_path(ec) / path).string();
  }
  std::lock_guard lock(mutex_);
  auto& p = paths_;
  // Removing the path first keeps it from appearing twice: pushing C onto A, B, C gives C, A, B.
  // The list grows by at most one, so a single pop_back is enough. The comparison is exact,
  // including case.
  p.erase(std::remove(p.begin(), p.end(), path), p.end());
  p.insert(p.begin(), path);
  if (p.size() > static_cast<size_t>(kRecentFiles)) p.pop_back();
  store_locked();
}

std::optional<std::string> RecentFileList::get(int n) const {
  std::lock_guard lock(mutex_);
  if (n < 1 || n > static_cast<int>(paths_.size())) return std::nullopt;
  return paths_[static_cast<size_t>(n - 1)];
}

int RecentFileList::count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(paths_.size());
}

void RecentFileList::clear() {
  std::lock_guard lock(mutex_);
  paths_.clear();
  // The stored entries stay in the registry; forgetting the subkey keeps later pushes from
  // overwriting them until the next load.
  subkey_.clear();
}

void RecentFileList::fill_menu(HMENU bar) const {
  HMENU first = bar ? GetSubMenu(bar, 0) : nullptr;
  const int items = first ? GetMenuItemCount(first) : 0;
  HMENU sub = items >= 3 ? GetSubMenu(first, items - 3) : nullptr;
  if (!sub) return;
  for (unsigned id = kFirstRecentCommand; id < kFirstRecentCommand + kRecentFiles; ++id)
    DeleteMenu(sub, id, MF_BYCOMMAND);
  // count and get each lock the mutex, so it must not be held here; an entry that vanishes between
  // the calls is skipped.
  const int n = count();
  if (n == 0) return;
  DeleteMenu(sub, kNoRecentCommand, MF_BYCOMMAND);
  for (int i = 1; i <= n; ++i)
    if (auto p = get(i)) {
      char text[300];
      // The ampersand makes the digit the entry's access key; entry 3 gets command 40323. Text
      // beyond 299 characters is cut.
      std::snprintf(text, sizeof text, "&%-1d %s", i, p->c_str());
      AppendMenuA(sub, MF_STRING, kFirstRecentCommand + static_cast<unsigned>(i - 1), text);
    }
}

void load_recent_files(const std::string& subkey) { recent_files().load(subkey); }
void push_recent_file(const std::string& path) { recent_files().push(path); }
std::optional<std::string> recent_file(int n) { return recent_files().get(n); }
int recent_file_count() { return recent_files().count(); }
void clear_recent_files() { recent_files().clear(); }

}  // namespace zor::shell
