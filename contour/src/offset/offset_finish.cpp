// Finishing of an offset layer: stable starts of closed results, removal of
// the end caps of open ones, clipping near the ends of open sources, and the
// move of the results' source links from the working copies to the contours
// the copies were made from.
#include <cmath>
#include <initializer_list>
#include <vector>

#include "contour/alloc.h"
#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/cross_list.h"
#include "cut.h"
#include "offset_stages.h"
#include "contour/point_relations.h"
#include "geom_util.h"
#include "chain_edit_internal.h"
#include "point_relations_internal.h"
#include "tolerances_internal.h"

using namespace cgeom;

namespace {

// The element where the highest id begins, walked back over a run of arcs
// of one circle.
const BCntElement* StableStart(const BCnt* c) {
  const double ta = T().tolAccuracy;
  const BCntElement* cand = c->first;
  int best = c->first->id;
  bool dropped = false;
  for (const BCntElement* e = c->first->next; e; e = e->next) {
    if (e->id < e->prev->id) dropped = true;
    if (e->id > best || (dropped && e->id == best && cand == c->first)) {
      best = e->id;
      cand = e;
      dropped = false;
    }
  }
  const BCntElement* arc = cand == c->first ? cand->next : cand;
  if (arc && arc->arcDir) {
    const BCntElement* e = arc;
    bool moved = false, wrapped = false;
    for (int guard = 0; guard < 10000000; ++guard) {
      const BCntElement* p = e->prev;
      if (!p || !p->prev) {
        if (wrapped) break;
        wrapped = true;
        p = c->last;  // the first point is the last point of a closed chain
      }
      if (p == arc || !p->arcDir || p->arcDir != arc->arcDir ||
          std::fabs(p->radius - arc->radius) > ta || Dist(p->cx, p->cy, arc->cx, arc->cy) > ta)
        break;
      e = p;
      moved = true;
    }
    if (moved && e->prev) cand = e->prev;
  }
  return cand;
}

int ClipAtSourceEnds(BCnt* c, BCntElement* circle) {
  const double tf = T().tolFar;
  const double R = gOffsetII.cumulativeDistance - tf;
  if (R <= 0) return 0;
  for (const BCnt* s = gOffsetII.sourceContours; s && c->first; s = s->next) {
    if (s->closed || !s->first || !s->first->next) continue;
    const BCntElement* ends[2] = {s->first, s->last ? s->last : LastElement(s->first)};
    for (int k = 0; k < 2 && c->first; ++k) {
      const BCntElement* E = ends[k];
      double d, px, py, pos;
      NearestPointOnContour(E->x, E->y, c->first, &d, &px, &py, &pos, nullptr);
      if (!(R > d)) continue;
      // The circle of radius R about E as two half arcs.
      BCntElement* a = circle;
      BCntElement* b = a->next;
      BCntElement* z = b->next;
      a->x = E->x - R;
      a->y = E->y;
      b->x = E->x + R;
      b->y = E->y;
      z->x = E->x - R;
      z->y = E->y;
      for (BCntElement* e : {b, z}) {
        e->arcDir = 1;
        e->cx = E->x;
        e->cy = E->y;
        e->radius = R;
      }
      NormalizeElements(circle);
      CrossNode* x = nullptr;
      if (CrossElementChains(c->first, circle, &x)) return 1;
      if (!x) {
        FreeBCntElements(&c->first);
        c->last = nullptr;
        return 0;
      }
      double lo = x->posA, hi = x->posA;
      for (CrossNode* n = x; n; n = n->next) {
        lo = std::fmin(lo, n->posA);
        hi = std::fmax(hi, n->posA);
      }
      FreeCrossNodeList(&x);
      const double L = c->last ? c->last->cumLength : ChainLength(c->first);
      BCntElement* kept = nullptr;
      if (CutBCntPiece(c, k == 0 ? hi : 0, k == 0 ? L : lo, &kept)) return 1;
      FreeBCntElements(&c->first);
      c->first = kept;
      if (UpdateBCnt(c)) return 0;
    }
  }
  return 0;
}

}  // namespace

void OffsetIISourceDistance(const BCnt* contour, double position, BCnt** source,
                            double* sourcePos, double* distance, double* sourceX,
                            double* sourceY, const BCntElement* hint) {
  *source = nullptr;
  *sourcePos = 0;
  if (distance) *distance = 0;
  if (!contour || !contour->first) return;
  MapPieceToSourceFrom(contour, hint, position, source, sourcePos, nullptr);
  if (*source && (*source)->first) {
    double sx, sy;
    PointAtLength((*source)->first, *sourcePos, &sx, &sy, nullptr);
    if (distance) {
      double x, y;
      PointAtLengthFrom(contour->first, hint, position, &x, &y, nullptr);
      *distance = Dist(x, y, sx, sy);
    }
    if (sourceX) *sourceX = sx;
    if (sourceY) *sourceY = sy;
  }
}

void OffsetIIRelinkSources(BCnt* contour) {
  const double ta = T().tolAccuracy;
  const BCnt* linked = nullptr;
  const BCntElement* from = nullptr;
  double lastPos = -1;
  // Moves a link and position on a working copy to the copy's own source;
  // the element of the copy the position falls on, within the accuracy,
  // where it does.
  auto translate = [&](void*& link, double& pos, bool asEnd) -> const BCntElement* {
    const BCnt* w = static_cast<const BCnt*>(link);
    if (!w || !w->first) return nullptr;
    if (w != linked || pos < lastPos) from = w->first;
    linked = w;
    lastPos = pos;
    const BCntElement* e = from;
    for (; e; e = e->next) {
      if (std::fabs(e->cumLength - pos) < ta) {
        link = asEnd ? e->linkIn : e->linkOut;
        pos = asEnd ? e->paramIn : e->paramOut;
        from = e;
        return e;
      }
      if (e->cumLength > pos && e->prev) {
        const BCntElement* p = e->prev;
        double seg = e->cumLength - p->cumLength;
        double t = seg > 0 ? (pos - p->cumLength) / seg : 0;
        link = e->linkIn;
        pos = p->paramOut + t * (e->paramIn - p->paramOut);
        from = p;
        return nullptr;
      }
    }
    const BCntElement* l = LastElement(w->first);
    link = l->linkOut;
    pos = l->paramOut;
    return nullptr;
  };
  for (BCntElement* e = contour->first; e; e = e->next) {
    // Mostly both sides of a point lie at one position of one copy: the
    // walk for the outgoing side would start at the element the incoming
    // side fell on and stop there, leaving the walk's state as it is.
    const bool oneSide = e->linkOut == e->linkIn && e->paramOut == e->paramIn;
    const BCntElement* at = translate(e->linkIn, e->paramIn, true);
    if (oneSide && at) {
      e->linkOut = at->linkOut;
      e->paramOut = at->paramOut;
    } else {
      translate(e->linkOut, e->paramOut, false);
    }
  }
}

int OffsetIIFinishLayer(int n, bool updated, bool standing) {
  BCnt*& layer = gOffsetII.layerContours;
  // Each contour the first walk keeps was last changed before an update
  // under these tolerances.
  const EngineTolerances updatedUnder = T();
  BCntElement* circle = nullptr;
  BCntElement* cur = nullptr;
  for (int i = 0; i < 3; ++i)
    if (AddBCntElement(&cur, 0, i ? 2 : 0, i ? 1 : 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0)) {
      FreeBCntElements(&circle);
      FreeBCntList(&layer);
      return 1;
    } else if (!circle) {
      circle = cur;
    }
  // Told `updated`, every contour of the layer was updated under these
  // tolerances when it was made (the clean-up or the resolutions), and has
  // not changed since.
  // Told `standing` as well, the closed contours the walk leaves as they
  // are, in order, each with its closed flag and extents under these.
  std::vector<OffsetIILayerStood>& stood = gOffsetII.layerStood;
  stood.clear();
  const bool noteStanding = updated && standing;
  for (BCnt* c = layer; c;) {
    BCnt* next = c->next;
    bool drop = updated ? !standing && UpdateMeasuredBCnt(c) != 0 : UpdateBCnt(c) != 0;
    if (!drop && c->closed) {
      const BCntElement* s = StableStart(c);
      if (noteStanding && (s == c->first || s == c->last))
        stood.push_back({c, updatedUnder, {}, c->closed, c->xmin, c->xmax, c->ymin, c->ymax});
      if (s != c->first && s != c->last) {
        if (RestartAtLength(s->cumLength, &c->first)) {
          FreeBCntElements(&circle);
          FreeBCntList(&layer);
          return 1;
        }
        drop = UpdateBCnt(c) != 0;
      }
    } else if (!drop) {
      // Drop the cap runs at both ends.
      BCntElement* l = c->last;
      while (l && l->prev && (l->codeIn == 3 || l->codeIn == 4)) {
        BCntElement* p = l->prev;
        p->next = nullptr;
        ContourFree(l);
        l = p;
      }
      BCntElement* f = c->first;
      while (f && f->next && (f->next->codeIn == 3 || f->next->codeIn == 4)) {
        BCntElement* g = f->next;
        g->prev = nullptr;
        ContourFree(f);
        f = g;
      }
      if (f) {
        f->arcDir = 0;
        f->kind = 0;
      }
      c->first = f;
      if (f && !f->next) FreeBCntElements(&c->first);
      drop = UpdateBCnt(c) != 0;
      if (!drop && gOffsetII.layerMode == 0 && gOffsetII.cleanupMode != 2 && n >= 2) {
        if (ClipAtSourceEnds(c, circle)) {
          FreeBCntElements(&circle);
          FreeBCntList(&layer);
          return 1;
        }
        drop = UpdateBCnt(c) != 0;
      }
    }
    if (drop) {
      RemoveBCnt(c, &layer);
      FreeBCnt(c);
    }
    c = next;
  }
  FreeBCntElements(&circle);
  EngineToleranceScope scope(gOffsetII.accuracy, 3 * gOffsetII.accuracy);
  gOffsetII.layerMeasured = T();
  // The noted contours found standing here too (the walk above dropped none
  // of them) stay noted; the relinking changes no point, length or code.
  size_t at = 0, kept = 0;
  for (BCnt* c = layer; c;) {
    BCnt* next = c->next;
    bool stands;
    const bool noted = at < stood.size() && stood[at].contour == c;
    if (UpdateMeasuredBCntNoting(c, updatedUnder, &stands)) {
      RemoveBCnt(c, &layer);
      FreeBCnt(c);
    } else {
      OffsetIIRelinkSources(c);
    }
    if (noted && stands) {
      stood[kept] = stood[at];
      stood[kept++].after = T();
    }
    at += noted;
    c = next;
  }
  stood.resize(kept);
  return 0;
}

bool OffsetIITakeLayerNote(BCnt* c, const EngineTolerances& measured,
                           const std::vector<OffsetIILayerStood>& noted) {
  for (const OffsetIILayerStood& s : noted) {
    if (s.contour != c) continue;
    if (!SameTolerances(s.under, T()) || !SameTolerances(s.after, measured)) return false;
    c->closed = s.closed;
    c->xmin = s.xmin;
    c->xmax = s.xmax;
    c->ymin = s.ymin;
    c->ymax = s.ymax;
    return true;
  }
  return false;
}

int OffsetIIUpdateLayerContour(BCnt* c, const EngineTolerances& measured,
                               const std::vector<OffsetIILayerStood>& noted, bool* standing) {
  if (OffsetIITakeLayerNote(c, measured, noted)) {
    *standing = true;
    return 0;
  }
  return UpdateMeasuredBCntNoting(c, measured, standing);
}
