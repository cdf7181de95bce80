// The toolpath transformation of the transformation panel: the chosen text
// toolpath read record by record, transformed through a temporary file and
// put in place of the toolpath, into a new toolpath per copy, or gathered
// with the source and all copies into one new toolpath.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "base/command_queries.h"
#include "base/messages.h"
#include "base/shell_state.h"
#include "model/transform_list.h"
#include "modelling/transform_panels.h"
#include "toolpath/path_records.h"
#include "toolpath/toolpath_confirm.h"
#include "toolpath/toolpath_files.h"
#include "toolpath/toolpath_store.h"
#include "utils/file_utils.h"

using namespace zor::modelling;

namespace {

constexpr int kErrOpen = 120, kErrHeader = 706, kErrEsc = 702;
constexpr int kPromptComment = 261;
constexpr double kTiny = 1.1920928955078125e-7;

// Numbers are written in full: the shortest text that reads back as the
// same double, so that a moved toolpath loses nothing to rounding.
char* put_number(char* p, char* end, double v) { return std::to_chars(p, end, v).ptr; }

bool put_point(std::FILE* f, int code, const double p[3], int feed) {
  char line[160];
  char* q = line + std::snprintf(line, 16, "%d\n", code);
  char* end = line + sizeof line;
  for (int k = 0; k < 3; ++k) {
    q = put_number(q, end, p[k]);
    *q++ = ' ';
  }
  q += std::snprintf(q, 16, "%d\n", feed);
  return std::fwrite(line, 1, q - line, f) == static_cast<size_t>(q - line);
}

bool put_axis(std::FILE* f, const double v[3]) {
  char line[96];
  char* q = line;
  char* end = line + sizeof line;
  for (int k = 0; k < 3; ++k) {
    q = put_number(q, end, v[k]);
    *q++ = k < 2 ? ' ' : '\n';
  }
  return std::fwrite(line, 1, q - line, f) == static_cast<size_t>(q - line);
}

// How the list acts on the XY plane: whether a circle of the plane stays
// a circle of a plane parallel to it, with its scale and whether its sense
// turns.
struct PlaneAction {
  bool keeps_xy = false;
  double scale = 1.0;
  bool turns_sense = false;
};

PlaneAction plane_action() {
  double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  for (double* p : {o, x, y, z}) XfList_ApplyToPoint(p);
  for (int k = 0; k < 3; ++k) x[k] -= o[k], y[k] -= o[k], z[k] -= o[k];
  PlaneAction a;
  const double lx = std::hypot(x[0], x[1], x[2]), ly = std::hypot(y[0], y[1], y[2]);
  const double tol = 1e-9 * std::max({1.0, lx, ly});
  a.keeps_xy = std::fabs(x[2]) < tol && std::fabs(y[2]) < tol && std::fabs(lx - ly) < tol &&
               std::fabs(x[0] * y[0] + x[1] * y[1]) < tol * std::max(1.0, lx * ly) && lx > kTiny;
  a.scale = lx;
  a.turns_sense = x[0] * y[1] - x[1] * y[0] < 0;
  return a;
}

// The copy of one toolpath file through the current list.
class RecordCopier {
 public:
  explicit RecordCopier(std::FILE* out) : out_(out), plane_(plane_action()) { ZorGetTolerance(&tol_); }

  // Step 4: every record of the source; false when the copy did not
  // complete (a message has been shown for Esc and write errors).
  bool copy(std::FILE* in) {
    for (;;) {
      int feed = 0;
      double p[3] = {0, 0, 0}, v[3] = {0, 0, 1};
      const int code = ReadPathRecord(in, &feed, &p[0], &p[1], &p[2], &v[0], &v[1], &v[2]);
      const std::string& raw = zor::toolpath::last_record_lines();
      if (code == kRecordEnd) {
        // The reader ends at codes 2 to 99 as at the end of the file: they
        // are markers that go over bare, and the copy goes on after them.
        const int marker = raw.empty() ? 0 : std::atoi(raw.c_str());
        if (marker < 2 || marker > 99) return true;
        if (!bare(marker)) return false;
        continue;
      }
      if (code <= 100 && zor_esc_hit()) {
        zor_error_message(kErrEsc);
        return false;
      }
      if (!record(code, feed, p, v, raw)) return write_failed();
    }
  }

 private:
  bool bare(int code) { return std::fprintf(out_, "%d\n", code) > 0 || write_failed(); }
  bool write_failed() {
    zor_error_message(801);
    return false;
  }

  bool record(int code, int feed, double p[3], double v[3], const std::string& raw) {
    if (code <= 0 || code == 1) {
      src_last_[0] = p[0], src_last_[1] = p[1], src_last_[2] = p[2];
      if (code == 1) {
        XfList_ApplyToPointAndVector(p, v);
        const double l = std::hypot(v[0], v[1], v[2]);
        if (l >= kTiny)
          for (int k = 0; k < 3; ++k) v[k] /= l;
      } else {
        XfList_ApplyToPoint(p);
      }
      last_feed_ = feed, have_last_ = true;
      return put_point(out_, code, p, feed) && (code != 1 || put_axis(out_, v));
    }
    if (code <= 999) return std::fprintf(out_, "%d\n", code) > 0;
    // The frame records are already applied to the points read after them.
    if (code == kRecordFrameOrigin || code == kRecordFrameZ || code == kRecordFrameX) return true;
    if (code == kRecordArc) return circle(p[0], p[1], p[2], feed);
    return std::fputs(raw.c_str(), out_) >= 0;
  }

  // A full circle (centre x, y, radius r, sense) in the XY plane: moved as
  // a circle while the list keeps that plane, else as points within the
  // tolerance, from where the tool stands round to it again.
  bool circle(double cx, double cy, double r, int sense) {
    if (plane_.keeps_xy) {
      double c[3] = {cx, cy, 0};
      XfList_ApplyToPoint(c);
      if (plane_.turns_sense) sense = -sense;
      char line[160];
      char* q = line + std::snprintf(line, 32, "%d\n%d ", kRecordArc, kRecordArc);
      char* end = line + sizeof line;
      q = put_number(q, end, r * plane_.scale);
      *q++ = ' ';
      q = put_number(q, end, c[0]);
      *q++ = ' ';
      q = put_number(q, end, c[1]);
      q += std::snprintf(q, 16, " %d\n", sense);
      return std::fwrite(line, 1, q - line, out_) == static_cast<size_t>(q - line);
    }
    if (!have_last_ || r <= 0) return true;
    // The circle starts and ends where the tool stands (the last point).
    const double start = std::atan2(src_last_[1] - cy, src_last_[0] - cx);
    const double chord = r > tol_ ? 2.0 * std::acos(1.0 - tol_ / r) : std::numbers::pi / 2;
    const int steps = std::max(4, static_cast<int>(std::ceil(2.0 * std::numbers::pi / std::max(chord, 1e-6))));
    const double dir = sense < 0 ? -1.0 : 1.0;
    for (int s = 1; s <= steps; ++s) {
      const double a = start + dir * 2.0 * std::numbers::pi * s / steps;
      double q[3] = {cx + r * std::cos(a), cy + r * std::sin(a), src_last_[2]};
      XfList_ApplyToPoint(q);
      if (!put_point(out_, 0, q, last_feed_)) return false;
    }
    return true;
  }

 private:
  std::FILE* out_;
  PlaneAction plane_;
  double tol_ = 0.05;
  // The last point as read, before the list moved it.
  double src_last_[3] = {0, 0, 0};
  int last_feed_ = 0;
  bool have_last_ = false;
};

std::FILE* open_or_report(const std::string& path, const char* mode) {
  std::FILE* f = zor::toolpath::open_file(path.c_str(), mode);
  if (!f) zor_error_message(kErrOpen, path.c_str());
  return f;
}

}  // namespace

extern "C" int WriteTransformedToolpath(const char* source, const char* t_path) {
  ResetPathFrame();
  std::FILE* in = open_or_report(source, "r");
  if (!in) return false;
  double D = 0, R = 0, L = 0, h = 0, taper = 0;
  int type = 0;
  bool ok = ReadPathHeaderBasic(in, &D, &R, &L, &type, &h, &taper) != kRecordEnd;
  if (!ok) zor_error_message(kErrHeader);
  // t_path is a work file of the temporary folder, copied into the
  // toolpath through the file replacement (CopyFileOver).
  std::FILE* out = ok ? open_or_report(t_path, "w") : nullptr;
  if (ok && out) {
    double height[3] = {0, 0, h};
    XfList_ApplyToPoint(height);
    ok = WritePathHeader7(out, D, R, L, type, height[2], taper) && RecordCopier(out).copy(in);
    ok = zor::toolpath::close_checked(out) && ok;
  } else {
    ok = false;
  }
  EndPathFrame();
  std::fclose(in);
  return ok ? 1 : 0;
}

namespace {

// Step 7: the target's records, then T's, each framed by a lift to the
// larger height, into the merge file that replaces the target.
bool merge_into_target(const std::string& target, const std::string& t_path) {
  double D, R, L, hT, hTarget, taper;
  int type;
  std::FILE* t = open_or_report(t_path, "r");
  if (!t) return false;
  ResetPathFrame();
  bool ok = ReadPathHeaderBasic(t, &D, &R, &L, &type, &hT, &taper) != kRecordEnd;
  std::FILE* tg = ok ? open_or_report(target, "r") : nullptr;
  ok = ok && tg && ReadPathHeaderBasic(tg, &D, &R, &L, &type, &hTarget, &taper) != kRecordEnd;
  EndPathFrame();
  if (!ok) {
    if (tg) zor_error_message(kErrHeader);
    else if (t) zor_error_message(kErrHeader);
  }
  std::string m_path;
  std::FILE* m = nullptr;
  if (ok) {
    // A work file; the target takes it through the file replacement below.
    if (!MakeTempFileName(m_path, "##merg") || !(m = open_or_report(m_path, "w"))) ok = false;
  }
  if (ok) {
    std::rewind(tg);
    std::rewind(t);
    ok = WritePathHeader5(m, D, R, L, type, std::max(hT, hTarget)) && WritePathPoints(m, tg, hT) &&
         WritePathPoints(m, t, hT);
    ok = zor::toolpath::close_checked(m) && ok;
  }
  if (tg) std::fclose(tg);
  std::fclose(t);
  ok = ok && CopyFileOver(target.c_str(), m_path.c_str());
  if (!m_path.empty()) DeleteFileByName(m_path.c_str());
  return ok;
}

// A refused or failed result: the new toolpath goes, a moved toolpath gets
// its source back.
void undo_result(const char* source, const std::string& target, const std::string& backup, int n) {
  if (n == 0 && !backup.empty()) {
    CopyFileOver(source, backup.c_str());
    return;
  }
  DeleteFileByName(target.c_str());
}

}  // namespace

extern "C" {

int TransformToolpath(const char* source, int i, int n) {
  TransformState& s = transform_state();
  std::string& backup = s.backup_path;
  if (i == 1) {
    backup.clear();
    if (n == 0) {
      s.target_path = source;
      if (!MakeTempFileName(backup, "##tran") || !CopyFileOver(backup.c_str(), source)) {
        zor_error_message(kErrOpen, source);
        if (!backup.empty()) DeleteFileByName(backup.c_str());
        backup.clear();
        return 0;
      }
    } else {
      char path[260];
      if (zor_init_path_name(path) < 0) return 0;
      s.target_path = path;
      if (s.merge_copies && !CopyFileOver(path, source)) {
        zor_error_message(kErrOpen, path);
        return 0;
      }
    }
  }
  const std::string target = s.target_path;
  std::string t_path;
  int result = 1;
  if (!MakeTempFileName(t_path, "##tran")) {
    zor_error_message(kErrOpen, "##tran");
    result = 0;
  } else if (!WriteTransformedToolpath(source, t_path.c_str())) {
    // A pass that could not be written stops the operation: the copies
    // after it would be numbered and merged out of order.
    if (s.merge_copies) undo_result(source, target, backup, n);
    result = 0;
  } else if (!s.merge_copies) {
    if (!CopyFileOver(target.c_str(), t_path.c_str())) {
      zor_error_message(kErrOpen, target.c_str());
      result = 0;
    } else if (CommentToolpath3D(target.c_str(), kPromptComment) < 1) {
      undo_result(source, target, backup, n);
      result = 0;
    } else if (i < n) {
      char path[260];
      if (zor_init_path_name(path) < 0) result = 0;
      else s.target_path = path;
    }
  } else {
    if (!merge_into_target(target, t_path)) {
      undo_result(source, target, backup, n);
      result = 0;
    } else if (i >= n && CommentToolpath3D(target.c_str(), kPromptComment) < 1) {
      undo_result(source, target, backup, n);
      result = 0;
    }
  }
  if (!t_path.empty()) DeleteFileByName(t_path.c_str());
  if (result == 0 || i >= n) {
    if (!backup.empty()) DeleteFileByName(backup.c_str());
    backup.clear();
  }
  return result;
}

}  // extern "C"
