/*
 * Reads a list of names with descriptions and looks names up in it. load reads the whole file and
 * passes it to parse, which replaces the old entries; find then walks them in order, so the first
 * of two equal names wins. The pointer it returns lasts until the next load or parse.
 */
#include "api_words.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/paths.h"

namespace zsledit {
namespace {

constexpr size_t kLimit = 255;
// The cast is needed because isspace is undefined for negative values, which bytes above 127
// become where char is signed.
bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
char lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool istarts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

void ApiWordList::parse(std::string_view t) {
  entries_.clear();
  size_t i = 0;
  for (;;) {
    while (i < t.size() && space(t[i])) ++i;
    const size_t name_start = i;
    while (i < t.size() && !space(t[i])) ++i;
    if (i == name_start) return;
    ApiEntry e;
    // Only the copy is cut; i already stands behind the full name.
    e.name = std::string(t.substr(name_start, std::min(i - name_start, kLimit)));
    while (i < t.size() && space(t[i])) ++i;
    const size_t desc_start = i;
    while (i < t.size() && t[i] != '\n') ++i;
    if (i == desc_start) return;  // a name without a description at the end of the file
    std::string_view d = t.substr(desc_start, i - desc_start);
    // Files are read in binary, so a CR LF line end leaves its CR here.
    if (!d.empty() && d.back() == '\r') d.remove_suffix(1);
    e.description = std::string(d.substr(0, kLimit));
    entries_.push_back(std::move(e));
  }
}

void ApiWordList::load(const std::string& path) {
  entries_.clear();
  if (path.empty()) return;
  std::ifstream in(plat::resolve_path(path), std::ios::binary);
  if (!in) return;
  std::ostringstream all;
  all << in.rdbuf();
  parse(all.str());
}

const ApiEntry* ApiWordList::find(std::string_view name, bool exact) const {
  for (const ApiEntry& e : entries_)
    if (exact ? e.name == name : iequals(e.name, name)) return &e;
  return nullptr;
}

}  // namespace zsledit
