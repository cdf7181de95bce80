#include "contour/chain_ops.h"

#include <cmath>
#include <utility>

#include "contour/primitives.h"
#include "geom_util.h"

using namespace cgeom;

namespace {

// The length of the arc e from p, whose chord `chord` is measured already:
// the root is not taken twice. Kept out of the measuring loop, which then
// holds no differences over the root's call for the lines.
[[gnu::noinline]] double ArcLengthOverChord(const BCntElement* p, const BCntElement* e,
                                            double chord) {
  return CircleArcLengthOfChord(p->x, p->y, e->x - p->x, e->y - p->y, chord, e->cx, e->cy,
                                e->radius, e->arcDir);
}

}  // namespace

double MeasureElements(BCntElement* chain) {
  if (!chain) return 0.0;
  chain->prev = nullptr;
  if (!chain->next) return 0.0;
  chain->cumLength = 0.0;
  const double ta = T().tolAccuracy;
  double sum = 0.0;
  for (BCntElement *p = chain, *e = chain->next; e; p = e, e = e->next) {
    const double chord = Dist(p->x, p->y, e->x, e->y);
    if (chord > ta) sum += e->arcDir == 0 ? chord : ArcLengthOverChord(p, e, chord);
    e->cumLength = sum;
    e->prev = p;
  }
  return sum;
}

void ReverseElements(BCntElement** chain) {
  if (!chain || !*chain || !(*chain)->next) return;
  BCntElement* first = *chain;
  first->prev = nullptr;
  for (BCntElement* e = first; e->next; e = e->next) e->next->prev = e;
  BCntElement* oldLast = first;
  for (BCntElement* e = first; e;) {
    BCntElement* p = e->prev;
    BCntElement* n = e->next;
    std::swap(e->linkIn, e->linkOut);
    std::swap(e->codeIn, e->codeOut);
    std::swap(e->paramIn, e->paramOut);
    e->prev = n;
    e->next = p;
    if (p) {
      p->segLink1 = e->segLink1;
      p->segLink2 = e->segLink2;
      if (e->arcDir != 0) {
        p->cx = e->cx;
        p->cy = e->cy;
        p->radius = e->radius;
        p->arcDir = -e->arcDir;
        p->kind = 2;
        e->arcDir = 0;
        e->kind = 1;
      }
    }
    oldLast = e;
    e = n;
  }
  oldLast->arcDir = 0;
  oldLast->kind = 0;
  oldLast->segLink1 = nullptr;
  oldLast->segLink2 = nullptr;
  *chain = oldLast;
}

void ElementsExtents(const BCntElement* chain, double* xmin, double* ymin, double* xmax,
                     double* ymax) {
  *xmin = *ymin = kFar;
  *xmax = *ymax = -kFar;
  for (const BCntElement* e = chain; e; e = e->next) {
    // Plain comparisons: the same bounds as fmin/fmax for coordinates, without
    // a library call per element.
    if (e->x < *xmin) *xmin = e->x;
    if (e->x > *xmax) *xmax = e->x;
    if (e->y < *ymin) *ymin = e->y;
    if (e->y > *ymax) *ymax = e->y;
    if (e->arcDir != 0 && e->prev) {
      const BCntElement* p = e->prev;
      double r = e->radius;
      // A quarter point inside the bounds so far cannot widen them: the
      // test whether the arc passes it is left out.
      const ArcStretchTest stretch(p->x, p->y, e->x, e->y, e);
      auto passes = [&](double qx, double qy) { return stretch.Within(qx, qy) != 0; };
      if (e->cy + r > *ymax && passes(e->cx, e->cy + r))
        *ymax = std::fmax(*ymax, e->cy + r);
      if (e->cy - r < *ymin && passes(e->cx, e->cy - r))
        *ymin = std::fmin(*ymin, e->cy - r);
      if (e->cx - r < *xmin && passes(e->cx - r, e->cy))
        *xmin = std::fmin(*xmin, e->cx - r);
      if (e->cx + r > *xmax && passes(e->cx + r, e->cy))
        *xmax = std::fmax(*xmax, e->cx + r);
    }
  }
}

void ContourListExtents(const BCnt* list, double* xmin, double* ymin, double* xmax,
                        double* ymax) {
  *xmin = *ymin = kFar;
  *xmax = *ymax = -kFar;
  for (const BCnt* h = list; h; h = h->next) {
    double a, b, c, d;
    ElementsExtents(h->first, &a, &b, &c, &d);
    *xmin = std::fmin(*xmin, a);
    *ymin = std::fmin(*ymin, b);
    *xmax = std::fmax(*xmax, c);
    *ymax = std::fmax(*ymax, d);
  }
}

void ElementsToFrame(BCntElement* chain, double ox, double oy, double s, double c) {
  for (BCntElement* e = chain; e; e = e->next) {
    double dx = e->x - ox, dy = e->y - oy;
    e->x = dx * c + dy * s;
    e->y = dy * c - dx * s;
    if (e->arcDir != 0) {
      dx = e->cx - ox;
      dy = e->cy - oy;
      e->cx = dx * c + dy * s;
      e->cy = dy * c - dx * s;
    }
  }
}

void ElementsFromFrame(BCntElement* chain, double ox, double oy, double s, double c) {
  for (BCntElement* e = chain; e; e = e->next) {
    double x = e->x, y = e->y;
    e->x = c * x - s * y + ox;
    e->y = s * x + c * y + oy;
    if (e->arcDir != 0) {
      x = e->cx;
      y = e->cy;
      e->cx = c * x - s * y + ox;
      e->cy = s * x + c * y + oy;
    }
  }
}
