/*
 * Parses an ini file into an ordered list of sections, answers queries and edits on that list in
 * memory, and renders it back to text. Reading replaces whatever was held before, and edits reach
 * the disk only through write. Lines that are no key=value pair travel as raw entries with an
 * empty key, which lookups skip.
 */
#include "profile_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/replace_file.h"

namespace postzor {

bool SameProfileName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

namespace {

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

bool ProfileFile::read(const std::filesystem::path& path) {
  sections_.clear();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The unnamed section takes the lines before the first header, so back() below always has a
  // section to work on.
  sections_.push_back(Section{});
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = trim(line);
    if (t.size() >= 2 && t.front() == '[' && t.find(']') != std::string::npos) {
      sections_.push_back(Section{trim(t.substr(1, t.find(']') - 1)), {}});
      continue;
    }
    const size_t eq = t.find('=');
    // A line starting with "=" is kept raw too, since an empty key is what marks a raw entry.
    if (t.empty() || t[0] == ';' || eq == std::string::npos || eq == 0) {
      sections_.back().entries.push_back(Entry{"", "", line});
      continue;
    }
    sections_.back().entries.push_back(Entry{trim(t.substr(0, eq)), trim(t.substr(eq + 1)), ""});
  }
  // Reaching the end of the file also stops getline, so only bad() tells a read error from a
  // normal end.
  return !in.bad();
}

const ProfileFile::Section* ProfileFile::find(const std::string& name) const {
  // The first of several sections with one name wins; later ones are not searched.
  for (const auto& s : sections_)
    if (!s.name.empty() && SameProfileName(s.name, name)) return &s;
  return nullptr;
}

std::vector<std::string> ProfileFile::keys(const std::string& section) const {
  std::vector<std::string> out;
  if (const Section* s = find(section))
    for (const auto& e : s->entries)
      if (!e.key.empty()) out.push_back(e.key);
  return out;
}

std::string ProfileFile::value(const std::string& section, const std::string& key) const {
  if (const Section* s = find(section))
    for (const auto& e : s->entries)
      if (!e.key.empty() && SameProfileName(e.key, key)) return e.value;
  return {};
}

void ProfileFile::remove_section(const std::string& section) {
  // Drops every section of that name, so a later duplicate cannot surface in find once the first
  // is gone.
  sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                 [&](const Section& s) { return !s.name.empty() && SameProfileName(s.name, section); }),
                  sections_.end());
}

void ProfileFile::set(const std::string& section, const std::string& key, const std::string& value) {
  auto it = std::find_if(sections_.begin(), sections_.end(),
                         [&](const Section& s) { return !s.name.empty() && SameProfileName(s.name, section); });
  if (it == sections_.end()) {
    sections_.push_back(Section{section, {}});
    // push_back may move the vector's storage, so the iterator is taken afresh.
    it = sections_.end() - 1;
  }
  for (auto& e : it->entries)
    if (!e.key.empty() && SameProfileName(e.key, key)) {
      e.value = value;
      return;
    }
  it->entries.push_back(Entry{key, value, ""});
}

bool ProfileFile::write(const std::filesystem::path& path) const {
  std::ostringstream out;
  for (const auto& s : sections_) {
    if (!s.name.empty()) out << '[' << s.name << "]\r\n";
    for (const auto& e : s.entries) out << (e.key.empty() ? e.line : e.key + "=" + e.value) << "\r\n";
  }
  const std::string text = out.str();
  // A short write makes the callback return false, which reports the failure to replace_file.
  return plat::replace_file(path, [&](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); });
}

}  // namespace postzor
