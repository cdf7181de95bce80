/*
 * Finds numbered toolpaths by file extension, shows them in choice lists, and reads or rewrites
 * the comment each one carries. Listing turns a number into a path, fetches comment and parameters
 * for it, and formats two texts; the choosers later recover the number from the row text. Comments
 * take one of two routes, decided by the file's first byte: a text file holds the comment in its
 * first line, any other file in a fixed field. Lists are malloc memory that passes to the caller
 * and goes back through zor_free_toolpath_n.
 */
#include "toolpath/toolpath_store.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/paths.h"
#include "base/list_dialogs.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/session.h"
#include "platform/replace_file.h"
#include "toolpath/toolpath_files.h"
#include "utils/codepage_text.h"
#include "utils/file_utils.h"

namespace {

constexpr int kPathSize = 260;
constexpr int kCommentWidth = 39;
constexpr long kBinaryCommentOffset = 20;
constexpr int kBinaryCommentSize = 80;

void copy_path(char* out, const std::string& path) {
  std::snprintf(out, kPathSize, "%s", path.c_str());
}

std::string toolpath_path(int n) {
  // "%-3d" as the extension, without the blanks the file system drops.
  char ext[16];
  std::snprintf(ext, sizeof ext, "%-3d", n);
  for (size_t len = std::strlen(ext); len > 0 && ext[len - 1] == ' '; --len) ext[len - 1] = '\0';
  return ReplacePathParts(ZorGetPath(), nullptr, ext);
}

// The toolpath number an extension stands for, or 0.
int number_of_extension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) return 0;
  int n = std::atoi(dot + 1);
  if (n < 1 || n > kMaxToolpathNumber) return 0;
  char form[16];
  // Printing the number back admits just its plain spelling: "007" parses as 7 but prints as "7"
  // and is refused. The count in ListToolpaths thus agrees with its second pass, which looks for
  // plain names.
  std::snprintf(form, sizeof form, "%d", n);
  return std::strcmp(form, dot + 1) == 0 ? n : 0;
}

void strip_trailing_space(char* text) {
  for (size_t len = std::strlen(text); len > 0 && std::isspace(static_cast<unsigned char>(text[len - 1])); --len)
    text[len - 1] = '\0';
}

// First line of a text toolpath without its line end (size - 1 characters at most).
bool read_first_line(const char* path, char* line, int size) {
  std::FILE* f = zor::toolpath::open_file(path, "r");
  if (f == nullptr) return false;
  // An empty file gives an empty line and still succeeds; false is kept for a file that cannot be
  // opened.
  if (std::fgets(line, size, f) == nullptr) line[0] = '\0';
  std::fclose(f);
  line[std::strcspn(line, "\r\n")] = '\0';
  return true;
}

bool read_binary_comment(const char* path, char comment[kBinaryCommentSize + 1]) {
  std::FILE* f = zor::toolpath::open_file(path, "rb");
  if (f == nullptr) return false;
  size_t got = 0;
  if (std::fseek(f, kBinaryCommentOffset, SEEK_SET) == 0) got = std::fread(comment, 1, kBinaryCommentSize, f);
  // A file that ends inside or before the field gives a shorter or empty comment. At most 80 bytes
  // are read, so the terminator fits the 81-byte buffer.
  comment[got] = '\0';
  std::fclose(f);
  return true;
}

// The comment line shown in the list: "C" and the comment, ANSI.
std::string list_comment_line(const char* path) {
  if (IsTextToolpath(path)) {
    char line[80];
    if (!read_first_line(path, line, sizeof line)) return "C-*-";
    line[kCommentWidth] = '\0';
    OemToAnsiInPlace(line);
    // The result keeps a leading 'C' in both routes because ListToolpaths skips one character; an
    // empty file therefore shows an empty comment, and an unopenable one "-*-".
    return line[0] == 'C' ? line : "C";
  }
  char comment[kBinaryCommentSize + 1] = "";
  read_binary_comment(path, comment);
  return std::string("C") + comment;
}

std::string format_message(int id, auto... args) {
  // The first pass only measures, the second writes. The arguments go through C varargs, so their
  // types must match the message's format, and strings must be passed as char pointers.
  int size = std::snprintf(nullptr, 0, get_message(id), args...);
  if (size < 0) return {};
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), get_message(id), args...);
  text.pop_back();
  return text;
}

char* duplicate(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Rewrites the first line of a text toolpath through the platform's file
// replacement: the toolpath changes only after a complete, checked write.
int rewrite_text_comment(const char* path, const char* oem_comment) {
  std::FILE* in = zor::toolpath::open_file(path, "rb");
  if (in == nullptr) return zor_error_message(120, path);
  const bool ok = plat::replace_file(plat::resolve_path(path), [&](std::FILE* out) {
    // The comment is padded or cut to 39 characters: "AB" becomes "CAB", 37 blanks and a line
    // feed.
    if (std::fprintf(out, "C%-39.39s\n", oem_comment) < 0) return false;
    int c;
    // Skips the old first line with its line feed, so the copy below starts at line two. A file
    // without a line feed is used up here and nothing more is copied.
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
      if (std::fwrite(buffer, 1, got, out) != got) return false;
    return !std::ferror(in);
  });
  std::fclose(in);
  return ok ? 1 : zor_error_message(801);
}

int rewrite_binary_comment(const char* path, const char* comment) {
  std::FILE* f = zor::toolpath::open_file(path, "r+b");
  if (f == nullptr) return zor_error_message(120, path);
  char field[kBinaryCommentSize];
  std::memset(field, ' ', sizeof field);
  // The field is blank-filled first and at most 80 bytes are copied over it, without a terminator.
  // Its fixed size lets the file be changed in place, with the data behind it staying at the same
  // offset.
  std::memcpy(field, comment, std::min(std::strlen(comment), sizeof field));
  bool ok = std::fseek(f, kBinaryCommentOffset, SEEK_SET) == 0 && std::fwrite(field, 1, sizeof field, f) == sizeof field;
  // Buffered bytes may reach the disk only at the close, so its result counts as part of the
  // write.
  if (!zor::toolpath::close_checked(f)) ok = false;
  return ok ? 1 : zor_error_message(801);
}

// Where the toolpath lists were left, for the next time they open.
struct ToolpathLists {
  ListDialogState single;
  ListDialogState multiple;
};
ToolpathLists& lists() { return zor::model::session().state<ToolpathLists>(); }

// The toolpath number of a list row: from its second character on.
int number_of_row(const char* row) {
  if (row == nullptr || row[0] == '\0') return 0;
  // Relies on message 410 putting the number after one leading character; atoi stops at the first
  // character that is no digit. Text without a number gives 0, which the single chooser rejects.
  return std::atoi(row + 1);
}

}  // namespace

extern "C" {

void MakeToolpathPath(char* path, int n) { copy_path(path, toolpath_path(n)); }

int zor_init_path_name(char* path) {
  for (int n = 1; n <= kMaxToolpathNumber; ++n) {
    MakeToolpathPath(path, n);
    // Nothing is created here: until the caller writes the file, another call returns the same
    // number.
    if (!FileExists(path)) return n;
  }
  zor_error_message(603);
  return -1;
}

const char* ToolpathKindLabel(int kind) {
  switch (kind) {
    case 0: return "2D";
    case 1: return "3D";
    case 2: return "5D";
    case -2: return "4D";
    case -1: return "CYCLE";
    case -16: case 16: case 17: return "Lathe";
    case 30: case 31: return "Punch";
    case 1000: return "APT";
    default: return " * ";
  }
}

char** ListToolpaths(int* count) {
  std::string pattern = ReplacePathParts(ZorGetPath(), nullptr, "*");
  int counted = 0;
  char name[kPathSize] = "";
  while (FindFileNext(pattern.c_str(), name, sizeof name))
    if (number_of_extension(name) != 0) ++counted;
  FindFileClose();
  if (counted == 0) {
    zor_error_message(602);
    return nullptr;
  }
  // One array holds both texts: with 3 toolpaths, entries 0 to 2 are the rows and 3 to 5 their
  // parameter lines, so it is freed with twice the count. Zeroed entries let the failure path free
  // a partly filled array.
  char** list = static_cast<char**>(std::calloc(2 * static_cast<size_t>(counted), sizeof(char*)));
  if (list == nullptr) {
    zor_error_message(201);
    return nullptr;
  }
  int filled = 0;
  bool failed = false;
  // Going by number rather than directory order makes the rows ascend.
  for (int n = 1; n <= kMaxToolpathNumber && filled < counted && !failed; ++n) {
    std::string path = ReplacePathParts(ZorGetPath(), nullptr, std::to_string(n).c_str());
    if (!FileExists(path.c_str())) continue;
    std::string comment = list_comment_line(path.c_str());
    int kind = 0, code = 0;
    double D = 0, R = 0, L = 0, taper = 0;
    Toolpath_params(path.c_str(), &kind, &D, &R, &L, &taper, &code);
    list[filled] = duplicate(format_message(410, n, ToolpathKindLabel(kind), comment.c_str() + 1));
    list[counted + filled] = duplicate(format_message(304, n, code, D, R, L, taper));
    if (list[filled] == nullptr || list[counted + filled] == nullptr) {
      zor_error_message(201);
      failed = true;
    }
    ++filled;
  }
  // Fewer files than counted means one vanished between the passes. The parameter lines start at
  // the counted offset, so the whole list is dropped rather than returned with gaps.
  if (failed || filled < counted) {
    for (int i = 0; i < 2 * counted; ++i) std::free(list[i]);
    std::free(list);
    *count = 0;
    return nullptr;
  }
  *count = counted;
  return list;
}

int zor_get_toolpath_number(char* path) {
  int count = 0;
  char** list = ListToolpaths(&count);
  if (list == nullptr) return -1;
  int number = 0;
  for (;;) {
    int chosen = GetListEx(223, 409, count, list, list + count, &lists().single);
    // Choices are 1-based; anything lower ends the dialog, empties the path and is returned
    // unchanged.
    if (chosen < 1) {
      path[0] = '\0';
      number = chosen;
      break;
    }
    number = number_of_row(list[chosen - 1]);
    MakeToolpathPath(path, number);
    // The file may have gone since the list was built; the user is then told and asked again with
    // the same list.
    if (number >= 1 && FileExists(path)) break;
    zor_error_message(804);
  }
  zor_free_toolpath_n(2 * count, list);
  return number;
}

char** zor_get_toolpath_n(int* count) {
  int n = 0;
  char** list = ListToolpaths(&n);
  *count = -1;
  if (list == nullptr) return nullptr;
  int* flags = static_cast<int*>(std::calloc(static_cast<size_t>(n), sizeof(int)));
  char** paths = nullptr;
  int ticked = flags != nullptr ? GetListExN(223, 409, n, list, list + n, flags, &lists().multiple) : -1;
  if (flags == nullptr) zor_error_message(201);
  if (ticked == 0) *count = 0;
  if (ticked > 0) paths = static_cast<char**>(std::calloc(static_cast<size_t>(ticked), sizeof(char*)));
  if (ticked > 0 && paths == nullptr) zor_error_message(201);
  if (paths != nullptr) {
    int filled = 0;
    // The bound on filled keeps the writes inside the array, which was sized by the dialog's
    // result and not by counting the flags.
    for (int row = 0; row < n && filled < ticked; ++row) {
      if (!flags[row]) continue;
      char path[kPathSize];
      MakeToolpathPath(path, number_of_row(list[row]));
      paths[filled] = duplicate(path);
      if (paths[filled] == nullptr) {
        zor_error_message(201);
        break;
      }
      ++filled;
    }
    *count = filled;
  }
  std::free(flags);
  zor_free_toolpath_n(2 * n, list);
  return paths;
}

void zor_free_toolpath_n(int count, char** list) {
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i) std::free(list[i]);
  std::free(list);
}

int IsTextToolpath(const char* path) {
  std::FILE* f = zor::toolpath::open_file(path, "rb");
  if (f == nullptr) return 1;
  int c = std::fgetc(f);
  std::fclose(f);
  // An empty file counts as text, as does one that cannot be opened; the text route then meets the
  // open error and reports it.
  return c == EOF || c == 'C' ? 1 : 0;
}

int ReadToolpathComment(const char* path, char* buffer, int size) {
  char text[256];
  if (IsTextToolpath(path)) {
    if (!read_first_line(path, text, sizeof text)) return zor_error_message(120, path);
    // Drops the leading 'C'. The old length equals the remaining characters plus the terminator:
    // for "CAB", three bytes move, 'A', 'B' and the zero.
    if (text[0] != '\0') std::memmove(text, text + 1, std::strlen(text));
    OemToAnsiInPlace(text);
  } else {
    char comment[kBinaryCommentSize + 1];
    if (!read_binary_comment(path, comment)) return zor_error_message(120, path);
    std::memcpy(text, comment, sizeof comment);
  }
  strip_trailing_space(text);
  if (size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
  return 1;
}

int WriteToolpathComment(const char* path, const char* comment) {
  char text[256];
  std::snprintf(text, sizeof text, "%s", comment ? comment : "");
  // A line end inside the comment would otherwise split the first line of a text toolpath in two.
  text[std::strcspn(text, "\r\n")] = '\0';
  if (!IsTextToolpath(path)) return rewrite_binary_comment(path, text);
  // Only text toolpaths hold OEM characters, so the conversion waits until the binary route has
  // been taken.
  AnsiToOemInPlace(text);
  text[kCommentWidth] = '\0';
  return rewrite_text_comment(path, text);
}

}  // extern "C"
