#pragma once
// The API word list: the functions a script may CALL, one a line, a name
// without blanks, white space, then the rest of the line as its
// description (a line with a name alone takes the next line as its
// description). Names and descriptions are cut at 255 characters.
#include <string>
#include <string_view>
#include <vector>

namespace zsledit {

struct ApiEntry {
  std::string name;
  std::string description;
};

class ApiWordList {
 public:
  // Reads the list; an empty path or a file that cannot be read leaves it empty.
  void load(const std::string& path);
  void parse(std::string_view text);
  // The entry of that name, compared without regard to case (exactly when
  // exact is set); null when none.
  const ApiEntry* find(std::string_view name, bool exact = false) const;
  const std::vector<ApiEntry>& entries() const { return entries_; }

 private:
  std::vector<ApiEntry> entries_;
};

bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view s, std::string_view prefix);

}  // namespace zsledit
