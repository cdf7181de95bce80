// Punch-outline records: the cutter memory of the machining commands keeps
// punch outlines and reference points in its own file with these records.
#include "det_lines.h"
#include "lib2d/detail_file.h"

namespace {

bool read_line(char* buf, int size) {
  std::FILE* f = det_read_file();
  return f && std::fgets(buf, size, f);
}

void put(const std::string& s) {
  if (std::FILE* f = det_write_file()) std::fwrite(s.data(), 1, s.size(), f);
}

}  // namespace

// Returns 0 unless the next line carries code 81, and that line is used up either way. After it
// the result is 1 even with no elements: reading ends at the first line that does not scan, such
// as the closing "/".
int read_punch_outline(PunchOutlineSink2D& sink) {
  char buf[120];
  int code;
  if (!read_line(buf, sizeof buf) || !record_code(buf, &code) || code != 81) return 0;
  sink.new_contour();
  while (read_line(buf, sizeof buf)) {
    LineScanner s(buf);
    PunchElement2D e{};
    if (!(s.i(e.kind) && s.d(e.x) && s.d(e.y))) break;
    // An arc takes a second line; when that line fails, the element is dropped before it reaches
    // the sink.
    if (e.kind == 2) {
      if (!read_line(buf, sizeof buf)) break;
      LineScanner a(buf);
      if (!(a.i(e.arc_mark) && a.d(e.cx) && a.d(e.cy) && a.d(e.r))) break;
    }
    sink.add_element(e);
  }
  return 1;
}

// Leaves x and y as they were unless both numbers scan, though code 82 alone already gives 1.
int read_punch_point(double* x, double* y) {
  char buf[120];
  int code;
  if (!read_line(buf, sizeof buf) || !record_code(buf, &code) || code != 82) return 0;
  if (read_line(buf, sizeof buf)) {
    double v[2];
    if (scan_doubles(buf, v, 2) == 2) {
      *x = v[0];
      *y = v[1];
    }
  }
  return 1;
}

void write_punch_outline(const std::vector<PunchElement2D>& outline) {
  put("81\n");
  for (const PunchElement2D& e : outline) {
    put(det_format("%d %lg %lg\n", e.kind, e.x, e.y));
    if (e.kind == 2) put(det_format("%d %lg %lg %lg\n", e.arc_mark, e.cx, e.cy, e.r));
  }
  put("/\n");
}

// The 80 line must be read before read_punch_outline is called, since that expects 81 first.
void write_punch_outlines(const std::vector<std::vector<PunchElement2D>>& outlines) {
  put("80\n");
  for (const auto& o : outlines) write_punch_outline(o);
  put("/\n");
}

void write_punch_point(double x, double y) { put(det_format("82\n%lg %lg \n", x, y)); }
