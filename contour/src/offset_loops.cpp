// Loop and crossing removal of the level-by-level offset, and the finish of
// a level. The joined offsets of a level are cut at every crossing (with
// themselves and with each other); a stretch between two crossings either
// keeps the offset distance from the level's input or lies wholly nearer
// (a loop at a concave corner, or the overlap of two offsets). The stretches
// that keep it are joined end to end into the level's contours.
#include <algorithm>
#include <cmath>
#include <vector>

#include "contour/alloc.h"
#include "contour/area.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/contour_distance.h"
#include "contour/cross_list.h"
#include "contour/cut.h"
#include "contour/offset.h"
#include "contour/point_relations.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "offset_levels.h"

namespace {

// A stretch of a level contour between two cut positions.
struct Stretch {
  BCnt* contour;
  double s1, s2;      // positions; s2 < s1 runs over the start of a closed contour
  double sx, sy, ex, ey;
  bool openStart;     // starts at the start of an open contour
  bool openEnd;       // ends at the end of an open contour
  int state;          // 0 valid, 1 too near, 2 used or dropped
};

double Dist(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

bool BoxesOverlap(const BCnt* a, const BCnt* b) {
  return a->xmin <= b->xmax && b->xmin <= a->xmax && a->ymin <= b->ymax && b->ymin <= a->ymax;
}

// All crossings of the level's contours with themselves and each other.
int LevelCrossings(OffsetIRun& run, CrossNode** crossings) {
  for (BCnt* a = run.result; a; a = a->next) {
    for (BCnt* b = a; b; b = b->next) {
      if (!BoxesOverlap(a, b)) continue;
      SuppressProgressText();
      int st = CrossBCnts(a, b, crossings);
      ResumeProgressText();
      if (st) return st;
    }
  }
  return 0;
}

// The cut positions of contour c, ascending, closer ones merged.
std::vector<double> CutPositions(const BCnt* c, const CrossNode* crossings, double merge) {
  std::vector<double> pos;
  const double L = c->last->cumLength;
  for (const CrossNode* x = crossings; x; x = x->next) {
    if (x->contourA == c) pos.push_back(x->posA);
    if (x->contourB == c) pos.push_back(x->posB);
  }
  std::sort(pos.begin(), pos.end());
  std::vector<double> kept;
  for (double p : pos) {
    if (c->closed && (p < merge || p > L - merge)) p = 0;  // the start point itself
    if (!c->closed && (p < merge || p > L - merge)) continue;
    if (kept.empty() || p - kept.back() > merge) kept.push_back(p);
  }
  if (c->closed && kept.size() > 1 && kept.back() - kept.front() > L - merge) kept.pop_back();
  return kept;
}

// Distance of a stretch from the level's input below the limit: 1 too near,
// 0 keeps it, else the query's failure status (2 or 10).
int TooNear(const OffsetIRun& run, const Stretch& s, double limit) {
  auto near = [&](double a, double b) -> int {
    if (b - a <= 0) return 0;
    double d = limit;
    int st = PieceContoursDistance(s.contour, 0, a, b, run.input, &d);
    if (st) return st == 10 ? 10 : 2;
    return d < limit ? 1 : 0;
  };
  if (s.s1 <= s.s2) return near(s.s1, s.s2);
  int st = near(s.s1, s.contour->last->cumLength);
  return st ? st : near(0, s.s2);
}

// Cuts every contour into its stretches.
void CutStretches(OffsetIRun& run, const CrossNode* crossings, double merge,
                  std::vector<Stretch>& out) {
  for (BCnt* c = run.result; c; c = c->next) {
    const double L = c->last->cumLength;
    std::vector<double> pos = CutPositions(c, crossings, merge);
    auto add = [&](double a, double b, bool os, bool oe) {
      Stretch s{c, a, b, 0, 0, 0, 0, os, oe, 0};
      PointAtLength(c->first, a, &s.sx, &s.sy, nullptr);
      PointAtLength(c->first, b, &s.ex, &s.ey, nullptr);
      out.push_back(s);
    };
    if (pos.empty()) {
      add(0, L, !c->closed, !c->closed);
      continue;
    }
    if (!c->closed) {
      add(0, pos.front(), true, false);
      for (size_t i = 0; i + 1 < pos.size(); ++i) add(pos[i], pos[i + 1], false, false);
      add(pos.back(), L, false, true);
      continue;
    }
    for (size_t i = 0; i + 1 < pos.size(); ++i) add(pos[i], pos[i + 1], false, false);
    add(pos.back(), pos.front(), false, false);  // over the start point
  }
}

// The elements of a stretch as a new chain.
int StretchElements(const Stretch& s, BCntElement** out) {
  *out = nullptr;
  if (s.s1 <= s.s2) return CutBCntPiece(s.contour, s.s1, s.s2, out);
  if (s.s2 <= 0 && s.s1 <= 0) return CutBCntPiece(s.contour, 0, s.contour->last->cumLength, out);
  return CutClosedBCntPiece(s.contour, s.s1, s.s2, out);
}

// Appends chain `more` (its start point dropped) to the chain ending at *tail.
void AppendChain(BCntElement** first, BCntElement* more) {
  if (!*first) {
    *first = more;
    return;
  }
  BCntElement* last = LastElement(*first);
  BCntElement* rest = more->next;
  more->next = nullptr;
  FreeBCntElements(&more);
  if (!rest) return;
  last->next = rest;
  rest->prev = last;
}

// Direction of travel along stretch s just after its start (atStart) or
// just before its end.
double StretchDirection(const Stretch& s, bool atStart) {
  const double L = s.contour->last->cumLength;
  const double len = s.s1 <= s.s2 ? s.s2 - s.s1 : L - s.s1 + s.s2;
  const double h = std::fmin(1e-3, len * 0.25);
  double a = atStart ? s.s1 : s.s2 - h, b = atStart ? s.s1 + h : s.s2;
  if (s.contour->closed) {
    if (a < 0) a += L;
    if (b > L) b -= L;
  }
  double ax, ay, bx, by;
  PointAtLength(s.contour->first, a, &ax, &ay, nullptr);
  PointAtLength(s.contour->first, b, &bx, &by, nullptr);
  return std::atan2(by - ay, bx - ax);
}

// The valid stretch that continues stretch k. Where several start at its
// end (crossing spikes of sharp corners), the one turning farthest to the
// right keeps the region swept by the offset on the left: the outer one.
size_t NextStretch(const std::vector<Stretch>& st, size_t k, double tol) {
  const Stretch& last = st[k];
  size_t best = st.size();
  double bestTurn = 0, in = 0;
  for (size_t j = 0; j < st.size(); ++j) {
    if (st[j].state != 0 || Dist(st[j].sx, st[j].sy, last.ex, last.ey) >= tol) continue;
    if (best == st.size()) {
      best = j;
      continue;
    }
    if (bestTurn == 0) {
      in = StretchDirection(last, false);
      bestTurn = std::remainder(StretchDirection(st[best], true) - in, 2 * M_PI);
      if (bestTurn == 0) bestTurn = -1e-300;
    }
    const double turn = std::remainder(StretchDirection(st[j], true) - in, 2 * M_PI);
    if (turn < bestTurn) {
      best = j;
      bestTurn = turn;
    }
  }
  return best;
}

// Joins the valid stretches end to end into new contours (closed, or open
// from the start to the end of an open contour). A chain that neither
// closes nor reaches an open end is dropped, its stretches with it.
int AssembleStretches(OffsetIRun& run, std::vector<Stretch>& st, double tol, BCnt** out) {
  BCnt* tail = nullptr;
  for (size_t i = 0; i < st.size(); ++i) {
    if (st[i].state != 0) continue;
    std::vector<size_t> chain{i};
    st[i].state = 2;
    bool complete = false;
    for (;;) {
      const Stretch& last = st[chain.back()];
      const Stretch& head = st[chain.front()];
      if (Dist(last.ex, last.ey, head.sx, head.sy) < tol && !head.openStart) {
        complete = true;
        break;
      }
      if (last.openEnd) {
        complete = head.openStart;
        break;
      }
      const size_t next = NextStretch(st, chain.back(), tol);
      if (next == st.size()) break;
      st[next].state = 2;
      chain.push_back(next);
    }
    if (!complete) continue;
    BCntElement* first = nullptr;
    for (size_t k : chain) {
      BCntElement* piece = nullptr;
      if (StretchElements(st[k], &piece)) {
        FreeBCntElements(&first);
        return kOffsetFailed;
      }
      if (piece) AppendChain(&first, piece);
    }
    if (!first || !first->next) {
      FreeBCntElements(&first);
      continue;
    }
    BCntElement* last = LastElement(first);
    const Stretch& h = st[chain.front()];
    if (!h.openStart && Dist(last->x, last->y, first->x, first->y) < tol) {
      last->x = first->x;
      last->y = first->y;
    }
    BCnt* c = nullptr;
    if (AddBCnt(&c, run.level, first, last, 0)) {
      FreeBCntElements(&first);
      return kOffsetFailed;
    }
    c->owner = h.contour->owner;
    if (UpdateBCnt(c)) {
      FreeBCnt(c);
      continue;
    }
    const double L = c->last->cumLength;
    if (c->closed) {
      double xmin, ymin, xmax, ymax;
      ElementsExtents(c->first, &xmin, &ymin, &xmax, &ymax);
      if (L <= tol || std::fabs(PieceSignedArea(c->first, 0, L, ymin)) < run.far * L) {
        FreeBCnt(c);
        continue;
      }
    }
    if (tail)
      tail->next = c;
    else
      *out = c;
    tail = c;
  }
  return 0;
}

}  // namespace

int ResolveOffsetLevel(OffsetIRun& run) {
  for (BCnt* c = run.result; c; c = c->next) c->id = std::abs(c->id);
  CrossNode* crossings = nullptr;
  if (int st = LevelCrossings(run, &crossings)) return st;
  double tolAcc, tolFar;
  GetEngineTolerances(&tolAcc, &tolFar);
  std::vector<Stretch> stretches;
  CutStretches(run, crossings, tolFar, stretches);
  FreeCrossNodeList(&crossings);

  const double limit = run.distance - run.accuracy;
  run.progress = 50;
  const double share = 50.0 / std::max<size_t>(1, stretches.size());
  for (Stretch& s : stretches) {
    const double len = s.s1 <= s.s2 ? s.s2 - s.s1 : s.contour->last->cumLength - s.s1 + s.s2;
    if (len < run.accuracy && !(s.openStart && s.openEnd)) {
      s.state = 1;
      continue;
    }
    int near = TooNear(run, s, limit);
    if (near == 2) return kOffsetFailed;
    if (near == 10) return kOffsetCancelled;
    s.state = near;
    run.progress += share;
    if (int answer = ProgressStep(960, 5, 0, 0, run.progress)) return answer;
  }
  BCnt* made = nullptr;
  int st = AssembleStretches(run, stretches, 10 * run.accuracy, &made);
  if (st) {
    FreeBCntList(&made);
    return st;
  }
  FreeBCntList(&run.result);
  run.result = made;
  return made ? 0 : kOffsetNoResult;
}

namespace {

// Removes the end caps of an open contour: 1 when nothing is left.
int RemoveCaps(BCnt* c) {
  if (!c->first) return 1;
  while (c->first->next && c->first->next->pointFlag == kOffsetCapFlag) {
    BCntElement* start = c->first;
    c->first = start->next;
    c->first->prev = nullptr;
    ContourFree(start);
  }
  BCntElement* last = LastElement(c->first);
  while (last->prev && last->pointFlag == kOffsetCapFlag) {
    BCntElement* prev = last->prev;
    prev->next = nullptr;
    ContourFree(last);
    last = prev;
  }
  c->last = last;
  for (BCntElement* e = c->first; e; e = e->next) e->pointFlag = 0;
  return c->first->next ? 0 : 1;
}

}  // namespace

int FinishOffsetLevel(OffsetIRun& run) {
  for (BCnt** link = &run.result; *link;) {
    BCnt* c = *link;
    bool keep = c->first && (c->closed || !RemoveCaps(c)) && c->first->next && !UpdateBCnt(c);
    if (keep && c->closed) {
      // Start at the element made from the newest source element.
      const BCntElement* best = nullptr;
      for (const BCntElement* e = c->first->next; e; e = e->next)
        if (!best || e->id > best->id) best = e;
      if (best && best->prev != c->first) RestartAtLength(best->prev->cumLength, &c->first);
      keep = !UpdateBCnt(c);
    }
    if (keep && run.params.mode >= 1 && run.params.mode <= 3 && run.validityRadius > 0) {
      SetEngineTolerances(run.accuracy, run.far);
      double d = run.validityRadius;
      int st = PointContoursDistance(c->first->x, c->first->y, 0, run.runInputs, &d);
      keep = st == 0 && d >= run.validityRadius;
      SetEngineTolerances(kEngineEps, 5 * kEngineEps);
    }
    if (!keep) {
      *link = c->next;
      c->next = nullptr;
      FreeBCnt(c);
      continue;
    }
    for (BCntElement* e = c->first; e; e = e->next) e->pointFlag = 0;
    c->first->kind = 0;
    c->first->arcDir = 0;
    link = &c->next;
  }
  return run.result ? 0 : kOffsetNoResult;
}
