// Raw offset pieces of one source contour: the offset of every segment, the
// joins at outer corners, the caps at the ends of open contours and at
// reversals. Pieces are not trimmed here; the clean-up cuts them back.
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <span>

#include "contour/alloc.h"
#include "record_pool.h"
#include "contour/chain_edit.h"
#include "offset_context.h"
#include "offset_stages.h"
#include "contour/primitives.h"
#include "geom_util.h"
#include "line_offset.h"
#include "chain_edit_internal.h"

using namespace cgeom;

OffsetIICornerState& gOffsetIICorner = gOffsetContext.corner;

namespace {

bool UsableArc(const BCntElement* e) {
  return e && e->arcDir != 0 && e->radius > T().tolFar;
}

// The tag of a piece whose chain the segment offset has just normalized and
// measured: until the pieces are updated nothing changes it, so the update
// need not measure it again (the tag is cleared then).
constexpr std::intptr_t kMeasuredPiece = 1;
// The tag of such a piece that is one segment its normalization kept: two
// points further apart than the accuracy, not closing, measured, an arc on
// a centre that fits its ends. It stands normalized as it is, so the update
// only takes its last element and closed flag: the clean-up reads the
// pieces' chains, never their extents, and the contours it assembles are
// measured afresh.
constexpr std::intptr_t kStandingPiece = 2;

// Appends a piece holding `chain` (ending at `last`, where given) behind the
// cursor with the junction test against the last point of the piece before
// it. `meets`: that test's answer where the caller has it (-1 where not).
// Like OffsetSegment and SegmentChain below, it is made part of the
// builder's loop, which calls it for every segment: the calls' register saves
// and the offset's return through memory cost as much as a short function's
// work.
__attribute__((always_inline)) inline int AddPiece(BCnt** list, BCnt** cursor,
                                                   BCntElement* chain, int flags, BCnt* source,
                                                   const BCntElement** lastPoint, int meets = -1,
                                                   std::intptr_t tag = 0,
                                                   BCntElement* last = nullptr) {
  BCnt* before = *cursor;
  // The record is made here in full rather than through AddBCnt: one per
  // segment of the source.
  // Every field is named, zeros included: a record initialised in part is
  // cleared whole first, by a string store that costs more than its fields.
  auto* piece = static_cast<BCnt*>(record_pool::AllocFilled(sizeof(BCnt)));
  if (!piece) return 1;
  *piece = BCnt{.id = flags,
                .next = before ? before->next : nullptr,
                .first = chain,
                .last = last,
                .closed = 0,
                .owner = source,
                .tag = tag,
                .xmin = 0,
                .xmax = 0,
                .ymin = 0,
                .ymax = 0,
                .source = nullptr,
                .value1 = 0,
                .value2 = 0,
                .sourceLink1 = nullptr,
                .sourceLink2 = nullptr};
  if (before) before->next = piece;
  *cursor = piece;
  if (!*list) {
    *list = *cursor;
    return 0;
  }
  if (before && lastPoint && *lastPoint &&
      (meets >= 0 ? meets == 1
                  : DistBelow(chain->x, chain->y, (*lastPoint)->x, (*lastPoint)->y,
                              T().tolAccuracy))) {
    before->id &= ~2;
    (*cursor)->id &= ~1;
  }
  return 0;
}

BCnt* LastPiece(BCnt* list) {
  while (list && list->next) list = list->next;
  return list;
}

void MarkJoin(BCntElement* chain, BCnt* source, double pos, int code) {
  for (BCntElement* e = chain; e; e = e->next) {
    e->linkIn = e->linkOut = source;
    e->codeIn = code;
    e->paramIn = e->paramOut = pos;
  }
}

}  // namespace

void OffsetIICornerAdvance() {
  auto& K = gOffsetIICorner;
  K.prevEndX = K.endX;
  K.prevEndY = K.endY;
  K.prevTanX = K.endTanX;
  K.prevTanY = K.endTanY;
  K.prevSrcX = K.srcEndX;
  K.prevSrcY = K.srcEndY;
}

namespace {

// What the offset of one segment leaves besides the corner state: the arc
// it lies on (all zero for a line) and whether it vanished or turned inside
// out.
struct SegmentOffset {
  int m = 0;
  double C[2] = {0, 0};
  double R = 0;
  bool vanished = false, inverted = false;
  // A line's length from `from` to `to`, which its offset shares where the
  // offset's differences are the segment's own (the shift by the offset
  // rounded alike at both ends); -1 for an arc.
  double sourceLength = -1;
};

// The offset of the segment from -> to into the corner state: its start and
// end points, tangents and source directions. `chord`, where given, is the
// segment's chord Dist(from, to), taken before.
__attribute__((always_inline)) inline SegmentOffset OffsetSegment(const BCntElement* from,
                                                                  const BCntElement* to,
                                                                  const BCntElement* arc,
                                                                  int mode,
                                                                  const double* chord = nullptr) {
  auto& K = gOffsetIICorner;
  const double ta = T().tolAccuracy, tn = T().tolFine;
  double dA = mode == 2 ? ShrunkenVertexDistance(from) : VertexDistance(from);
  double dB = mode == 2 ? ShrunkenVertexDistance(to) : VertexDistance(to);
  SegmentOffset g;
  if (!arc || arc->arcDir == 0) {
    const LineOffset o = OffsetLine(from, to, dA, dB, chord);
    g.sourceLength = o.length;
    K.srcStartX = K.srcEndX = o.ux;
    K.srcStartY = K.srcEndY = o.uy;
    K.startX = o.startX;
    K.startY = o.startY;
    K.endX = o.endX;
    K.endY = o.endY;
    K.startTanX = K.endTanX = o.vx;
    K.startTanY = K.endTanY = o.vy;
  } else {
    g.m = arc == from ? -arc->arcDir : arc->arcDir;
    g.C[0] = arc->cx;
    g.C[1] = arc->cy;
    g.R = g.m * dA + arc->radius;
    const int m = g.m;
    const double* C = g.C;
    const double R = g.R;
    if (R < -ta) g.inverted = true;
    else if (R < ta) g.vanished = true;
    double rho0 = Dist(from->x, from->y, C[0], C[1]);
    if (rho0 < tn) {
      K.startX = C[0];
      K.startY = C[1];
      K.startTanX = K.srcStartX = 1;
      K.startTanY = K.srcStartY = 0;
      g.vanished = true;
    } else {
      double e0x = (from->x - C[0]) / rho0, e0y = (from->y - C[1]) / rho0;
      K.startX = from->x + (R - rho0) * e0x;
      K.startY = from->y + (R - rho0) * e0y;
      K.startTanX = K.srcStartX = m > 0 ? -e0y : e0y;
      K.startTanY = K.srcStartY = m > 0 ? e0x : -e0x;
      double e1x = (to->x - C[0]) / rho0, e1y = (to->y - C[1]) / rho0;
      double rho1 = Dist(to->x, to->y, C[0], C[1]);
      K.endX = to->x + (R - rho1) * e1x;
      K.endY = to->y + (R - rho1) * e1y;
      double n1 = Len(e1x, e1y);
      if (n1 > 0) {
        e1x /= n1;
        e1y /= n1;
      }
      K.endTanX = K.srcEndX = m > 0 ? -e1y : e1y;
      K.endTanY = K.srcEndY = m > 0 ? e1x : -e1x;
    }
  }
  return g;
}

// The chain of a segment's offset, made from the corner state its offset
// left: null when the offset vanished or turned inside out. `standing`: the
// chain is a segment its normalization kept, standing normalized.
__attribute__((always_inline)) inline int SegmentChain(const SegmentOffset& g,
                                                       const BCntElement* from,
                                                       const BCntElement* to, BCnt* owner,
                                                       BCntElement** chain,
                                                       bool* standing = nullptr) {
  const auto& S = gOffsetII;
  const auto& K = gOffsetIICorner;
  *chain = nullptr;
  if (standing) *standing = false;
  const int m = g.m;
  const double* C = g.C;
  const double R = g.R;
  if (g.vanished || (g.inverted && S.cleanupMode != 2)) return 0;
  // Both records are made here in full rather than through AddBCntElement:
  // one segment per source segment, the commonest records of the offset.
  auto* first = static_cast<BCntElement*>(record_pool::AllocFilled(sizeof(BCntElement)));
  if (!first) return 1;
  auto* end = static_cast<BCntElement*>(record_pool::AllocFilled(sizeof(BCntElement)));
  if (!end) {
    ContourFree(first);
    return 1;
  }
  // Every field is named, as for the piece records; the end takes the arc
  // (a line's offset leaves its arc words zero).
  auto point = [owner](BCntElement* e, const BCntElement* at, double x, double y,
                       BCntElement* prev, BCntElement* next, int arcDir, double cx, double cy,
                       double radius) {
    *e = BCntElement{.prev = prev,
                     .next = next,
                     .x = x,
                     .y = y,
                     .cumLength = 0,
                     .id = at->id,
                     .kind = at->kind,
                     .arcDir = arcDir,
                     .pointFlag = 0,
                     .codeIn = 1,
                     .codeOut = 0,
                     .z = at->z,
                     .cx = cx,
                     .cy = cy,
                     .radius = radius,
                     .param = 0,
                     .paramIn = at->cumLength,
                     .paramOut = at->cumLength,
                     .linkIn = owner,
                     .linkOut = owner,
                     .pointLink = 0,
                     .segLink1 = nullptr,
                     .segLink2 = nullptr};
  };
  point(first, from, K.startX, K.startY, nullptr, end, 0, 0, 0, 0);
  point(end, to, K.endX, K.endY, first, nullptr, m, C[0], C[1], std::fabs(R));
  const KnownChord known{to->x - from->x, to->y - from->y, g.sourceLength};
  const bool stands = OffsetIINormalizeSegment(first, g.sourceLength >= 0 ? &known : nullptr);
  if (standing) *standing = stands;
  *chain = first;
  return 0;
}

}  // namespace

bool OffsetIINormalizeSegment(BCntElement* chain, const KnownChord* known) {
  // Normalizing kept both points only when they lie further apart than the
  // accuracy and do not close the chain; it measured them, and an arc stands
  // once its centre fits its ends.
  bool fits;
  return NormalizeTwoElements(chain, &fits, known) == 0 && fits;
}

int OffsetIIElement(const BCntElement* from, const BCntElement* to, const BCntElement* arc,
                    int mode, BCnt* owner, BCntElement** chain) {
  if (chain) *chain = nullptr;
  const SegmentOffset g = OffsetSegment(from, to, arc, mode);
  if (mode != 0 || !chain) return 0;
  return SegmentChain(g, from, to, owner, chain);
}

namespace {

// Whether the offsets before and after a corner meet: the last segment's end
// and the next one's start within the accuracy.
bool CornerMeets() {
  const auto& K = gOffsetIICorner;
  return DistBelow(K.prevEndX, K.prevEndY, K.startX, K.startY, T().tolAccuracy);
}

// OffsetIICornerClass of a corner whose offsets do not meet.
int CornerClassApart(const BCntElement* corner) {
  const auto& K = gOffsetIICorner;
  const double ta = T().tolAccuracy;
  double k = Cross(K.prevTanX, K.prevTanY, K.startTanX, K.startTanY);
  if (k > ta) return 1;
  if (std::fabs(k) < 0.01 && Dot(K.prevTanX, K.prevTanY, K.startTanX, K.startTanY) > 0.1) {
    double rho = Dist(K.prevEndX, K.prevEndY, corner->x, corner->y);
    if (rho > 0 && Cross((K.prevEndX - corner->x) / rho, (K.prevEndY - corner->y) / rho,
                         K.startX - corner->x, K.startY - corner->y) > 0)
      return 1;
  }
  double k2 = Cross(K.prevSrcX, K.prevSrcY, K.srcStartX, K.srcStartY);
  if (std::fabs(k2) < ta && Dot(K.prevSrcX, K.prevSrcY, K.srcStartX, K.srcStartY) < -0.1)
    return 2;
  return k2 >= ta ? 1 : 0;
}

}  // namespace

int OffsetIICornerClass(const BCntElement* corner) {
  return CornerMeets() ? 0 : CornerClassApart(corner);
}

int OffsetIIEndCap(const BCntElement* corner, BCntElement** chain) {
  const auto& S = gOffsetII;
  const auto& K = gOffsetIICorner;
  *chain = nullptr;
  if (OffsetIICornerClass(corner) == 1) return OffsetIICornerJoin(corner, chain);
  double d = Dist(corner->x, corner->y, K.startX, K.startY);
  bool round = (S.cornerFlags & 2) || (S.cornerFlags == 0 && 0.98 * kPi < S.cornerAngleMin);
  BCntElement* cur = nullptr;
  auto add = [&](int arc, double x, double y, double r) {
    return AddBCntElement(&cur, corner->id, corner->kind, arc, x, y, corner->z,
                          arc ? corner->x : 0, arc ? corner->y : 0, r, 0, 0, 0, 0);
  };
  if (add(0, K.prevEndX, K.prevEndY, 0)) return 1;
  BCntElement* first = cur;
  int r = 0;
  if (round) {
    r = add(1, K.startX, K.startY, d);
  } else {
    r = add(0, K.prevEndX - d * K.srcStartX, K.prevEndY - d * K.srcStartY, 0) ||
        add(0, K.startX - d * K.srcStartX, K.startY - d * K.srcStartY, 0) ||
        add(0, K.startX, K.startY, 0);
  }
  if (r) {
    FreeBCntElements(&first);
    return 1;
  }
  *chain = first;
  return 0;
}

int OffsetIICuspNeedsCap(const BCnt* source, int side, const BCntElement* corner) {
  const double tf = T().tolFar, ta = T().tolAccuracy;
  const bool closed = gOffsetII.cycleFlags & 1;
  const BCntElement* a = corner;
  const BCntElement* b = corner->next;
  if (!b && closed && source->first) {
    a = source->first;
    b = a->next;
  }
  const BCntElement* c = corner;
  const BCntElement* c0 = corner->prev;
  if (!c0 && closed && source->last) {
    c = source->last;
    c0 = c->prev;
  }
  if (!b || !c0) return 2;
  if (b->arcDir == 0 && c->arcDir == 0) return 2;
  double Lout = b->cumLength - a->cumLength, Lin = c->cumLength - c0->cumLength;
  double L = std::fmin(Lout, Lin);
  if (L < 2 * tf) return 2;
  auto pointOn = [](const BCntElement* s, const BCntElement* e, double t, double* x, double* y) {
    double len = e->cumLength - s->cumLength;
    if (e->arcDir == 0 || len <= 0) {
      double f = len > 0 ? t / len : 0;
      *x = s->x + f * (e->x - s->x);
      *y = s->y + f * (e->y - s->y);
    } else {
      PointAlongArc(s->x, s->y, e, t, x, y);
    }
  };
  for (int i = 1; i < 10 && 0.1 * i * L < 0.95 * L; ++i) {
    double t = 0.1 * i * L;
    double Ax, Ay, Bx, By;
    pointOn(a, b, t, &Ax, &Ay);
    pointOn(c0, c, Lin - t, &Bx, &By);
    if (Dist(Ax, Ay, Bx, By) < ta) continue;
    double k = Cross((Ax - a->x) / t, (Ay - a->y) / t, Bx - a->x, By - a->y);
    if (std::fabs(k) < ta) continue;
    return ((k > 0 && side == 0) || (k < 0 && side == 1)) ? 2 : 0;
  }
  return 2;
}

namespace {

// Whether the cusp at `cur` gets an end cap: it does unless another cusp
// lies within half the offset distance D of it along the source (on a
// closed source, across its start too).
bool CapsCusp(const BCnt* source, int side, const BCntElement* lastEl, const BCntElement* cur,
              double D) {
  const bool closed = gOffsetII.cycleFlags & 1;
  bool wrapped = false;
  const BCntElement* e = side == 0 ? cur->prev : cur->next;
  for (int n = 0; n < 20000000; ++n) {
    if (!e) {
      if (!closed || wrapped) break;
      wrapped = true;
      e = side == 0 ? lastEl->prev : source->first->next;
      if (!e) break;
    }
    double dist;
    if (side == 0)
      dist = wrapped ? lastEl->cumLength - e->cumLength + cur->cumLength
                     : cur->cumLength - e->cumLength;
    else
      dist = wrapped ? lastEl->cumLength - cur->cumLength + e->cumLength
                     : e->cumLength - cur->cumLength;
    if (std::fabs(dist) > 0.5 * D) break;
    if (OffsetIICornerClass(e) == 2) return false;
    e = side == 0 ? e->prev : e->next;
  }
  return true;
}

// The join at the corner `cur` (before `next` in the walk) of class `cls`:
// an arc or corner join at an outer corner, an end cap at a cusp that needs
// one, none elsewhere. `D` the offset distance, taken from the cusp's
// vertex with distances per vertex.
int JoinAtCorner(BCnt* source, int side, const BCntElement* lastEl, const BCntElement* cur,
                 const BCntElement* next, int cls, double* D, BCntElement** join) {
  const auto& S = gOffsetII;
  const bool closed = S.cycleFlags & 1;
  if (cls == 1) {
    const BCntElement* before = side == 0 ? cur->prev : cur->next;
    if (!before && closed) before = side == 0 ? lastEl->prev : source->first->next;
    if ((S.cornerFlags & 4) && before)
      return OffsetIIArcCorner(before, cur, next, *D, S.cornerAngleMin, S.cornerAngleMax,
                               S.accuracy, side, S.cornerFlags, join);
    return OffsetIICornerJoin(cur, join);
  }
  if (cls == 2 && OffsetIICuspNeedsCap(source, side, cur) == 2) {
    if (S.distanceMode) *D = cur->param;
    if (CapsCusp(source, side, lastEl, cur, *D)) return OffsetIIEndCap(cur, join);
  }
  return 0;
}

}  // namespace

int OffsetIIBuildPieces(BCnt* source, int side, BCnt** list) {
  const auto& S = gOffsetII;
  const double ta = T().tolAccuracy;
  const bool closed = S.cycleFlags & 1;
  BCnt* cursor = LastPiece(*list);
  const BCntElement* lastPoint = cursor ? LastElement(cursor->first) : nullptr;
  double D = S.layerDistance;
  if (S.distanceMode) {
    D = 0;
    for (const BCntElement* e = source->first; e; e = e->next) D = std::fmax(D, e->param);
  }
  auto step = [side](const BCntElement* e) { return side == 0 ? e->next : e->prev; };
  BCntElement* lastEl = source->last ? source->last : LastElement(source->first);
  const BCntElement* prev = side == 0 ? source->first : lastEl;
  const BCntElement* cur = prev ? step(prev) : nullptr;
  if (!cur) return 0;
  auto fail = [&](int r) {
    FreeBCntList(list);
    return r;
  };
  // The arc data of the segment a -> b (b following a in the walk).
  auto arcOf = [&](const BCntElement* a, const BCntElement* b) -> const BCntElement* {
    const BCntElement* holder = side == 0 ? b : a;
    if (side == 1 && a == source->first && closed) holder = lastEl;  // wrapped segment
    return UsableArc(holder) ? holder : nullptr;
  };
  // The corner test offsets the segment after the corner into the corner
  // state, and nothing changes that state before the segment's own turn:
  // its offset is taken from there, not made again.
  SegmentOffset ahead;
  bool haveAhead = false;
  // The chords the clean-up measured of the contour the source copies, by
  // the places of the source's points (as the chain would stand were it the
  // one noted): walking it forward, a line's offset reads its chord there
  // where both its points are the noted ones.
  const std::span<const ChordNote> notes =
      side == 0 ? S.chordNotes.Of(reinterpret_cast<const BCnt*>(source->tag))
                : std::span<const ChordNote>{};
  std::size_t curAt = 1;
  bool prevNoted = NotedPoint(notes, 0, prev), curNoted = NotedPoint(notes, 1, cur);
  // The offset of the segment a -> b, b at place `bAt`, both ends found
  // noted or not.
  const auto offsetSegment = [&](const BCntElement* a, const BCntElement* b, std::size_t bAt,
                                 bool noted, int mode) __attribute__((always_inline)) {
    const BCntElement* arc = arcOf(a, b);
    return OffsetSegment(a, b, arc, mode, !arc && noted ? &notes[bAt].chord : nullptr);
  };
  // The junction test of a segment's piece against the piece of the segment
  // before asks what the corner test between them asked first, of the same
  // two points (the corner state's end and start are the two records'
  // points, which normalizing leaves), where no join came between: its
  // answer, -1 where there is none.
  int meets = -1;
  int guard = 0;
  while (cur) {
    if (++guard > 20000000) return fail(1);
    BCntElement* chain = nullptr;
    bool standing = false;
    if (!haveAhead) {
      ahead = offsetSegment(prev, cur, curAt, prevNoted && curNoted, 0);
      haveAhead = true;
    }
    if (SegmentChain(ahead, prev, cur, source, &chain, &standing)) return fail(1);
    OffsetIICornerAdvance();
    if (chain) {
      // A segment's chain is its two records (normalizing two points drops
      // neither): a standing piece's record takes its end here, where
      // UpdatePieces would walk for it.
      BCntElement* end = chain->next;
      if (AddPiece(list, &cursor, chain, 3, source, &lastPoint, meets,
                   standing ? kStandingPiece : kMeasuredPiece, standing ? end : nullptr)) {
        FreeBCntElements(&chain);
        return fail(1);
      }
      lastPoint = end;
    }
    const BCntElement* next = step(cur);
    // (A segment the walk wraps to lies between places apart: not read.)
    bool nextNoted = false;
    if (!next) {
      if (!closed) return 0;
      next = side == 0 ? source->first->next : lastEl->prev;
      if (!next) return 0;
    } else {
      nextNoted = NotedPoint(notes, curAt + 1, next);
    }
    ahead = offsetSegment(cur, next, curAt + 1, curNoted && nextNoted, 1);
    const bool meet = CornerMeets();
    const int cls = meet ? 0 : CornerClassApart(cur);
    meets = chain && cls == 0 ? meet : -1;
    BCntElement* join = nullptr;
    if (int r = JoinAtCorner(source, side, lastEl, cur, next, cls, &D, &join)) return fail(r);
    if (join) {
      MarkJoin(join, source, cur->cumLength, 2);
      if (AddPiece(list, &cursor, join, 3, source, &lastPoint)) {
        FreeBCntElements(&join);
        return fail(1);
      }
      lastPoint = LastElement(join);
    }
    prev = cur;
    cur = step(cur);
    ++curAt;
    curNoted = nextNoted;
  }
  if (closed && *list && (*list)->first && lastPoint &&
      DistBelow((*list)->first->x, (*list)->first->y, lastPoint->x, lastPoint->y, ta)) {
    cursor->id &= ~2;
    (*list)->id &= ~1;
  }
  return 0;
}

namespace {

// A cap at the end element `end` of an open source: `inner` is the nearest
// element whose point lies apart from it.
int EndPass(BCnt* source, BCnt** list, bool head) {
  const auto& S = gOffsetII;
  if ((S.cycleFlags & 1) || !source->first || !source->first->next) return 0;
  const double ta = T().tolAccuracy;
  BCntElement* end = head ? source->first : (source->last ? source->last : LastElement(source->first));
  BCntElement* s = head ? end->next : end->prev;
  while (s && Dist(s->x, s->y, end->x, end->y) < ta) s = head ? s->next : s->prev;
  if (!s) return 0;
  const BCntElement* arc = UsableArc(head ? s : end) ? (head ? s : end) : nullptr;
  if (head) {
    OffsetIIElement(s, end, arc, 1, source, nullptr);
    OffsetIICornerAdvance();
    OffsetIIElement(end, s, arc, 1, source, nullptr);
  } else {
    OffsetIIElement(s, end, arc, 1, source, nullptr);
    OffsetIICornerAdvance();
    OffsetIIElement(end, s, arc, 1, source, nullptr);
  }
  BCntElement* chain = nullptr;
  if (int r = OffsetIIEndCap(end, &chain)) return r;
  if (!chain) return 0;
  const int code = S.layerMode == 1 ? 2 : (head ? 3 : 4);
  const double pos = head ? 0.0 : end->cumLength;
  MarkJoin(chain, source, pos, code);
  BCnt* cursor = LastPiece(*list);
  int flags;
  if (head) {
    flags = 2 | (S.cycleFlags == 0 ? 4 : 0);
  } else {
    flags = 3;
    if (cursor && cursor->first) {
      const BCntElement* l = LastElement(cursor->first);
      if (DistBelow(chain->x, chain->y, l->x, l->y, ta)) {
        cursor->id &= ~2;
        flags = 2;
      }
    }
    if (S.cycleFlags == 0) flags |= 8;
  }
  if (AddBCnt(&cursor, flags, chain, nullptr, 0)) {
    FreeBCntElements(&chain);
    return 1;
  }
  cursor->owner = source;
  if (!*list) *list = cursor;
  return 0;
}

// Updates the pieces from `from` on and clears their outgoing codes for the
// clean-up, which marks the cuts it makes there.
void UpdatePieces(BCnt** list, BCnt* from) {
  for (BCnt* p = from; p;) {
    BCnt* n = p->next;
    const std::intptr_t made = p->tag;
    p->tag = 0;
    bool stands = false;
    if (made == kStandingPiece) {
      // The builder gave a standing piece its end. Its records are as the
      // builder made them, their outgoing codes clear.
      const BCntElement* last = p->last;
      p->closed = DistBelow(p->first->x, p->first->y, last->x, last->y, T().tolFar);
      p->id |= kPieceStands;
      p = n;
      continue;
    }
    if (made == kMeasuredPiece ? UpdateMeasuredBCntNoting(p, T(), &stands)
                               : UpdateBCntNoting(p, &stands)) {
      RemoveBCnt(p, list);
      FreeBCnt(p);
      p = n;
      continue;
    }
    if (stands) p->id |= kPieceStands;
    for (BCntElement* e = p->first; e; e = e->next) e->codeOut = 0;
    p = n;
  }
}

}  // namespace

int OffsetIIHeadPass(BCnt* source, BCnt** list) { return EndPass(source, list, true); }
int OffsetIITailPass(BCnt* source, BCnt** list) { return EndPass(source, list, false); }

int OffsetIIContour(BCnt* source, BCnt** firstList, BCnt** secondList,
                    EngineTolerances* cleanedUnder) {
  *firstList = *secondList = nullptr;
  gOffsetII.cleanedStanding.clear();
  if (!source->first || !source->first->next) return 0;
  auto fail = [&](int r) {
    FreeBCntList(firstList);
    FreeBCntList(secondList);
    gOffsetII.cleanedStanding.clear();
    return r;
  };
  if (int r = OffsetIIHeadPass(source, firstList)) return fail(r);
  if (int r = OffsetIIBuildPieces(source, 0, firstList)) return fail(r);
  if (int r = OffsetIITailPass(source, firstList)) return fail(r);
  UpdatePieces(firstList, *firstList);
  if (gOffsetII.layerMode == 1) {
    if (gOffsetII.cycleFlags & 1) {
      if (int r = OffsetIIBuildPieces(source, 1, secondList)) return fail(r);
      UpdatePieces(secondList, *secondList);
    } else {
      BCnt* tail = LastPiece(*firstList);
      if (int r = OffsetIIBuildPieces(source, 1, firstList)) return fail(r);
      UpdatePieces(firstList, tail ? tail->next : *firstList);
    }
  }
  int i = 0;
  for (BCnt** l : {firstList, secondList}) {
    if (*l) {
      if (int r = OffsetIICleanup(l)) return fail(r);
    }
    // The clean-up's last step updates every contour it leaves.
    if (cleanedUnder) cleanedUnder[i] = T();
    ++i;
  }
  return 0;
}
