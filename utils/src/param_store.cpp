// The process-wide parameter store and its table text.
#include "utils/param_store.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "file_io.h"
#include "param_file.h"
#include "platform/fault_injection.h"
#include "utils/typed_states.h"
#include "utils/ui_hooks.h"

namespace {

constexpr int kGrowth = 1024;
constexpr int kLineSize = 1024;  // lines are read up to 1023 characters

// The type is fixed when the entry is made and selects which of the three value fields counts;
// text stays null until a text value is stored.
struct ZprmEntry {
  std::string name;
  int type = 0;
  int ival = 0;
  double dval = 0.0;
  // Owned apart from the entry, so the pointer handed out by ZPRM_Get stays
  // valid while the array grows.
  std::unique_ptr<std::string> text;
};

// capacity is the store's own figure, raised in steps of kGrowth, and not the vector's capacity().
struct Store {
  std::vector<ZprmEntry> entries;  // size() is the count
  int capacity = 0;
};

Store& store() { return utils::session_states().get<Store>(); }

// A linear search by exact name. The pointer is good only until entries grows, is sorted or is
// reset.
ZprmEntry* find(const char* name) {
  for (auto& e : store().entries)
    if (e.name == name) return &e;
  return nullptr;
}

// Blanks separate the fields of a table line and line ends separate entries, so a name holding
// either could not be read back.
bool bad_name(const char* name) { return !*name || std::strpbrk(name, " \t\r\n") != nullptr; }

// Grows the array by another block when full. A failure leaves every entry
// in place: the store is never emptied because it could not grow.
bool make_room() {
  // The first entry reserves 1024 places and the 1025th raises that to 2048.
  if (static_cast<int>(store().entries.size()) < store().capacity) return true;
  try {
    if (plat::fault::fails(plat::fault::Point::allocation)) throw std::bad_alloc();
    store().entries.reserve(static_cast<size_t>(store().capacity) + kGrowth);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Raised only after reserve has succeeded, so the figure never promises room that is not there.
  store().capacity += kGrowth;
  return true;
}

// A value tagged with the type of the overload that brought it, so that set_value can refuse a
// value that does not fit the requested type.
struct Value {
  int type;
  int i = 0;
  double d = 0.0;
  const char* s = nullptr;
};

// Finds or creates the entry, then stores the value. The name is checked only on creation, since a
// stored name has passed that check already.
int set_value(const char* name, int type, const Value& v) {
  if (!name) return 0;
  if (type < ZPRM_INT || type > ZPRM_TEXT || v.type != type) return 0;
  ZprmEntry* e = find(name);
  if (!e) {
    if (bad_name(name)) {
      utils::show_error(nullptr, 912);
      return 0;
    }
    if (!make_room()) {
      utils::show_error(nullptr, 201);
      return 0;
    }
    ZprmEntry fresh;
    fresh.name = name;
    fresh.type = type;
    store().entries.push_back(std::move(fresh));
    e = &store().entries.back();
  }
  // A name keeps its first type until the store is reset; setting it with another type reports an
  // error and leaves the old value.
  if (e->type != type) {
    utils::show_error(nullptr, 914, name);
    return 0;
  }
  switch (type) {
    case ZPRM_INT: e->ival = v.i; return 1;
    case ZPRM_DOUBLE: e->dval = v.d; return 1;
    default:
      if (!v.s) return 0;
      if (std::strpbrk(v.s, "\r\n")) {
        utils::show_error(nullptr, 1312);
        return 0;
      }
      // A new string replaces the old one, so a pointer that ZPRM_Get gave out earlier for this
      // name is dead from here on.
      e->text = std::make_unique<std::string>(v.s);
      return 1;
  }
}

const ZprmEntry* get_entry(const char* name, int type) {
  if (!name) return nullptr;
  const ZprmEntry* e = find(name);
  if (!e) return nullptr;
  // An unknown name fails silently, while a known name asked for with the wrong type shows an
  // error.
  if (e->type != type) {
    utils::show_error(nullptr, 914, name);
    return nullptr;
  }
  return e;
}

// Cuts a line at its first CR or LF.
void cut_line_end(char* line) { line[std::strcspn(line, "\r\n")] = 0; }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One table line: name, type, value. Lines that do not have this shape are
// skipped, as the reader of the table always did.
void read_table_line(char* line) {
  cut_line_end(line);
  char* p = line;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // The line is cut in place: name points into the caller's buffer, which must last until ZPRM_Set
  // has copied it.
  char* name = p;
  while (*p && !is_blank(*p)) ++p;
  if (!*p || p == name) return;
  *p++ = 0;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  int type = std::atoi(p);
  while (*p && !is_blank(*p)) ++p;  // past the type
  // A line that stops right after its type is skipped. An empty text still passes, because
  // format_param_line writes a blank after the type.
  if (!*p) return;
  ++p;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  switch (type) {
    case ZPRM_INT: ZPRM_Set(name, ZPRM_INT, std::atoi(p)); break;
    case ZPRM_DOUBLE: ZPRM_Set(name, ZPRM_DOUBLE, std::atof(p)); break;
    case ZPRM_TEXT: ZPRM_Set(name, ZPRM_TEXT, static_cast<const char*>(p)); break;
    default: break;
  }
}

}  // namespace

namespace utils {

// Takes the fewest digits, from 6 up, that read back as the same double; 17 are enough for any
// finite value. 2.5 is written as "2.5", while one third needs 16 digits. NaN equals nothing, so
// it runs through all the lengths and keeps the last text.
std::string format_table_real(double value) {
  char buf[64];
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

namespace detail {

std::string format_param_line(const char* name, int type, int i, double d, const char* s) {
  std::string line = name;
  line += ' ';
  // The type is written as one digit, so this holds only for types 0 to 9.
  line += static_cast<char>('0' + type);
  line += ' ';
  switch (type) {
    case ZPRM_INT: line += std::to_string(i); break;
    case ZPRM_DOUBLE: line += format_table_real(d); break;
    default: line += s ? s : ""; break;
  }
  return line;
}

}  // namespace detail
}  // namespace utils

// Drops the entries and their memory; text pointers obtained from ZPRM_Get end with them.
void ZPRM_reset() {
  std::vector<ZprmEntry>().swap(store().entries);
  store().capacity = 0;
}

int ZPRM_Set(const char* name, int type, int value) {
  // Lets a whole number such as 5 be stored in a ZPRM_DOUBLE entry. With any other type but
  // ZPRM_INT the tag below does not match, and set_value returns 0.
  if (type == ZPRM_DOUBLE) return set_value(name, type, Value{ZPRM_DOUBLE, 0, static_cast<double>(value)});
  return set_value(name, type, Value{ZPRM_INT, value});
}
int ZPRM_Set(const char* name, int type, double value) { return set_value(name, type, Value{ZPRM_DOUBLE, 0, value}); }
int ZPRM_Set(const char* name, int type, const char* value) {
  return set_value(name, type, Value{ZPRM_TEXT, 0, 0.0, value});
}

int ZPRM_Get(const char* name, int type, int* out) {
  if (type != ZPRM_INT || !out) return 0;
  const ZprmEntry* e = get_entry(name, type);
  if (!e) return 0;
  *out = e->ival;
  return 1;
}

int ZPRM_Get(const char* name, int type, double* out) {
  if (type != ZPRM_DOUBLE || !out) return 0;
  const ZprmEntry* e = get_entry(name, type);
  if (!e) return 0;
  *out = e->dval;
  return 1;
}

// The store keeps ownership of the text. The pointer holds until the same name is set again or the
// store is reset.
int ZPRM_Get(const char* name, int type, const char** out) {
  if (type != ZPRM_TEXT || !out) return 0;
  const ZprmEntry* e = get_entry(name, type);
  if (!e || !e->text) return 0;
  *out = e->text->c_str();
  return 1;
}

int ZPRM_WriteTable(FILE* file) {
  if (!file) return 0;
  auto& v = store().entries;
  // This sorts the store itself, not a copy. Text pointers survive because each string is owned
  // apart from its entry.
  std::sort(v.begin(), v.end(), [](const ZprmEntry& a, const ZprmEntry& b) { return a.name < b.name; });
  std::fprintf(file, "%d\n", static_cast<int>(v.size()));
  for (const auto& e : v) {
    std::string line = utils::detail::format_param_line(e.name.c_str(), e.type, e.ival, e.dval,
                                                        e.text ? e.text->c_str() : "");
    std::fputs(line.c_str(), file);
    std::fputc('\n', file);
  }
  // The stream's error flag stays set, so one test here covers all the writes above.
  return std::ferror(file) ? 0 : 1;
}

int ZPRM_ReadTable(FILE* file) {
  if (!file) return 0;
  char line[kLineSize];
  if (!std::fgets(line, sizeof line, file)) return 0;
  // A count that is negative or no number runs no loop, and the empty table is a success.
  int n = std::atoi(line);
  for (int i = 0; i < n; ++i) {
    // The position before the line is kept so that a line of the next section can be given back.
    const long at = std::ftell(file);
    // When the file ends early the result is 0, but the entries read so far stay in the store.
    if (!std::fgets(line, sizeof line, file)) return 0;
    // A count larger than the table: the next section's line ends it and is
    // left for the caller, so the sections after it are not swallowed.
    if (line[0] == ':') return std::fseek(file, at, SEEK_SET) == 0 ? 1 : 0;
    // A skipped line still uses up one of the n lines.
    read_table_line(line);
  }
  return 1;
}

int ZPRM_WriteIniFile(const char* path) {
  return utils::detail::replace_file(path, [](FILE* f) { return ZPRM_WriteTable(f) == 1; }) ? 1 : 0;
}

// Entries are added to what the store already holds; it is not reset first.
int ZPRM_ReadIniFile(const char* path) {
  FILE* f = utils::detail::open_native(path, "r");
  if (!f) return 0;
  int r = ZPRM_ReadTable(f);
  std::fclose(f);
  return r;
}

int ZPRM_Count() { return static_cast<int>(store().entries.size()); }
int ZPRM_Capacity() { return store().capacity; }
