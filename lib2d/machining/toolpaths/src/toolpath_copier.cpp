// The copy engines of the toolpath transformation commands.
#include "lib2d/machining/toolpath_copier.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "base/messages.h"
#include "lib2d/context2d.h"
#include "lib2d/machining/record_library.h"
#include "lib2d/machining/text_toolpath.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "lib2d/machining/toolpath_env.h"
#include "lib2d/transform2d.h"
#include "number_text.h"
#include "text_scan.h"
#include "lib2d/messages2d.h"

namespace zor2d {
namespace {

using detail::PutExp15;
using detail::PutInt;
using detail::ScanValues;

constexpr int kLineSize = 132;
constexpr double kLowest = 1.1920928955078125e-07;  // 2^-23: above the working level
constexpr int kFormRefused = 821, kToolRefused = 803;
constexpr int kSafeFeed = 6;

// One line of the input without its line end; false at the end.
bool read_line(char* buf) {
  if (!detail::ReadTextLine(ToolpathCopier().input, buf, kLineSize)) return false;
  buf[std::strcspn(buf, "\n")] = '\0';
  return true;
}

bool put(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text into the output, each LF as CR LF (the lines the copier writes end
// with a bare LF).
bool put_text(const char* text) {
  ToolpathCopyState& s = ToolpathCopier();
  if (!s.output || s.write_failed) return false;
  for (const char* p = text; *p && !s.write_failed;) {
    const size_t n = std::strcspn(p, "\n");
    if (n && std::fwrite(p, 1, n, s.output) != n) s.write_failed = true;
    p += n;
    if (*p == '\n') {
      if (std::fwrite("\r\n", 1, 2, s.output) != 2) s.write_failed = true;
      ++p;
    }
  }
  return !s.write_failed;
}

bool put(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return put_text(text);
}

bool put_comment() { return put("C%-39s\n", ""); }

// A line built by the number writers: its CR LF added, then written.
bool put_built(char* begin, char* end) {
  ToolpathCopyState& s = ToolpathCopier();
  if (!s.output || s.write_failed) return false;
  *end++ = '\r', *end++ = '\n';
  const size_t n = static_cast<size_t>(end - begin);
  if (std::fwrite(begin, 1, n, s.output) != n) s.write_failed = true;
  return !s.write_failed;
}

// "%d\n"
bool put_code(int code) {
  char line[16];
  return put_built(line, PutInt(line, code));
}

// "%15.7e %15.7e %15.7e" and what `tail` adds: the three values of a point
// or an axis.
char* put_three(char* p, double x, double y, double z) {
  p = PutExp15(p, x);
  *p++ = ' ';
  p = PutExp15(p, y);
  *p++ = ' ';
  p = PutExp15(p, z);
  *p++ = ' ';
  return p;
}

// "%d\n" "%15.7e %15.7e %15.7e %d \n"
bool put_point(int code, double x, double y, double z, int feed) {
  char line[96];
  char* p = PutInt(put_three(line, x, y, z), feed);
  *p++ = ' ';
  return put_code(code) && put_built(line, p);
}

// The tool line as read: 1 number (the punching form), 4, 5, 6 or 7.
struct ToolLine {
  int count = 0;
  double d[3] = {};
  int tool = 0;
  double more[3] = {};
  bool seven() const { return count > 4; }
  double retract() const { return seven() ? more[0] : kSafeLevel1; }
};

bool read_tool_line(ToolLine* t) {
  char line[kLineSize];
  if (!read_line(line)) return false;
  if (line[0] == 'C' && !read_line(line)) return false;
  *t = ToolLine{};
  t->count = ScanValues(line, "g g g d g g g", &t->d[0], &t->d[1], &t->d[2], &t->tool, &t->more[0], &t->more[1],
                        &t->more[2]);
  return t->count >= 1;
}

bool put_tool_line(const ToolLine& t) {
  const ToolpathCopyState& s = ToolpathCopier();
  const double k = s.scale ? s.factor : 1.0;
  const int tool = s.scale ? 999 : t.tool;
  if (!put_comment()) return false;
  char line[kLineSize * 2];
  int n = std::snprintf(line, sizeof line, "%15.7e %15.7e %15.7e %d ", t.d[0] * k, t.d[1] * k, t.d[2], tool);
  for (int i = 0; i + 4 < t.count && i < 3; ++i)
    n += std::snprintf(line + n, sizeof line - n, "%s%lg", i ? " " : "", t.more[i]);
  return put("%s\n", line);
}

// The punching form's tool header after its "0": the tool number, the punch
// kind and its sizes, and for a shaped punch (kind 7) its shape records 81
// and 82, all as read.
struct PunchHeader {
  int tool = 0;
  std::string lines;
};

bool read_punch_header(PunchHeader* h) {
  char line[kLineSize];
  int kind = 0;
  if (!read_line(line) || ScanValues(line, "d d", &h->tool, &kind) < 2) return false;
  h->lines = std::string(line) + "\n";
  if (kind != 7) return true;
  if (!read_line(line)) return false;  // 81
  h->lines += std::string(line) + "\n";
  do {
    if (!read_line(line)) return false;
    h->lines += std::string(line) + "\n";
  } while (line[0] != '/');
  for (int i = 0; i < 2; ++i) {  // 82 and its point
    if (!read_line(line)) return false;
    h->lines += std::string(line) + "\n";
  }
  return true;
}

// The punching form within a copy: a new header for another tool, none for
// the same tool in a later copy.
bool copy_punch_header(int* last_tool) {
  ToolpathCopyState& s = ToolpathCopier();
  PunchHeader h;
  if (!read_punch_header(&h)) return false;
  s.copy_state = kCopyLast;
  if (!s.first_copy && !s.part_ended) {
    if (h.tool == *last_tool) return true;
    if (!put("999\n")) return false;
  }
  *last_tool = h.tool;
  return put_comment() && put("0\n") && put_text(h.lines.c_str());
}

// An inserted fragment's placement: (px, py) becomes
// (x + px cos a - f py sin a, y + f py cos a + px sin a).
void place_point(double* px, double* py) {
  const ToolpathCopyState& s = ToolpathCopier();
  const double fx = *px, fy = s.place_mirror * *py;
  *px = s.place_x + fx * s.place_cos - fy * s.place_sin;
  *py = s.place_y + fy * s.place_cos + fx * s.place_sin;
}

// The arc record 1020 of an inserted fragment: its centre placed with its
// points and, mirrored, its sense turned, so the arc still runs through them.
std::string placed_arc(const char* line) {
  int code = 0, sense = 0;
  double r = 0, cx = 0, cy = 0;
  if (ScanValues(line, "d g g g d", &code, &r, &cx, &cy, &sense) < 5) return std::string(line) + "\n";
  place_point(&cx, &cy);
  if (ToolpathCopier().place_mirror < 0) sense = -sense;
  char text[96] = "1020 ";
  char* p = detail::PutInt3(put_three(text + 5, r, cx, cy), sense);
  *p++ = '\n';
  return std::string(text, p);
}

// The arc record 1020: radius, centre and sense, moved with the transform.
bool copy_arc_record(const char* line, bool transformed) {
  int code = 0, sense = 0;
  double r = 0, cx = 0, cy = 0;
  if (ScanValues(line, "d g g g d", &code, &r, &cx, &cy, &sense) < 5) return put("1020\n") && put("%s\n", line);
  if (transformed) {
    double ex = cx + r, ey = cy;
    transform_point(&cx, &cy);
    transform_point(&ex, &ey);
    r = std::hypot(ex - cx, ey - cy);
    if (ToolpathCopier().mirror) sense = -sense;
  }
  char text[96] = "1020 ";
  char* p = put_three(text + 5, r, cx, cy);
  return put_code(1020) && put_built(text, detail::PutInt3(p, sense));
}

int marker_code(int code) {
  if (!ToolpathCopier().mirror) return code;
  return code == 705 ? 706 : code == 706 ? 705 : code;
}

// A point record of the input: its coordinates and, for code 1, its axis.
struct PointRecord {
  int code = 0;
  double p[3] = {};
  int feed = 0;
  double axis[3] = {};
};

bool read_point(int code, PointRecord* r) {
  char line[kLineSize];
  r->code = code;
  if (!read_line(line) || ScanValues(line, "g g g d", &r->p[0], &r->p[1], &r->p[2], &r->feed) < 3) return false;
  if (code == 1 && (!read_line(line) || ScanValues(line, "g g g", &r->axis[0], &r->axis[1], &r->axis[2]) < 3))
    return false;
  return true;
}

bool put_record(const PointRecord& r) {
  if (!put_point(r.code, r.p[0], r.p[1], r.p[2], r.feed)) return false;
  if (r.code != 1) return true;
  char line[96];
  return put_built(line, put_three(line, r.axis[0], r.axis[1], r.axis[2]));
}

void transform_record(PointRecord* r) {
  double ax = r->p[0] + r->axis[0], ay = r->p[1] + r->axis[1];
  transform_point(&r->p[0], &r->p[1]);
  if (r->code != 1) return;
  transform_point(&ax, &ay);
  r->axis[0] = ax - r->p[0], r->axis[1] = ay - r->p[1];
}

// What one call of an engine keeps while it reads.
struct CopyRun {
  ToolLine t;
  bool first_point = true;
  bool have_last = false;
  PointRecord last;
  // Merging: the start of a part, its approach point and a held arc record.
  bool part_start = true;
  bool has_approach = false;
  PointRecord approach;
  std::string held_arc;
};

// The lift in front of the first point of a copy that follows others; the
// point goes out after it with code 0 (1 when it carries an axis).
bool lift_before_first(CopyRun& run, PointRecord* r) {
  ToolpathCopyState& s = ToolpathCopier();
  if (s.copy_state == kCopySingle) {
    s.copy_state = kCopyLast;
    return true;
  }
  if (!s.marker) return true;
  const bool seven = run.t.seven();
  if (s.copy_state >= kCopyLast && !seven) {
    if (!put_point(r->code, r->p[0], r->p[1], run.t.retract(), kFeedRapid)) return false;
    r->code = 0;
    return true;
  }
  if (s.copy_state == kCopyMiddle && seven) {
    r->code = r->code == 1 ? 1 : 0;
    PointRecord lifted = *r;
    lifted.p[2] = run.t.retract(), lifted.feed = kSafeFeed;
    return put_record(lifted);
  }
  return true;
}

// Reads the tool line of the input (or of its next part) and writes what
// the copy calls for; false when it cannot be read or written.
bool copy_tool_line(ToolLine* t) {
  ToolpathCopyState& s = ToolpathCopier();
  if (!read_tool_line(t)) return false;
  if (t->count == 1) return copy_punch_header(&s.punch_tool);
  if (s.first_copy || s.part_ended) {
    s.copy_tool = t->tool;
    return put_tool_line(*t);
  }
  return true;
}

// A header record's data line: written by the first copy alone, the arc
// record always (moved with the transform when `transformed`).
bool header_record(int code, bool transformed) {
  char line[kLineSize];
  if (!read_line(line)) return false;
  if (code == 1020 && ToolpathCopier().inserting) return put_code(1020) && put_text(placed_arc(line).c_str());
  if (code == 1020) return copy_arc_record(line, transformed);
  return !ToolpathCopier().first_copy || (put("%d\n", code) && put("%s\n", line));
}

bool marker_900() {
  ToolpathCopyState& s = ToolpathCopier();
  if (!s.marker) return true;
  s.marker = false;
  return put("900\n");
}

// One record of the copy from its code line; false on a failure.
bool copy_record(int code, CopyRun& run) {
  ToolpathCopyState& s = ToolpathCopier();
  if (code >= 1000 && code <= 1100) return header_record(code, true);
  if (code >= 699 && code <= 899) return put("%d\n", marker_code(code));
  if (code == 900) return marker_900();
  if (code == 999) {
    s.part_ended = true;
    return put("999\n") && copy_tool_line(&run.t);
  }
  PointRecord r;
  if (!read_point(code, &r)) return false;
  transform_record(&r);
  if (run.first_point) {
    run.first_point = false;
    if (!lift_before_first(run, &r)) return false;
  }
  run.last = r, run.have_last = true;
  return put_record(r);
}

// ---- Merging ----

bool refuse(int error) {
  ToolpathCopier().refused = error;
  error_message2d(error);
  return false;
}

bool merge_tool_line(ToolLine* t) {
  ToolpathCopyState& s = ToolpathCopier();
  if (!read_tool_line(t)) return false;
  if (t->count == 1) return copy_punch_header(&s.punch_tool);
  if (s.first_copy || s.part_ended) {
    s.seven = t->seven();
    s.merge_tool = t->tool;
    return put_tool_line(*t);
  }
  if (t->seven() != s.seven) return refuse(kFormRefused);
  if (t->tool != s.merge_tool) return refuse(kToolRefused);
  return true;
}

bool differs_from_last(const PointRecord& r) {
  const ToolpathCopyState& s = ToolpathCopier();
  return !s.has_last || std::fabs(r.p[0] - s.last[0]) + std::fabs(r.p[1] - s.last[1]) > ToolpathTolerance2D();
}

// The link of a 2D part onto the end of the part before.
bool link_2d(CopyRun& run, const PointRecord& r) {
  const ToolpathCopyState& s = ToolpathCopier();
  const double x = r.p[0], y = r.p[1];
  if (s.copy_state != kCopyMiddle) {
    if (!run.has_approach) return true;
    if (s.copy_state == kCopyFirst) return put_point(0, run.approach.p[0], run.approach.p[1], kApproachLevel, kFeedRapid);
    return put_record(run.approach);
  }
  switch (s.link_mode) {
    case kLinkRapid: return put_point(0, x, y, kWorkLevel, kFeedRapid);
    case kLinkWorkFeed: return put_point(0, x, y, kWorkLevel, kFeedCut);
    case kLinkRetract: {
      if (!differs_from_last(r)) return true;
      const PointRecord& a = run.has_approach ? run.approach : r;
      return put_point(0, s.last[0], s.last[1], kSafeLevel1, kFeedRapid) &&
             put_point(0, a.p[0], a.p[1], kSafeLevel1, kFeedRapid) &&
             put_point(0, a.p[0], a.p[1], kApproachLevel, kFeedRapid);
    }
    default: return true;
  }
}

// The first point at work of a part: the link from the part before, then
// the arc record held back at the part's start.
bool merge_part_start(CopyRun& run, const PointRecord& r) {
  const ToolpathCopyState& s = ToolpathCopier();
  bool ok = true;
  if (s.seven) {
    if (s.copy_state == kCopyMiddle && !s.inserting && differs_from_last(r)) {
      PointRecord a = r, b = r;
      a.code = b.code = 0;
      a.p[0] = s.last[0], a.p[1] = s.last[1], a.p[2] = b.p[2] = run.t.retract();
      a.feed = b.feed = kSafeFeed;
      ok = put_record(a) && put_record(b);
    }
  } else if (s.marker) {
    ok = link_2d(run, r);
  } else if (run.has_approach) {
    ok = put_record(run.approach);  // no link: the approach stays as it was
  }
  run.part_start = false;
  if (ok && !run.held_arc.empty()) ok = put("1020\n") && put_text(run.held_arc.c_str());
  run.held_arc.clear();
  return ok;
}

void place_record(PointRecord* r) {
  double ax = r->p[0] + r->axis[0], ay = r->p[1] + r->axis[1];
  place_point(&r->p[0], &r->p[1]);
  if (r->code != 1) return;
  place_point(&ax, &ay);
  r->axis[0] = ax - r->p[0], r->axis[1] = ay - r->p[1];
}

bool merge_point(int code, CopyRun& run) {
  ToolpathCopyState& s = ToolpathCopier();
  PointRecord r;
  if (!read_point(code, &r)) return false;
  if (s.inserting) place_record(&r);
  if (run.part_start) {
    // An inserted 2D fragment starts at its first working point: the
    // points above it are dropped.
    if (!s.seven && r.p[2] > kLowest && s.inserting) return true;
    if (!s.seven && r.p[2] > kLowest) {
      run.approach = r, run.has_approach = true;
      return true;
    }
    if (!merge_part_start(run, r)) return false;
  }
  run.last = r, run.have_last = true;
  return put_record(r);
}

bool merge_record(int code, int previous, CopyRun& run) {
  ToolpathCopyState& s = ToolpathCopier();
  if (code == 1020 && run.part_start && previous >= 1000 && previous <= 1100 && run.held_arc.empty()) {
    char line[kLineSize];
    if (!read_line(line)) return false;
    run.held_arc = s.inserting ? placed_arc(line) : std::string(line) + "\n";
    return true;
  }
  if (code >= 1000 && code <= 1100) return header_record(code, false);
  if (s.inserting && code >= 699 && code <= 899)
    return ((code >= 700 && code <= 706) || code == 800) ? put_code(code) : true;
  if ((code >= 700 && code <= 706) || (code >= 750 && code <= 899)) return put("%d\n", code);
  if (code >= 699 && code <= 899) return true;
  if (code == 900) return marker_900();
  if (code == 999) {
    s.part_ended = true;
    run.part_start = true, run.has_approach = false;
    return put("999\n") && merge_tool_line(&run.t);
  }
  return merge_point(code, run);
}

}  // namespace

ToolpathCopyState& ToolpathCopier() {
  return session_context2d().parts.get<ToolpathCopyState>();
}

void ResetToolpathCopier() {
  ToolpathCopyState& s = ToolpathCopier();
  std::FILE *input = s.input, *output = s.output;
  s = ToolpathCopyState{};
  s.input = input, s.output = output;
}

int CopyToolpathTransformed() {
  ToolpathCopyState& s = ToolpathCopier();
  if (!s.input) return 0;
  s.part_ended = false;
  CopyRun run;
  if (!copy_tool_line(&run.t)) return 0;
  s.seven = run.t.seven();
  char line[kLineSize];
  while (read_line(line)) {
    int code = 0;
    if (ScanValues(line, "d", &code) < 1) continue;
    if (!copy_record(code, run)) return 0;
  }
  if (run.have_last && s.copy_state != kCopyLast && s.marker && !run.t.seven() &&
      !put_point(0, run.last.p[0], run.last.p[1], run.t.retract(), kFeedRapid))
    return 0;
  s.first_copy = false;
  return s.write_failed ? 0 : 1;
}

int MergeToolpathFile() {
  ToolpathCopyState& s = ToolpathCopier();
  if (!s.input) return 0;
  s.part_ended = false;
  s.refused = 0;
  CopyRun run;
  if (!merge_tool_line(&run.t)) return 0;
  char line[kLineSize];
  int previous = 1000;  // the tool line counts as the part's head
  while (read_line(line)) {
    int code = 0;
    if (ScanValues(line, "d", &code) < 1) continue;
    if (!merge_record(code, previous, run)) return 0;
    previous = code;
  }
  if (run.have_last) {
    s.has_last = true;
    std::memcpy(s.last, run.last.p, sizeof s.last);
  }
  s.first_copy = false;
  return s.write_failed ? 0 : 1;
}

int InsertToolpathFragment(double x, double y, double angle, int mirror, LibraryStream stream) {
  ToolpathCopyState& s = ToolpathCopier();
  // The record's lines, read whole, are copied as a toolpath file is.
  std::string text;
  char line[kLineSize];
  for (;;) {
    line[0] = '\0';
    const int r = ReadLibraryStreamLine(stream, line, sizeof line);
    if (r != kLibDone && !line[0]) break;
    text += line;
    text += '\n';
    if (r != kLibDone) break;
  }
  if (text.empty()) return 0;
  std::FILE* fragment = fmemopen(text.data(), text.size(), "rb");
  if (!fragment) return 0;
  std::FILE* input = s.input;
  const int link = s.link_mode;
  s.input = fragment, s.link_mode = kLinkNone, s.inserting = true;
  s.place_x = x, s.place_y = y, s.place_cos = std::cos(angle), s.place_sin = std::sin(angle);
  s.place_mirror = mirror < 0 ? -1 : 1;
  const int result = MergeToolpathFile();
  std::fclose(fragment);
  s.input = input, s.link_mode = link, s.inserting = false;
  return result;
}

bool OpenCopyInput(const char* source) {
  ToolpathCopyState& s = ToolpathCopier();
  if (s.input) std::fclose(s.input);
  s.input = source ? std::fopen(source, "rb") : nullptr;
  return s.input != nullptr;
}

bool CreateCopyOutput() {
  ToolpathCopyState& s = ToolpathCopier();
  if (s.output) std::fclose(s.output);
  // The work file "path.tmp", confirmed into a toolpath afterwards: no
  // file of the user's is replaced here.
  s.output = std::fopen(kWorkToolpath, "wb");
  if (s.output) std::setvbuf(s.output, nullptr, _IOFBF, 1 << 16);
  ResetToolpathCopier();
  return s.output != nullptr;
}

int FinishToolpathCopy(bool keep) {
  ToolpathCopyState& s = ToolpathCopier();
  if (s.input) std::fclose(s.input);
  s.input = nullptr;
  bool closed = s.output != nullptr && !s.write_failed;
  if (s.output && std::fclose(s.output) != 0) closed = false;
  s.output = nullptr;
  if (keep && closed) return 1;
  if (keep) ShowToolpathError(kToolpathWriteError);
  std::remove(kWorkToolpath);
  return 0;
}

}  // namespace zor2d
