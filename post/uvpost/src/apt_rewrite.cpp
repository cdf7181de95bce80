// The two APT rewriters: approximation of GOTO runs by lines and arcs, and
// the 2.5D grid rewrite. Each is a stream filter from one APT file to
// another, which replaces its target only when complete; lines are read
// whole, whatever their length.
#include "uvpost/apt_rewrite.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/replace_file.h"
#include "uvpost/rewrite_progress.h"
#include "uvpost/toolpath_technology.h"

namespace uvpost {

// Tries the keys in table order and takes the first that fits; *kind is its position counted from
// 1, or 0 with a null result. Blanks in the line that the key does not have are skipped, so "GO
// TO/1,2,3" matches "GOTO/" and the result points at "1,2,3".
const char* MatchAptStatement(const char* const* table, int table_size, const char* line, int* kind) {
  *kind = 0;
  if (!line || !*line) return nullptr;
  for (int k = 0; k < table_size; ++k) {
    const char* key = table[k];
    size_t matched = 0;
    int i = 0;
    for (; i < 20 && line[i] && key[matched]; ++i) {
      if (line[i] == key[matched]) {
        ++matched;
      } else if (line[i] != ' ') {
        break;
      }
    }
    // The key must be complete within the first 19 characters of the line, skipped blanks
    // included.
    if (!key[matched] && i <= 19) {
      *kind = k + 1;
      return line + i;
    }
  }
  return nullptr;
}

namespace {

constexpr double kEps = 1.1920928955078125e-07;
constexpr double kPi = 3.14159265358979323846;

// Reading and writing of one rewrite, with its progress.
class RewriteStreams {
 public:
  // The output is opened only after the input, so a missing input leaves ok() false without
  // touching the target.
  RewriteStreams(const char* input, const char* output, int message)
      : in_(input, std::ios::binary), message_(message) {
    if (!in_) return;
    in_.seekg(0, std::ios::end);
    length_ = static_cast<double>(in_.tellg());
    // The length divides the progress fraction, so an empty input must not leave it at 0.
    if (length_ < 1) length_ = 100;
    in_.seekg(0);
    if (output && *output) out_.emplace(output);
  }
  ~RewriteStreams() {
    if (progress_open_) rewrite_progress().end();
  }
  bool ok() const { return in_ && out_ && out_->is_open(); }
  void open_progress() {
    rewrite_progress().begin(message_);
    progress_open_ = true;
  }
  bool write(const std::string& text) { return std::fputs(text.c_str(), out_->file()) >= 0; }
  // The next line with its line end kept as the input had it; false at
  // the end or when the progress bar was cancelled.
  bool next(std::string* line) {
    if (cancelled_ || !std::getline(in_, *line)) return false;
    // A last line without a line feed sets eof while still giving text. It is passed on without an
    // added end, and the byte count stays exact.
    const bool had_end = !in_.eof();
    count_ += line->size() + (had_end ? 1 : 0);
    if (had_end) *line += '\n';
    const double fraction = std::min(1.0, count_ / length_);
    if (rewrite_progress().step(fraction)) {
      // The flag is sticky: the line just read is dropped and each later call fails, which ends
      // the caller's loop.
      cancelled_ = true;
      return false;
    }
    return true;
  }
  // Within a long grid move: every 4096th grid point asks the progress
  // bar, at the input's place, whether it was cancelled. false when it was.
  bool keep_walking() {
    if (++points_ % 4096 != 0) return true;
    if (rewrite_progress().step(std::min(1.0, count_ / length_))) cancelled_ = true;
    return !cancelled_;
  }
  bool cancelled() const { return cancelled_; }
  // The output takes its name; false when it could not be written whole.
  bool finish() { return out_->commit(); }

 private:
  std::ifstream in_;
  // Abandoned (the target as it was) unless the rewrite finishes.
  std::optional<plat::FileReplacement> out_;
  int message_;
  double length_ = 100, count_ = 0;
  long long points_ = 0;
  bool progress_open_ = false, cancelled_ = false;
};

// Numbers after a statement's keyword, separated by commas.
int scan_numbers(const char* text, double* v, int max) {
  // Stops at the first item that is no number or has no comma after it, and returns how many were
  // read. Entries of v beyond that count keep what the caller put there.
  int n = 0;
  const char* p = text;
  while (n < max && p && *p) {
    while (*p == ' ') ++p;
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    if (end == p) break;
    v[n++] = x;
    p = end;
    while (*p == ' ') ++p;
    if (*p != ',') break;
    ++p;
  }
  return n;
}

// The format must take exactly three doubles; the result is cut at 159 characters.
std::string fmt(const char* format, double a, double b, double c) {
  char buf[160];
  std::snprintf(buf, sizeof buf, format, a, b, c);
  return buf;
}

// ---- 2.5D ----

// Integer line walk between two grid points (Bresenham).
class GridLine2D {
 public:
  void start(int a0, int b0, int a1, int b1) {
    // The axis with the longer span becomes the major one, so one step moves it by exactly one and
    // the minor one by at most one. report() swaps the pair back for the caller.
    swapped_ = std::abs(b1 - b0) > std::abs(a1 - a0);
    if (swapped_) std::swap(a0, b0), std::swap(a1, b1);
    major_ = a0, minor_ = b0;
    n_ = std::abs(a1 - a0);
    dmajor_ = n_, dminor_ = std::abs(b1 - b0);
    dir_ = a1 >= a0 ? 1 : -1;
    minor_step_ = b1 >= b0 ? 1 : -1;
    e_ = 2 * dminor_ - dmajor_;
    steps_ = 0;
    // Equal end points leave the walk inactive, and the first step returns -1.
    active_ = n_ > 0;
    pending_ = false;
  }
  // One step: 0 while steps remain, 1 at the last, -1 when inactive.
  int step(int* a, int* b) {
    if (!active_) {
      report(a, b);
      return -1;
    }
    ++steps_;
    major_ += dir_;
    // A tie (error 0) moves the minor axis when walking up but not when walking down, so both
    // directions pass the same points. From 0,0 to 4,2 the walk gives 1,1, 2,1, 3,2, 4,2, and from
    // 4,2 back it gives 3,2, 2,1, 1,1, 0,0.
    if ((dir_ > 0 && e_ < 0) || (dir_ < 0 && e_ <= 0)) {
      e_ += 2 * dminor_;
    } else {
      minor_ += minor_step_;
      e_ += 2 * (dminor_ - dmajor_);
    }
    report(a, b);
    if (steps_ < n_) return 0;
    active_ = false;
    return 1;
  }
  // Staircase: the corner at each change of the minor coordinate.
  int staircase(int* a, int* b) {
    // The corner went out in the previous call; now the point the walk really reached follows.
    // From 0,0 to 4,2 the calls report 1,0, 1,1, 3,1, 3,2, 4,2.
    if (pending_) {
      pending_ = false;
      report(a, b);
      return steps_ >= n_ ? 1 : 0;
    }
    if (!active_) {
      report(a, b);
      return -1;
    }
    const int old_minor = minor_;
    int r = 0;
    while (r == 0 && minor_ == old_minor) r = step(a, b);
    if (minor_ == old_minor) {
      report(a, b);
      return 1;
    }
    const int new_minor = minor_;
    // The old minor value is put back just for the report, which gives the corner: major already
    // moved, minor not yet.
    minor_ = old_minor;
    report(a, b);
    minor_ = new_minor;
    pending_ = true;
    return 0;
  }
  int minor() const { return minor_; }
  int major() const { return major_; }

 private:
  void report(int* a, int* b) const {
    if (swapped_) {
      *a = minor_, *b = major_;
    } else {
      *a = major_, *b = minor_;
    }
  }
  int major_ = 0, minor_ = 0, n_ = 0, dmajor_ = 0, dminor_ = 0, dir_ = 1, minor_step_ = 1, e_ = 0;
  int steps_ = 0;
  bool active_ = false, swapped_ = false, pending_ = false;
};

// Two walks that share the dominant axis. io is asked within the walk,
// which may take many steps between the points it reports.
class GridLine3D {
 public:
  void start(const int from[3], const int to[3], bool split_both, RewriteStreams* io) {
    split_both_ = split_both;
    io_ = io;
    const int d[3] = {std::abs(to[0] - from[0]), std::abs(to[1] - from[1]), std::abs(to[2] - from[2])};
    if (d[0] >= d[1] && d[0] >= d[2]) dom_ = 0;
    else if (d[1] > d[0] && d[1] > d[2]) dom_ = 1;
    else dom_ = 2;
    if (dom_ == 0) mid_ = d[1] > d[2] ? 1 : 2;
    else if (dom_ == 1) mid_ = d[0] > d[2] ? 0 : 2;
    else mid_ = d[0] >= d[1] ? 0 : 1;
    // The three axis indexes add up to 3, so the remaining one follows from the other two.
    least_ = 3 - dom_ - mid_;
    total_ = d[dom_];
    // The dominant span is at least as long as the others, so neither walk swaps its axes. Each
    // step moves the dominant coordinate by one in both, which keeps them in step.
    a_.start(from[dom_], from[mid_], to[dom_], to[mid_]);
    b_.start(from[dom_], from[least_], to[dom_], to[least_]);
    for (int i = 0; i < 3; ++i) cur_[i] = from[i];
    steps_ = 0;
    pending_mid_ = pending_least_ = false;
    // A move that stays on its grid point ends before it starts, so the caller writes no GOTO for
    // it.
    ended_ = total_ == 0;
  }
  // The next reported point; 0 while more follow, 1 at the end, -1 when the
  // walk had ended.
  int next(int out[3]) {
    if (pending_mid_ || pending_least_) return flush_pending(out);
    if (ended_) {
      copy(out);
      return -1;
    }
    // The values before the walk are kept to build the corner point: the dominant axis arrives
    // first and the split axes follow. Without split_both the middle axis moves together with the
    // dominant one, so a move from 0,0,0 to 4,2,0 yields a single point, its end.
    const int old_mid = cur_[mid_], old_least = cur_[least_];
    int r = 0;
    for (;;) {
      if (!io_->keep_walking()) {
        copy(out);
        ended_ = true;
        return -1;
      }
      r = plain_step();
      if (cur_[least_] != old_least || (split_both_ && cur_[mid_] != old_mid) || r != 0) break;
    }
    const bool least_changed = cur_[least_] != old_least;
    const bool mid_changed = split_both_ && cur_[mid_] != old_mid;
    if (!least_changed && !mid_changed) {
      copy(out);
      ended_ = true;
      return 1;
    }
    copy(out);
    if (least_changed) out[least_] = old_least, pending_least_ = true;
    if (mid_changed) out[mid_] = old_mid, pending_mid_ = true;
    old_least_ = old_least;
    // The end is only noted here; the pending points still go out, and flush_pending returns 1
    // with the last of them.
    if (r != 0) ended_ = true;
    return 0;
  }

 private:
  int plain_step() {
    int a, m, b, l;
    a_.step(&a, &m);
    const int r = b_.step(&b, &l);
    cur_[dom_] = a, cur_[mid_] = m, cur_[least_] = l;
    ++steps_;
    return steps_ >= total_ ? 1 : r < 0 ? 1 : 0;
  }
  int flush_pending(int out[3]) {
    copy(out);
    if (pending_mid_ && pending_least_) {
      // cur_ already holds the new value of the least axis, so the saved one stands in until the
      // middle axis has moved.
      out[least_] = old_least_;  // the middle axis moves first, the least one after
      pending_mid_ = false;
      return 0;
    }
    pending_mid_ = pending_least_ = false;
    return ended_ ? 1 : 0;
  }
  void copy(int out[3]) const {
    for (int i = 0; i < 3; ++i) out[i] = cur_[i];
  }
  GridLine2D a_, b_;
  RewriteStreams* io_ = nullptr;
  int dom_ = 0, mid_ = 1, least_ = 2, total_ = 0, steps_ = 0, old_least_ = 0;
  int cur_[3] = {0, 0, 0};
  bool split_both_ = false, pending_mid_ = false, pending_least_ = false, ended_ = true;
};

// The nearest grid index of v; false when it lies beyond the indices the
// walks take (2^28 steps either way, so that their differences and error
// terms stay ints: a point so far out, or a step so fine, has no index).
bool grid(double v, double h, int* index) {
  const double q = v / h;
  // The negated comparison also refuses a quotient that is not a number. Halves round upward: 2.5
  // gives 3 and -2.5 gives -2.
  if (!(std::fabs(q) < 268435456.0)) return false;
  const double f = std::floor(q);
  *index = static_cast<int>(f) + (q - f >= 0.5 ? 1 : 0);
  return true;
}

// The order matters: the caller tests the position counted from 1, so 1 is FROM, 2 GOTO, 4 RDISCR
// and 5 to 10 the arcs.
const char* const kTable25D[] = {"FROM/",          "GOTO/",           "FEDRAT/",        "RDISCR/",
                                 "ARCSLP/XY,CLW,", "ARCSLP/XY,CCLW,", "ARCSLP/YZ,CLW,", "ARCSLP/YZ,CCLW,",
                                 "ARCSLP/ZX,CLW,", "ARCSLP/ZX,CCLW,"};

}  // namespace

// Copies every statement but GOTO and replaces each GOTO by a walk over a grid of the given step.
// Modes 0 and 1 keep the least-moving axis apart from the other two, mode 1 also splits moves that
// change Z together with X or Y, and mode 2 moves one axis at a time. Any return before finish()
// leaves the target file as it was.
int Apt25DPostprocess(const char* input, const char* output, int mode, double step) {
  // Written as a negation so that a step that is not a number is refused too.
  if (!(step > 0) || !std::isfinite(step)) return kRewriteBadStep;
  RewriteStreams io(input, output, 603);
  if (!io.ok()) return kRewriteIoError;
  char head[96];
  if (mode == 0 && !io.write("REMARK/  2.5D обработка \n")) return kRewriteIoError;
  if (mode == 1 && !io.write("REMARK/  2D обработка (XY) \n")) return kRewriteIoError;
  std::snprintf(head, sizeof head, "REMARK/  Точность = %lg \n", step);
  if (!io.write(head)) return kRewriteIoError;
  io.open_progress();

  double h = step;
  double pos[3] = {0, 0, 0};
  int last[3] = {0, 0, 0};
  auto write_pos = [&] { io.write(fmt("GOTO/%lg,%lg,%lg\n", pos[0], pos[1], pos[2])); };
  std::string line;
  while (io.next(&line)) {
    int kind = 0;
    const char* rest = MatchAptStatement(kTable25D, 10, line.c_str(), &kind);
    if (kind != 2) {
      io.write(line);
      double v[6];
      // An arc's end point comes first after its keyword, as in FROM, so both set the position the
      // next GOTO starts from. With fewer than three numbers the position stays.
      if (kind == 1 || kind >= 5) {
        if (scan_numbers(rest, v, 3) == 3) pos[0] = v[0], pos[1] = v[1], pos[2] = v[2];
      } else if (kind == 4 && scan_numbers(rest, v, 1) == 1) {
        if (v[0] > 0 && std::isfinite(v[0])) h = v[0];  // a step that is not positive is refused
      }
      continue;
    }
    // Preset with the current position, so coordinates a GOTO leaves out keep their values:
    // "GOTO/5" from 1,2,3 goes to 5,2,3.
    double v[6] = {pos[0], pos[1], pos[2], 0, 0, 0};
    scan_numbers(rest, v, 6);
    int from[3], to[3];
    for (int i = 0; i < 3; ++i)
      if (!grid(pos[i], h, &from[i]) || !grid(v[i], h, &to[i])) return kRewriteOutOfRange;
    GridLine3D walk;
    walk.start(from, to, mode == 2, &io);
    for (;;) {
      int p[3];
      const int r = walk.next(p);
      // Also reached when the progress bar was cancelled within the walk; the next read then fails
      // and the loop over the lines ends.
      if (r < 0) break;
      if (mode == 1 && p[2] != last[2] && (p[0] != last[0] || p[1] != last[1])) {
        // Staircase: X or Y first at the old height, then Z alone.
        const bool along_x = std::abs(last[0] - p[0]) >= 1;
        const int axis = along_x ? 0 : 1;
        const int a0 = static_cast<int>(std::trunc(pos[axis] / h)), a1 = p[axis];
        const int zc = static_cast<int>(std::trunc(pos[2] / h));
        GridLine2D stair;
        stair.start(a0, zc, a1, p[2]);
        for (;;) {
          int a, c;
          const int sr = stair.staircase(&a, &c);
          if (sr < 0 || !io.keep_walking()) break;
          const double old_xy = pos[axis], old_z = pos[2];
          pos[axis] = a * h;
          last[axis] = a;
          // A grid coordinate changes by whole steps, so 0.9 of a step tells a real move from
          // rounding noise. The X or Y move is written before Z is updated, which makes each GOTO
          // move one axis only.
          if (std::fabs(pos[axis] - old_xy) > 0.9 * h) write_pos();
          pos[2] = c * h;
          last[2] = p[2];
          if (std::fabs(pos[2] - old_z) > 0.9 * h) write_pos();
          if (sr != 0) break;
        }
        if (r != 0) break;
        continue;
      }
      for (int i = 0; i < 3; ++i) pos[i] = p[i] * h, last[i] = p[i];
      write_pos();
      if (r != 0) break;
    }
  }
  if (io.cancelled()) return kRewriteCancelled;
  return io.finish() ? kRewriteDone : kRewriteIoError;
}

// ---- approximation ----

namespace {

// The access by index lets the arc code work in any plane without naming its axes.
struct P3 {
  double x = 0, y = 0, z = 0;
  double c(int i) const { return i == 0 ? x : i == 1 ? y : z; }
};

// Plane coordinates: shape 1 XY (w z), 2 YZ (w x), 3 ZX (w y).
void plane_of(int shape, int* u, int* v, int* w) {
  // The pairs run cyclically, so u, v and w form a right-handed system in each plane and the
  // turning direction keeps one meaning.
  if (shape == 1) *u = 0, *v = 1, *w = 2;
  else if (shape == 2) *u = 1, *v = 2, *w = 0;
  else *u = 2, *v = 0, *w = 1;
}

// Grows a run of points as long as one line or arc fits it. The caller adds a point and calls
// fit(); on 0 the shape and end of the last successful fit are still held, so flush() writes the
// run without the new point. The next run starts at the end just written, and the caller must add
// the refused point again.
class Approximation {
 public:
  Approximation(int kind, double t, double ra, double rb)
      : kind_(kind), t_(t), rmin_(std::min(ra, rb)), rmax_(std::max(ra, rb)) {}

  void clear() {
    points_.clear();
    shape_ = -1;
  }
  void add(const P3& p) {
    if (!points_.empty()) {
      const P3& q = points_.back();
      // A repeated point would only add a segment of no length, so it is left out.
      if (std::fabs(p.x - q.x) + std::fabs(p.y - q.y) + std::fabs(p.z - q.z) < kEps) return;
    }
    points_.push_back(p);
  }
  // 1 while some shape still fits the buffered run.
  int fit() {
    const size_t c = points_.size();
    if (c < 2) {
      shape_ = -1;
      return 1;
    }
    if (c == 2) {
      shape_ = 0;
      end_ = points_[1];
      // Two points start a new run and decide which shapes may be tried: the line for each kind,
      // XY arcs for kinds 0 to 3, YZ and ZX arcs for 2 and 3. A shape that fails later stays off
      // until the next run.
      on_[0] = true;
      on_[1] = kind_ <= 3;                    // XY
      on_[2] = on_[3] = kind_ == 2 || kind_ == 3;  // YZ, ZX
      return 1;
    }
    const P3& F = points_.front();
    const P3& M = points_[c / 2];
    const P3& L = points_.back();
    bool any = false;
    if (on_[0]) {
      if (fits_line(F, L)) {
        shape_ = 0, end_ = L, any = true;
      } else {
        on_[0] = false;
      }
    }
    // The last shape that fits wins, so XY goes before ZX, ZX before YZ, and any arc before the
    // line.
    for (int shape : {2, 3, 1}) {
      if (!on_[shape]) continue;
      int u, v, w;
      plane_of(shape, &u, &v, &w);
      double cu, cv, r;
      int dir;
      if (CircleThrough3Points(F.c(u), F.c(v), M.c(u), M.c(v), L.c(u), L.c(v), &cu, &cv, &r, &dir) &&
          r < rmax_ && r > rmin_ && fits_arc(shape, F, L, cu, cv, r, dir)) {
        shape_ = shape, any = true;
        cu_ = cu, cv_ = cv, r_ = r, dir_ = dir;
        end_ = L;
        // Circular kinds keep the arc flat: its end takes the start's height over the plane, and
        // the next run begins from that adjusted point.
        if (kind_ == 0 || kind_ == 3) {
          double e[3] = {L.x, L.y, L.z};
          e[w] = F.c(w);
          end_ = P3{e[0], e[1], e[2]};
        }
      } else {
        on_[shape] = false;
      }
    }
    return any ? 1 : 0;
  }
  // Writes the fitted run; 0 when nothing was fitted.
  int flush(RewriteStreams& io) {
    if (shape_ < 0) return 0;
    size_t c = points_.size();
    // Three points lie on a circle whenever they are not collinear, so they prove no arc and are
    // written as two GOTOs. With four buffered points, an end equal to the third means the fourth
    // was the refused one.
    if (c == 4) {
      const P3& q = points_[2];
      if (std::fabs(q.x - end_.x) < kEps && std::fabs(q.y - end_.y) < kEps && std::fabs(q.z - end_.z) < kEps) c = 3;
    }
    if (shape_ == 0) {
      io.write(fmt("GOTO/%#.4f,%#.4f,%#.4f\n", end_.x, end_.y, end_.z));
    } else if (c == 3) {
      for (int i = 1; i <= 2; ++i) io.write(fmt("GOTO/%#.4f,%#.4f,%#.4f\n", points_[i].x, points_[i].y, points_[i].z));
    } else {
      static const char* const kPlane[] = {"", "ARCSLP/XY,", "ARCSLP/YZ,", "ARCSLP/ZX,"};
      char buf[200];
      // A positive direction adds the "C" that makes CLW into CCLW. The end point comes first,
      // then the centre in plane coordinates and the radius.
      std::snprintf(buf, sizeof buf, "%s%sCLW,%#.4f,%#.4f,%#.4f,%#.7f,%#.7f,%#.7f\n", kPlane[shape_],
                    dir_ > 0 ? "C" : "", end_.x, end_.y, end_.z, cu_, cv_, r_);
      io.write(buf);
    }
    const P3 p = end_;
    clear();
    add(p);
    return 1;
  }

 private:
  // Each point must lie within the tolerance of the segment from F to L. The cross product divided
  // by the length gives the distance from the line: with L 10 along X, a point at 5,0.02,0 gives
  // 0.2 / 10 = 0.02 and fails a tolerance of 0.01.
  bool fits_line(const P3& F, const P3& L) const {
    const double d[3] = {L.x - F.x, L.y - F.y, L.z - F.z};
    const double dl = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (dl < kEps) return false;
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
      const P3& p = points_[i];
      const double v[3] = {p.x - F.x, p.y - F.y, p.z - F.z};
      const double vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      const double dot = d[0] * v[0] + d[1] * v[1] + d[2] * v[2];
      // A point behind the start is measured by its distance from the start, not from the line.
      if (dot < 0) {
        if (vl > t_) return false;
        continue;
      }
      const double cx = d[1] * v[2] - d[2] * v[1], cy = d[2] * v[0] - d[0] * v[2], cz = d[0] * v[1] - d[1] * v[0];
      if (std::sqrt(cx * cx + cy * cy + cz * cz) / dl > t_ || vl > dl + t_) return false;
    }
    return true;
  }
  bool fits_arc(int shape, const P3& F, const P3& L, double cu, double cv, double r, int s) const {
    int u, v, w;
    plane_of(shape, &u, &v, &w);
    const bool circular = kind_ == 0 || kind_ == 3 || (shape != 1 && kind_ == 1);
    if (circular && std::fabs(F.c(w) - L.c(w)) > t_) return false;
    const double a0 = std::atan2(F.c(v) - cv, F.c(u) - cu);
    // Unwraps an angle so that it grows from the start for a positive direction and falls for a
    // negative one: from 170 degrees to -170 degrees counter-clockwise becomes 190, a sweep of 20.
    auto adjust = [&](double a) {
      if (s > 0 && a < a0) a += 2 * kPi;
      if (s < 0 && a > a0) a -= 2 * kPi;
      return a;
    };
    const double a1 = adjust(std::atan2(L.c(v) - cv, L.c(u) - cu));
    // Arcs of more than half a turn are refused.
    if (std::fabs(a1 - a0) > kPi) return false;
    const double du = L.c(u) - F.c(u), dv = L.c(v) - F.c(v), dw = L.c(w) - F.c(w);
    for (size_t i = 1; i < points_.size(); ++i) {
      const P3& p = points_[i];
      const P3& q = points_[i - 1];
      if (std::fabs(std::hypot(cu - p.c(u), cv - p.c(v)) - r) > t_) return false;
      // Beyond the tolerance around the start, a point must lie on the side of the chord F-L to
      // which the arc bulges.
      if (std::hypot(p.c(u) - F.c(u), p.c(v) - F.c(v)) > t_ &&
          ((p.c(u) - F.c(u)) * dv - (p.c(v) - F.c(v)) * du) * s < -kEps)
        return false;
      // The straight piece between neighbouring points must stay near the arc as well. The
      // centre's foot has to fall on the piece, and its distance from the piece may differ from
      // the radius by the tolerance: with radius 50 and tolerance 0.01 a piece of length 1 sags
      // 0.0025 and passes, one of length 4 sags 0.04 and fails.
      const double eu = q.c(u) - p.c(u), ev = q.c(v) - p.c(v);
      const double len = std::hypot(eu, ev);
      if (len > t_) {
        const double proj = (cu - p.c(u)) * eu + (cv - p.c(v)) * ev;
        if (!(proj > 0 && proj <= len * len)) return false;
        const double dist = std::fabs(eu * (cv - p.c(v)) - ev * (cu - p.c(u))) / len;
        if (std::fabs(dist - r) > t_) return false;
      }
      // On a helix the height must grow in proportion to the angle: rising 2 over 90 degrees, a
      // point at 45 degrees is expected at 1.
      if (std::fabs(a1 - a0) > kEps && std::fabs(dw) > t_) {
        const double ap = adjust(std::atan2(p.c(v) - cv, p.c(u) - cu));
        if (std::fabs(p.c(w) - (F.c(w) + (ap - a0) * dw / (a1 - a0))) > t_) return false;
      }
    }
    return true;
  }

  int kind_;
  double t_, rmin_, rmax_;
  std::vector<P3> points_;
  int shape_ = -1;
  P3 end_;
  double cu_ = 0, cv_ = 0, r_ = 0;
  int dir_ = 1;
  // Shapes still possible for the run: 0 the line, 1 XY, 2 YZ, 3 ZX.
  bool on_[4] = {false, false, false, false};
};

const char* const kTableApprox[] = {"FROM/", "GOTO/", "FEDRAT/", "RDISCR/", "CUTTER/"};

}  // namespace

// Feeds plain GOTO points to the fitter and copies other statements between the runs. kind 0 is
// circular and 1 helical in XY, 2 helical and 3 circular in the three planes, 4 lines only; the
// radii bound the arcs and may come in either order.
int AptApproximate(const char* input, const char* output, int kind, double accuracy, double radius_a,
                   double radius_b) {
  if (!(accuracy > 0) || !std::isfinite(accuracy) || kind < 0 || kind > 4) return kRewriteBadStep;
  RewriteStreams io(input, output, 604);
  if (!io.ok()) return kRewriteIoError;
  static const char* const kSecond[] = {"REMARK/  Круговая (XY) \n", "REMARK/  Винтовая (XY) \n",
                                        "REMARK/  Винтовая  \n", "REMARK/  Круговая  \n", nullptr};
  if (!io.write(kind == 4 ? "REMARK/  Линейная аппроксимация  \n" : "REMARK/  Винтовая(круговая) аппроксимация \n"))
    return kRewriteIoError;
  if (kSecond[kind] && !io.write(kSecond[kind])) return kRewriteIoError;
  char head[96];
  std::snprintf(head, sizeof head, "REMARK/  Точность = %lg \n", accuracy);
  if (!io.write(head)) return kRewriteIoError;
  io.open_progress();

  Approximation fit(kind, accuracy, radius_a, radius_b);
  // The first plain GOTO of the file and the first after each CUTTER is written as it stands, and
  // it also joins the run.
  bool copy_next = true;
  std::string line;
  while (io.next(&line)) {
    int k = 0;
    const char* rest = MatchAptStatement(kTableApprox, 5, line.c_str(), &k);
    double v[6];
    if (k != 2) {
      // The buffered run goes out first, so a feed or tool statement keeps its place between the
      // moves.
      fit.flush(io);
      io.write(line);
      if (k == 5) copy_next = true;
      if (k == 1) {
        // FROM sets a new position, so the next run must start there and not at the end of the
        // last one.
        fit.clear();
        if (scan_numbers(rest, v, 6) >= 3) fit.add(P3{v[0], v[1], v[2]});
      }
      continue;
    }
    const int n = scan_numbers(rest, v, 6);
    // A GOTO with more than three numbers carries more than a point and is copied, after the run
    // before it.
    if (n > 3) {
      fit.flush(io);
      io.write(line);
      continue;
    }
    if (n < 3) continue;
    if (copy_next) {
      io.write(line);
      copy_next = false;
    }
    const P3 p{v[0], v[1], v[2]};
    fit.add(p);
    // The new point broke the run: the run is written up to the point before, and this point opens
    // the next one, where two points fit as a line again.
    if (!fit.fit() && fit.flush(io)) {
      fit.add(p);
      fit.fit();
    }
  }
  if (io.cancelled()) return kRewriteCancelled;
  // The last run is still buffered when the input ends.
  fit.flush(io);
  return io.finish() ? kRewriteDone : kRewriteIoError;
}

}  // namespace uvpost
