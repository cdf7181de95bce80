#include "script_catalog.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "profile_file.h"

namespace postzor {
namespace {

namespace fs = std::filesystem;
constexpr size_t kCommentLimit = 259;

bool has_pss_extension(const std::string& name) {
  if (name.size() < 4) return false;
  std::string ext = name.substr(name.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".pss";
}

// The formatted read " KEY %[^\n]": blanks and line ends, the keyword,
// blanks and line ends, then the rest of that line.
std::optional<std::string> comment_after(const std::string& text, const char* keyword) {
  size_t i = text.find_first_not_of(" \t\r\n\v\f");
  if (i == std::string::npos || text.compare(i, 3, keyword) != 0) return std::nullopt;
  i = text.find_first_not_of(" \t\r\n\v\f", i + 3);
  if (i == std::string::npos) return std::nullopt;
  size_t end = text.find('\n', i);
  std::string comment = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
  if (!comment.empty() && comment.back() == '\r') comment.pop_back();
  if (comment.empty()) return std::nullopt;
  if (comment.size() > kCommentLimit) comment.resize(kCommentLimit);
  return comment;
}

}  // namespace

int ScriptCatalog::member(int group, int n) const {
  if (group < 0 || group >= static_cast<int>(groups.size())) return -1;
  const auto& g = groups[group];
  return n >= 0 && n < static_cast<int>(g.size()) ? g[n] : -1;
}

bool ScriptCatalog::is_member(int group, int script) const {
  if (group < 0 || group >= static_cast<int>(groups.size())) return false;
  return std::binary_search(groups[group].begin(), groups[group].end(), script);
}

void ScriptCatalog::add_member(int group, int script) {
  if (group < 0 || group >= static_cast<int>(groups.size()) || is_member(group, script)) return;
  auto& g = groups[group];
  g.insert(std::upper_bound(g.begin(), g.end(), script), script);
}

void ScriptCatalog::remove_member_at(int group, int n) {
  if (member(group, n) < 0) return;
  groups[group].erase(groups[group].begin() + n);
}

void ScriptCatalog::remove_group(int group) {
  if (group < 0 || group >= static_cast<int>(groups.size())) return;
  groups.erase(groups.begin() + group);
  group_names.erase(group_names.begin() + group);
}

std::string PostFolderPath(const std::string& program_file) {
  std::string p = program_file;
  const auto cut = [&p] {
    const size_t at = p.find_last_of("/\\");
    p.resize(at == std::string::npos ? 0 : at + 1);
  };
  cut();
  if (!p.empty()) p.pop_back();
  cut();
  return p + "post/";
}

std::vector<std::string> ListScripts(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  const fs::path native = plat::resolve_path(folder);
  for (const auto& e : fs::directory_iterator(native, ec)) {
    const std::string name = e.path().filename().string();
    if (has_pss_extension(name) && e.is_regular_file(ec)) out.push_back(folder + name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<std::string> ReadScriptComment(const std::string& path) {
  std::ifstream in(plat::resolve_path(path), std::ios::binary);
  if (!in) return std::nullopt;
  // The comment lies on the first lines; a script is never read whole for it.
  std::string head(8192, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(in.gcount()));
  if (auto c = comment_after(head, "REM")) return c;
  return comment_after(head, "rem");
}

void ScanPostFolder(ScriptCatalog* catalog, const std::string& folder) {
  for (const auto& path : ListScripts(folder)) {
    if (auto comment = ReadScriptComment(path)) {
      catalog->paths.push_back(path);
      catalog->comments.push_back(*comment);
    }
  }
}

std::string FileNameOf(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

void ReadGroupsIni(ScriptCatalog* catalog, const std::string& ini_path) {
  ProfileFile ini;
  if (!ini.read(plat::resolve_path(ini_path))) return;
  // A name given twice is one group, the first: the manager keeps no two
  // groups of one name, and writing would merge them anyway. Names are keys
  // of the file, so two that differ only in the case of their letters are
  // one name too. A member's position counts the names as the file lists
  // them.
  std::vector<int> group_at;  // per position in the file, its group
  for (const auto& name : ini.keys("groupNames")) {
    const auto& names = catalog->group_names;
    const auto it = std::find_if(names.begin(), names.end(), [&](const auto& n) { return SameProfileName(n, name); });
    group_at.push_back(static_cast<int>(it - names.begin()));
    if (it == names.end()) catalog->group_names.push_back(name);
  }
  catalog->groups.assign(catalog->group_names.size(), {});
  for (const auto& key : ini.keys("groups")) {
    int script = -1;
    for (size_t i = 0; i < catalog->paths.size() && script < 0; ++i)
      if (FileNameOf(catalog->paths[i]) == key) script = static_cast<int>(i);
    if (script < 0) continue;
    std::string value = ini.value("groups", key);
    for (char& c : value)
      if (c == ',' || c == '\t' || c == '\n') c = ' ';
    std::istringstream pieces(value);
    std::string piece;
    while (pieces >> piece) {
      // A piece that does not begin with a number counts as 0.
      const long n = std::isdigit(static_cast<unsigned char>(piece[0])) || piece[0] == '-' || piece[0] == '+'
                         ? std::strtol(piece.c_str(), nullptr, 10)
                         : 0;
      if (n >= 0 && n < static_cast<long>(group_at.size())) catalog->add_member(group_at[static_cast<size_t>(n)], script);
    }
  }
}

bool WriteGroupsIni(const ScriptCatalog& catalog, const std::string& ini_path) {
  const fs::path path = plat::resolve_path(ini_path);
  ProfileFile ini;
  if (!ini.read(path)) return false;
  ini.remove_section("groupNames");
  ini.remove_section("groups");
  for (size_t i = 0; i < catalog.group_names.size(); ++i) ini.set("groupNames", catalog.group_names[i], std::to_string(i));
  std::vector<std::pair<std::string, std::string>> members;  // file name, its group positions
  for (size_t g = 0; g < catalog.groups.size(); ++g) {
    for (int script : catalog.groups[g]) {
      const std::string name = FileNameOf(catalog.paths[script]);
      auto it = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
      if (it == members.end()) {
        members.emplace_back(name, std::to_string(g));
      } else {
        it->second += "," + std::to_string(g);
      }
    }
  }
  for (const auto& [name, positions] : members) ini.set("groups", name, positions);
  return ini.write(path);
}

bool CanCreateGroup(const std::vector<std::string>& names, const std::string& text) {
  // The name is a key of groups.ini: a text the file could not give back
  // as it was, or one it takes for a name already there (keys differing only
  // in letter case are one key), would lose the group at the next start.
  if (text.empty() || text == kAllGroups ||
      std::any_of(names.begin(), names.end(), [&](const auto& n) { return SameProfileName(n, text); }))
    return false;
  const bool blank_edge = std::isspace(static_cast<unsigned char>(text.front())) ||
                          std::isspace(static_cast<unsigned char>(text.back()));
  return !blank_edge && text.find_first_of("=\r\n") == std::string::npos && text[0] != '[' && text[0] != ';';
}

}  // namespace postzor
