// Scanning a toolpath file for its kind, tool, moves and running time, and
// copying the heights and feedrates it carries into the settings.
#include "uvpost/toolpath_technology.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "uvpost/technology_settings.h"
#include "lib2d/machining/binary_toolpath.h"

namespace uvpost {
namespace {

constexpr double kEps = 1.1920928955078125e-07;  // 2^-23
constexpr double kPi = 3.14159265358979323846;

// Shared between calls: Toolpath_params clears it at the start of each scan and fills it from a
// 1006 record, and ToolpathAllowance hands it out. The value therefore belongs to the file scanned
// last.
double& last_allowance() {
  static double allowance = 0;
  return allowance;
}

// Lines of at most 131 characters; LF and CR LF alike.
class LineReader {
 public:
  explicit LineReader(const char* path) : in_(path, std::ios::binary) {}
  bool ok() const { return static_cast<bool>(in_); }
  bool next(std::string* line) {
    if (!std::getline(in_, *line)) return false;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    // The tail of a longer line is dropped, not returned as a line of its own. Otherwise the
    // pairing of a code line with its values line would slip.
    if (line->size() > 131) line->resize(131);
    return true;
  }

 private:
  std::ifstream in_;
};

// Feed of a feed index, for the running time.
double feed_of(int index) {
  const TechnologySettings& s = settings();
  double f;
  switch (FeedOfIndex(index)) {
    case FeedUse::Plunge: f = s.feed_plunge; break;
    case FeedUse::Work: f = s.feed_work; break;
    case FeedUse::Reduced: f = s.feed_reduced; break;
    case FeedUse::Rapid: f = 2000.0; break;
    default: return 0;
  }
  // A zero or negative feed is raised to kEps, so the division by it stays finite. Indices without
  // a feed have already returned 0, which the caller takes as "add no time".
  return f < kEps ? kEps : f;
}

// True means the summary could be read, even if no cutter record was found. In that case the tool
// outputs keep what the caller put there.
bool binary_params(const char* path, int* kind, double* tool1, double* tool2, double* tool3, double* tool7,
                   int* tool_number, int* cycle_mode) {
  using namespace zor2d;
  if (OpenBinaryToolpath(path) != kBinaryOk) return false;
  BinaryToolpathSummary summary;
  const bool binary = ReadBinaryToolpath(&summary) == kBinaryOk;
  if (binary) {
    *kind = summary.kind;
    if (OpenBinaryToolpath(path) == kBinaryOk && FindBinaryRecord(2, 3, 0, 1) == kBinaryOk) {
      int a = 0, w0 = 0, b = 0, w2 = 0, c = 0;
      double reals[6] = {};
      // The reals do not come in the order of the outputs: the second goes to tool3 and the third
      // to tool2. tool7 repeats tool1.
      if (ReadBinaryCutterRecord(&a, &w0, &b, &w2, &c, reals) == kBinaryOk) {
        *tool_number = a;
        *tool1 = reals[0];
        *tool3 = reals[1];
        *tool2 = reals[2];
        *tool7 = *tool1;
      }
    }
  }
  CloseBinaryReader();
  return binary;
}

}  // namespace

double ToolpathAllowance() { return last_allowance(); }

FeedUse FeedOfIndex(int index) {
  switch (index) {
    case 0: return FeedUse::Plunge;
    case 1:
    case 4: return FeedUse::Work;
    case 5: return FeedUse::Reduced;
    // Moves of index 3 are rapid like those of 2 and 6: the settings hold no
    // feed for them.
    case 2:
    case 3:
    case 6: return FeedUse::Rapid;
    default: return FeedUse::None;
  }
}

// The tests run upward, so each bound is reached only by heights above the one before. With z = 0
// the result is work, 1 gives work + 1, 500 gives begin, 1000 gives safe, and 1500 stays 1500. A
// negative z also gives work.
double CodedHeight(double z, double safe, double begin, double work) {
  if (z <= kEps) return work;
  if (z <= 2.0) return work + 1.0;
  if (z <= 501.0) return begin;
  if (z <= 1001.0) return safe;
  return z;
}

// The centre is where the perpendicular bisectors of the two chords meet. For (1,0), (0,1),
// (-1,0), e5 and e6 are 0 and det is -2, which gives centre (0,0), radius 1 and direction +1. The
// outputs are written only on success.
bool CircleThrough3Points(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                          double* cy, double* radius, int* direction) {
  const double d1 = y2 - y1, d2 = y3 - y2, d3 = x2 - x1, d4 = x3 - x2;
  const double e5 = ((y1 + y2) * d1 + (x1 + x2) * d3) / 2;
  const double e6 = ((y3 + y2) * d2 + (x3 + x2) * d4) / 2;
  const double det = d1 * d4 - d2 * d3;
  // det is the negated cross product of the chords, so it shrinks with their lengths as well as
  // with the bend. Two chords of 0.0003 each count as collinear whatever their angle.
  if (std::fabs(det) < kEps) return false;
  const double x = -(e5 * d2 - e6 * d1) / det, y = (e5 * d4 - e6 * d3) / det;
  const double r = std::hypot(x1 - x, y1 - y);
  // Points so far out that their circle lies beyond the doubles have none.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) return false;
  *cx = x, *cy = y, *radius = r;
  *direction = det > 0 ? -1 : 1;
  return true;
}

// False means the file could not be opened. True does not promise any values: outputs without a
// complete record keep what the caller had in them, and a later record of the same code overrides
// an earlier one.
bool ToolpathTechnologyRead(const char* path, double* hsf, double* hbeg, double* hwrk, double* slice,
                            double* fsf, double* fplng, double* frdc, double* fwrk, double* feed6,
                            double* feed7, double* spnd) {
  LineReader in(path);
  if (!in.ok()) return false;
  std::string line;
  if (!in.next(&line)) return true;
  if (!line.empty() && line[0] == 'C' && !in.next(&line)) return true;
  double t[7];
  int n = 0;
  if (std::sscanf(line.c_str(), "%lg %lg %lg %d", &t[0], &t[1], &t[2], &n) < 4) return true;
  while (in.next(&line)) {
    int code = 0;
    if (std::sscanf(line.c_str(), "%d", &code) != 1) break;
    // Codes up to 1 introduce points, so the search ends where the moves begin and the records
    // after that are not looked at.
    if (code == 900 || code <= 1) break;
    if (code < 1000) continue;
    std::string rec;
    if (!in.next(&rec)) break;
    double v[8];
    int c = 0;
    // All four heights must be present or none is taken. The leading integer is read just to step
    // over it.
    if (code == 1003 && std::sscanf(rec.c_str(), "%d %lg %lg %lg %lg", &c, &v[0], &v[1], &v[2], &v[3]) == 5) {
      *hsf = v[0], *hbeg = v[1], *hwrk = v[2], *slice = v[3];
    } else if (code == 1008) {
      const int got = std::sscanf(rec.c_str(), "%d %lg %lg %lg %lg %lg %lg %lg", &c, &v[0], &v[1], &v[2],
                                  &v[3], &v[4], &v[5], &v[6]);
      // Five values: the four feedrates; seven: also feeds 6 and 7; eight:
      // also the spindle speed. Any other count is a damaged record.
      if (got == 5 || got == 7 || got == 8) *fsf = v[0], *fplng = v[1], *frdc = v[2], *fwrk = v[3];
      if (got == 7 || got == 8) *feed6 = v[4], *feed7 = v[5];
      if (got == 8) *spnd = v[6];
    }
  }
  return true;
}

// Returns 0 when the file cannot be opened, otherwise 1, even for a damaged text. With quick equal
// to 0 the scan stops as soon as the kind is settled, so moves and running time may be partial. A
// nonzero quick carries on through the moves, except for punch and APT files.
int Toolpath_params(const char* path, int* kind, double* value, double* start_height, double* tool1,
                               double* tool2, double* tool3, double* tool6, double* tool7, int* tool_number,
                               int* moves, double* running_time, int* cycle_mode, int quick) {
  *tool1 = *tool2 = *tool3 = *tool6 = *tool7 = 0;
  last_allowance() = 0;
  if (binary_params(path, kind, tool1, tool2, tool3, tool7, tool_number, cycle_mode)) {
    // The binary form carries no moves to scan: the rest is zero.
    *value = *start_height = *running_time = 0;
    *moves = 0;
    *cycle_mode = 0;
    return 1;
  }

  LineReader in(path);
  if (!in.ok()) return 0;
  *kind = -1;
  // finish() reports one more than this, since the first point is taken with the header and not
  // counted. A return before any move gives 1.
  int counted = 0;
  std::string line;
  auto finish = [&] {
    *moves = counted + 1;
    return 1;
  };
  if (!in.next(&line)) return finish();
  if (line.rfind("REMARK", 0) == 0) {
    *kind = kToolpathApt;
    return 1;
  }
  if (!line.empty() && line[0] == 'C' && !in.next(&line)) return finish();

  double t[7] = {0, 0, 0, 0, 0, 0, 0};
  int n = 0;
  // The fourth number goes to n, so t[3] stays 0. t[4], the fifth number, is later reported as the
  // value of a 3D toolpath.
  const int got = std::sscanf(line.c_str(), "%lg %lg %lg %d %lg %lg %lg", &t[0], &t[1], &t[2], &n, &t[4], &t[5], &t[6]);
  bool punch = false;
  // A header of a lone 0 moves the tool data to the next line, in another order. The line "3 10 1
  // 2 4 5" gives tool number 3, tool7 10, tool1 to tool3 1, 2 and 4, and tool6 5; the value is 4
  // as well.
  if (got == 1 && t[0] == 0) {
    punch = true;
    std::string p;
    if (!in.next(&p)) return finish();
    double v[5] = {0, 0, 0, 0, 0};
    std::sscanf(p.c_str(), "%d %lg %lg %lg %lg %lg", &n, &t[6], &v[0], &v[1], &v[2], &t[5]);
    t[0] = v[0], t[1] = v[1], t[2] = v[2];
    *kind = kToolpathPunch;
    *value = t[2];
  }
  *tool1 = t[0], *tool2 = t[1], *tool3 = t[2], *tool6 = got >= 6 || punch ? t[5] : 0;
  *tool7 = got >= 7 || punch ? t[6] : 0;
  *tool_number = n;
  if (!punch && got < 4) return finish();
  double kept_t2 = 0, kept_t3 = 0;
  if (!punch && n == -1) {
    *kind = kToolpath4D;
    *tool_number = 0;
    // Header records and moves write value and start_height too, so the pair is kept here and put
    // back at the end of the scan.
    kept_t2 = t[1], kept_t3 = t[2];
    if (quick == 0) {
      *value = kept_t2, *start_height = kept_t3;
      return finish();
    }
  }
  *cycle_mode = 0;
  *running_time = 0;

  // Header records, up to the first point.
  bool have_start = false, have_1003 = false, done = false;
  double px = 0, py = 0, pz = 0;
  int code = 0, feed_index = 0;
  auto read_point = [&](double* x, double* y, double* z, int* f) {
    std::string p;
    if (!in.next(&p)) return false;
    // NaN and infinite numbers are no coordinates: such a record is damaged.
    return std::sscanf(p.c_str(), "%lg %lg %lg %d", x, y, z, f) == 4 && std::isfinite(*x) && std::isfinite(*y) &&
           std::isfinite(*z);
  };
  bool have_point = false;
  while (!punch) {
    if (!in.next(&line) || std::sscanf(line.c_str(), "%d", &code) != 1) break;
    if (code <= 1) {
      if (!read_point(&px, &py, &pz, &feed_index)) break;
      if (code == 1) {
        std::string axis;
        in.next(&axis);
      }
      if (code == 0 && !have_start && !have_1003) {
        *start_height = pz;
        have_start = true;
      }
      have_point = true;
      break;
    }
    if (code == 900) {
      *kind = kToolpathCycle;
      if (quick == 0) return finish();
      break;
    }
    if (code == 2000) {
      *kind = kToolpath5D;
      if (quick == 0) return finish();
      continue;
    }
    if (code >= 1000) {
      std::string rec;
      if (!in.next(&rec)) break;
      int c = 0, k = 0;
      double v[4];
      if (code == 1003 && std::sscanf(rec.c_str(), "%d %lg %lg %lg %lg", &c, &v[0], &v[1], &v[2], &v[3]) >= 3) {
        *value = v[0];
        *start_height = v[1];
        have_1003 = true;
      } else if (code == 1005 && quick == 0 && std::sscanf(rec.c_str(), "%d %d", &c, &k) == 2) {
        // done does not leave the loop: the remaining header records, such as the allowance, are
        // still read, and the return comes before the moves.
        switch (k) {
          case 1: *kind = kToolpath2D; break;
          case 11: *kind = kToolpath2D, done = true; break;
          case 2: *kind = kToolpath3D, *value = t[4], done = true; break;
          case 6: *kind = kToolpath4D; break;
          case 7: *kind = kToolpathPunch, *value = 0, done = true; break;
          case 8: *kind = kToolpathPunch, done = true; break;
        }
      } else if (code == 1006 && std::sscanf(rec.c_str(), "%d %lg", &c, &v[0]) == 2) {
        last_allowance() = v[0];
      } else if (code == 1007 && std::sscanf(rec.c_str(), "%d %lg", &c, &v[0]) == 2) {
        *value = v[0];
      }
    }
  }
  if (*kind == kToolpathPunch) return finish();
  if (quick == 0 && done) return finish();
  // The moves start from 2D and change the kind as they show otherwise. A 4D file keeps its kind,
  // because the checks on feed index and height below do not apply to it.
  if (*kind != kToolpath4D) *kind = kToolpath2D;

  // Moves.
  const TechnologySettings& s = settings();
  bool arc_mark = false, straight_counted = false;
  double mx = 0, my = 0;
  auto take_point = [&](double x, double y, double z, int f) {
    if (!have_start) {
      *start_height = z;
      have_start = true;
    }
    // Decoding comes after the start height is stored, so start_height keeps the height as
    // written, while lengths use the real one.
    if (*kind == kToolpath2D && (f == 1 || f == 2)) z = CodedHeight(z, s.height_safe, s.height_begin, s.height_work);
    double length;
    if (arc_mark) {
      double cx, cy, r;
      int dir;
      if (CircleThrough3Points(px, py, mx, my, x, y, &cx, &cy, &r, &dir)) {
        // atan2 jumps at half a turn, so the start angle is shifted by a full turn when the sweep
        // crosses it. Counterclockwise from 135 to -135 degrees, the start becomes -225 and the
        // sweep 90 degrees.
        double a1 = std::atan2(py - cy, px - cx), a2 = std::atan2(y - cy, x - cx);
        // dir is the turn of the three points: +1 counterclockwise.
        if (dir > 0 && a2 < a1) a1 -= 2 * kPi;
        if (dir < 0 && a1 < a2) a1 += 2 * kPi;
        length = r * std::fabs(a2 - a1);
      } else {
        // Collinear: the arc degenerates into its chord.
        length = std::hypot(x - px, y - py);
      }
    } else {
      length = std::sqrt((x - px) * (x - px) + (y - py) * (y - py) + (z - pz) * (z - pz));
    }
    ++counted;
    // The first straight move is counted but adds no time, and neither do arcs before it. Two
    // straight moves of 10 and 20 at feed 100 give 0.2.
    if (straight_counted) {
      const double feed = feed_of(f);
      if (feed > 0) *running_time += length / feed;
    }
    if (!arc_mark) straight_counted = true;
    px = x, py = y;
    // Arc length is measured in the plane, so pz stays at the last straight move and any height
    // change falls to the next one.
    if (!arc_mark) pz = z;
    arc_mark = false;
  };
  (void)have_point;
  while (in.next(&line)) {
    if (std::sscanf(line.c_str(), "%d", &code) != 1) break;
    if (code == 900) {
      *cycle_mode = 0;
      *kind = kToolpathCycle;
      continue;
    }
    // 705 gives mode 2, 706 gives 3 and 700 to 704 give 1. The last such code wins, and a later
    // 900 sets the mode back to 0.
    if (code >= 700 && code <= 706) {
      *cycle_mode = code == 705 ? 2 : code == 706 ? 3 : 1;
      continue;
    }
    if (code >= 1000) {
      std::string rec;
      in.next(&rec);
      continue;
    }
    if (code > 1) continue;
    double x, y, z;
    int f;
    if (!read_point(&x, &y, &z, &f)) break;
    if (code == 1) {
      std::string axis;
      in.next(&axis);
      *kind = kToolpath5D;
      if (quick == 0) return finish();
    }
    // A negative code gives the middle point of an arc. It is only remembered, and the next point
    // closes the arc, so both records count as one move.
    if (code < 0) {
      arc_mark = true;
      mx = x, my = y;
      continue;
    }
    if (f >= 4 && *kind != kToolpath4D) {
      *kind = kToolpath3D;
      *value = t[4];
      if (quick == 0) {
        // The point is taken before returning so that the start height and the count include it.
        take_point(x, y, z, f);
        return finish();
      }
    }
    // This must precede take_point, which decodes a height only while the kind is 2D.
    if ((f == 1 || f == 2) && z == 0 && *kind != kToolpath4D) *kind = kToolpath2D;
    take_point(x, y, z, f);
  }
  if (*kind == kToolpath4D) *value = kept_t2, *start_height = kept_t3;
  return finish();
}

}  // namespace uvpost
