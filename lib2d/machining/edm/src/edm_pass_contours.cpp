// The pass contours of the two-axis wire EDM: offsets of the part contour
// at falling allowances, the farthest first, their starts sharpened where
// the offset rounded them, each with a side point before its start and
// after its end that tells the lead builders the approach side.
#include <cmath>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/point_relations.h"
#include "contour/tolerances.h"
#include "lib2d/machining/edm_passes.h"

namespace zor2d {
namespace {

// Builds the pass list in one of two ways: with repeats and a usable step each pass gets its own
// offset level, otherwise one contour is cloned for each pass. EdmPassContours first turns the
// side on which ctx.p1 lies into the angle phi, which both ways hand to AddSidePoints. Offsets
// stores the shared offset settings that SharpenOffsetStarts reads back, so they must run in that
// order. Side points go on before a contour is reversed, so that the reversal carries them along.
// The signs of the pass ids, set last, tell the path builder where to swap lead angles and end
// points.
constexpr double kPi = 3.14159265358979323846;
constexpr int kPassFailed = 3;

// The crossing of the segments a-b and c-d, when they cross in one point.
bool SegmentsCross(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                   double dy, double* px, double* py) {
  // Solves a + t*r = c + u*s. For a (0,0), b (2,0), c (1,-1), d (1,1) the determinant is 4 and t =
  // u = 0.5, which gives (1,0).
  const double rx = bx - ax, ry = by - ay, sx = dx - cx, sy = dy - cy;
  const double den = rx * sy - ry * sx;
  if (std::fabs(den) < 1e-12) return false;
  const double t = ((cx - ax) * sy - (cy - ay) * sx) / den;
  const double u = ((cx - ax) * ry - (cy - ay) * rx) / den;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  *px = ax + t * rx;
  *py = ay + t * ry;
  return true;
}

// An element describes the move that ends in it, so a rounded corner shows as an arc whose radius
// is the offset distance itself.
bool IsStartArc(const BCntElement* e, double d) {
  return e && e->arcDir == -1 && std::fabs(e->radius - d) < gEngineTol.tolAccuracy;
}

void DropElement(BCnt* c, BCntElement* e) {
  if (e->prev) e->prev->next = e->next;
  else c->first = e->next;
  if (e->next) e->next->prev = e->prev;
  else c->last = e->prev;
  // FreeBCntElements takes a chain, so the links are cut first; otherwise the elements after e
  // would go with it.
  e->next = e->prev = nullptr;
  FreeBCntElements(&e);
}

int PrependPoint(BCnt* c, double x, double y, int code) {
  BCntElement* e = nullptr;
  const double z = c->first ? c->first->z : 0.0;
  if (AddBCntElement(&e, code, 0, 0, x, y, z, 0, 0, 0, 0, 0, 0, 0) != 0) return 1;
  if (c->first) {
    // The old first element was a bare start point; now it ends a straight move from the new one.
    c->first->kind = 1;
    c->first->arcDir = 0;
    c->first->prev = e;
  }
  e->next = c->first;
  c->first = e;
  if (!c->last) c->last = e;
  return 0;
}

int AppendPoint(BCnt* c, double x, double y, int code) {
  BCntElement* last = c->last ? c->last : LastElement(c->first);
  const double z = last ? last->z : 0.0;
  if (AddBCntElement(&last, code, last ? 1 : 0, 0, x, y, z, 0, 0, 0, 0, 0, 0, 0) != 0) return 1;
  if (!c->first) c->first = last;
  c->last = last;
  return 0;
}

// A restart at an offset's own start, or a corner arc there taken away and
// the lines on both sides lengthened to meet.
int SharpenOne(const EdmContext& ctx, BCnt* c, double d) {
  if (!c->first || !c->first->next) return 0;
  bool removed = false;
  BCntElement* last = LastElement(c->first);
  // The rounding arc can be the last move or the first. The tests on the neighbours keep at least
  // one other move in the contour.
  if (IsStartArc(last, d) && last != c->first->next) {
    DropElement(c, last);
    removed = true;
  }
  if (IsStartArc(c->first->next, d) && c->first->next->next) {
    BCntElement* arc = c->first->next;
    DropElement(c, c->first);
    // The arc's end is the new start point, so it no longer describes a move.
    arc->kind = 0;
    arc->arcDir = 0;
    removed = true;
  }
  if (!removed) {
    last = LastElement(c->first);
    // Without an arc, equal ids on the last two or the first two elements move the start to the
    // vertex one move away. The second test wins where both hold; -1 means neither did and the
    // contour stays as it is.
    double at = -1;
    if (last->prev && last->id == last->prev->id) at = last->prev->cumLength;
    if (c->first->next && c->first->id == c->first->next->id) at = c->first->next->cumLength;
    if (at < 0) return 0;
    if (RestartAtLength(at, &c->first) != 0) return 1;
    return UpdateBCnt(c) != 0 ? 1 : 0;
  }
  if (UpdateBCnt(c) != 0) return 1;
  const double len = ChainLength(c->first);
  double x1, y1, x2, y2;
  // Angle kPi runs backwards from the start and 0 runs on past the end, each by ctx.LR. If the two
  // extensions cross, both ends move to the crossing; if not, the extended ends are kept.
  PointAtLengthEx(c->first, 0, ctx.LR, kPi, &x1, &y1);
  PointAtLengthEx(c->first, len, ctx.LR, 0, &x2, &y2);
  last = LastElement(c->first);
  double px, py;
  if (SegmentsCross(x1, y1, c->first->x, c->first->y, last->x, last->y, x2, y2, &px, &py)) {
    x1 = x2 = px;
    y1 = y2 = py;
  }
  if (PrependPoint(c, x1, y1, kEdmCut) != 0 || AppendPoint(c, x2, y2, kEdmCut) != 0) return 1;
  return UpdateBCnt(c) != 0 ? 1 : 0;
}

int SharpenOffsetStarts(const EdmContext& ctx, BCnt* list) {
  double dist, step, a, b;
  int mode, levels;
  GetOffsetParams(&dist, &step, &mode, &levels, &a, &b);
  // Level ids count from 1: with dist 0.3 and step 0.1, level 3 lies at 0.3 + 2 * 0.1 = 0.5, the
  // radius its rounding arcs are recognised by.
  for (BCnt* c = list; c; c = c->next)
    if (c->closed && SharpenOne(ctx, c, dist + (c->id - 1) * step) != 0) return 1;
  return 0;
}

int AddSidePoints(BCnt* c, double phi) {
  if (!c->first || !c->first->next) return 1;
  double ax, ay, bx, by;
  // Both points are worked out before either is attached, because a prepended point would shift
  // the start that lengths are measured from.
  PointAtLengthEx(c->first, 0, 1, phi, &ax, &ay);
  PointAtLengthEx(c->first, ChainLength(c->first), 1, phi, &bx, &by);
  if (PrependPoint(c, ax, ay, kEdmCut) != 0 || AppendPoint(c, bx, by, kEdmCut) != 0) return 1;
  return UpdateBCnt(c);
}

int Reverse(BCnt* c) { return UpdateReversedBCnt(c, nullptr, nullptr); }

// Copies the longest contour of a level; null when the level has none.
int LongestContourOfLevel(int level, const BCnt* list, BCnt** out) {
  *out = nullptr;
  const BCnt* best = nullptr;
  for (const BCnt* c = list; c; c = c->next)
    if (c->id == level && c->first &&
        (!best || ChainLength(c->first) > ChainLength(best->first)))
      best = c;
  return best ? CloneBCnt(best, out) : 0;
}

void AppendPass(BCnt** passes, BCnt* c) {
  c->next = nullptr;
  BCnt** tail = passes;
  while (*tail) tail = &(*tail)->next;
  *tail = c;
}

// The offsets of the contour list by `distance` and `levels` further steps.
int Offsets(const EdmContext& ctx, BCnt* contours, double distance, double step, int levels,
            BCnt** out) {
  *out = nullptr;
  zor::contour::StoreOffsetSettings(
      {.distance = distance,
       .step = step,
       .mode = zor::contour::Mode::Layers,
       .levels = levels,
       .corners = zor::contour::CornerAngles(ctx.angleA, ctx.angleB)});
  if (OffsetContours(0, 1e-4, &contours, out) != 0 || !*out) {
    FreeBCntList(out);
    return kPassFailed;
  }
  if (SharpenOffsetStarts(ctx, *out) != 0) {
    FreeBCntList(out);
    return kPassFailed;
  }
  return 0;
}

int SeveralAllowances(const EdmContext& ctx, BCnt* contours, double e1, int numEq, double en,
                      int direction, int reverse, double phi, BCnt** passes) {
  const double ft = gEngineTol.tolFar;
  BCnt* offsets = nullptr;
  // With e1 = 0.1, en = 0.05 and numEq = 2 the levels lie at 0.1, 0.15 and 0.2. With e1 below the
  // tolerance they lie at 0.05 and 0.1, and the part contour itself follows as the final pass.
  int r = e1 >= ft ? Offsets(ctx, contours, e1, en, numEq, &offsets)
                   : Offsets(ctx, contours, en, en, numEq - 1, &offsets);
  if (r) return r;
  int top = 0;
  for (BCnt* c = offsets; c && !r; c = c->next) {
    if (AddSidePoints(c, phi) != 0 || (reverse && Reverse(c) != 0)) r = kPassFailed;
    if (c->id > top) top = c->id;
  }
  int s = direction;
  const int expected = e1 >= ft ? numEq + 1 : numEq;
  // A missing level would silently skip an allowance, so the whole run fails instead.
  if (top != expected) r = kPassFailed;
  for (int level = top; level >= 1 && !r; --level) {
    BCnt* copy = nullptr;
    if (LongestContourOfLevel(level, offsets, &copy) != 0 || !copy) {
      r = kPassFailed;
      break;
    }
    if (s < 0 && Reverse(copy) != 0) r = kPassFailed;
    // The flip makes the passes alternate; a direction of 0 stays 0 and turns none of them here.
    s = -s;
    AppendPass(passes, copy);
  }
  FreeBCntList(&offsets);
  if (r || e1 >= ft) return r;
  BCnt* last = nullptr;
  if (CloneBCnt(contours, &last) != 0 || !last) return kPassFailed;
  FreeBCntList(&last->next);
  AppendPass(passes, last);
  if (AddSidePoints(last, phi) != 0) return kPassFailed;
  // This clone missed the reversal the offsets got above, so both turns are settled at once:
  // reverse together with s < 0 would turn it twice, which is no turn.
  if (((!reverse && s < 0) || (reverse && s >= 0)) && Reverse(last) != 0) return kPassFailed;
  return 0;
}

int OneAllowance(const EdmContext& ctx, BCnt* contours, double e1, int numEq, double en,
                 int direction, int reverse, double phi, BCnt** passes) {
  BCnt* shape = nullptr;
  if (e1 >= gEngineTol.tolFar) {
    if (int r = Offsets(ctx, contours, e1, en, 0, &shape)) return r;
  } else if (CloneBCnt(contours, &shape) != 0 || !shape) {
    return kPassFailed;
  }
  FreeBCntList(&shape->next);
  int r = AddSidePoints(shape, phi) != 0 || (reverse && Reverse(shape) != 0) ? kPassFailed : 0;
  int s = direction;
  for (int k = 0; k <= numEq && !r; ++k) {
    BCnt* copy = nullptr;
    if (CloneBCnt(shape, &copy) != 0 || !copy) {
      r = kPassFailed;
      break;
    }
    // Attached before the turn, so that a copy whose reversal fails is freed with the list by
    // EdmPassContours.
    AppendPass(passes, copy);
    if (s < 0 && Reverse(copy) != 0) r = kPassFailed;
    s = -s;
  }
  FreeBCntList(&shape);
  return r;
}

}  // namespace

int EdmPassContours(const EdmContext& ctx, BCnt* contours, double e1, int numEq, double en,
                    int direction, int reverse, BCnt** passes) {
  *passes = nullptr;
  if (!contours || !contours->first) return kPassFailed;
  if (numEq < 0) numEq = 0;
  const int side = PointSideOfContour(ctx.p1[0], ctx.p1[1], contours->first);
  const double phi = side >= 0 ? kPi / 2 : -kPi / 2;
  const int r = numEq > 0 && en >= gEngineTol.tolFar
                    ? SeveralAllowances(ctx, contours, e1, numEq, en, direction, reverse, phi, passes)
                    : OneAllowance(ctx, contours, e1, numEq, en, direction, reverse, phi, passes);
  if (r) {
    FreeBCntList(passes);
    return kPassFailed;
  }
  int id = direction != 0 ? 1 : 0;
  for (BCnt* c = *passes; c; c = c->next) {
    for (BCntElement* e = c->first; e; e = e->next) e->id = kEdmCut;
    // The ids run 1, -1, 1 and so on, starting at 1 even for a negative direction; with direction
    // 0 each pass gets 1.
    c->id = id == 0 ? 1 : id;
    id = -id;
  }
  return 0;
}

}  // namespace zor2d
