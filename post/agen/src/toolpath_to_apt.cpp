#include "toolpath_to_apt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "arc_statement.h"
#include "safe_moves.h"
#include "toolpath/toolpath_files.h"
#include "toolpath_records.h"
#include "uvpost/technology_settings.h"
#include "uvpost/toolpath_technology.h"

namespace agen {
namespace {

struct File {
  std::FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

std::string at_line(const char* what, int line) { return std::string(what) + " (строка " + std::to_string(line) + ")"; }

// A 2D toolpath codes its heights (1000, 600, 500 above the work, 0 the
// working level): no tool axis, no feed index of the 3D moves, no 4-axis
// tool line.
bool has_coded_heights(std::FILE* f, int line, int tool_integer) {
  if (tool_integer == -1) return false;
  const long at = std::ftell(f);
  RecordReader reader(f, line);
  PathRecord r;
  bool coded = true;
  while (coded && reader.next(&r) == RecordReader::kRecord)
    coded = !(r.code == 1 || r.code == kAxisMarker || (r.code == 0 && r.feed >= 4));
  std::fseek(f, at, SEEK_SET);
  return coded;
}

// Cycle values below this were never given (the operation list marks
// them -1000001).
constexpr double kNoCycleValues = -1000000.0;

void cycle_statement(int code, const std::array<double, 50>& p, std::string* out) {
  if (code == 700) {
    *out += "CYCLE/ OFF\n";
    return;
  }
  const int cycle = static_cast<int>(p[26]);
  std::string s = "CYCLE/ " + std::to_string(cycle <= 1 ? 81 : cycle);
  if (p[27] > kNoCycleValues)
    for (int k = 27; k <= 34; ++k) s += ", " + apt_number(p[k]);
  *out += s + "\n";
}

// The kind record of a toolpath's header (9 and 10: drilling).
constexpr int kKindRecord = 1005;

// Outside drilling the marks 700 to 708 are the cutter radius compensation
// of the moves after them (700 off, 705 and 707 the cutter left of the
// path, 706 and 708 right of it); the moves themselves stay the cutter's
// path as computed. They never start a drilling cycle: its holes would be
// drilled at every point of the cut.
void compensation_statement(int code, std::string* out) {
  switch (code) {
    case 700: *out += "CUTCOM/ OFF\n"; break;
    case 705:
    case 707: *out += "CUTCOM/ LEFT\n"; break;
    case 706:
    case 708: *out += "CUTCOM/ RIGHT\n"; break;
    default: break;
  }
}

// The drilling cycle of an operation: a cycle operation's own values when
// it has them, else the hole's bottom (the working height), the level the
// cycle starts from and returns to (the beginning height) and the plunge
// feed.
void drilling_cycle_statement(const uvpost::ProgOperation& op, std::string* out) {
  const auto& p = op.params;
  if (op.type == uvpost::OP_CYCL && p[27] > kNoCycleValues) {
    cycle_statement(701, p, out);
    return;
  }
  const int cycle = static_cast<int>(p[26]);
  *out += "CYCLE/ " + std::to_string(cycle <= 1 ? 81 : cycle) + ", " + apt_number(p[7]) + ", " + apt_number(p[6]) +
          ", " + apt_number(p[2]) + "\n";
}

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= uvpost::kTechnologyLengthLimit; }
bool usable(const Point3& p) { return usable(p.x) && usable(p.y) && usable(p.z); }

// The moves of one toolpath: straight moves, arcs through a middle point,
// arcs about the centre of an arc record, and the records around them; the
// moves that bring the tool over the toolpath's start and back up to the
// safe height at its end (safe_moves.h).
class PathWalk {
 public:
  PathWalk(ToolpathContext* ctx, bool coded, std::string* out) : ctx_(ctx), coded_(coded), out_(out) {}

  // false with the reason when the record cannot be taken.
  bool take(const PathRecord& r, std::string* why);
  // The toolpath ends: nothing may be left waiting for its end point.
  bool finish(std::string* why) const {
    if (!mid_pending_ && !arc_pending_) return true;
    *why = at_line("обрывается внутри дуги", arc_pending_ ? arc_line_ : mid_line_);
    return false;
  }
  // The end of the toolpath: as finish, a drilling cycle still on is
  // switched off, and the tool goes up to the safe height.
  bool close(std::string* why);

 private:
  bool take_point(const PathRecord& r, std::string* why);
  bool take_hole(const PathRecord& r, std::string* why);
  // A drilling toolpath's 900 comes before its holes: a cycle operation's,
  // and a 2D one's right after the header (the full scan of the operation
  // list takes a drilling toolpath for a 2D one); after moves, or in a 3D
  // toolpath, it ends a pass.
  bool drills() const {
    return ctx_->op->type == uvpost::OP_CYCL || (coded_ && ctx_->op->type == uvpost::OP_2D && !have_prev_);
  }
  bool take_arc_record(const PathRecord& r, std::string* why);
  Point3 place(const PathRecord& r) const;
  double feed_of(int index) const;
  bool feed_statement(double feed, int line, std::string* why);
  double safe() const { return ctx_->op->params[5]; }
  double begin() const { return ctx_->op->params[6]; }
  // The toolpath's first move starts over its start point: at the begin
  // height of a 2D toolpath (the lowest level a rapid move may reach), at
  // the safe height of a 3D one.
  void approach(const Point3& p);
  // A straight move of the toolpath at the feed of the index; a move that
  // only goes down runs at the plunge feed.
  bool straight(const Point3& p, int index, int line, std::string* why);
  // A rapid move of the toolpath. In a 2D toolpath a rapid move never
  // goes below the begin height: the rest of the way down is a plunge.
  bool rapid(const Point3& p, int index, int line, std::string* why);
  // Straight up from where the tool stands.
  bool rises(const Point3& p) const { return ctx_->at_known && SameSpot(ctx_->at, p) && p.z >= ctx_->at.z; }
  void moved_to(const Point3& p) {
    ctx_->at = p;
    ctx_->at_known = true;
  }

  ToolpathContext* ctx_;
  bool coded_;
  std::string* out_;
  bool started_ = false;
  bool have_prev_ = false, mid_pending_ = false, arc_pending_ = false;
  Point3 prev_, mid_;
  int mid_line_ = 0, arc_line_ = 0;
  double arc_r_ = 0, arc_cx_ = 0, arc_cy_ = 0;
  bool arc_clockwise_ = false;
  // Drilling: after the 900 of a cycle operation every point is a hole.
  bool holes_ = false, cycle_on_ = false;
  // The kind record names a drilling toolpath.
  bool drilling_ = false;
};

// A hole of the drilling cycle: the first brings the tool over it at the
// safe height and starts the cycle; each is then drilled from the cycle's
// start level, and the cycle takes the tool back up to the level it
// started from (the postprocessor writes the cycle so).
bool PathWalk::take_hole(const PathRecord& r, std::string* why) {
  if (r.code < 0) {
    *why = at_line("дуга среди точек сверления", r.line);
    return false;
  }
  const Point3 p = place(r);
  if (!usable(p)) {
    *why = at_line("точка не конечна или вне допустимого диапазона", r.line);
    return false;
  }
  const auto& v = ctx_->op->params;
  if (!cycle_on_) {
    started_ = true;
    if (ctx_->guarded) {
      RapidTo(ctx_, {p.x, p.y, v[5]}, safe(), out_);
    } else {
      if (!feed_statement(-1, r.line, why)) return false;
      *out_ += "GOTO/ " + point_text({p.x, p.y, v[5]}) + "\n";
    }
    drilling_cycle_statement(*ctx_->op, out_);
    cycle_on_ = true;
  }
  *out_ += "GOTO/ " + point_text({p.x, p.y, v[6]}) + "\n";
  prev_ = {p.x, p.y, v[6]};
  have_prev_ = true;
  moved_to({p.x, p.y, v[5]});
  return true;
}

bool PathWalk::close(std::string* why) {
  if (!finish(why)) return false;
  if (cycle_on_) {
    cycle_on_ = false;
    *out_ += "CYCLE/ OFF\n";
    if (!feed_statement(-1, 0, why)) return false;
    *out_ += "GOTO/ " + point_text({prev_.x, prev_.y, safe()}) + "\n";
    moved_to({prev_.x, prev_.y, safe()});
  }
  if (ctx_->guarded) RetractTo(ctx_, safe(), out_);
  return true;
}

// A point's height: the operation's height for a coded one.
Point3 PathWalk::place(const PathRecord& r) const {
  double z = r.z;
  if (coded_ && r.feed >= 0 && r.feed <= 2) {
    const auto& p = ctx_->op->params;
    z = uvpost::CodedHeight(z, p[5], p[6], p[7]);
  }
  return {r.x, r.y, z};
}

// The operation's feedrate of a feed index; -1 for rapid traverse.
double PathWalk::feed_of(int index) const {
  const auto& p = ctx_->op->params;
  switch (uvpost::FeedOfIndex(index)) {
    case uvpost::FeedUse::Rapid: return -1;
    case uvpost::FeedUse::Plunge: return p[2];
    case uvpost::FeedUse::Reduced: return p[3];
    default: return p[4];
  }
}

bool PathWalk::feed_statement(double feed, int line, std::string* why) {
  return FeedStatement(ctx_, feed, line, out_, why);
}

void PathWalk::approach(const Point3& p) {
  started_ = true;
  if (ctx_->guarded) RapidTo(ctx_, {p.x, p.y, std::max(p.z, coded_ ? begin() : safe())}, safe(), out_);
}

bool PathWalk::straight(const Point3& p, int index, int line, std::string* why) {
  if (!started_) approach(p);
  if (ctx_->at_known && SamePlace(ctx_->at, p)) return true;
  double feed = feed_of(index);
  if ((ctx_->guarded && IsPlunge(*ctx_, p)) || uvpost::FeedOfIndex(index) == uvpost::FeedUse::Plunge) {
    // Rapid traverse into the material is no plunge a machine may make.
    feed = ctx_->op->params[2];
    if (!(feed > 0)) {
      *why = at_line(("врезание: нужна подача " + apt_number(feed) + ", с которой перемещение невозможно").c_str(),
                     line);
      return false;
    }
  }
  if (!feed_statement(feed, line, why)) return false;
  *out_ += "GOTO/ " + point_text(p) + "\n";
  moved_to(p);
  return true;
}

bool PathWalk::rapid(const Point3& p, int index, int line, std::string* why) {
  if (!ctx_->guarded) {
    started_ = true;
  } else if (coded_ && p.z < begin() && !rises(p)) {
    if (!started_) approach(p);
    else RapidTo(ctx_, {p.x, p.y, begin()}, safe(), out_);
    return straight(p, index, line, why);
  } else if (coded_ || !started_) {
    started_ = true;
    RapidTo(ctx_, p, safe(), out_);
    return true;
  }
  if (!feed_statement(-1, line, why)) return false;
  *out_ += "GOTO/ " + point_text(p) + "\n";
  moved_to(p);
  return true;
}

bool PathWalk::take_point(const PathRecord& r, std::string* why) {
  const Point3 p = place(r);
  if (!usable(p)) {
    *why = at_line("точка не конечна или вне допустимого диапазона", r.line);
    return false;
  }
  if (r.code < 0) {
    if (mid_pending_ || arc_pending_) {
      *why = at_line("дуга с двумя промежуточными точками", r.line);
      return false;
    }
    mid_ = p;
    mid_pending_ = true;
    mid_line_ = r.line;
    return true;
  }
  // Arcs are cut at a feed; rapid traverse runs straight only.
  const double feed = feed_of(r.feed);
  const int arc_index = feed < 0 ? 1 : r.feed;
  if (arc_pending_) {
    arc_pending_ = false;
    if (!have_prev_) {
      *why = at_line("дуга без начальной точки", arc_line_);
      return false;
    }
    if (!feed_statement(feed_of(arc_index), r.line, why)) return false;
    if (!ArcAboutCentre(prev_, p, arc_cx_, arc_cy_, arc_r_, arc_clockwise_, out_)) {
      *why = at_line("концы дуги не лежат на её окружности", arc_line_);
      return false;
    }
    moved_to(p);
  } else if (mid_pending_) {
    mid_pending_ = false;
    // Points on one line are the straight moves they stand for.
    if (!have_prev_) {
      if (!straight(mid_, arc_index, r.line, why) || !straight(p, arc_index, r.line, why)) return false;
    } else {
      if (!feed_statement(feed_of(arc_index), r.line, why)) return false;
      if (!ArcThroughPoints(prev_, mid_, p, out_))
        *out_ += "GOTO/ " + point_text(mid_) + "\nGOTO/ " + point_text(p) + "\n";
      moved_to(p);
    }
  } else if (feed < 0 ? !rapid(p, r.feed, r.line, why) : !straight(p, r.feed, r.line, why)) {
    return false;
  }
  prev_ = p;
  have_prev_ = true;
  return true;
}

bool PathWalk::take_arc_record(const PathRecord& r, std::string* why) {
  int code = 0, sense = 0;
  if (std::sscanf(r.text.c_str(), "%d %lg %lg %lg %d", &code, &arc_r_, &arc_cx_, &arc_cy_, &sense) != 5 ||
      sense == 0) {
    *why = at_line("повреждена запись дуги", r.line);
    return false;
  }
  arc_cx_ += ctx_->dx, arc_cy_ += ctx_->dy;
  if (!usable(arc_r_) || !usable(arc_cx_) || !usable(arc_cy_)) {
    *why = at_line("центр или радиус дуги не конечны или вне допустимого диапазона", r.line);
    return false;
  }
  if (mid_pending_ || arc_pending_) {
    *why = at_line("дуга без конечной точки", mid_pending_ ? mid_line_ : arc_line_);
    return false;
  }
  // The contour engine's sense: +1 counter-clockwise, -1 clockwise.
  arc_clockwise_ = sense < 0;
  arc_pending_ = true;
  arc_line_ = r.line;
  return true;
}

bool PathWalk::take(const PathRecord& r, std::string* why) {
  if (r.code <= 1) return holes_ ? take_hole(r, why) : take_point(r, why);
  if (r.code == kArcRecord) return take_arc_record(r, why);
  if (r.code == kPassEnd) {
    // The holes of a drilling operation follow; in another toolpath the
    // next pass starts with a link move from where this one ended.
    holes_ = holes_ || drills();
    return finish(why);
  }
  if (r.code == kKindRecord) {
    int code = 0, kind = 0;
    drilling_ = std::sscanf(r.text.c_str(), "%d %d", &code, &kind) == 2 && (kind == 9 || kind == 10);
    return true;
  }
  if (r.code >= 700 && r.code <= 709) {
    if (holes_ || drilling_ || ctx_->op->type == uvpost::OP_CYCL) cycle_statement(r.code, ctx_->op->params, out_);
    else compensation_statement(r.code, out_);
    return true;
  }
  if (r.code < 100) {
    // Punch shapes and other blocks with lines of their own: not moves a
    // milling program can take.
    *why = at_line(("запись " + std::to_string(r.code) + " не является перемещением").c_str(), r.line);
    return false;
  }
  return true;  // state and header records
}

// The APT form: statements copied, its own FINI left out.
void copy_apt_form(std::FILE* f, std::string* out) {
  std::string line;
  while (ReadTextLine(f, &line)) {
    if (line.rfind("FINI", 0) == 0) break;
    if (!line.empty()) *out += line + "\n";
  }
}

// Records of the text form after the tool line, up to the end record.
bool copy_records(std::FILE* f, int line, ToolpathContext* ctx, bool coded, std::string* out, std::string* why) {
  RecordReader reader(f, line);
  PathWalk walk(ctx, coded, out);
  PathRecord r;
  for (;;) {
    const RecordReader::Status status = reader.next(&r);
    if (status == RecordReader::kEnd) break;
    if (status == RecordReader::kDamaged) {
      *why = at_line("повреждена запись", r.line);
      return false;
    }
    if (r.code == kPathEnd) break;
    if (r.code <= 1) r.x += ctx->dx, r.y += ctx->dy;
    if (!walk.take(r, why)) return false;
  }
  return walk.close(why);
}

}  // namespace

// A feed is rapid (-1) or above 0 and within the feed limit; anything else
// (0, another negative value, not finite) would leave the move at the feed
// before it or write a feed no machine has.
bool FeedStatement(ToolpathContext* ctx, double feed, int line, std::string* out, std::string* why) {
  if (feed != -1.0 && !(feed > 0 && feed <= uvpost::kTechnologyFeedLimit)) {
    *why = at_line(("нужна подача " + apt_number(feed) + ", с которой перемещение невозможно").c_str(), line);
    return false;
  }
  if (feed < 0) {
    *out += "RAPID\n";
    // RAPID holds for one move: the next feed is written again.
    ctx->last_feed = -1;
    return true;
  }
  if (feed == ctx->last_feed) return true;
  ctx->last_feed = feed;
  *out += "FEDRAT/ " + apt_number(feed) + "\n";
  return true;
}

bool AppendToolpath(const std::string& path, ToolpathContext* ctx, std::string* out, std::string* why) {
  File file{zor::toolpath::open_file(path.c_str(), "rb")};
  if (!file.f) {
    *why = "не открывается";
    return false;
  }
  const int first = std::fgetc(file.f);
  std::rewind(file.f);
  if (first == EOF) {
    *why = "пуста";
    return false;
  }
  if (first == 'R') {
    copy_apt_form(file.f, out);
    ctx->at_known = false;
    return true;
  }
  if (first != 'C' && !(first >= '0' && first <= '9') && first != ' ' && first != '-') {
    std::fclose(file.f);
    file.f = nullptr;
    ctx->at_known = false;
    return AppendBinaryToolpath(path, ctx, out, why);
  }
  std::string line;
  int line_number = 0;
  if (first == 'C') {
    if (!ReadTextLine(file.f, &line)) {
      *why = "пуста";
      return false;
    }
    ++line_number;
  }
  double d = 0, r = 0, l = 0;
  int k = 0;
  if (!ReadTextLine(file.f, &line) || std::sscanf(line.c_str(), " %lg %lg %lg %d", &d, &r, &l, &k) < 4) {
    *why = "нет строки инструмента";
    return false;
  }
  ++line_number;
  *out += "CUTTER/ " + apt_number(d) + ", " + apt_number(r) + "\n";
  const bool coded = has_coded_heights(file.f, line_number, k);
  return copy_records(file.f, line_number, ctx, coded, out, why);
}

}  // namespace agen
