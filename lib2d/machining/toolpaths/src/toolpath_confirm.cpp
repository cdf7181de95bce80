/*
 * Shows toolpath files in the 2D window, asks the user about them, and then stores, deletes or
 * edits the file or reports its machining time. The usual path is a picked or given file, a
 * drawing call, a question built from the summary of the shown toolpath, and an answer code that
 * decides what happens to the file. A drawing result of 0 means failure; the picking and deleting
 * loops treat -1 as an APT toolpath and hand it to a separate drawer. Fresh results lie in the
 * work file kWorkToolpath until an accept renames them to the session's current path. Edits go by
 * the first byte: 'C' for text, 'R' for APT, 1 for binary.
 */
#include "lib2d/machining/apt_macro_handover.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/toolpath_confirm.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lib2d/core_link.h"
#include "lib2d/machining/binary_toolpath.h"
#include "lib2d/machining/operation_dialogs.h"
#include "lib2d/machining/toolpath_display.h"
#include "lib2d/machining/toolpath_group.h"
#include "lib2d/undo2d.h"
#include "lib2d/view2d.h"
#include "base/comment_dialog.h"
#include "base/entry_table.h"
#include "base/input_wait.h"
#include "platform/codepage.h"
#include "platform/replace_file.h"
#include "shell/command_handlers.h"
#include "shell/param_dialogs.h"
#include "toolpath/toolpath_store.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

// Question numbers handed to BuildToolpathQuestion, which uses them for the summary form -1; the
// other forms have message numbers of their own.
constexpr int kAsk260 = 260, kAsk261 = 261, kAsk272 = 272;
constexpr int kEsc = 702, kNotDrawn = 804, kCannotOpen = 106, kCannotDraw = 103;
constexpr int kCommentPrompt = 68, kAptDelete = 525, kAccepted = 1970;
// One less than kComment: the comment written on saving leaves the last column of a 40-character
// first line as it was, while the comment editor writes up to 39.
constexpr int kTextComment = 38;    // characters of a text toolpath's comment
constexpr int kComment = 39;        // characters a comment holds
constexpr int kBinaryComment = 79;  // bytes of the binary header's comment

// The toolpath file the confirmation works on.
struct CurrentToolpath {
  char path[260] = "";
};
// One buffer per session, also handed out by CurrentToolpathFile: what a caller writes there is
// the target name under which confirm_work_file stores.
char* current_path() { return session_context2d().parts.get<CurrentToolpath>().path; }

void clear_shown() { SetShownToolpath2D(nullptr, 0); }

// The shown toolpath is cleared before the redraw, which would otherwise try to draw the failing
// file again. Status -1 selects the Esc message; shifted drawings pass 0 and so report "not
// drawn".
void not_drawn(int status) {
  clear_shown();
  RedrawDetail();
  error_message2d(status == -1 ? kEsc : kNotDrawn);
}

bool exists(const char* path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// Line 1 of a text file: its bytes up to the line end, and the line end's
// offset; false when there is none to read.
bool first_line(std::FILE* f, std::string* line) {
  // An empty first line followed by a line end still returns true, so callers must test line
  // before reading its first character. A last line without a line end counts if it has any bytes.
  // The offset of the line end is line->size().
  line->clear();
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) {
    if (c == '\n' || c == '\r') return true;
    line->push_back(static_cast<char>(c));
  }
  return !line->empty();
}

}  // namespace

// The text after the 'C' of line 1 replaced in place by text, cut or
// padded with blanks to at most width characters and never beyond the
// line's own end, which stays as the file has it.
bool WriteTextToolpathComment(const char* path, const char* comment_ansi, int width) {
  // "r+b" keeps the length and the rest of the file and fails when the file is absent; binary mode
  // keeps the line ends from being translated.
  std::FILE* f = std::fopen(path, "r+b");
  if (!f) return false;
  std::string line;
  bool ok = first_line(f, &line) && !line.empty() && line[0] == 'C';
  if (ok) {
    // CharToOemBuffA writes no terminator; the zeroed buffer supplies it, which needs a comment
    // shorter than 256 bytes.
    char oem[256] = {};
    CharToOemBuffA(comment_ansi, oem, static_cast<unsigned long>(std::strlen(comment_ansi)));
    // The 'C' takes one column. A first line of 21 characters gives min(38, 20) = 20, so a longer
    // comment is cut there and the line end is not overwritten; a lone "C" gives 0 and nothing is
    // written.
    const int room = std::min(width, static_cast<int>(line.size()) - 1);
    std::string text(oem, std::min<size_t>(std::strlen(oem), static_cast<size_t>(room)));
    text.resize(static_cast<size_t>(room), ' ');
    // The seek skips the 'C' and is also required by the C library between reading and writing on
    // one update stream.
    ok = std::fseek(f, 1, SEEK_SET) == 0 && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  }
  // fclose comes first in the expression so that the file is closed in either case, and a failed
  // final flush turns the result false.
  return std::fclose(f) == 0 && ok;
}

namespace {

bool rewrite_binary_comment(const char* path, const char* comment) {
  char text[kBinaryComment + 1] = {};
  // Cut to 39 characters and padded with blanks to 69; the remaining bytes stay zero. "ABC"
  // becomes ABC, 66 blanks, then zeros up to the 79 bytes written.
  std::snprintf(text, sizeof text, "%-69.39s", comment);
  return WriteBinaryToolpathHeader(path, kBinaryComment, text) == kBinaryOk;
}

// Gives the byte that tells the toolpath forms apart. An unopened file gives -1 and an empty one
// EOF, so callers test for a negative value.
int first_byte(const char* path) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  const int c = std::fgetc(f);
  std::fclose(f);
  return c;
}

// Draws "path.tmp" and asks question 261 until an answer decides; the
// comment comes from the dialog or the caller.
void confirm_work_file(const char* given_comment) {
  // The number comes from the target's extension, since the work file's own name carries none. A
  // null given_comment is the switch for the comment dialog; any other value, even "", keeps the
  // dialog closed.
  const int number = ToolpathNumberOfPath(current_path());
  char comment[kComment + 1] = "";
  if (given_comment) std::snprintf(comment, sizeof comment, "%s", given_comment);
  int answer;
  for (;;) {
    int status = 0, tool = 0;
    if (DrawToolpathFile(kWorkToolpath, number, &status, &tool) == 0) {
      not_drawn(status);
      return;
    }
    SetShownToolpath2D(kWorkToolpath, number);
    if (!given_comment) InitCommentDialog("");
    answer = AskToolpathAlternative(kAsk261, kWorkToolpath, number);
    if (!given_comment) {
      // The dialog text is read before the dialog is ended, then cut to the 39 characters that
      // comment holds.
      char buf[256] = "";
      GetCommentDialog(buf, sizeof buf);
      std::snprintf(comment, sizeof comment, "%s", buf);
      EndCommentDialog();
    }
    clear_shown();
    // Answers outside 1, 0, -1 and -2 go round again: the work file is drawn anew and the question
    // repeated with an empty comment dialog.
    if (answer == 1 || answer == 0 || answer == -1 || answer == -2) break;
  }
  // Only an accept stores: a refusal, Esc or another command's start
  // throws the toolpath away and leaves any file of the target name alone.
  if (answer != 1) {
    std::remove(kWorkToolpath);
    RedrawDetail();
    return;
  }
  // The target is removed first to free its name for the rename. The rename overwrites ec, so a
  // target that did not exist is no error and only the rename's own result counts.
  std::error_code ec;
  std::filesystem::remove(current_path(), ec);
  std::filesystem::rename(kWorkToolpath, current_path(), ec);
  // The comment is written after the rename, into the stored file, by the writer for its form.
  // Files beginning with another byte are stored without a comment.
  const int first = ec ? -1 : first_byte(current_path());
  if (first < 0) error_message2d(kCannotOpen);
  else if (first == 'C') WriteTextToolpathComment(current_path(), comment, kTextComment);
  else if (first == 1) rewrite_binary_comment(current_path(), comment);
  if (first >= 0) zor_closing_message(kAccepted, number);
  RedrawDetail();
}

// Draws, asks and returns the raw answer; a toolpath that cannot be drawn returns 0, the same as
// an answer of 0. The toolpath stays set as shown while the question waits, so a redraw in that
// time draws it too, and is cleared before the last redraw.
int confirm_shown(int question, const char* path, int number, bool shifted, double dx, double dy) {
  int status = 0, tool = 0;
  const int drawn = shifted ? DrawToolpathFileSub(path, number, &status, &tool, dx, dy)
                            : DrawToolpathFile(path, number, &status, &tool);
  if (drawn == 0) {
    not_drawn(shifted ? 0 : status);
    return 0;
  }
  const int message = BuildToolpathQuestion(question);
  if (shifted) SetShownToolpathSub2D(path, number, dx, dy);
  else SetShownToolpath2D(path, number);
  const int answer = get_alternative_u2d(message, 0, 1, 1);
  DrawingActive() = 0;
  clear_shown();
  SetExtraExtents2D(0, 0, -1, -1);
  RedrawDetail();
  return answer;
}

// Returns the number of an accepted toolpath, with path filled in, or 0 when the pick or the
// question ends the command. An answer above 1 goes back to the picking, so callers can loop on a
// result above 0.
int prefrace(char* path, int* status, int* tool_int, bool shifted, double dx, double dy) {
  for (;;) {
    const int number = zor_get_toolpath_number(path);
    if (number <= 0) return 0;
    const int drawn = shifted ? DrawToolpathFileSub(path, number, status, tool_int, dx, dy)
                              : DrawToolpathFile(path, number, status, tool_int);
    if (drawn == 0) {
      not_drawn(shifted ? 0 : *status);
      return 0;
    }
    // An APT toolpath is drawn by its own drawer, if one is installed, and accepted without a
    // question.
    if (drawn == -1) {
      if (auto a = apt_toolpath_drawer().draw) a(path);
      return number;
    }
    const int answer = AskToolpathAlternative(kAsk260, path, number);
    clear_shown();
    RedrawDetail();
    if (answer == 1) return number;
    if (answer <= 0) return 0;
  }
}

// The redraws of the 2D window draw shown toolpaths through here.
void draw_for_redraw(const char* path, int number, int pen, double dx, double dy) {
  const int saved = toolpath_display_options().pen;
  SetToolpathPen(pen);
  int status = 0, tool = 0;
  if (dx != 0 || dy != 0) DrawToolpathFileSub(path, number, &status, &tool, dx, dy);
  else DrawToolpathFile(path, number, &status, &tool);
  SetToolpathPen(saved);
}

// Exchanges the trace option for a value kept between calls, on every way out.
struct TraceScope {
  int* kept;
  int previous;
  explicit TraceScope(int* k) : kept(k), previous(ExchangeTraceOption(*k)) {}
  ~TraceScope() { *kept = ExchangeTraceOption(previous); }
};

}  // namespace

char* CurrentToolpathFile() { return current_path(); }

int InitPathName2D(char* buffer) {
  const int n = zor_init_path_name(buffer);
  return n;
}

// Reads at most three digits after the last dot: "part.012" gives 12, "part.1234" gives 123 and
// "part.tmp" gives 0. Null or a name without a dot also gives 0, which ShowAllToolpath takes as no
// toolpath.
int ToolpathNumberOfPath(const char* path) {
  if (!path) return 0;
  const char* dot = std::strrchr(path, '.');
  int n = 0;
  if (!dot || std::sscanf(dot + 1, "%3d", &n) != 1) return 0;
  return n;
}

// Stored comments are padded with blanks; this undoes it before they are shown for editing. Text
// of blanks alone becomes empty.
void TrimTrailingBlanks(char* text) {
  for (size_t n = std::strlen(text); n > 0 && text[n - 1] == ' '; --n) text[n - 1] = 0;
}

// Call before a run writes its toolpath: a work file left from before would pass the existence
// test in FinishToolpathRun2D and be offered as the new result.
void BeginToolpathRun2D() { std::remove(kWorkToolpath); }

// Only result 1 with a work file present leads to the question; any other end discards what was
// written.
void FinishToolpathRun2D(int result) {
  if (result == 1 && exists(kWorkToolpath)) ConfirmSaveToolpath();
  else std::remove(kWorkToolpath);
}

void ConfirmSaveToolpath() { confirm_work_file(nullptr); }
// Null becomes "" here because null would make confirm_work_file open the comment dialog.
void SaveToolpathWithComment(const char* comment) { confirm_work_file(comment ? comment : ""); }

// The toolpath is set as shown for the length of the question, so redraws meanwhile include it,
// and is cleared again before returning; the caller does the redraw that removes it. A null path
// with number 0 serves a question about a whole list.
int AskToolpathAlternative(int question, const char* path, int number) {
  const int message = BuildToolpathQuestion(question);
  SetShownToolpath2D(path, number);
  const int answer = get_alternative_u2d(message, 0, 1, 1);
  DrawingActive() = 0;
  SetShownToolpath2D(nullptr, 0);
  SetExtraExtents2D(0, 0, -1, -1);
  return answer;
}

// The summary's form picks the message, so form 1002 asked with question 261 still gives message
// 707. Argument order and count belong to each message's text and must change together with it.
// Unknown forms give 0.
int BuildToolpathQuestion(int question) {
  const ShownToolpathSummary& s = shown_toolpath_summary();
  switch (s.form) {
    case 1001: return make_message_tmp2d(708, s.number, s.tool_int, s.a, s.b, s.moves);
    case 1002: return make_message_tmp2d(707, s.number, s.tool_int, s.a, s.moves);
    case 1003: return make_message_tmp2d(709, s.number, s.tool_int, s.moves);
    case -1: return make_message_tmp2d(question, s.number, s.tool_int, s.a, s.b, s.moves);
    case 17: case 16: case -16:
      return make_message_tmp2d(502, s.number, s.tool_int, s.extra1, s.extra2, s.b, s.moves);
    default: return 0;
  }
}

void DeleteToolpaths() {
  char path[260];
  for (;;) {
    const int number = zor_get_toolpath_number(path);
    if (number <= 0) return;
    int status = 0, tool = 0;
    const int drawn = DrawToolpathFile(path, number, &status, &tool);
    if (drawn == 0) {
      clear_shown();
      error_message2d(kCannotDraw);
      std::remove(path);
      return;
    }
    if (drawn == -1) {
      if (auto a = apt_toolpath_drawer().draw) a(path);
      // Answer 1 deletes, 0 keeps the file and goes on to the next pick, and a negative one ends
      // the command.
      const int r = message_wait2d(kAptDelete, path);
      if (r == 1) std::remove(path);
      if (r < 0) return;
      continue;
    }
    const int answer = AskToolpathAlternative(kAsk272, path, number);
    clear_shown();
    RedrawDetail();
    // Answers other than 1 keep the file; of these only the negative ones end the command.
    if (answer == 1) std::remove(path);
    if (answer < 0) return;
  }
}

namespace {

// A text toolpath split at its first two line ends.
struct TextToolpathHead {
  // eol keeps the file's own first line end so that rewritten lines use it; rest begins after the
  // second line end and is written back unchanged.
  std::string comment_line, tool_line, eol, rest;
};

// For "C abc\r\n1 2 3 4\r\nX" end1 is 5, the second line starts at 7 and rest is "X". A file
// without any line end is refused; a tool line that ends the file without one is accepted if it is
// not empty, with rest left empty.
bool split_head(const std::string& bytes, TextToolpathHead* h) {
  const size_t end1 = bytes.find_first_of("\r\n");
  if (end1 == std::string::npos) return false;
  const size_t eol_len = bytes.compare(end1, 2, "\r\n") == 0 ? 2 : 1;
  h->comment_line = bytes.substr(0, end1);
  h->eol = bytes.substr(end1, eol_len);
  const size_t start2 = end1 + eol_len;
  const size_t end2 = bytes.find_first_of("\r\n", start2);
  h->tool_line = bytes.substr(start2, end2 == std::string::npos ? std::string::npos : end2 - start2);
  if (end2 == std::string::npos) return !h->tool_line.empty();
  const size_t after2 = end2 + (bytes.compare(end2, 2, "\r\n") == 0 ? 2 : 1);
  h->rest = bytes.substr(after2);
  return true;
}

// A file that cannot be opened reads as empty. Both callers then fail their test of the first line
// and write nothing.
std::string read_bytes(const char* path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path, "rb")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  return bytes;
}

// The file replaced whole by bytes (error 106 when it cannot be).
void replace_bytes(const char* path, const std::string& bytes) {
  if (!plat::replace_file(path, [&](std::FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); }))
    error_message2d(kCannotOpen);
}

// The remark of an APT toolpath (line 1, "REMARK/...") edited; the file
// is replaced whole, every further line kept.
void edit_apt_remark(const char* path) {
  const std::string bytes = read_bytes(path);
  // Without a line end end1 is the file size. For "REMARK/old\r\nX" end1 is 10 and slash 6, so
  // "old" is offered for editing. A slash that is missing or lies on a later line is not below
  // end1 and leaves the text empty.
  const size_t end1 = std::min(bytes.find_first_of("\r\n"), bytes.size());
  if (bytes.compare(0, 6, "REMARK") != 0) return;
  const size_t slash = bytes.find('/');
  char text[256] = "";
  if (slash < end1) std::snprintf(text, sizeof text, "%s", bytes.substr(slash + 1, end1 - slash - 1).c_str());
  if (edit_params2d(0, kCommentPrompt, text) < 1) return;
  // The tail from end1 on includes the line end, so none is added here. The line may grow or
  // shrink, which is why the file is replaced rather than patched in place.
  replace_bytes(path, "REMARK/" + std::string(text) + bytes.substr(end1));
}

}  // namespace

void EditToolpathComment() {
  char path[260];
  int status = 0, tool = 0;
  while (Prefrace(path, &status, &tool) > 0) {
    const int first = first_byte(path);
    if (first < 0) {
      error_message2d(kCannotOpen);
      return;
    }
    char text[256] = "";
    if (first == 'C') {
      std::FILE* f = std::fopen(path, "rb");
      std::string line;
      const bool ok = f && first_line(f, &line);
      if (f) std::fclose(f);
      if (!ok) continue;
      // The 'C' is skipped and at most 39 characters are taken, matching the width written back
      // below. Text files hold the OEM code page and the dialog uses ANSI, hence the conversion
      // each way.
      const std::string oem = line.substr(1, std::min<size_t>(line.size() - 1, kTextComment + 1));
      OemToCharBuffA(oem.c_str(), text, static_cast<unsigned long>(oem.size()));
      // OemToCharBuffA converts exactly the given count and adds no terminator.
      text[oem.size()] = 0;
      TrimTrailingBlanks(text);
      if (edit_params2d(0, kCommentPrompt, text) >= 1) WriteTextToolpathComment(path, text, kComment);
    } else if (first == 'R') {
      edit_apt_remark(path);
    } else if (first == 1) {
      if (OpenBinaryToolpath(path) != kBinaryOk) continue;
      // length goes in as the room for the comment and is used afterwards as the place of the
      // terminator. The reader is closed before the header of the same file is written.
      int length = kBinaryComment;
      ReadBinaryComment(&length, text);
      CloseBinaryReader();
      text[length] = 0;
      TrimTrailingBlanks(text);
      if (edit_params2d(0, kCommentPrompt, text) == 1) {
        // The text is cut to 69 characters without blank padding; the zeroed buffer fills the rest
        // of the 79 bytes.
        char out[kBinaryComment + 1] = {};
        std::snprintf(out, sizeof out, "%.69s", text);
        WriteBinaryToolpathHeader(path, kBinaryComment, out);
      }
    }
  }
}

namespace {

// The tool line and the comment of one text toolpath edited in the
// PROHODPAR dialog; false when the user cancelled.
bool edit_toolpath_head(const char* path) {
  // A file that is not a text toolpath with two lines counts as done, not as cancelled, so the
  // caller's loop goes on.
  TextToolpathHead h;
  if (!split_head(read_bytes(path), &h) || h.comment_line.empty() || h.comment_line[0] != 'C') return true;
  // n[3] stays unused: the fourth item of the tool line is an integer and is read into tool_int.
  double n[7] = {};
  int tool_int = 0;
  const int items = std::sscanf(h.tool_line.c_str(), "%lg%lg%lg%d%lg%lg%lg", &n[0], &n[1], &n[2], &tool_int, &n[4],
                                &n[5], &n[6]);
  // Exactly four items, as in "10 5 2 12", make the short form. Any other count is treated as the
  // long form; items not read keep their zeros, and seven are written back.
  const int long_form = items != 4 ? 1 : 0;
  const std::string oem = h.comment_line.substr(1, kTextComment);
  char comment[kToolpathStartComment] = "";
  OemToCharBuffA(oem.c_str(), comment, static_cast<unsigned long>(oem.size()));
  comment[oem.size()] = 0;
  TrimTrailingBlanks(comment);
  // The dialog takes the values in another order than the tool line has them, so the indexes must
  // not be sorted. They are edited in place.
  if (!ToolpathStartDialog(long_form, &tool_int, &n[5], &n[1], &n[6], &n[0], &n[4], &n[2], comment)) return false;
  char oem_out[kToolpathStartComment] = "";
  CharToOemBuffA(comment, oem_out, static_cast<unsigned long>(std::strlen(comment)));
  // Holds the 'C', 39 padded characters and the terminator, 41 bytes. Since the file is replaced
  // whole, a shorter first line grows to 40 characters here.
  char line1[kComment + 2];
  std::snprintf(line1, sizeof line1, "C%-39.39s", oem_out);
  char line2[256];
  if (long_form)
    std::snprintf(line2, sizeof line2, "%lg %lg %lg %d %lg %lg %lg", n[0], n[1], n[2], tool_int, n[4], n[5], n[6]);
  else
    std::snprintf(line2, sizeof line2, "%lg %lg %lg %d", n[0], n[1], n[2], tool_int);
  // Both head lines get the first line's line end, and the second gets one even if the file ended
  // without it. The numbers were printed with %lg, six significant digits: 1234.567 is stored as
  // 1234.57.
  replace_bytes(path, line1 + h.eol + line2 + h.eol + h.rest);
  return true;
}

}  // namespace

// The tool line of chosen text toolpaths; other forms are passed over.
void EditToolpathStart() {
  char path[260];
  int status = 0, tool = 0;
  while (Prefrace(path, &status, &tool) > 0)
    if (first_byte(path) == 'C' && !edit_toolpath_head(path)) return;
}

// The machining time of chosen toolpaths, as the technology library of
// uvpost reckons it.
void ShowToolpathTime() {
  using Params = int (*)(const char*, int*, double*, double*, double*, double*, double*, double*, double*, int*, int*,
                         double*, int*, int);
  char path[260];
  int status = 0, tool = 0;
  while (Prefrace(path, &status, &tool) > 0) {
    // The entry is looked up after a pick, so a missing one is reported only then. The cast is
    // unchecked: Params must match the entry's real signature.
    auto f = reinterpret_cast<Params>(zor::shell::find_entry("Toolpath_params"));
    if (!f) {
      zor::shell::command_unavailable("Toolpath_params");
      return;
    }
    int kind = 0, number = 0, moves = 0, cycle = 0;
    double value = 0, height = 0, t1 = 0, t2 = 0, t3 = 0, t6 = 0, t7 = 0, time = 0;
    // Of the values the entry fills in, only time is used; a return of 0 shows nothing for this
    // toolpath and the loop goes on.
    if (f(path, &kind, &value, &height, &t1, &t2, &t3, &t6, &t7, &number, &moves, &time, &cycle, 0))
      gprintf("Time - %lg", time);
  }
}

namespace {

// Several toolpaths shown together: the list redraws show, each drawn in
// its pen (15, 14, ...); a toolpath that cannot be drawn is reported and,
// when stop is set, ends the drawing. Then question 260.
int show_toolpath_list(const std::vector<std::string>& paths, std::vector<int>& numbers, bool stop) {
  // numbers runs parallel to paths and must stay as it is until the list is cleared below.
  // Clearing comes before the redraw so that the window is drawn without the list.
  SetShownToolpathList2D(numbers.data(), static_cast<int>(numbers.size()));
  for (size_t i = 0; i < paths.size(); ++i) {
    // The first toolpath gets pen 15 and the fifteenth pen 1. The pen is left at the last value;
    // SeveralToolpathsScope sets it back to 15.
    SetToolpathPen(15 - static_cast<int>(i));
    int status = 0, tool = 0;
    if (DrawToolpathFile(paths[i].c_str(), numbers[i], &status, &tool) == 0) {
      error_message2d(status == -1 ? kEsc : kNotDrawn);
      if (stop) break;
    }
  }
  const int answer = AskToolpathAlternative(kAsk260, nullptr, 0);
  SetShownToolpathList2D(nullptr, 0);
  RedrawDetail();
  return answer;
}

// The display options and the dynamic display of several toolpaths, with
// the trace option kept between calls, all put back on every way out.
struct SeveralToolpathsScope {
  // The destructor body runs before this member is destroyed, so pen and dynamic display are reset
  // first and the trace option is exchanged last.
  TraceScope trace;
  explicit SeveralToolpathsScope(int* kept_trace) : trace(kept_trace) {}
  ~SeveralToolpathsScope() {
    SetToolpathPen(15);
    DynamicDisplay() = 0;
  }
};

// The user's further choice added to the list (at most 15: later ones
// replace the last); false when nothing was chosen.
bool choose_toolpaths(std::vector<std::string>* paths, std::vector<int>* numbers) {
  int count = 0;
  char** chosen = zor_get_toolpath_n(&count);
  bool any = false;
  for (int i = 0; i < count && chosen; ++i)
    if (exists(chosen[i])) {
      // With 15 in the list and A and B chosen, A replaces the fifteenth and B then replaces A.
      // Both vectors are changed together to keep path and number at the same index.
      if (paths->size() == 15) paths->pop_back(), numbers->pop_back();
      paths->emplace_back(chosen[i]);
      numbers->push_back(ToolpathNumberOfPath(chosen[i]));
      any = true;
    }
  if (chosen) zor_free_toolpath_n(count, chosen);
  return any;
}

}  // namespace

// A positive answer with fewer than 14 toolpaths shown lets the user add
// more; 0, a full list or no further choice goes back to the options and
// starts over with an empty list; a negative answer ends.
void ShowSeveralToolpaths() {
  // A type local to this function: ShowAllToolpath has its own, so each command keeps its trace
  // setting separately in the session. Both start at 1.
  struct KeptTrace {
    int show = 1;
  };
  // Made before the options dialog, so that leaving the dialog early also puts the trace option
  // and the display back.
  SeveralToolpathsScope scope(&session_context2d().parts.get<KeptTrace>().show);
  if (!EditToolpathDisplayOptions()) return;
  DynamicDisplay() = 1;
  std::vector<std::string> paths;
  std::vector<int> numbers;
  for (;;) {
    if (choose_toolpaths(&paths, &numbers)) {
      const int answer = show_toolpath_list(paths, numbers, true);
      if (answer < 0) return;
      // Going on keeps the list, so the next choice is added to it and the whole list is drawn
      // again.
      if (answer > 0 && numbers.size() < 14) continue;
    }
    if (!EditToolpathDisplayOptions()) return;
    paths.clear(), numbers.clear();
  }
}

}  // namespace zor2d

using namespace zor2d;

extern "C" {

int Prefrace(char* path, int* status, int* tool_int) { return prefrace(path, status, tool_int, false, 0, 0); }

int Sub_Prefrace(char* path, int* status, int* tool_int, double dx, double dy) {
  return prefrace(path, status, tool_int, true, dx, dy);
}

int Confirm_toolpathUp(int question, const char* path, int number) {
  return confirm_shown(question, path, number, false, 0, 0);
}

int Confirm_sub(int question, const char* path, int number, double dx, double dy) {
  return confirm_shown(question, path, number, true, dx, dy);
}

// A single path without a positive number ends the command before anything is drawn. Later, a
// toolpath that fails to draw is only reported and the others still appear; the user's answer is
// not used.
int ShowAllToolpath(int count, char** paths) {
  struct KeptTrace {
    int show = 1;
  };
  SeveralToolpathsScope scope(&session_context2d().parts.get<KeptTrace>().show);
  if (!EditToolpathDisplayOptions()) return 0;
  DynamicDisplay() = 1;
  std::vector<std::string> given;
  std::vector<int> numbers;
  for (int i = 0; i < count; ++i) {
    const int n = ToolpathNumberOfPath(paths[i]);
    if (n <= 0) return toolpath_display_options().show_trace;
    given.emplace_back(paths[i]);
    numbers.push_back(n);
  }
  show_toolpath_list(given, numbers, false);
  // The value is read before scope is destroyed, so the caller gets the trace option as it stood
  // during the command, not the restored one.
  return toolpath_display_options().show_trace;
}

// Sub-command 8 only shows the named toolpath and ignores the answer. Otherwise kind 0 or 2
// selects a back end by entry name, and its result is reduced to 0 or 1; other kinds return 1 with
// nothing done.
int Dispatch_Operation(OperationRequest* request) {
  if (!request) return 0;
  if (request->sub_command == 8) {
    DynamicDisplay() = 0;
    const char* path = request->toolpath_name;
    // Done before path is tested, which works because ToolpathNumberOfPath returns 0 for null.
    const int number = ToolpathNumberOfPath(path);
    int status = 0, tool = 0;
    if (!path || DrawToolpathFile(path, number, &status, &tool) == 0) {
      RedrawDetail();
      error_message2d(status == -1 ? kEsc : kNotDrawn);
      return 0;
    }
    AskToolpathAlternative(kAsk260, path, number);
    RedrawDetail();
    return 1;
  }
  const char* back_end = request->kind == 0 ? "Engraving3d_Operation" : request->kind == 2 ? "MillContEqw_Operation" : nullptr;
  if (!back_end) return 1;
  using Operation = int (*)(OperationRequest*);
  if (auto f = reinterpret_cast<Operation>(zor::shell::find_entry(back_end))) return f(request) == 0 ? 0 : 1;
  return zor::shell::command_unavailable(back_end) ? 1 : 0;
}

// Entries are found by these strings and called through casts, so a changed name or signature must
// be matched by every caller. This also installs draw_for_redraw, the hook through which window
// redraws draw shown toolpaths.
void Zor2DRegisterToolpathEntries() {
  ZorRegisterEntry("Prefrace", reinterpret_cast<void*>(&Prefrace));
  ZorRegisterEntry("Sub_Prefrace", reinterpret_cast<void*>(&Sub_Prefrace));
  ZorRegisterEntry("Confirm_toolpathUp", reinterpret_cast<void*>(&Confirm_toolpathUp));
  ZorRegisterEntry("Confirm_sub", reinterpret_cast<void*>(&Confirm_sub));
  ZorRegisterEntry("ShowAllToolpath", reinterpret_cast<void*>(&ShowAllToolpath));
  ZorRegisterEntry("Dispatch_Operation", reinterpret_cast<void*>(&Dispatch_Operation));
  ZorRegisterEntry("M2D_Path", reinterpret_cast<void*>(&M2D_Path));
  toolpath_drawer2d().draw = draw_for_redraw;
  zor2d::RegisterAptMacroHandover();
  zor2d::RegisterMachiningMacroRows();
}

}  // extern "C"
