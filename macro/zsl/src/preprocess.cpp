// Preprocessing: the script with its #include files expanded and its
// #uses files appended, written into one temporary file.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interp.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace zsl {

namespace {

struct UsesEntry {
  std::string path;   // as written (opened so on a case-sensitive file system)
  std::string upper;  // compared so
};

struct Preprocessor {
  std::string folder;
  FILE* out = nullptr;
  std::vector<std::string> chain;
  std::vector<UsesEntry> uses;

  bool copy(const std::string& path);
};

bool directive(const char* line, const char* word) {
  while (*line == ' ' || *line == '\t') ++line;
  return std::strncmp(line, word, std::strlen(word)) == 0;
}

// The name between "<" and ">", false when there is none.
bool directive_name(const std::string& line, std::string* name) {
  const size_t b = line.find('<');
  if (b == std::string::npos) return false;
  const size_t e = line.find('>', b + 1);
  if (e == std::string::npos) return false;
  *name = line.substr(b + 1, e - b - 1);
  return true;
}

struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

bool Preprocessor::copy(const std::string& path) {
  const std::string up = upper(path);
  for (const std::string& c : chain)
    if (c == up) {
      report(path.c_str(), kSyntax);
      return false;
    }
  FILE* in = std::fopen(plat::resolve_path(path).string().c_str(), "r");
  if (!in) {
    report(path.c_str(), kOpenFailed, path.c_str());
    return false;
  }
  FileCloser closer{in};
  chain.push_back(up);
  char* line = nullptr;
  size_t capacity = 0;
  struct LineFree {
    char*& p;
    ~LineFree() { std::free(p); }
  } line_free{line};
  ssize_t len;
  while ((len = getline(&line, &capacity, in)) > 0) {
    // A zero byte would end the line early for every reader after this one
    // and join it to the next: a script is text, so it is refused.
    if (std::memchr(line, '\0', static_cast<size_t>(len))) {
      std::string text = up + ":\n" + std::string(line, std::strlen(line));
      report(text.c_str(), kSyntax);
      return false;
    }
    const bool inc = directive(line, "#include");
    const bool use = !inc && directive(line, "#uses");
    if (!inc && !use) {
      std::fwrite(line, 1, static_cast<size_t>(len), out);
      continue;
    }
    std::string name;
    if (!directive_name(line, &name)) {
      std::string text = up + ":\n" + line;
      report(text.c_str(), kSyntax);
      return false;
    }
    const std::string target = folder + name;
    if (inc) {
      if (!copy(target)) return false;
    } else {
      const std::string tu = upper(target);
      bool known = false;
      for (const UsesEntry& u : uses) known = known || u.upper == tu;
      if (!known) uses.push_back(UsesEntry{target, tu});
    }
  }
  std::fputc('\n', out);
  chain.pop_back();
  return true;
}

}  // namespace

bool preprocess(const std::string& script, std::string& temp_path) {
  // A name without a folder names a script of the working folder, and so
  // do the names its directives give.
  const size_t sep = script.find_last_of("\\/");
  Preprocessor p;
  p.folder = sep == std::string::npos ? std::string() : script.substr(0, sep + 1);
  // The expanded text is a work file of the temporary folder, read by the
  // run and removed at its end: no file of the user's is written.
  const std::string tmpl = plat::make_temp_file("zsl").string();
  if (tmpl.empty()) {
    const std::string folder = (plat::temp_folder() / "zsl").string();
    report(folder.c_str(), kOpenFailed, folder.c_str());
    return false;
  }
  temp_path = tmpl;
  p.out = std::fopen(tmpl.c_str(), "w");
  if (!p.out) {
    report(tmpl.c_str(), kOpenFailed, tmpl.c_str());
    return false;
  }
  bool ok = p.copy(script);
  for (size_t i = 0; ok && i < p.uses.size(); ++i) ok = p.copy(p.uses[i].path);
  const bool written = !std::ferror(p.out);
  if (std::fclose(p.out) != 0 || !written) {
    if (ok) report(tmpl.c_str(), kOpenFailed, tmpl.c_str());
    return false;
  }
  return ok;
}

}  // namespace zsl
