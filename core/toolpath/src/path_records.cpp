/*
 * Reads and writes the text records of a toolpath file: its header, points, coordinate frames and
 * arcs. The readers share one RecordReading per session, so control must follow the file:
 * ResetPathFrame, then a header, then the records in order. A header decides whether later heights
 * are replaced, and a frame record changes how later points of type 0 are transformed.
 * WritePathPoints joins both halves, copying the cutting part of one file to another with a move
 * at a given height before and after it.
 */
#include "toolpath/path_records.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>

#include "base/messages.h"
#include "base/session_states.h"
#include "path_records_raw.h"
#include "toolpath/toolpath_files.h"

namespace {

constexpr int kLineSize = 128;  // 127 characters and the terminator
constexpr double kTinyLength = 1.1920928955078125e-7;

// Maps a point p to origin + p[0]*x + p[1]*y + p[2]*z. The defaults are the identity, so a point
// passes unchanged and gets the axis 0 0 1.
struct Frame {
  double origin[3] = {0.0, 0.0, 0.0};
  double x[3] = {1.0, 0.0, 0.0};
  double y[3] = {0.0, 1.0, 0.0};
  double z[3] = {0.0, 0.0, 1.0};
  // While false, points of type 0 come back as read, and the caller's i, j and k are not written.
  bool active = true;
};

// What reading a toolpath file keeps from record to record: the session's,
// one file at a time.
struct RecordReading {
  Frame frame;
  // Set by a header line of four numbers, one without a height; h1 then replaces z in type 0
  // points with feed 2.
  bool height_override = false;
  double h1 = 0.0;
  // The lines the last ReadPathRecord consumed, as they were in the file.
  std::string raw;
};
// Reached for every point, so found once per thread.
RecordReading& reading() { return zor::base::cached_session_state<RecordReading>(); }

// Reads at most 127 characters, so a longer line arrives in pieces over several calls. What is
// read is also added to raw.
bool read_line(RecordReading& r, std::FILE* file, char* line) {
  if (std::fgets(line, kLineSize, file) == nullptr) return false;
  // A line may begin with a zero byte: it is kept as an empty line.
  const size_t length = std::strlen(line);
  r.raw.append(line, length);
  // A last line without a newline gets one here, so that a record copied from raw never runs into
  // the next one.
  if (length == 0 || line[length - 1] != '\n') r.raw += '\n';
  return true;
}

// A vector shorter than kTinyLength stays as it is, which avoids dividing by zero.
void normalize(double v[3]) {
  double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len < kTinyLength) return;
  for (int n = 0; n < 3; ++n) v[n] /= len;
}

void cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// NaN and infinite numbers are no coordinates: a record that holds one is
// taken as damaged, like a record without its data line.
bool finite(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// The leading integer is skipped and a missing number counts as 0. The vector is written only
// after the check, so a refused record leaves the frame as it was.
int read_frame_vector(RecordReading& r, std::FILE* file, double v[3]) {
  char line[kLineSize];
  if (!read_line(r, file, line)) return 0;
  int ignored = 0;
  double a = 0.0, b = 0.0, c = 0.0;
  std::sscanf(line, " %d %lg %lg %lg", &ignored, &a, &b, &c);
  if (!finite(a, b, c)) return 0;
  v[0] = a;
  v[1] = b;
  v[2] = c;
  return 1;
}

int write_failed() {
  zor_error_message(801);
  return 0;
}

// Returns kRecordEnd for an unusable header and 3 when the line gives a height. With four numbers
// it returns 1 if seven is set, otherwise 2; other counts give 2. The taper and flat pointers are
// used only when seven is set, so they may be null otherwise.
int read_header(std::FILE* file, double* D, double* R, double* L, int* code, double* height, double* taper,
                double* flat, bool seven) {
  // Cleared before anything can fail, so that the override of an earlier file does not reach this
  // one.
  reading().height_override = false;
  char line[kLineSize];
  if (std::fgets(line, kLineSize, file) == nullptr) return kRecordEnd;
  if (line[0] == 'C') {
    // The comment line may be longer than one read: skip to its end.
    while (std::strchr(line, '\n') == nullptr) {
      if (std::fgets(line, kLineSize, file) == nullptr) return kRecordEnd;
    }
    if (std::fgets(line, kLineSize, file) == nullptr) return kRecordEnd;
  }
  double values[3] = {0.0, 0.0, 0.0};
  int n = seven ? std::sscanf(line, " %lg %lg %lg %d %lg %lg %lg", D, R, L, code, height, &values[0], &values[1])
                : std::sscanf(line, " %lg %lg %lg %d %lg", D, R, L, code, height);
  // A tool of NaN or infinite size is no tool: refused as the model and
  // drawing readers refuse such numbers, before anything is cut with it.
  const double* numbers[] = {D, R, L, nullptr, height, &values[0], &values[1]};  // in the order of the line
  // Only the n values sscanf stored are checked; the null entry steps over the integer code.
  for (int v = 0; v < n && v < 7; ++v)
    if (numbers[v] && !std::isfinite(*numbers[v])) return kRecordEnd;
  // No height in the line: the first of the current heights is used and kept for the points that
  // follow. The flat is that of a tool without taper, so D 10 and R 2 give 6.
  if (n == 4) {
    reading().height_override = true;
    double h2, h3, h4;
    Get_heights(&reading().h1, &h2, &h3, &h4);
    *height = reading().h1;
    if (seven) {
      *taper = 0.0;
      *flat = *D - 2.0 * *R;
      return 1;
    }
    return 2;
  }
  if (!seven) return n == 5 ? 3 : 2;
  if (n >= 5 && n <= 7) {
    *taper = n >= 6 ? values[0] : 0.0;
    *flat = n == 7 ? values[1] : PathFlatDiameter(*D, *R, *L, *taper);
    return 3;
  }
  return 2;
}

}  // namespace

namespace zor::toolpath {

// The reference shows one record only: the next ReadPathRecord in the session clears the text.
const std::string& last_record_lines() { return reading().raw; }

}  // namespace zor::toolpath

extern "C" {

// The first line holds the type, and the type decides how many lines follow. A line without a
// number reads as type 0. Returns the type, or kRecordEnd at the end of the file or on a damaged
// record.
int ReadPathRecord(std::FILE* file, int* feed, double* x, double* y, double* z, double* i, double* j,
                   double* k) {
  RecordReading& r = reading();
  r.raw.clear();
  char line[kLineSize];
  if (!read_line(r, file, line)) return kRecordEnd;
  int t = static_cast<int>(std::strtol(line, nullptr, 10));
  if (t <= 1) {
    if (!read_line(r, file, line)) return kRecordEnd;
    *x = *y = *z = 0.0;
    *feed = 0;
    std::sscanf(line, " %lg %lg %lg %d", x, y, z, feed);
    if (!finite(*x, *y, *z)) return kRecordEnd;
    // A point of type 1 brings its own axis on a third line; neither the height override nor the
    // frame touches it.
    if (t == 1) {
      if (!read_line(r, file, line)) return kRecordEnd;
      *i = *j = 0.0;
      *k = 1.0;
      std::sscanf(line, " %lg %lg %lg", i, j, k);
      return finite(*i, *j, *k) ? 1 : kRecordEnd;
    }
    // Done before the transformation, so h1 is a height along the frame's z axis.
    if (r.height_override && *feed == 2) *z = r.h1;
    if (r.frame.active) {
      const Frame& f = r.frame;
      // A copy is needed because x is overwritten before y and z are computed from it.
      double p[3] = {*x, *y, *z};
      *x = f.origin[0] + p[0] * f.x[0] + p[1] * f.y[0] + p[2] * f.z[0];
      *y = f.origin[1] + p[0] * f.x[1] + p[1] * f.y[1] + p[2] * f.z[1];
      *z = f.origin[2] + p[0] * f.x[2] + p[1] * f.y[2] + p[2] * f.z[2];
      *i = f.z[0];
      *j = f.z[1];
      *k = f.z[2];
    }
    return t;
  }
  if (t <= 99) return kRecordEnd;
  switch (t) {
    case kRecordFrameOrigin:
      return read_frame_vector(r, file, r.frame.origin) ? t : kRecordEnd;
    case kRecordFrameZ:
    case kRecordFrameX: {
      double* v = t == kRecordFrameZ ? r.frame.z : r.frame.x;
      if (!read_frame_vector(r, file, v)) return kRecordEnd;
      normalize(v);
      // Y is derived again after either axis changes: z (0,0,1) cross x (1,0,0) gives (0,1,0).
      cross(r.frame.z, r.frame.x, r.frame.y);
      normalize(r.frame.y);
      return t;
    }
    case kRecordArc: {
      if (!read_line(r, file, line)) return kRecordEnd;
      int ignored = 0;
      *x = *y = *z = 0.0;
      *feed = 0;
      // The data line of an arc gives z before x and y. The frame is not applied, and i, j and k
      // stay untouched.
      std::sscanf(line, " %d %lg %lg %lg %d", &ignored, z, x, y, feed);
      return finite(*x, *y, *z) ? t : kRecordEnd;
    }
    default:
      return t;
  }
}

int ReadPathPoint(std::FILE* file, int* feed, double point[3], double axis[3]) {
  return ReadPathRecord(file, feed, &point[0], &point[1], &point[2], &axis[0], &axis[1], &axis[2]);
}

void ResetPathFrame() { reading().frame = Frame{}; }

// Frame records read later still change the axes but do not switch the frame on again;
// ResetPathFrame does.
void EndPathFrame() { reading().frame.active = false; }

int ReadPathHeader(std::FILE* file, double* D, double* R, double* L, int* code, double* height) {
  return read_header(file, D, R, L, code, height, nullptr, nullptr, false);
}

int ReadPathHeader7(std::FILE* file, double* D, double* R, double* L, int* code, double* height,
                    double* taper, double* flat) {
  return read_header(file, D, R, L, code, height, taper, flat, true);
}

int ReadPathHeaderBasic(std::FILE* file, double* D, double* R, double* L, int* code, double* height,
                        double* taper) {
  double flat = 0.0;
  return ReadPathHeader7(file, D, R, L, code, height, taper, &flat);
}

// With D 50, R 0, L 20 and a taper of 45 degrees the result is 50 - 2 * 20 = 10. Without taper it
// is D - 2R, as in read_header.
double PathFlatDiameter(double D, double R, double L, double taper_degrees) {
  double a = taper_degrees * std::numbers::pi / 180.0;
  return D - 2.0 * ((L - R) * std::tan(a) + R / std::cos(a));
}

// The leading C makes read_header skip this line.
static int write_empty_comment(std::FILE* file) { return std::fprintf(file, "C%-39s\n", "") >= 0; }

int WritePathHeader5(std::FILE* file, double D, double R, double L, int code, double height) {
  if (!write_empty_comment(file) || std::fprintf(file, "%lg %lg %lg %d %lg\n", D, R, L, code, height) < 0)
    return write_failed();
  return 1;
}

int WritePathHeader7(std::FILE* file, double D, double R, double L, int code, double height, double taper) {
  double flat = PathFlatDiameter(D, R, L, taper);
  if (!write_empty_comment(file) ||
      std::fprintf(file, "%lg %lg %lg %d %lg %lg %lg\n", D, R, L, code, height, taper, flat) < 0)
    return write_failed();
  return 1;
}

// Without a height in the line, read_header takes it from Get_heights when the file is read back.
int WritePathHeader4(std::FILE* file, double D, double R, double L, int code) {
  if (!write_empty_comment(file) || std::fprintf(file, "%lg %lg %lg %d\n", D, R, L, code) < 0)
    return write_failed();
  return 1;
}

// Types 2 to 999 are written as a bare number. Other types get a point line, and type 1 an axis
// line as well.
int WritePathRecord(std::FILE* file, int type, double x, double y, double z, int feed, double i, double j,
                    double k) {
  if (type >= 2 && type <= 999) return std::fprintf(file, "%d\n", type) < 0 ? write_failed() : 1;
  if (std::fprintf(file, "%d\n%g %g %g %d\n", type, x, y, z, feed) < 0) return write_failed();
  if (type == 1 && std::fprintf(file, "%g %g %g\n", i, j, k) < 0) return write_failed();
  return 1;
}

// With height 50 and a first cutting point 1 2 -3, the output starts with 1 2 50 at feed 6, then 1
// 2 -3 at feed 0. An input without a cutting point writes nothing and returns 1.
int WritePathPoints(std::FILE* out, std::FILE* in, double height) {
  ResetPathFrame();
  double D, R, L, h;
  int code;
  int result = 1;
  int feed = 0;
  double x = 0, y = 0, z = 0, i = 0, j = 0, k = 1;
  int t = kRecordEnd;
  if (ReadPathHeader(in, &D, &R, &L, &code, &h) != kRecordEnd) {
    // Up to the first cutting point.
    do {
      // Frame records skipped here still take effect, because the reader applies them itself.
      t = ReadPathRecord(in, &feed, &x, &y, &z, &i, &j, &k);
    } while (t != kRecordEnd && !((t == 0 || t == 1) && feed != 6));
  }
  if (t != kRecordEnd) {
    bool ok = WritePathRecord(out, t, x, y, height, 6, i, j, k) && WritePathRecord(out, t, x, y, z, 0, i, j, k);
    int last = t;
    double p[6] = {x, y, z, i, j, k};  // the last point written
    while (ok) {
      t = ReadPathRecord(in, &feed, &x, &y, &z, &i, &j, &k);
      if (t == kRecordEnd) break;
      if (t >= 2 && t <= 999) {
        ok = WritePathRecord(out, t, 0, 0, 0, 0, 0, 0, 0);
      } else if (t >= 1000) {
        // The frame records are already applied to the points written;
        // every other record goes over as it was in the input.
        if (t == kRecordFrameOrigin || t == kRecordFrameZ || t == kRecordFrameX) continue;
        // The raw text must be written before the next read clears it.
        ok = std::fputs(reading().raw.c_str(), out) >= 0 || write_failed();
        if (!ok) break;
        // Leaves last alone, so a copied record does not decide how the output ends.
        continue;
      } else {
        ok = WritePathRecord(out, t, x, y, z, feed, i, j, k);
        p[0] = x, p[1] = y, p[2] = z, p[3] = i, p[4] = j, p[5] = k;
      }
      last = t;
    }
    if (!ok) {
      EndPathFrame();
      return 0;
    }
    // After a bare-number record the same number is written once more; after a point the tool goes
    // to the given height above it.
    if (last >= 2 && last <= 999)
      result = WritePathRecord(out, last, 0, 0, 0, 0, 0, 0, 0);
    else
      result = WritePathRecord(out, last, p[0], p[1], height, 6, p[3], p[4], p[5]);
  }
  EndPathFrame();
  return result;
}

}  // extern "C"
