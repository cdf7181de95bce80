#include "fiveaxis/toolpath5x_file.h"

#include <cmath>
#include <cstring>

#include "base/entry_table.h"
#include "base/messages.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath/toolpath_files.h"
#include "toolpath/toolpath_store.h"
#include "utils/codepage_text.h"
#include "utils/file_utils.h"

namespace zor::fiveaxis {
namespace {

constexpr int kPromptAccept = 261;
constexpr int kPromptComment = 68;
constexpr int kMessageNotWritten = 20124;
constexpr double kStartScale = 100.0;
// Coordinates beyond this are no machine's: refused on reading, which also
// keeps every line the writer makes of them within the reader's line.
constexpr double kLargestValue = 1e9;

// One line without its line end (LF, or CRs and LF); false at the end of the file or when
// the line is longer than the buffer holds.
bool read_line(std::FILE* file, char* line, int size, bool& too_long) {
  too_long = false;
  if (std::fgets(line, size, file) == nullptr) return false;
  size_t n = std::strlen(line);
  if (n > 0 && line[n - 1] == '\n') {
    line[--n] = '\0';
  } else if (!std::feof(file)) {
    too_long = true;
    return false;
  }
  // Every CR before the LF belongs to the line end (a file converted twice
  // ends its lines in CR CR LF); one kept would come back as a line break.
  while (n > 0 && line[n - 1] == '\r') line[--n] = '\0';
  return true;
}

// Parses exactly the doubles and ints that fmt names (only "%lf" and "%d"
// separated by blanks), nothing after them; every double finite and
// within kLargestValue.
template <class... T>
bool parse_exact(const char* line, const char* fmt, T*... values) {
  int used = -1;
  std::string with_end = std::string(fmt) + " %n";
  if (std::sscanf(line, with_end.c_str(), values..., &used) != static_cast<int>(sizeof...(T))) return false;
  if (used < 0 || line[used] != '\0') return false;
  bool finite = true;
  auto check = [&](auto* v) {
    if constexpr (std::is_floating_point_v<std::remove_pointer_t<decltype(v)>>) finite = finite && std::isfinite(*v) && std::fabs(*v) <= kLargestValue;
  };
  (check(values), ...);
  return finite;
}

std::string at_line(int number, const char* what) { return "line " + std::to_string(number) + ": " + what; }

bool write_file(const char* path, const char* comment, const Toolpath5xStart& start, const Path5xPoint* list) {
  return toolpath::replace_file_with(path, [&](std::FILE* f) { return write_toolpath5x(f, comment, start, list); });
}

// The comment the user gives the accepted toolpath, cut to the file's width
// in the file's code page; empty when the user declines.
void ask_comment(char (&comment)[256]) {
  comment[0] = '\0';
  auto edit = shell::entry<int(int, int, ...)>("zor_edit_params");
  if (!edit || edit(1, kPromptComment, comment) < 1) {
    comment[0] = '\0';
    return;
  }
  comment[sizeof comment - 1] = '\0';
  comment[std::strcspn(comment, "\r\n")] = '\0';
  comment[kCommentWidth5x] = '\0';
  AnsiToOemInPlace(comment);
}

}  // namespace

bool write_toolpath5x(std::FILE* file, const char* comment, const Toolpath5xStart& start, const Path5xPoint* list) {
  if (std::fprintf(file, "%s%s\n", "C", comment ? comment : "") < 0) return false;
  if (std::fprintf(file, "%f %f %f %d %f\n", start.x, start.y, start.z, start.number, kStartScale) < 0) return false;
  return write_path5x_points(list, file);
}

std::string read_toolpath5x(std::FILE* file, Toolpath5x& out) {
  char line[512];
  bool too_long = false;
  int number = 1;
  if (!read_line(file, line, sizeof line, too_long)) return at_line(number, too_long ? "too long" : "no comment line");
  if (line[0] != 'C') return at_line(number, "the comment line does not start with C");
  out.comment = line + 1;
  ++number;
  if (!read_line(file, line, sizeof line, too_long)) return at_line(number, too_long ? "too long" : "no start line");
  Toolpath5xStart& s = out.start;
  if (!parse_exact(line, "%lf %lf %lf %d %lf", &s.x, &s.y, &s.z, &s.number, &out.scale))
    return at_line(number, "the start line is not x y z n scale");
  for (;;) {
    Toolpath5xPoint p;
    if (!read_line(file, line, sizeof line, too_long)) {
      if (too_long) return at_line(number + 1, "too long");
      return std::string();
    }
    ++number;
    if (!parse_exact(line, "%d", &p.kind)) return at_line(number, "the record kind is not a number");
    ++number;
    if (!read_line(file, line, sizeof line, too_long) || !parse_exact(line, "%lf %lf %lf %d", &p.x, &p.y, &p.z, &p.code))
      return at_line(number, "the point line is not x y z code");
    ++number;
    if (!read_line(file, line, sizeof line, too_long) || !parse_exact(line, "%lf %lf %lf", &p.i, &p.j, &p.k))
      return at_line(number, "the axis line is not i j k");
    out.points.push_back(p);
  }
}

}  // namespace zor::fiveaxis

using namespace zor::fiveaxis;

extern "C" {

int SaveToolpath5x(Path5xPoint** head, double x, double y, double z, int number) {
  char path[260];
  if (zor_init_path_name(path) < 1) return 0;
  const Toolpath5xStart start{x, y, z, number};
  const Path5xPoint* list = head ? *head : nullptr;
  if (!write_file(path, "", start, list)) return gprintf("%s", get_message(kMessageNotWritten)), 0;
  if (ConfirmToolpath3D(path, kPromptAccept) != 1) {
    DeleteFileByName(path);
    return 0;
  }
  char comment[256];
  ask_comment(comment);
  if (!write_file(path, comment, start, list)) return gprintf("%s", get_message(kMessageNotWritten)), 0;
  return 1;
}

}  // extern "C"
