#include "recent_files.h"

#include <algorithm>
#include <deque>
#include <mutex>


namespace zor::shell {
namespace {

struct Recent {
  std::mutex mutex;
  std::deque<std::string> paths;
};

Recent& recent() {
  static Recent r;
  return r;
}

}  // namespace

void push_recent_file(const std::string& path) {
  std::lock_guard lock(recent().mutex);
  auto& p = recent().paths;
  p.erase(std::remove(p.begin(), p.end(), path), p.end());
  p.push_front(path);
  if (p.size() > static_cast<size_t>(kRecentFiles)) p.pop_back();
}

std::optional<std::string> recent_file(int n) {
  std::lock_guard lock(recent().mutex);
  const auto& p = recent().paths;
  if (n < 1 || n > static_cast<int>(p.size())) return std::nullopt;
  return p[static_cast<size_t>(n - 1)];
}

int recent_file_count() {
  std::lock_guard lock(recent().mutex);
  return static_cast<int>(recent().paths.size());
}

void clear_recent_files() {
  std::lock_guard lock(recent().mutex);
  recent().paths.clear();
}

}  // namespace zor::shell
