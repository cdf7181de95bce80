#pragma once
// A Windows profile (ini) file: "[section]" lines and "key=value" lines,
// kept in file order. Section and key names compare without regard to
// letter case, as the profile functions do; comments (";") and other lines
// are kept where they stand.
#include <filesystem>
#include <string>
#include <vector>

namespace postzor {

// Whether two section or key names are one name to a profile file: equal
// but for the letter case of ASCII letters.
bool SameProfileName(const std::string& a, const std::string& b);

class ProfileFile {
 public:
  // Reads the file; a missing file gives an empty profile (true). False
  // when it exists but cannot be read.
  bool read(const std::filesystem::path& path);
  // The key names of a section in file order (empty when there is none).
  std::vector<std::string> keys(const std::string& section) const;
  // The value of a key ("" when there is none); blanks around it dropped.
  std::string value(const std::string& section, const std::string& key) const;
  void remove_section(const std::string& section);
  // Sets a key, appending the section and the key when they are new.
  void set(const std::string& section, const std::string& key, const std::string& value);
  // Replaces the file with the profile; false (the file as it was) on failure.
  bool write(const std::filesystem::path& path) const;

 private:
  struct Entry {
    std::string key;  // empty for a line kept as it is
    std::string value;
    std::string line;
  };
  struct Section {
    std::string name;  // empty for the lines before the first section
    std::vector<Entry> entries;
  };
  const Section* find(const std::string& name) const;
  std::vector<Section> sections_;
};

}  // namespace postzor
