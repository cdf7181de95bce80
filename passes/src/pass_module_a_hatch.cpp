// Pass module A: hatch lines. Lines of constant v in the hatch frame are
// laid across the pocket one step apart, cut at the pocket and extra
// contours, and the inside stretches stored as segments.
#include <cmath>
#include <vector>

#include "contour/primitives.h"
#include "contour/progress.h"
#include "contour/tolerances.h"
#include "pass_module_a_state.h"

namespace {

constexpr double kEps = 1.1920928955078125e-7;  // 2^-23
constexpr int kProgressMessage = 957;

struct ScanRecord {
  double u;
  BCnt* contour;
  const BCntElement* element;
  int onExtra;
};

double StartU(const BCntElement* e) { return e->prev->param; }
double StartV(const BCntElement* e) { return e->prev->paramIn; }

// The side code of the stretch an element lies on.
int SideCode(const BCntElement* e) {
  if (e->codeIn == 1 || e->codeIn == 3) return e->codeIn;
  if (e->prev && (e->prev->codeOut == 1 || e->prev->codeOut == 3)) return e->prev->codeOut;
  return 1;
}

// Crossings of the line at v with one element, appended as positions u.
void ElementCrossings(const BCntElement* e, double v, std::vector<double>* us) {
  const double ua = StartU(e), va = StartV(e), ub = e->param, vb = e->paramIn;
  // A line through a vertex is moved just past it, so that the two elements
  // meeting there agree: one crossing where the contour passes, none where
  // it only touches.
  while (std::fabs(v - va) < kEps) v += kEps;
  while (std::fabs(v - vb) < kEps) v += kEps;
  if (!e->arcDir) {
    if (std::fabs(va - vb) < kEps) return;
    if (std::fmin(va, vb) <= v && v <= std::fmax(va, vb))
      us->push_back(ua + (ub - ua) * (v - va) / (vb - va));
    return;
  }
  const double cu = e->z, cv = e->paramOut, r = e->radius;
  const double rest = r * r - (cv - v) * (cv - v);
  if (!(cv - r < v && v < cv + r) || rest < kEps) return;
  const double h = std::sqrt(rest);
  const double c = gPassA.p.cosine, s = gPassA.p.sine;
  for (double u : {cu - h, cu + h}) {
    const double x = u * c - v * s, y = u * s + v * c;
    if (PointWithinArc(e->prev->x, e->prev->y, e, x, y)) us->push_back(u);
  }
}

// Sorted by u: neighbours swap while the later one is smaller by 2^-23.
void BubbleSort(std::vector<ScanRecord>* recs) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (size_t j = 0; j + 1 < recs->size(); ++j)
      if ((*recs)[j + 1].u <= (*recs)[j].u - kEps) {
        std::swap((*recs)[j], (*recs)[j + 1]);
        swapped = true;
      }
  }
}

// Drops short inside stretches and joins stretches across tiny gaps: a
// close pair goes when the running pair counter is odd or the gap is
// tiny; the walk then steps back to the record before the pair.
void DropPairs(std::vector<ScanRecord>* recs, double edge, double dropGap) {
  size_t i = 0;
  int counter = 0;
  while (i + 1 < recs->size()) {
    ++counter;
    const double d = (*recs)[i + 1].u - (*recs)[i].u;
    if ((d <= edge || d <= dropGap) && ((counter & 1) || d <= edge * 0.1)) {
      recs->erase(recs->begin() + i, recs->begin() + i + 2);
      if (i > 0) --i;
    } else {
      ++i;
    }
  }
}

double ContourPosition(const BCntElement* e, double x, double y) {
  const double rest = e->arcDir ? ArcLengthBetween(x, y, e->x, e->y, e)
                                : std::hypot(e->x - x, e->y - y);
  return e->cumLength - rest;
}

void MakeEnd(const ScanRecord& r, double v, PassAEnd* end) {
  const double c = gPassA.p.cosine, s = gPassA.p.sine;
  end->u = r.u;
  end->x = r.u * c - v * s;
  end->y = r.u * s + v * c;
  end->contour = r.contour;
  end->pos = ContourPosition(r.element, end->x, end->y);
  end->onExtra = r.onExtra;
}

int CutLine(const PassAHatchSpec& spec, double v, int lineNumber) {
  std::vector<ScanRecord> recs;
  std::vector<double> us;
  for (int set = 0; set < 2; ++set)
    for (BCnt* h = set ? gPassA.extraSet : gPassA.pocketSet; h; h = h->next)
      for (const BCntElement* e = h->first ? h->first->next : nullptr; e; e = e->next) {
        us.clear();
        ElementCrossings(e, v, &us);
        // The 2D library's instance marks a crossing by the set it crossed.
        const int onExtra = gPassA.marksBySet ? set : (SideCode(e) == 3 ? 1 : 0);
        for (double u : us) recs.push_back({u, h, e, onExtra});
      }
  BubbleSort(&recs);
  DropPairs(&recs, spec.edgeOffset, spec.dropGap);
  gPassA.lines.emplace_back();
  for (size_t i = 0; i + 1 < recs.size(); i += 2) {
    if (recs[i + 1].u - recs[i].u < gEngineTol.tolFar) continue;
    PassASegment seg;
    MakeEnd(recs[i], v, &seg.end[0]);
    MakeEnd(recs[i + 1], v, &seg.end[1]);
    if (spec.oneWayKinds) seg.end[spec.oneWayKinds == 1 ? 0 : 1].kind = -1;
    seg.v = v;
    seg.line = lineNumber;
    seg.index = static_cast<int>(gPassA.lines.back().size());
    gPassA.lines.back().push_back(static_cast<int>(gPassA.segments.size()));
    gPassA.segments.push_back(seg);
  }
  return static_cast<int>(recs.size());
}

}  // namespace

void HatchFrameExtents(const BCntElement* chain, double* minU, double* minV, double* maxU,
                       double* maxV) {
  for (const BCntElement* e = chain; e; e = e->next) {
    *minU = std::fmin(*minU, e->param);
    *maxU = std::fmax(*maxU, e->param);
    *minV = std::fmin(*minV, e->paramIn);
    *maxV = std::fmax(*maxV, e->paramIn);
    if (!e->arcDir || !e->prev) continue;
    const double cu = e->z, cv = e->paramOut, r = e->radius;
    const double c = gPassA.p.cosine, s = gPassA.p.sine;
    const double pts[4][2] = {{cu - r, cv}, {cu + r, cv}, {cu, cv - r}, {cu, cv + r}};
    for (int k = 0; k < 4; ++k) {
      const double u = pts[k][0], v = pts[k][1];
      if (!PointWithinArc(e->prev->x, e->prev->y, e, u * c - v * s, u * s + v * c)) continue;
      if (k < 2) {
        *minU = std::fmin(*minU, u);
        *maxU = std::fmax(*maxU, u);
      } else {
        *minV = std::fmin(*minV, v);
        *maxV = std::fmax(*maxV, v);
      }
    }
  }
}

int PassAHatchLines(const PassAHatchSpec& spec) {
  gPassA.segments.clear();
  gPassA.lines.clear();
  double minU = 1e10, minV = 1e10, maxU = -1e10, maxV = -1e10;
  bool open = false;
  for (int set = 0; set < 2; ++set)
    for (BCnt* h = set ? gPassA.extraSet : gPassA.pocketSet; h; h = h->next) {
      HatchFrameExtents(h->first, &minU, &minV, &maxU, &maxV);
      if (!h->closed) open = true;
    }
  const double span = spec.percentTo - spec.percentFrom;
  const double increment = maxV - minV >= spec.step ? spec.step * span / (maxV - minV) : span;
  double percent = spec.percentFrom;
  if (spec.align) {
    const PassAParams& p = gPassA.p;
    double t = p.cosine * p.entryY - p.sine * p.entryX;
    while (t > minV) t -= spec.step;
    while (t < minV) t += spec.step;
    minV = t - spec.edgeOffset;
  }
  double step = spec.step;
  bool lastLineAdded = false;
  int number = 0;
  for (double v = minV + spec.edgeOffset; v < maxV; v += step) {
    percent += increment;
    if (ProgressStep(kProgressMessage, 5, 0, 0, percent)) return kPassACancelled;
    const int left = CutLine(spec, v, ++number);
    if (left >= 2 && v + step > maxV && open && v < maxV - 2 * spec.lastLineGap &&
        !lastLineAdded) {
      step = maxV - v - spec.lastLineGap;
      lastLineAdded = true;
    }
  }
  // The z coordinates held the rotated arc centres.
  for (int set = 0; set < 2; ++set)
    for (BCnt* h = set ? gPassA.extraSet : gPassA.pocketSet; h; h = h->next)
      for (BCntElement* e = h->first; e; e = e->next) e->z = 0.0;
  return 0;
}
