// The sequencing of lathe roughing passes: the next group start picked by
// where its ends lie and whether they can be reached, the moves to it, the
// passes of the group cut one level after the other with the links the
// options ask for, and the stretches along the part profile.
//
// Every positioning move is checked against the material still standing
// (the bands of the passes cut so far, the part profile); where a link the
// options ask for would run through it, the tool leaves the pass the way a
// lone pass is left and comes down again from the traverse level.
#include <algorithm>
#include <cmath>

#include "base/command_queries.h"
#include "lathe_rough_order.h"
#include "lib2d/machining/lathe_rough_passes.h"

namespace zor2d::lathe_rough {
namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kCoincide = 0.001, kShortPass = 0.0004;
constexpr double kPi = 3.14159265358979323846;

bool GroupStart(const Segment& s) { return s.group > 0 && !s.cut && (s.position == 1 || s.position == -1); }

// The sweep from the arc edge's start to the point, in the arc's sense.
double ArcSweep(const Edge& e, double x, double y) {
  double d = std::atan2(y - e.cy, x - e.cx) - std::atan2(e.y0 - e.cy, e.x0 - e.cx);
  if (e.dir < 0) d = -d;
  while (d < 0) d += 2 * kPi;
  while (d >= 2 * kPi) d -= 2 * kPi;
  return d;
}

}  // namespace

PassSequencer::PassSequencer(Zone& zone, std::vector<Segment>& segments, const PassOptions& options,
                             RoughPath& path)
    : zone_(zone), segs_(segments), opt_(options), path_(path), startSide_(options.along < 0 ? kRight : kLeft) {
  for (size_t i = 0; i < zone.edges.size(); ++i)
    if (zone.edges[i].contour == kPartContour) partEdges_.push_back(static_cast<int>(i));
  // The segments come level by level.
  levelFirst_.assign(zone.levels.size() + 1, segments.size());
  for (size_t i = segments.size(); i-- > 0;) levelFirst_[static_cast<size_t>(segments[i].level)] = i;
  for (size_t k = zone.levels.size(); k-- > 0;) levelFirst_[k] = std::min(levelFirst_[k], levelFirst_[k + 1]);
}

double PassSequencer::LevelBefore(const Segment& s) const { return zone_.levels[s.level - 1].y; }

// A pass is taken only once the material above it is gone: every segment
// of the level before that overlaps it has been cut.
bool PassSequencer::Accepted(const Segment& s) const {
  if (s.level <= 0) return false;
  if (s.level == 1) return true;
  bool any = false;
  const size_t k = static_cast<size_t>(s.level - 1);
  for (size_t i = levelFirst_[k]; i < levelFirst_[k + 1]; ++i) {
    const Segment& t = segs_[i];
    const bool overlaps = t.end[kRight].x > s.end[kLeft].x && t.end[kLeft].x < s.end[kRight].x;
    if (overlaps && !t.cut) return false;
    any = any || t.cut;
  }
  return any;
}

bool PassSequencer::ColumnClear(const Segment& s, double x) const {
  if (ColumnMeetsPart(zone_, x, s.y, opt_.clearance)) return false;
  for (int j = 1; j < s.level; ++j) {
    const Level& l = zone_.levels[static_cast<size_t>(j)];
    if (!InsideAt(l, x)) continue;
    bool cut = false;
    for (const Piece& p : l.pieces) cut = cut || (p.cut && x >= p.xa - 1e-9 && x <= p.xb + 1e-9);
    if (!cut) return false;
  }
  return true;
}

// Whether a positioning move from a to b keeps off the part and runs only
// outside the zone or through the bands of passes already cut. Each piece
// of the move between two level lines lies in one band, where the cut
// material is a rectangle: its two ends inside the rectangle suffice.
bool PassSequencer::MoveClear(double ax, double ay, double bx, double by) const {
  if (SegmentMeetsContour(zone_, kPartContour, ax, ay, bx, by)) return false;
  const size_t n = zone_.levels.size();
  if (n == 0 || zone_.step <= 0) return false;
  const double y0 = zone_.levels[0].y, h = zone_.h;
  std::vector<double> ts{0.0, 1.0};
  for (size_t j = 1; j < n; ++j) {
    const double y = zone_.levels[j].y;
    if ((y - ay) * (y - by) < 0) ts.push_back((y - ay) / (by - ay));
  }
  std::sort(ts.begin(), ts.end());
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    const double p0x = ax + ts[i] * (bx - ax), p0y = ay + ts[i] * (by - ay);
    const double p1x = ax + ts[i + 1] * (bx - ax), p1y = ay + ts[i + 1] * (by - ay);
    const double mx = (p0x + p1x) / 2, my = (p0y + p1y) / 2;
    const double depth = (y0 - my) * h;  // how far below the first level
    if (depth <= 0) continue;            // the sliver above the first level
    // A piece on a level line borders the bands on both sides of it.
    const double band = depth / zone_.step;
    const size_t j = static_cast<size_t>(std::ceil(band - 1e-6));
    const bool onLine = std::fabs(band - std::round(band)) < 1e-6;
    bool clear = false;
    for (size_t b = j; b <= j + (onLine ? 1 : 0); ++b) {
      if (b < 1 || b >= n) continue;
      for (const Piece& p : zone_.levels[b].pieces)
        clear = clear || (p.cut && std::min(p0x, p1x) >= p.xa - 1e-9 && std::max(p0x, p1x) <= p.xb + 1e-9);
    }
    if (!clear) clear = !SegmentMeetsContour(zone_, 0, p0x, p0y, p1x, p1y) && !ZoneContains(zone_, mx, my);
    if (!clear) return false;
  }
  return true;
}

bool PassSequencer::CutKeepsAllowance(double ax, double ay, double bx, double by) const {
  return SegmentPartDistance(zone_, ax, ay, bx, by) >= opt_.allowance - 1e-6;
}

// Where an end can be reached from and left to. An end on the stock is
// reached down its column once the material above is gone. An end on the
// part profile (not in following mode 0) is reached from its lift-off
// point: back along the level by the rise over the tangent of the lift-off
// angle, at the level before plus the allowance.
PassSequencer::EndUse PassSequencer::Use(const Segment& s, int side) const {
  EndUse u;
  const SegmentEnd& e = s.end[side];
  if (e.contour == kStockContour) {
    u.usable = ColumnClear(s, e.x);
    return u;
  }
  if (opt_.followMode == 0 || (opt_.followMode == 3 && e.element < 0)) return u;
  const double yb = LevelBefore(s), rise = std::fabs(yb - s.y);
  const double t = std::tan(std::fabs(opt_.liftAngle) * kDegree);
  const double d = t < 1e-5 ? 1000 : rise / t;
  u.liftX = e.x + (side == kRight ? -d : d);
  u.liftY = yb + zone_.h * opt_.allowance;
  u.lift = true;
  if (u.liftX < s.end[kLeft].x - 1e-9 || u.liftX > s.end[kRight].x + 1e-9) return u;
  u.usable = ColumnClear(s, u.liftX) && MoveClear(u.liftX, u.liftY, e.x, yb) &&
             CutKeepsAllowance(e.x, yb, e.x, s.y);
  return u;
}

bool PassSequencer::Qualifies(const Segment& s, int side) const {
  return GroupStart(s) && s.end[side].contour == kStockContour && Accepted(s) && Use(s, side).usable;
}

// The first group start reached from the stock on the side; from the right
// the last such start of the same level.
int PassSequencer::FindFromStock(int side) const {
  int found = -1;
  for (size_t i = 0; i < segs_.size() && found < 0; ++i)
    if (Qualifies(segs_[i], side)) found = static_cast<int>(i);
  if (found < 0 || side != kRight) return found;
  for (size_t j = static_cast<size_t>(found) + 1; j < segs_.size() && segs_[j].level == segs_[found].level; ++j)
    if (Qualifies(segs_[j], side)) found = static_cast<int>(j);
  return found;
}

bool PassSequencer::FindOnPart(PassChoice* choice) const {
  const int s0 = startSide_, s1 = 1 - s0;
  int best = -1;
  double key = 0;
  for (size_t i = 0; i < segs_.size(); ++i) {
    const Segment& s = segs_[i];
    if (!GroupStart(s) || s.end[s0].contour != kPartContour) continue;
    if (opt_.endOption == 0 && s.end[s1].contour != kPartContour) continue;
    if (!Accepted(s)) continue;
    bool usable = Use(s, s0).usable;
    if (opt_.followMode == 3) usable = usable && s.end[s0].element >= 0;
    if (opt_.endOption == 0) usable = usable || Use(s, s1).usable;
    if (!usable) continue;
    const double k = opt_.along * s.end[s0].x;
    if (best < 0 || k < key) best = static_cast<int>(i), key = k;
  }
  if (best < 0) return false;
  const Segment& s = segs_[best];
  choice->segment = best, choice->side = s0;
  const bool follow = opt_.followMode == 3;
  if (s.end[s1].contour == kStockContour) {
    if (opt_.endOption == 1) choice->kase = follow ? 4 : 2;
    else choice->kase = 1, choice->side = s1;
  } else if (opt_.endOption == 1) {
    choice->kase = follow ? 5 : 3;
  } else {
    choice->kase = follow ? 7 : 6;
    if (!Use(s, s0).usable) choice->side = s1;
  }
  return true;
}

bool PassSequencer::SelectNextPass(PassChoice* choice) {
  const int other = 1 - startSide_;
  auto fromStock = [&](int side) {
    const int i = FindFromStock(side);
    if (i < 0) return false;
    choice->segment = i, choice->side = side;
    choice->kase = segs_[i].end[1 - side].contour == kPartContour ? 1 : 0;
    return true;
  };
  if (fromStock(startSide_)) return true;
  if (!(opt_.followMode != 0 && opt_.endOption == 1)) {
    if (opt_.endOption == 1) return false;
    if (fromStock(other)) return true;
  }
  return FindOnPart(choice);
}

// Down to a target from the traverse level, unless the tool is there.
void PassSequencer::Traverse(double x, double y) {
  const std::vector<PathMove>& m = path_.Moves();
  if (!m.empty()) {
    if (std::hypot(m.back().x - x, m.back().y - y) < kCoincide) return;
    if (m.size() >= 2 && m.back().code == kLatheMoveApproach &&
        std::hypot(m[m.size() - 2].x - x, m[m.size() - 2].y - y) < kCoincide) {
      path_.DropLast();
      return;
    }
  }
  path_.Add(path_.Last().x, opt_.clearance, kLatheMoveApproach);
  path_.Add(x, opt_.clearance, kLatheMoveTraverse);
  path_.Add(x, y, kLatheMoveApproach);
}

// Into the pass at an end: down from the level before (code 1); at an end
// on the part profile through the end's point on the level before, in
// following mode 3 along the profile from there.
int PassSequencer::Enter(const Segment& s, int side, int) {
  const SegmentEnd& e = s.end[side];
  const double yb = LevelBefore(s);
  if (e.contour == kPartContour) {
    path_.Add(e.x, yb, kLatheMoveApproach);
    if (opt_.followMode == 3) {
      int element = -1;
      double along = 0, px = 0, py = 0;
      if (!NearestOnContour(zone_, kPartContour, e.x, yb, &element, &along, &px, &py)) return kLatheRoughNoFollow;
      if (int r = FollowPartProfile(element, px, py, e.element, e.px, e.py)) return r;
    }
  }
  path_.Add(e.x, s.y, kLatheMoveEntry);
  return 0;
}

int PassSequencer::ApproachPass(const PassChoice& choice) {
  const Segment& s = segs_[static_cast<size_t>(choice.segment)];
  const SegmentEnd& e = s.end[choice.side];
  if (e.contour == kPartContour) {
    const EndUse u = Use(s, choice.side);
    Traverse(u.liftX, u.liftY);
  } else {
    Traverse(e.x, LevelBefore(s));
  }
  return Enter(s, choice.side, choice.kase);
}

// Out of a pass at its end: along the lift-off line at the part profile,
// else up the column when nothing stands above, else back the way the
// pass came; then up to the traverse level.
void PassSequencer::Leave(const Segment& s, int side, int from) {
  const SegmentEnd& e = s.end[side];
  const double yb = LevelBefore(s);
  if (e.contour == kPartContour && opt_.followMode != 0) {
    const EndUse u = Use(s, side);
    if (u.lift && MoveClear(e.x, s.y, u.liftX, u.liftY) && ColumnClear(s, u.liftX) &&
        !ColumnMeetsPart(zone_, u.liftX, u.liftY, opt_.clearance)) {
      path_.Add(u.liftX, u.liftY, kLatheMoveApproach);
      path_.Add(u.liftX, opt_.clearance, kLatheMoveApproach);
      return;
    }
  }
  if (!ColumnMeetsPart(zone_, e.x, s.y, yb) && ColumnClear(s, e.x)) {
    path_.Add(e.x, yb, kLatheMoveApproach);
    path_.Add(e.x, opt_.clearance, kLatheMoveApproach);
    return;
  }
  const double x0 = s.end[from].x;
  path_.Add(x0, s.y, kLatheMoveApproach);
  path_.Add(x0, opt_.clearance, kLatheMoveApproach);
}

// From the end of one pass of a group (the tool at `side`) to the start
// of the next; the side the next pass is cut from comes back.
int PassSequencer::Link(int from, int side, int to, int* nextSide) {
  const Segment& p = segs_[static_cast<size_t>(from)];
  const Segment& q = segs_[static_cast<size_t>(to)];
  const SegmentEnd& pe = p.end[side];
  const SegmentEnd& qe = q.end[side];
  if ((opt_.linkOption >= 2 || opt_.followMode == 3) && pe.contour == kPartContour &&
      qe.contour == kPartContour && pe.element >= 0 && qe.element >= 0) {
    if (int r = FollowPartProfile(pe.element, pe.px, pe.py, qe.element, qe.px, qe.py)) return r;
    path_.Add(qe.x, q.y, kLatheMoveEntry);
    *nextSide = side;
    return 0;
  }
  const int ns = *nextSide;
  const SegmentEnd& start = q.end[ns];
  if (opt_.linkOption == 0) {
    // Back along the pass just cut, then straight down into the next one.
    const double bx = p.end[ns].x;
    const bool back = ns == side || MoveClear(pe.x, p.y, bx, p.y);
    const bool down = start.contour == kPartContour ? CutKeepsAllowance(bx, p.y, start.x, q.y)
                                                    : MoveClear(bx, p.y, start.x, q.y);
    if (back && down) {
      path_.Add(bx, p.y, kLatheMoveApproach);
      path_.Add(start.x, q.y, start.contour == kPartContour ? kLatheMoveEntry : kLatheMoveApproach);
      return 0;
    }
  } else if (opt_.linkOption == 1) {
    const double ly = p.y + zone_.h * std::min(opt_.allowance, zone_.step / 2);
    if (MoveClear(pe.x, p.y, pe.x, ly)) path_.Add(pe.x, ly, kLatheMoveApproach);
  }
  Leave(p, side, 1 - side);
  PassChoice c;
  c.segment = to, c.side = ns, c.kase = start.contour == kPartContour ? 2 : 0;
  return ApproachPass(c);
}

void PassSequencer::MarkCut(Segment& s) {
  s.cut = true;
  zone_.levels[static_cast<size_t>(s.level)].pieces[static_cast<size_t>(s.piece)].cut = true;
}

int PassSequencer::Next(int segment) const {
  const Segment& s = segs_[static_cast<size_t>(segment)];
  if (s.position < 0) return -1;
  for (size_t j = static_cast<size_t>(segment) + 1; j < segs_.size(); ++j)
    if (segs_[j].group == s.group && segs_[j].position == s.position + 1) return static_cast<int>(j);
  for (size_t j = static_cast<size_t>(segment) + 1; j < segs_.size(); ++j)
    if (segs_[j].group == s.group && segs_[j].position == -(s.position + 1)) return static_cast<int>(j);
  return -1;
}

int PassSequencer::CutPassGroup(PassChoice choice) {
  int cur = choice.segment, side = choice.side;
  const int group = segs_[static_cast<size_t>(cur)].group;
  for (;;) {
    Segment& s = segs_[static_cast<size_t>(cur)];
    const int other = 1 - side;
    MarkCut(s);
    path_.Add(s.end[other].x, s.y, kLatheMoveCut);
    const int next = Next(cur);
    int nextSide = choice.kase == 6 || choice.kase == 7 ? other : side;
    const bool goOn = next >= 0 && std::fabs(s.end[kRight].x - s.end[kLeft].x) >= kShortPass &&
                      Accepted(segs_[static_cast<size_t>(next)]) &&
                      Use(segs_[static_cast<size_t>(next)], nextSide).usable;
    if (!goOn) {
      Leave(s, other, side);
      if (next >= 0) {
        // The passes left of the group make a group of their own, picked
        // again once they can be reached.
        int fresh = 0;
        for (const Segment& t : segs_) fresh = std::max(fresh, std::abs(t.group));
        ++fresh;
        for (int j = next, pos = 1; j >= 0; ++pos) {
          const int after = Next(j);
          Segment& t = segs_[static_cast<size_t>(j)];
          t.group = fresh, t.position = after >= 0 ? pos : -pos;
          j = after;
        }
      }
      break;
    }
    if (int r = Link(cur, other, next, &nextSide)) return r;
    cur = next, side = nextSide;
  }
  for (Segment& t : segs_)
    if (t.group == group && t.cut) t.group = -group;
  return 0;
}

int PassSequencer::FollowPartProfile(int fromElement, double fx, double fy, int toElement, double tx,
                                     double ty) {
  const int n = static_cast<int>(partEdges_.size());
  if (fromElement < 0 || toElement < 0 || fromElement >= n || toElement >= n) return kLatheRoughNoFollow;
  auto edge = [&](int i) -> const Edge& { return zone_.edges[static_cast<size_t>(partEdges_[static_cast<size_t>(i)])]; };
  auto to = [&](const Edge& e, double x, double y, bool forward) {
    if (e.kind == 2) path_.AddArc(x, y, e.cx, e.cy, e.r, forward ? e.dir : -e.dir, kLatheMoveEntry);
    else path_.Add(x, y, kLatheMoveEntry);
  };
  path_.Add(fx, fy, kLatheMoveCut);
  if (fromElement == toElement) {
    const Edge& e = edge(fromElement);
    const bool forward = e.kind != 2 || ArcSweep(e, tx, ty) >= ArcSweep(e, fx, fy);
    to(e, tx, ty, forward);
    return 0;
  }
  if (toElement > fromElement) {
    to(edge(fromElement), edge(fromElement).x1, edge(fromElement).y1, true);
    for (int i = fromElement + 1; i < toElement; ++i) to(edge(i), edge(i).x1, edge(i).y1, true);
    to(edge(toElement), tx, ty, true);
    return 0;
  }
  to(edge(fromElement), edge(fromElement).x0, edge(fromElement).y0, false);
  for (int i = fromElement - 1; i > toElement; --i) to(edge(i), edge(i).x0, edge(i).y0, false);
  to(edge(toElement), tx, ty, false);
  return 0;
}

int PassSequencer::Run() {
  PassChoice choice;
  while (SelectNextPass(&choice)) {
    if (zor_esc_hit()) return kLatheRoughCancelled;
    if (int r = ApproachPass(choice)) return r;
    if (int r = CutPassGroup(choice)) return r;
  }
  return 0;
}

}  // namespace zor2d::lathe_rough
