/*
 * Produces text toolpaths: start lines, header records, path points, marks and punch shape blocks.
 * Output to the current file goes through Emit, or through OnCurrentFile for writers that take a
 * stream; both keep a failure in the shared TextState, which blocks further writes until the file
 * is closed. The state also remembers the last coded, moved and punched positions, which the path
 * writers compare against to leave out needless points. Separately, the SetPathHeader functions
 * collect settings that WritePathTempHeader writes to a caller's stream and then forgets.
 */
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "platform/codepage.h"
#include "text_scan.h"
#include "text_toolpath_state.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/text_toolpath.h"

namespace zor2d {
namespace detail {

TextToolpathState& TextState() {
  return session_context2d().parts.get<TextToolpathState>();
}

}  // namespace detail

namespace {

using detail::TextState;

// Header settings of the pass modules' work-file writer.
struct PathHeaderSettings {
  std::string tool_name;
  int kind = -1;
  // Lies below the -9999999 limit tested in WritePathTempHeader, so an unset value yields no 1006
  // record. The -1 of kind and frame2 works likewise.
  double value = -100000000.0;
  int frame2 = -1;
  double frame[9] = {};
};

// Kept in the detail context, whereas the stream state belongs to the session context.
PathHeaderSettings& HeaderSettings() {
  return detail_context2d().parts.get<PathHeaderSettings>();
}

// Writes formatted text into the current file; a failure is kept so that the
// file takes no further writes and its closing reports it.
int Emit(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Emit(const char* format, ...) {
  auto& s = TextState();
  if (!s.file || !s.writing || s.write_failed) {
    // Writing to a file opened for reading also counts as a failure, so closing that file returns
    // EOF.
    if (s.file) s.write_failed = true;
    return kToolpathWriteError;
  }
  va_list args;
  va_start(args, format);
  char small[512];
  va_list copy;
  // The first vsnprintf uses up the list it is given, so it gets a copy and args stays usable for
  // the second pass.
  va_copy(copy, args);
  int len = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  std::string text;
  // A length of exactly 512 already needs this branch, since the terminator takes one more byte.
  // The string is grown by one for that byte and then cut back.
  if (len >= 0 && static_cast<size_t>(len) >= sizeof small) {
    text.resize(static_cast<size_t>(len) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(len));
  } else if (len >= 0) {
    text = small;
  }
  va_end(args);
  if (len < 0 || detail::WriteTextMode(s.file, text.c_str()) != 0) {
    s.write_failed = true;
    return kToolpathWriteError;
  }
  return 0;
}

// Writes into a file given by the caller (not the current one).
int EmitTo(std::FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Measures the text first and formats it in a second pass, restarting the argument list in
// between. It leaves TextState alone; for the current file, OnCurrentFile records the failure.
int EmitTo(std::FILE* file, const char* format, ...) {
  if (!file) return kToolpathWriteError;
  va_list args;
  va_start(args, format);
  int len = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (len < 0) return kToolpathWriteError;
  std::string text(static_cast<size_t>(len) + 1, '\0');
  va_start(args, format);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  text.resize(static_cast<size_t>(len));
  return detail::WriteTextMode(file, text.c_str()) == 0 ? 0 : kToolpathWriteError;
}

// The comment line the writers of this form start with: 'C' and 39 blanks.
int EmitBlankCommentLine() { return Emit("C%-s\n", "                                       "); }

// Writes the code and data line pair that ReadToolpathRecord reads back, with feed in the last
// column.
int EmitPoint(const char* code_format, int code, double x, double y, double z, int feed) {
  if (int r = Emit(code_format, code)) return r;
  return Emit("%15.7e %15.7e %15.7e %d\n", x, y, z, feed);
}

// The data line repeats the code, which is why ReadToolpathRecord parses an extra leading integer
// for these records.
int EmitFrameRecord(std::FILE* file, int code, const double v[3]) {
  if (int r = EmitTo(file, "%d\n", code)) return r;
  return EmitTo(file, "%d %15.7e %15.7e %15.7e\n", code, v[0], v[1], v[2]);
}

// With heights_always the 1003 record goes out even when the getter reports no heights, using
// whatever it stored in h.
int EmitHeightsAndFeeds(std::FILE* file, bool heights_always) {
  double h[4];
  int heights_set = ToolpathGetHeights(&h[0], &h[1], &h[2], &h[3]);
  if (heights_set || heights_always) {
    if (int r = EmitTo(file, "1003 \n")) return r;
    if (int r = EmitTo(file, "1003 %15.7e %15.7e %15.7e %15.7e\n", h[0], h[1], h[2], h[3])) return r;
  }
  double f[8];
  // The getter fills eight values, but f[0] is not written: the record holds f[1] to f[7].
  if (ToolpathGetFeedrates(f)) {
    if (int r = EmitTo(file, "1008 \n")) return r;
    if (int r = EmitTo(file, "1008 %15.7e %15.7e %15.7e %15.7e %15.7e %15.7e %15.7e\n", f[1], f[2], f[3], f[4],
                       f[5], f[6], f[7]))
      return r;
  }
  return 0;
}

// Runs a writer that takes a file against the current file, keeping the
// failure state of the current file.
template <typename Fn>
int OnCurrentFile(Fn&& fn) {
  auto& s = TextState();
  if (!s.file || !s.writing || s.write_failed) {
    if (s.file) s.write_failed = true;
    return kToolpathWriteError;
  }
  int r = fn(s.file);
  if (r) s.write_failed = true;
  return r;
}

}  // namespace

// Closes a file still open before replacing it. Binary mode matters because WriteTextMode adds the
// CR itself. If opening fails, the state holds no file and Emit returns an error.
std::FILE* CreateTextToolpath(const char* file_name, int* error) {
  auto& s = TextState();
  if (s.file) CloseTextToolpath();
  // The commands write the work file "path.tmp" here, which the toolpath
  // confirmation copies into the user's toolpath: written straight.
  s.file = file_name ? std::fopen(file_name, "wb") : nullptr;
  s.writing = s.file != nullptr;
  s.write_failed = false;
  s.last_coded[0] = s.last_coded[1] = s.last_coded[2] = 0.0;
  s.move_written = 0;
  if (error) *error = s.file ? 0 : 1;
  return s.file;
}

// Opens in binary mode, as ReadTextLine handles the CR. With writing off, the reader functions
// accept the file.
std::FILE* OpenTextToolpath(const char* file_name, int* error) {
  auto& s = TextState();
  if (s.file) CloseTextToolpath();
  s.file = file_name ? std::fopen(file_name, "rb") : nullptr;
  s.writing = false;
  s.write_failed = false;
  if (error) *error = s.file ? 0 : 1;
  return s.file;
}

// Returns EOF if an earlier write or the closing itself failed, and shows the error just for files
// being written. Without an open file it returns 0 and still resets the state.
int CloseTextToolpath() {
  auto& s = TextState();
  int result = 0;
  if (s.file) {
    bool failed = s.write_failed;
    // Buffered data may reach the disk only now, so a full disk can first show up here.
    if (std::fclose(s.file) != 0) failed = true;
    if (failed && s.writing) {
      result = EOF;
      ShowToolpathError(kToolpathWriteError);
    } else if (failed) {
      result = EOF;
    }
  }
  s.file = nullptr;
  s.writing = false;
  s.write_failed = false;
  // Forgetting the last moved point lets the first point of the next file pass the distance test
  // in WritePathPointIfMovedZ.
  s.last_moved[0] = s.last_moved[1] = detail::kNoPointLow;
  return result;
}

int TextToolpathWriteFailed() { return TextState().write_failed ? 1 : 0; }

int WriteToolpathStart(double D, double R, double L, int k) {
  if (int r = EmitBlankCommentLine()) return r;
  return Emit("%15.7e %15.7e %15.7e %d\n", D, R, L, k);
}

int WriteToolpathStart7(double D, double R, double L, int k, double H, double Konus, double d) {
  if (int r = EmitBlankCommentLine()) return r;
  return Emit("%15.7e %15.7e %15.7e %d %15.7e %15.7e %15.7e \n", D, R, L, k, H, Konus, d);
}

// Keeps at most 75 characters and returns the stored length plus one for the terminator; null
// clears the comment and returns 1. WritePunchToolpathStart uses the first 39 characters, so set
// the comment before calling it.
int SetToolpathComment(const char* text) {
  auto& s = TextState();
  size_t n = text ? strnlen(text, sizeof s.comment - 1) : 0;
  if (n) std::memcpy(s.comment, text, n);
  s.comment[n] = '\0';
  return static_cast<int>(n + 1);
}

const char* GetToolpathComment() { return TextState().comment; }

int WritePunchToolpathStart(int number, int kind, double width, double height, double corner_or_step,
                            double angle) {
  auto& s = TextState();
  char line[40];
  std::memset(line, ' ', 39);
  line[39] = '\0';
  size_t n = strnlen(s.comment, 39);
  // Copies without the terminator, so the blanks behind a short comment stay and the field keeps
  // its width of 39.
  std::memcpy(line, s.comment, n);
  CharToOemBuffA(line, line, 39);
  s.punch_written = 0;
  // Puts the last punch position far away, so the first WritePathCodedPoint of this toolpath is
  // written even with hits at 0.
  s.last_punch[0] = s.last_punch[1] = detail::kNoPointHigh;
  if (int r = Emit("C%-s\n", line)) return r;
  // This lone zero is how ReadToolpathStart recognises the punch form.
  if (int r = Emit("0\n")) return r;
  return Emit("%d %d %15.7e %15.7e %15.7e  %15.7e\n", number, kind, width, height, corner_or_step, angle);
}

int WriteToolpathHeader() {
  return OnCurrentFile([](std::FILE* f) {
    DetailPlane p = ToolpathDetailPlane();
    if (int r = EmitFrameRecord(f, 1000, p.origin)) return r;
    if (int r = EmitFrameRecord(f, 1001, p.normal)) return r;
    if (int r = EmitFrameRecord(f, 1002, p.xdir)) return r;
    return EmitHeightsAndFeeds(f, false);
  });
}

int WriteToolpathToolName(const char* text) {
  if (int r = Emit("1004\n")) return r;
  return Emit("1004 %s\n", text ? text : "");
}

int WriteToolpathKind(int kind) {
  if (int r = Emit("1005\n")) return r;
  return Emit("1005 %d\n", kind);
}

int WriteToolpathValue1006(double v) {
  if (int r = Emit("1006\n")) return r;
  return Emit("1006 %lg\n", v);
}

int WriteToolpathValue1007(double v) {
  if (int r = Emit("1007\n")) return r;
  return Emit("1007 %lg\n", v);
}

void SetPathHeaderToolName(const char* text) {
  auto& h = HeaderSettings();
  h.tool_name.assign(text ? text : "", text ? strnlen(text, 250) : 0);
}

void SetPathHeaderKind(int kind) { HeaderSettings().kind = kind; }

void SetPathHeaderValue(double v) { HeaderSettings().value = v; }

void SetPathHeaderFrame2(const double origin[3], const double zdir[3], const double xdir[3]) {
  auto& h = HeaderSettings();
  for (int i = 0; i < 3; ++i) {
    h.frame[i] = origin[i];
    h.frame[3 + i] = zdir[i];
    h.frame[6 + i] = xdir[i];
  }
  h.frame2 = 1;
}

// Writes the frame, the optional second frame, heights and feeds, then those settings that were
// made. The steps run inside a lambda so that an early return on error still reaches the reset
// below.
int WritePathTempHeader(std::FILE* file) {
  auto& h = HeaderSettings();
  int r = [&]() {
    DetailPlane p = ToolpathDetailPlane();
    if (int e = EmitFrameRecord(file, 1000, p.origin)) return e;
    if (int e = EmitFrameRecord(file, 1001, p.normal)) return e;
    if (int e = EmitFrameRecord(file, 1002, p.xdir)) return e;
    if (h.frame2 == 1) {
      // The nine frame numbers go out as three records: 1090 the origin, 1091 the z direction and
      // 1092 the x direction.
      for (int i = 0; i < 3; ++i)
        if (int e = EmitFrameRecord(file, 1090 + i, &h.frame[3 * i])) return e;
    }
    if (int e = EmitHeightsAndFeeds(file, true)) return e;
    if (!h.tool_name.empty()) {
      if (int e = EmitTo(file, "1004\n")) return e;
      if (int e = EmitTo(file, "1004 %s\n", h.tool_name.c_str())) return e;
    }
    if (h.kind > 0) {
      if (int e = EmitTo(file, "1005\n")) return e;
      if (int e = EmitTo(file, "1005 %d\n", h.kind)) return e;
    }
    if (h.value > -9999999.0) {
      if (int e = EmitTo(file, "1006\n")) return e;
      if (int e = EmitTo(file, "1006 %lg\n", h.value)) return e;
    }
    return 0;
  }();
  // The settings serve one header only; they must be set again before the next one, even after a
  // failed write.
  h.tool_name.clear();
  h.kind = -1;
  h.value = -100000000.0;
  h.frame2 = -1;
  return r;
}

// Points at or above the approach level get the rapid class, lower ones the cutting class.
int WriteCodedPoint(double x, double y, double z, int code) {
  return WriteCodedPointFeed(x, y, z, code, z >= kApproachLevel ? kFeedRapid : kFeedCut);
}

int WriteCodedPointFeed(double x, double y, double z, int code, int feed_class) {
  auto& s = TextState();
  // Stored before writing, so the position is updated even if the output fails. WritePathMoveXY
  // takes it as the place to lift from.
  s.last_coded[0] = x;
  s.last_coded[1] = y;
  s.last_coded[2] = z;
  if (int r = Emit("%d\n", code)) return r;
  return Emit("%17.9e %17.9e %17.9e %d\n", x, y, z, feed_class);
}

void SetLastCodedXY(double x, double y) {
  auto& s = TextState();
  s.last_coded[0] = x;
  s.last_coded[1] = y;
}

// The first move of a file writes two points above the target: approach level, then work level.
// Later moves lift at the last coded position, cross at the safe height, and descend in two steps.
// This does not update last_coded; that is left to WriteCodedPoint, WriteCodedPointFeed or
// SetLastCodedXY.
int WritePathMoveXY(double x, double y, int level) {
  auto& s = TextState();
  const double height = level == 0 ? kSafeLevel1 : kSafeLevel2;
  int r = 0;
  if (!s.move_written) {
    if (!r) r = EmitPoint("%d\n", 0, x, y, kApproachLevel, kFeedRapid);
    if (!r) r = EmitPoint("%d\n", 0, x, y, kWorkLevel, kFeedCut);
  } else if (std::fabs(x - s.last_coded[0]) + std::fabs(y - s.last_coded[1]) > 2.0 * ToolpathTolerance2D()) {
    if (!r) r = EmitPoint("%d\n", 0, s.last_coded[0], s.last_coded[1], height, kFeedRapid);
    if (!r) r = EmitPoint("%d\n", 0, x, y, height, kFeedRapid);
    if (!r) r = EmitPoint("%d\n", 0, x, y, kApproachLevel, kFeedRapid);
    if (!r) r = EmitPoint("%d\n", 0, x, y, kWorkLevel, kFeedCut);
  }
  s.move_written = 1;
  return r;
}

int WritePathPointIfMoved(double x, double y) { return WritePathPointIfMovedZ(x, y, 0.0); }

int WritePathPointIfMovedZ(double x, double y, double z) {
  auto& s = TextState();
  // Here z takes no part in the comparison: a point that differs in height alone is left out.
  if (std::fabs(x - s.last_moved[0]) + std::fabs(y - s.last_moved[1]) > ToolpathTolerance2D()) {
    s.last_moved[0] = x;
    s.last_moved[1] = y;
    return EmitPoint("%d\n", 0, x, y, z, kFeedRapid);
  }
  return 0;
}

// A positive hits value forces the point out even at the same position, and is written in the feed
// column. The written flag is set even when the point is skipped.
int WritePathCodedPoint(double x, double y, int hits, int code) {
  auto& s = TextState();
  s.punch_written = 1;
  if (std::fabs(x - s.last_punch[0]) + std::fabs(y - s.last_punch[1]) > ToolpathTolerance2D() || hits > 0) {
    s.last_punch[0] = x;
    s.last_punch[1] = y;
    return EmitPoint("%d\n", code, x, y, 0.0, hits);
  }
  return 0;
}

int PunchPointWritten() { return TextState().punch_written; }

int WriteApproachPoints(double x1, double y1, double x2, double y2) {
  if (int r = Emit("0\n")) return r;
  if (int r = Emit("%15.7e %15.7e %15.7e 2\n", x1, y1, kApproachLevel)) return r;
  if (int r = Emit("0\n")) return r;
  return Emit("%15.7e %15.7e %15.7e 0\n", x2, y2, kWorkLevel);
}

int WriteToolpathMark700() { return Emit("700\n"); }
int WriteToolpathMark705() { return Emit("705\n"); }
int WriteToolpathMark706() { return Emit("706\n"); }
int WriteToolpathMark800() { return Emit("800\n"); }
int WriteToolpathMark900() { return Emit("900\n"); }
int WriteToolpathEnd() { return Emit("999\n"); }

// Passing the text as an argument keeps percent signs in it from being taken as format directives.
int PutToolpathLine(const char* text) { return Emit("%s", text ? text : ""); }

// Mirrors ReadPunchShapeBlockFrom: code 81, one line per element, a second line for kind 2, and
// "/" as the end mark.
int WritePunchShapeBlockTo(std::FILE* file, const PathElementChain& chain) {
  if (int r = EmitTo(file, "81\n")) return r;
  for (const PathElement& e : chain) {
    if (int r = EmitTo(file, "%d %lg %lg\n", e.kind, e.x, e.y)) return r;
    if (e.kind == 2)
      if (int r = EmitTo(file, "%d %lg %lg %lg\n", e.arc_mark, e.cx, e.cy, e.radius)) return r;
  }
  return EmitTo(file, "/\n");
}

int WritePunchShapeOriginTo(std::FILE* file, double x, double y) {
  if (int r = EmitTo(file, "82\n")) return r;
  return EmitTo(file, "%lg %lg \n", x, y);
}

int WritePunchShapeBlock(const PathElementChain& chain) {
  return OnCurrentFile([&](std::FILE* f) { return WritePunchShapeBlockTo(f, chain); });
}

int WritePunchShapeOrigin(double x, double y) {
  return OnCurrentFile([&](std::FILE* f) { return WritePunchShapeOriginTo(f, x, y); });
}

// Nests the blocks: two contours give 80, then 81 to "/" twice, then a final "/". Empty contours
// are skipped and leave no block.
int WritePunchShapeList(const std::vector<PathElementChain>& contours) {
  return OnCurrentFile([&](std::FILE* f) {
    if (int r = EmitTo(f, "80\n")) return r;
    for (const PathElementChain& c : contours) {
      if (c.empty()) continue;
      if (int r = WritePunchShapeBlockTo(f, c)) return r;
    }
    return EmitTo(f, "/\n");
  });
}

}  // namespace zor2d
