// Splitting and joining paths in the C run-time's manner.
#include <cstring>
#include <string>

#include "utils/file_utils.h"

namespace {

bool is_sep(char c) { return c == '/' || c == '\\'; }

}  // namespace

// Any output may be null. The folder keeps its last separator and the extension its dot, so the
// four parts joined give the path again: "C:\a/b.tar.gz" splits into "C:", "\a/", "b.tar" and
// ".gz".
void SplitPath(const char* path, std::string* drive, std::string* folder, std::string* name, std::string* extension) {
  std::string p = path ? path : "";
  std::string d;
  if (p.size() >= 2 && p[1] == ':') {
    d = p.substr(0, 2);
    p.erase(0, 2);
  }
  size_t last_sep = std::string::npos;
  for (size_t i = 0; i < p.size(); ++i)
    if (is_sep(p[i])) last_sep = i;
  std::string dir = last_sep == std::string::npos ? std::string() : p.substr(0, last_sep + 1);
  std::string rest = last_sep == std::string::npos ? p : p.substr(last_sep + 1);
  // The dot is looked for behind the last separator only, so "a.b/c" has no extension. ".rc" is
  // all extension with an empty name.
  size_t dot = rest.rfind('.');
  std::string n = dot == std::string::npos ? rest : rest.substr(0, dot);
  std::string e = dot == std::string::npos ? std::string() : rest.substr(dot);
  if (drive) *drive = d;
  if (folder) *folder = dir;
  if (name) *name = n;
  if (extension) *extension = e;
}

// Missing punctuation is added: drive "C", folder "a\b", name "c" and extension "txt" give
// "C:a\b\c.txt".
std::string MakePath(const char* drive, const char* folder, const char* name, const char* extension) {
  std::string out;
  if (drive && *drive) {
    out += drive;
    if (out.back() != ':') out += ':';
  }
  if (folder && *folder) {
    out += folder;
    if (!is_sep(out.back())) {
      // Keep to the separator the folder already uses.
      bool windows = std::strchr(folder, '\\') && !std::strchr(folder, '/');
      out += windows ? '\\' : '/';
    }
  }
  if (name) out += name;
  if (extension && *extension) {
    if (*extension != '.') out += '.';
    out += extension;
  }
  return out;
}

// Null keeps a part and an empty string removes it: "a/b.txt" with an empty extension gives "a/b".
std::string ReplacePathParts(const char* path, const char* name, const char* extension) {
  std::string d, f, n, e;
  SplitPath(path, &d, &f, &n, &e);
  if (name) n = name;
  if (extension) e = extension;
  return MakePath(d.c_str(), f.c_str(), n.c_str(), e.c_str());
}
