/*
 * Keeps the keys and values of the Win32 registry calls in one map in memory and mirrors them to a
 * text file. A typical call takes the store's mutex, has the file located and loaded on first use,
 * turns its HKEY into a lower-case path and works on the map; a change then rewrites the whole
 * file before the call returns. The _locked functions expect the mutex to be held, and as it is
 * not recursive they must not call the public functions. Handles hold paths, not pointers, so they
 * survive a reload as long as their key does.
 */
#include "platform/registry.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "line_tokens.h"
#include "platform/replace_file.h"

namespace fs = std::filesystem;

namespace plat::registry {
namespace {

constexpr const char* kHeader = "ZORVA-REGISTRY 1";

struct Value {
  std::string name;  // as first written
  DWORD type = REG_NONE;
  // The data exactly as the caller gave it, a text's closing zero byte included.
  std::string bytes;
};

struct Key {
  std::string name;  // full path as first written
  std::map<std::string, Value> values;  // by lower-case name
};

std::string lower(std::string_view s) {
  std::string r(s);
  // tolower is undefined for negative values, which a plain char above 127 may be, hence the cast.
  for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

struct Store {
  std::mutex mutex;
  bool located = false;
  fs::path file;
  std::string load_error;
  std::map<std::string, Key> keys;          // by lower-case full path
  std::map<uintptr_t, std::string> handles;  // open key -> lower-case full path
  // Raised by 4 before each use: the first handle is 0x1004, and the number of a closed one is not
  // given out again.
  uintptr_t next_handle = 0x1000;
};

Store& store() {
  static Store* s = new Store;  // never destroyed: threads may still read settings while the process exits
  return *s;
}

// ZOR_REGISTRY goes before the per-user places. ":memory:" gives an empty path, as does having no
// variable to go by; load_locked and save_locked then touch no file.
fs::path default_location() {
  const char* env = std::getenv("ZOR_REGISTRY");
  if (env) return std::string(env) == ":memory:" ? fs::path{} : fs::path(env);
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return fs::path(xdg) / "zorva" / "registry.txt";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config" / "zorva" / "registry.txt";
  return {};
}

// ---- Text form ---------------------------------------------------------------

using detail::quote;

bool unquote(const std::string& s, size_t& i, std::string& out) {
  std::string error;
  return detail::read_quoted(s, i, out, error);
}

// True only for text with exactly one zero byte, at its end. Text without it, or with one inside,
// is written as hex, since the quoted form drops the terminator and could not give the same bytes
// back.
bool is_plain_text(const Value& v) {
  if (v.type != REG_SZ && v.type != REG_EXPAND_SZ) return false;
  if (v.bytes.empty() || v.bytes.back() != '\0') return false;
  return v.bytes.find('\0') == v.bytes.size() - 1;
}

// Picks the most readable form that parse_value_line turns back into the same type and bytes. A
// REG_DWORD of 42 becomes dword:0000002a; one that is not four bytes long falls through to hex.
// Bytes 01 ff of type 3 become hex(3):01,ff.
std::string value_line(const Value& v) {
  std::string line = quote(v.name) + "=";
  if (v.type == REG_DWORD && v.bytes.size() == 4) {
    uint32_t d;
    std::memcpy(&d, v.bytes.data(), 4);
    char buf[16];
    std::snprintf(buf, sizeof buf, "dword:%08x", d);
    return line + buf;
  }
  if (is_plain_text(v)) return line + (v.type == REG_SZ ? "sz:" : "expand_sz:") + quote(std::string_view(v.bytes).substr(0, v.bytes.size() - 1));
  line += "hex(" + std::to_string(v.type) + "):";
  for (size_t i = 0; i < v.bytes.size(); ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%s%02x", i ? "," : "", static_cast<unsigned char>(v.bytes[i]));
    line += buf;
  }
  return line;
}

// The reverse of value_line; a new form must be added to both. On false, err has the reason and v
// may be partly filled, so the caller must drop it.
bool parse_value_line(const std::string& line, Value& v, std::string& err) {
  size_t i = 0;
  if (!unquote(line, i, v.name) || i >= line.size() || line[i] != '=') {
    err = "expected \"name\"=type:value";
    return false;
  }
  std::string rest = line.substr(i + 1);
  if (rest.rfind("dword:", 0) == 0) {
    std::string hex = rest.substr(6);
    if (hex.size() != 8 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      err = "dword needs eight hex digits";
      return false;
    }
    uint32_t d = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
    v.type = REG_DWORD;
    // Host byte order, matching the memcpy in value_line and what a caller reads into a DWORD.
    v.bytes.assign(reinterpret_cast<const char*>(&d), 4);
    return true;
  }
  for (auto [prefix, type] : {std::pair{"sz:", REG_SZ}, std::pair{"expand_sz:", REG_EXPAND_SZ}}) {
    if (rest.rfind(prefix, 0) != 0) continue;
    size_t j = std::strlen(prefix);
    // Anything after the closing quote makes the line bad.
    if (!unquote(rest, j, v.bytes) || j != rest.size()) {
      err = "bad quoted text";
      return false;
    }
    v.type = type;
    // Puts back the terminator that value_line left out.
    v.bytes.push_back('\0');
    return true;
  }
  if (rest.rfind("hex(", 0) == 0) {
    size_t close = rest.find("):");
    if (close == std::string::npos) {
      err = "expected hex(TYPE):bytes";
      return false;
    }
    try {
      v.type = static_cast<DWORD>(std::stoul(rest.substr(4, close - 4)));
    } catch (...) {
      err = "bad type number";
      return false;
    }
    std::string hex = rest.substr(close + 2);
    v.bytes.clear();
    for (size_t k = 0; k < hex.size();) {
      if (k + 2 > hex.size() || !std::isxdigit(static_cast<unsigned char>(hex[k])) || !std::isxdigit(static_cast<unsigned char>(hex[k + 1]))) {
        err = "bad hex bytes";
        return false;
      }
      v.bytes.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
      k += 2;
      // A pair must be followed by a comma or the end, so "01ff" is refused.
      if (k < hex.size()) {
        if (hex[k] != ',') {
          err = "bad hex bytes";
          return false;
        }
        ++k;
      }
    }
    return true;
  }
  err = "unknown value type";
  return false;
}

// Replaces what is in memory by the file's contents. It stops at the first bad line: the keys read
// so far stay usable, and load_error, once set, keeps save_locked from writing over the file. Open
// handles are not touched.
void load_locked(Store& s) {
  s.keys.clear();
  s.load_error.clear();
  if (s.file.empty()) return;
  std::ifstream in(s.file, std::ios::binary);
  if (!in) {
    std::error_code ec;
    if (fs::exists(s.file, ec)) s.load_error = "cannot read " + s.file.string();
    return;  // a missing file is an empty store
  }
  std::string line;
  int no = 0;
  Key* key = nullptr;
  auto fail = [&](const std::string& why) { s.load_error = s.file.string() + ":" + std::to_string(no) + ": " + why; };
  while (std::getline(in, line)) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (no == 1) {
      if (line != kHeader) return fail(std::string("not a settings file (first line must be ") + kHeader + ")");
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.back() != ']' || line.size() < 3) return fail("bad key line");
      std::string name = line.substr(1, line.size() - 2);
      // The pointer stays good while more keys are added, as a std::map does not move its
      // elements. A key listed twice is merged and takes the later spelling.
      key = &s.keys[lower(name)];
      key->name = name;
      continue;
    }
    if (!key) return fail("value before the first key");
    Value v;
    std::string err;
    if (!parse_value_line(line, v, err)) return fail(err);
    // Of two lines for the same name, whatever their case, the last one wins.
    key->values[lower(v.name)] = std::move(v);
  }
}

void ensure_located(Store& s) {
  if (s.located) return;
  s.located = true;
  s.file = default_location();
  load_locked(s);
}

// Writes the whole store through the one file replacement.
LONG save_locked(Store& s) {
  // Memory only: there is nothing to write, and the change counts as saved.
  if (s.file.empty()) return ERROR_SUCCESS;
  if (!s.load_error.empty()) return ERROR_WRITE_FAULT;  // never overwrite a file we could not read
  std::ostringstream out;
  out << kHeader << "\n";
  for (const auto& [k, key] : s.keys) {
    out << "[" << key.name << "]\n";
    for (const auto& [n, v] : key.values) out << value_line(v) << "\n";
  }
  const std::string text = out.str();
  std::error_code ec;
  if (s.file.has_parent_path()) fs::create_directories(s.file.parent_path(), ec);
  // A short write makes the writer return false, so the old file is not replaced by half a store.
  const bool ok = plat::replace_file(
      s.file, [&text](FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); });
  if (!ok) return ERROR_WRITE_FAULT;
  return ERROR_SUCCESS;
}

const char* root_name(HKEY key) {
  if (key == HKEY_CURRENT_USER) return "HKEY_CURRENT_USER";
  if (key == HKEY_LOCAL_MACHINE) return "HKEY_LOCAL_MACHINE";
  if (key == HKEY_CLASSES_ROOT) return "HKEY_CLASSES_ROOT";
  return nullptr;
}

// Full path of an open or predefined key; empty for a bad handle.
std::string key_path_locked(Store& s, HKEY key) {
  if (const char* r = root_name(key)) return r;
  auto it = s.handles.find(reinterpret_cast<uintptr_t>(key));
  if (it == s.handles.end()) return {};
  // A handle whose key was deleted gives the empty path and so counts as bad, though it is still
  // in handles until closed.
  return s.keys.count(it->second) ? s.keys[it->second].name : std::string{};
}

// The path of subkey below base; empty components (a leading or doubled
// backslash) are skipped.
std::string join(const std::string& base, const char* subkey) {
  std::string out = base;
  std::string part;
  auto flush = [&] {
    if (!part.empty()) out += "\\" + part;
    part.clear();
  };
  // Both slashes separate: "\A//B" below HKEY_CURRENT_USER gives HKEY_CURRENT_USER\A\B. A null
  // subkey gives base itself.
  for (const char* p = subkey ? subkey : ""; *p; ++p) {
    if (*p == '\\' || *p == '/') flush();
    else part.push_back(*p);
  }
  flush();
  return out;
}

// The path of an open key (base) and of its subkey; false for a bad handle.
bool resolve_locked(Store& s, HKEY key, const char* subkey, std::string& base, std::string& path) {
  ensure_located(s);
  base = key_path_locked(s, key);
  if (base.empty()) return false;
  path = join(base, subkey);
  return true;
}

HKEY open_handle_locked(Store& s, const std::string& path) {
  s.next_handle += 4;
  s.handles[s.next_handle] = lower(path);
  return reinterpret_cast<HKEY>(s.next_handle);
}

// Unlike resolve_locked it does not load the store, so callers run ensure_located first. The
// pointer is good only while the mutex is held.
Key* find_key_locked(Store& s, HKEY key) {
  const std::string path = key_path_locked(s, key);
  if (path.empty()) return nullptr;
  const std::string id = lower(path);
  if (!s.keys.count(id)) {
    if (!root_name(key)) return nullptr;
    // A predefined root need not be in the file; it is added on first use, so values can be set on
    // it directly.
    s.keys[id].name = path;  // a root always exists
  }
  return &s.keys.at(id);
}

}  // namespace

fs::path location() {
  Store& s = store();
  std::lock_guard lk(s.mutex);
  ensure_located(s);
  return s.file;
}

// Setting located keeps a later ensure_located from going back to the default place. Changes to
// the former file were already saved call by call.
void use_file(const fs::path& file) {
  Store& s = store();
  std::lock_guard lk(s.mutex);
  s.located = true;
  s.file = file;
  load_locked(s);
}

void reload() {
  Store& s = store();
  std::lock_guard lk(s.mutex);
  ensure_located(s);
  load_locked(s);
}

std::string load_error() {
  Store& s = store();
  std::lock_guard lk(s.mutex);
  ensure_located(s);
  return s.load_error;
}

}  // namespace plat::registry

using namespace plat::registry;

// Opens the key, creating it when needed. If the save fails, the key still exists in memory and
// result holds an open handle, though the return code is an error.
LONG RegCreateKeyExA(HKEY key, const char* subkey, DWORD, char*, DWORD, REGSAM, void*, HKEY* result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Store& s = store();
  std::lock_guard lk(s.mutex);
  std::string base, path;
  if (!resolve_locked(s, key, subkey, base, path)) return ERROR_INVALID_HANDLE;
  const bool existed = s.keys.count(lower(path)) != 0;
  LONG rc = ERROR_SUCCESS;
  if (!existed) {
    // Every key on the way is created too.
    std::string partial = base;
    std::string rest = path.substr(base.size());
    size_t pos = 0;
    // Takes one more component per round: for a rest of \A\B it adds base\A, then base\A\B. Keys
    // already there keep their spelling and values.
    while (pos < rest.size()) {
      size_t next = rest.find('\\', pos + 1);
      partial = base + rest.substr(0, next);
      Key& k = s.keys[lower(partial)];
      if (k.name.empty()) k.name = partial;
      if (next == std::string::npos) break;
      pos = next;
    }
    rc = save_locked(s);
  }
  *result = open_handle_locked(s, path);
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  return rc;
}

LONG RegOpenKeyExA(HKEY key, const char* subkey, DWORD, REGSAM, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  Store& s = store();
  std::lock_guard lk(s.mutex);
  std::string base, path;
  if (!resolve_locked(s, key, subkey, base, path)) return ERROR_INVALID_HANDLE;
  // path equals base when subkey is null or empty, which opens the same key once more.
  if (!s.keys.count(lower(path)) && path != base) return ERROR_FILE_NOT_FOUND;
  *result = open_handle_locked(s, path);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  // Predefined roots are not in handles; closing one does nothing and succeeds.
  if (root_name(key)) return ERROR_SUCCESS;
  Store& s = store();
  std::lock_guard lk(s.mutex);
  return s.handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The value is changed in memory first and then saved, so ERROR_WRITE_FAULT means that the file
// lacks the change, not that the store does.
LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  Store& s = store();
  std::lock_guard lk(s.mutex);
  ensure_located(s);
  Key* k = find_key_locked(s, key);
  if (!k) return ERROR_INVALID_HANDLE;
  Value v;
  v.name = name ? name : "";
  v.type = type;
  v.bytes.assign(reinterpret_cast<const char*>(data), size);
  // Replaces an old value whole, the type and the spelling of its name included. A null name was
  // turned into the empty one, which is a value like the others.
  k->values[lower(v.name)] = std::move(v);
  return save_locked(s);
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Store& s = store();
  std::lock_guard lk(s.mutex);
  ensure_located(s);
  Key* k = find_key_locked(s, key);
  if (!k) return ERROR_INVALID_HANDLE;
  auto it = k->values.find(lower(name ? name : ""));
  if (it == k->values.end()) return ERROR_FILE_NOT_FOUND;
  const Value& v = it->second;
  if (type) *type = v.type;
  const DWORD need = static_cast<DWORD>(v.bytes.size());
  // Without a buffer this is a question for the size, so a caller can ask, allocate and call
  // again.
  if (!data) {
    if (size) *size = need;
    return ERROR_SUCCESS;
  }
  // Nothing is copied into a buffer that is too small; size tells what is needed. With 4 offered
  // for 10 bytes the caller gets ERROR_MORE_DATA and 10.
  if (*size < need) {
    *size = need;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, v.bytes.data(), need);
  *size = need;
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY key, const char* name) {
  Store& s = store();
  std::lock_guard lk(s.mutex);
  ensure_located(s);
  Key* k = find_key_locked(s, key);
  if (!k) return ERROR_INVALID_HANDLE;
  if (!k->values.erase(lower(name ? name : ""))) return ERROR_FILE_NOT_FOUND;
  return save_locked(s);
}

// Deletes a key with its values, but only one without subkeys. An empty subkey would name the open
// key itself and is refused as not found.
LONG RegDeleteKeyA(HKEY key, const char* subkey) {
  Store& s = store();
  std::lock_guard lk(s.mutex);
  std::string base, full;
  if (!resolve_locked(s, key, subkey, base, full)) return ERROR_INVALID_HANDLE;
  const std::string path = lower(full);
  if (path == lower(base) || !s.keys.count(path)) return ERROR_FILE_NOT_FOUND;
  // The backslash keeps a mere common beginning from counting: key AB does not stop the deletion
  // of A, while A\B does.
  const std::string prefix = path + "\\";
  for (const auto& [k, v] : s.keys)
    if (k.rfind(prefix, 0) == 0) return ERROR_ACCESS_DENIED;  // a key with subkeys stays
  s.keys.erase(path);
  return save_locked(s);
}
