// File search, copying, deleting and whole-file text transfer.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "file_io.h"
#include "utils/file_utils.h"
#include "utils/typed_states.h"

namespace fs = std::filesystem;

namespace utils {

// Letters match without regard to case. After a mismatch the latest '*' takes one more character
// and matching resumes behind it: "*ab" on "aab" first fails at the second 'a', then restarts
// there and succeeds. Going back to the latest '*' is enough, since whatever an earlier one could
// take, the later one can take as well.
bool wildcard_match(const char* pattern, const char* name) {
  // Iterative '*' matching with one backtrack point.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' ||
               std::tolower(static_cast<unsigned char>(*pattern)) == std::tolower(static_cast<unsigned char>(*name))) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  // "name.*" also matches a name without an extension, as "*.*" matches all.
  if (pattern[0] == '.' && pattern[1] == '*' && pattern[2] == 0) return true;
  return *pattern == 0;
}

// The data is gathered apart and swapped in at the end, so text keeps its old content when opening
// or reading fails.
bool read_text_file(const char* path, std::string& text) {
  FILE* f = detail::open_native(path, "rb");
  if (!f) return false;
  std::string data;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  // fread returns 0 at the end of the file and on an error alike; the stream has to be asked
  // before it is closed.
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (ok) text.swap(data);
  return ok;
}

bool write_text_file(const char* path, const std::string& text) {
  return detail::replace_file(path, [&text](FILE* f) {
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
  });
}

}  // namespace utils

namespace {

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Names in the folder of pattern that match its last component, sorted.
std::vector<std::string> matching_names(const char* pattern) {
  std::vector<std::string> names;
  if (!pattern || !*pattern) return names;
  std::string drive, folder, name, ext;
  SplitPath(pattern, &drive, &folder, &name, &ext);
  const std::string leaf = name + ext;
  // Without a wildcard the folder is not listed: the path itself is tested, and the name comes
  // back as the caller spelled it.
  if (!has_wildcard(leaf)) {
    std::error_code ec;
    if (fs::exists(utils::detail::native_path(pattern), ec)) names.push_back(leaf);
    return names;
  }
  std::string dir_text = MakePath(drive.c_str(), folder.c_str(), nullptr, nullptr);
  fs::path dir = dir_text.empty() ? fs::path(".") : utils::detail::native_path(dir_text.c_str());
  std::error_code ec;
  // The error_code forms make an unreadable or missing folder end the loop instead of throwing.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (utils::wildcard_match(leaf.c_str(), n.c_str())) names.push_back(n);
  }
  // A directory iterator promises no order, so sorting makes repeated searches give the same
  // sequence.
  std::sort(names.begin(), names.end());
  return names;
}

// The state of the one search a session can have open; starting another replaces its names.
struct Search {
  std::vector<std::string> names;
  size_t next = 0;
  bool open = false;
};
Search& search() { return utils::session_states().get<Search>(); }

}  // namespace

int FileExists(const char* pattern) { return matching_names(pattern).empty() ? 0 : 1; }

// An empty name buffer starts a new search, and so does a closed one. Otherwise the next stored
// name is given and pattern is not looked at, so the caller leaves the last hit in the buffer
// between calls. The result has no folder and is cut to size - 1 characters. When the names run
// out, the buffer stays unchanged.
int FindFileNext(const char* pattern, char* name, int size) {
  if (!name || size <= 0) return 0;
  if (!*name || !search().open) {
    search().names = matching_names(pattern);
    search().next = 0;
    search().open = true;
  }
  if (search().next >= search().names.size()) return 0;
  const std::string& found = search().names[search().next++];
  std::snprintf(name, static_cast<size_t>(size), "%s", found.c_str());
  return 1;
}

void FindFileClose() { search() = Search{}; }

int CopyFileOver(const char* destination, const char* source) {
  FILE* in = utils::detail::open_native(source, "rb");
  if (!in) return 0;
  bool ok = utils::detail::replace_file(destination, [in](FILE* out) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
      if (std::fwrite(buf, 1, n, out) != n) return false;
    // A read error must fail the writer too, or a shortened copy would replace the destination.
    return !std::ferror(in);
  });
  std::fclose(in);
  return ok ? 1 : 0;
}

int DeleteFileByName(const char* path) {
  if (!path || !*path) return 0;
  return std::remove(utils::detail::native_path(path).c_str()) == 0 ? 1 : 0;
}

int LoadTextFileToWindow(utils::WindowRef window, const char* path) {
  std::string text;
  // Reading comes first, so a file that cannot be read leaves the window's text alone.
  if (!utils::read_text_file(path, text)) return 0;
  return utils::set_window_text(window, text) ? 1 : 0;
}

int SaveWindowTextToFile(utils::WindowRef window, const char* path) {
  return utils::write_text_file(path, utils::get_window_text(window)) ? 1 : 0;
}
