#pragma once
// The postprocessor scripts of the script folder with their comments, and
// their groups as groups.ini keeps them.
#include <optional>
#include <string>
#include <vector>

namespace postzor {

struct ScriptCatalog {
  std::vector<std::string> paths;     // full paths, sorted by their bytes; the index is the script index
  std::vector<std::string> comments;  // parallel to paths
  std::vector<std::string> group_names;
  std::vector<std::vector<int>> groups;  // per group, ascending script indices

  // The script index of the n-th member of group g (counting from 0), or -1.
  int member(int group, int n) const;
  bool is_member(int group, int script) const;
  void add_member(int group, int script);
  void remove_member_at(int group, int n);
  void remove_group(int group);
};

// The script folder of a program: its folder's parent with "post/".
std::string PostFolderPath(const std::string& program_file);
// The scripts ("*.pss", any letter case) of a folder, sorted by their bytes.
std::vector<std::string> ListScripts(const std::string& folder);
// The comment of a script: the rest of the first non-blank line when that
// line begins with REM or rem (a line holding the keyword alone takes the
// next one's text); nothing otherwise.
std::optional<std::string> ReadScriptComment(const std::string& path);
// Lists the scripts of the folder that have a comment.
void ScanPostFolder(ScriptCatalog* catalog, const std::string& folder);
// The file name of a path (the text behind its last separator).
std::string FileNameOf(const std::string& path);

// Reads the groups of groups.ini (none when it is missing or empty).
void ReadGroupsIni(ScriptCatalog* catalog, const std::string& ini_path);
// Writes the groups; false (the file as it was) when it cannot be written.
bool WriteGroupsIni(const ScriptCatalog& catalog, const std::string& ini_path);

// A new group may be named text: not empty, not "Все", no existing name
// (nor one differing only in the case of its ASCII letters), and a name
// groups.ini keeps as it is (no "=", no line break, no blank at
// either end, not beginning with "[" or ";").
bool CanCreateGroup(const std::vector<std::string>& names, const std::string& text);
inline constexpr const char* kAllGroups = "Все";
inline constexpr const char* kNewGroupName = "Новая Группа";

}  // namespace postzor
