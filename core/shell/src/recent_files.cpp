#include "recent_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/messages.h"
#include "registry_values.h"

namespace zor::shell {
namespace {

// Each stored path is 260 bytes with its terminator.
constexpr int kStoredPath = 260;

struct Recent {
  std::mutex mutex;
  std::string subkey;
  std::vector<std::string> paths;
};

Recent& recent() {
  static Recent r;
  return r;
}

std::string value_name(int n) {
  return "LastFile" + std::to_string(n);
}

void store_locked(const Recent& r) {
  if (r.subkey.empty()) return;
  // The entries are written only when the count was.
  if (!write_registry_int(r.subkey.c_str(), "FilesNumber", static_cast<int>(r.paths.size()))) return;
  for (size_t i = 0; i < r.paths.size(); ++i) {
    char buf[kStoredPath] = {};
    plat::copy_bounded(r.paths[i], buf, kStoredPath);
    write_registry_bytes(r.subkey.c_str(), value_name(static_cast<int>(i) + 1).c_str(), buf, kStoredPath);
  }
}

}  // namespace

void load_recent_files(const std::string& subkey) {
  std::lock_guard lock(recent().mutex);
  Recent& r = recent();
  r.subkey = subkey;
  r.paths.clear();
  const int count = std::min(read_registry_int(subkey.c_str(), "FilesNumber").value_or(0), kRecentFiles);
  for (int n = 1; n <= count; ++n) {
    auto bytes = read_registry_bytes(subkey.c_str(), value_name(n).c_str(), kStoredPath);
    if (!bytes) break;
    bytes->push_back('\0');  // forced to end with a terminator
    r.paths.emplace_back(bytes->c_str());
  }
}

void push_recent_file(const std::string& given) {
  std::string path = given;
  if (path.find_first_of("\\/:") == std::string::npos) {
    std::error_code ec;
    path = (std::filesystem::current_path(ec) / path).string();
  }
  std::lock_guard lock(recent().mutex);
  auto& p = recent().paths;
  p.erase(std::remove(p.begin(), p.end(), path), p.end());
  p.insert(p.begin(), path);
  if (p.size() > static_cast<size_t>(kRecentFiles)) p.pop_back();
  store_locked(recent());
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
  recent().subkey.clear();
}

}  // namespace zor::shell
