// Four-axis wire EDM: which point of the first contour goes with which of
// the second, and the passes made element for element alike.
#include <algorithm>
#include <cmath>

#include "contour/chain_edit.h"
#include "contour/chain_ops.h"
#include "contour/clone.h"
#include "contour/offset.h"
#include "contour/offset_settings.h"
#include "contour/point_relations.h"
#include "contour/primitives.h"
#include "contour/tolerances.h"
#include "edm4axis.h"

namespace zor2d {
namespace {

// Pairs positions along two contours and cuts both so that, between neighbouring pairs, they have
// the same number of elements. Edm4AxisSyncPairs must run first: it fills run.pairs from
// synchronisation lines or from the contour starts. Edm4AxisPassesSame and Edm4AxisPassesOffset
// then turn the contours if asked, match them, and append copied pass pairs with their side and
// tangent points, flipping the sign from pair to pair. Positions are lengths measured along a
// chain. Splits and zero-length elements leave those lengths unchanged, so later marks stay valid
// while pieces are matched one after another.
constexpr double kPi = 3.14159265358979323846;

// Read anew on each call, so the helpers follow the tolerances in force, which Edm4AxisGenerate
// changes before it makes passes.
double acc() { return Edm4Accuracy(); }
double far_tol() { return Edm4Far(); }

// Relies on c->last when it is set, so an edit that can add an element at the end must be followed
// by refresh_last.
double length_of(const BCnt* c) { return c->last ? c->last->cumLength : LastElement(c->first)->cumLength; }

void refresh_last(BCnt* c) { c->last = LastElement(c->first); }

// Position and distance of the contour's point nearest to p.
double position_of(const BCnt* c, double x, double y, double* dist = nullptr) {
  double d = 0, px = 0, py = 0, pos = 0;
  BCntElement* e = nullptr;
  NearestPointOnContour(x, y, c->first, &d, &px, &py, &pos, &e);
  if (dist) *dist = d;
  return pos;
}

void point_at(const BCnt* c, double s, double* x, double* y) {
  BCntElement* e = nullptr;
  PointAtLength(c->first, s, x, y, &e);
}

// A zero-length element at v's point right after v.
BCntElement* insert_zero_after(BCntElement* v) {
  BCntElement* cur = v;
  // The new element takes v's cumLength, so no later element needs measuring again. If v was the
  // last element, the contour's last pointer is out of date until the caller refreshes it.
  if (AddBCntElement(&cur, v->id, 1, 0, v->x, v->y, v->z, 0, 0, 0, 0, 0, 0, v->cumLength)) return nullptr;
  if (cur->next) cur->next->prev = cur;
  v->next = cur;
  return cur;
}

// A new vertex at position s inside the segment that ends at e.
BCntElement* split_in(BCntElement* e, double s) {
  BCntElement* p = e->prev;
  // e must have a predecessor and a length above zero. On a straight segment from 10 to 14, s = 11
  // gives t = 1 and f = 0.25.
  const double t = s - p->cumLength;
  double qx = 0, qy = 0;
  if (e->arcDir != 0) {
    PointAlongArc(p->x, p->y, e, t, &qx, &qy);
  } else {
    const double f = t / (e->cumLength - p->cumLength);
    qx = p->x + (e->x - p->x) * f, qy = p->y + (e->y - p->y) * f;
  }
  BCntElement* cur = p;
  // The new element ends at s and takes over e's kind, direction, centre and radius, while e keeps
  // its end point and cumLength. An arc thus becomes two arcs of the same circle.
  if (AddBCntElement(&cur, e->id, e->kind, e->arcDir, qx, qy, e->z, e->cx, e->cy, e->radius, 0, 0, 0, s))
    return nullptr;
  cur->next = e;
  e->prev = cur;
  p->next = cur;
  return cur;
}

// The vertex at position s, made by a split when none lies within acc.
BCntElement* vertex_at(BCnt* c, double s, int* code) {
  const double ta = acc();
  BCntElement* e = c->first;
  if (s < ta) return e;
  while (e->next && e->cumLength < s - ta) e = e->next;
  // The loop stopped at the first vertex that is not more than acc short of s. It is reused if it
  // is also no more than acc beyond s, so a split here leaves both parts longer than acc.
  if (std::fabs(e->cumLength - s) <= ta || !e->prev) return e;
  if (e->cumLength < s) return e;  // beyond the end: the last vertex
  BCntElement* v = split_in(e, s);
  // code is written on failure alone, so the caller has to set it to 0 beforehand.
  if (!v) *code = kEdm4NoMemory;
  return v;
}

// Moves to the last vertex of a run of zero-length elements, so that padding stored there stays
// with the piece before it.
BCntElement* skip_zero(BCntElement* v) {
  const double ta = acc();
  while (v->next && v->next->cumLength - v->cumLength < ta) v = v->next;
  return v;
}

bool at_or_after(const BCntElement* a, const BCntElement* b) {
  for (const BCntElement* e = b; e; e = e->next)
    if (e == a) return true;
  return false;
}

// The same element gives -1, which lets callers tell an empty piece from a counted one. If `to`
// does not follow `from`, the count runs to the end of the chain.
int steps(const BCntElement* from, const BCntElement* to) {
  if (from == to) return -1;
  int n = 0;
  for (const BCntElement* e = from; e && e != to; e = e->next) ++n;
  return n;
}

// Pads the piece that has fewer elements with zero-length elements after
// `at` until both count alike.
int pad(BCntElement* at1, int* n1, BCntElement* at2, int* n2) {
  while (*n1 < *n2) {
    if (!insert_zero_after(at1)) return kEdm4NoMemory;
    ++*n1;
  }
  while (*n2 < *n1) {
    if (!insert_zero_after(at2)) return kEdm4NoMemory;
    ++*n2;
  }
  return 0;
}

// Every vertex of either piece gets a partner at the same fraction of the
// other piece's length.
int proportional(BCntElement* s1, BCntElement* e1, BCntElement* s2, BCntElement* e2) {
  // Both lengths must be clearly above zero because each divides the other; equalize sends pieces
  // shorter than 3 acc to pad instead.
  const double ta = acc();
  const double base1 = s1->cumLength, base2 = s2->cumLength;
  const double L1 = e1->cumLength - base1, L2 = e2->cumLength - base2;
  BCntElement* v1 = s1;
  BCntElement* v2 = s2;
  // With vertices at 4 and 10 on a piece of length 10, and at 10 and 20 on one of length 20, the 4
  // maps to 8 and splits the second piece. Then 10 on the second maps back to 5 and splits the
  // first. The result is 4, 5, 10 against 8, 10, 20.
  while (v1 != e1 && v2 != e2) {
    BCntElement* n1 = v1->next;
    BCntElement* n2 = v2->next;
    const double w = base2 + (n1->cumLength - base1) * (L2 / L1);
    if (std::fabs(w - n2->cumLength) <= 2 * ta) {
      v1 = n1, v2 = n2;
    } else if (w < n2->cumLength) {
      // A partner that falls on the current vertex gets a zero-length element, since a split there
      // would have no length to divide.
      BCntElement* v = std::fabs(w - v2->cumLength) <= ta ? insert_zero_after(v2) : split_in(n2, w);
      if (!v) return kEdm4NoMemory;
      v1 = n1, v2 = v;
    } else {
      const double u = base1 + (n2->cumLength - base2) * (L1 / L2);
      // w lies beyond n2 here, so u should fall short of n1. The check keeps rounding from placing
      // a split outside the segment.
      if (u >= n1->cumLength) return kEdm4Degenerate;
      BCntElement* v = std::fabs(u - v1->cumLength) <= ta ? insert_zero_after(v1) : split_in(n1, u);
      if (!v) return kEdm4NoMemory;
      v1 = v, v2 = n2;
    }
  }
  return 0;
}

int equalize(int rule, BCntElement* s1, BCntElement* e1, BCntElement* s2, BCntElement* e2) {
  const double ta = acc();
  const double L1 = e1->cumLength - s1->cumLength, L2 = e2->cumLength - s2->cumLength;
  if (L1 < ta && L2 < ta) return 0;
  int n1 = steps(s1, e1), n2 = steps(s2, e2);
  if (n1 == -1 || n2 == -1) ++n1, ++n2;
  if (n1 == 0 && n2 == 0) return 0;
  // Rule 0 accepts equal counts and pairs the elements by order. Any other rule goes on to the
  // division by length even when the counts agree.
  if (rule == 0 && n1 == n2) return 0;
  // Division by length treats vertices within 2 acc as one, so a piece this short is filled up at
  // its start instead.
  if (L1 < 3 * ta || L2 < 3 * ta) return pad(s1, &n1, s2, &n2);
  if (int r = proportional(s1, e1, s2, e2)) return r;
  n1 = steps(s1, e1), n2 = steps(s2, e2);
  // Vertices merged by tolerance can leave the counts uneven. The filling goes behind the end
  // vertex, where piece_ends steps over it when it looks for the start of the next piece.
  return pad(e1, &n1, e2, &n2);
}

// The ends of a piece on one contour: start (forward over zero lengths)
// and end (split where needed, then forward over zero lengths).
int piece_ends(BCnt* c, double from, double to, BCntElement** s, BCntElement** e) {
  int code = 0;
  *s = vertex_at(c, from, &code);
  if (code) return code;
  // A piece that begins at 0 keeps its leading zero-length elements, because no earlier piece has
  // counted them.
  if (from >= acc()) *s = skip_zero(*s);
  *e = vertex_at(c, to, &code);
  if (code) return code;
  *e = skip_zero(*e);
  // Start and end can meet or cross when the piece is shorter than the tolerance. It then shrinks
  // to one vertex, for which steps returns -1.
  if (at_or_after(*s, *e)) *e = *s;
  return 0;
}

// Count of elements from the one at position s1 to the one at s2, both in.
int elements_between(const BCnt* c, double s1, double s2) {
  double x, y;
  BCntElement* a = nullptr;
  BCntElement* b = nullptr;
  PointAtLength(c->first, s1, &x, &y, &a);
  PointAtLength(c->first, s2, &x, &y, &b);
  if (!a || !b) return -1;
  // Positions in one element give 0, in neighbouring elements 2. The number serves only to compare
  // the two contours.
  return steps(a, b) + 1;
}

void sort_pairs(std::vector<EdmSyncPair>& p) {
  const double ta = acc();
  std::stable_sort(p.begin(), p.end(), [ta](const EdmSyncPair& a, const EdmSyncPair& b) {
    if (std::fabs(a.s1 - b.s1) < ta) return a.s2 < b.s2;
    return a.s1 < b.s1;
  });
}

// The position of a synchronisation line on a contour: that of its nearer
// end; false when the line stays farther than 10 far from it.
bool line_position(const BCnt* c, const BCntElement* line, double* s) {
  const double f = far_tol();
  const double len = length_of(c);
  double best = 0, bestDist = 1e300;
  const BCntElement* ends[2] = {line, line->next};
  for (const BCntElement* p : ends) {
    if (!p) continue;
    double d = 0;
    double pos = position_of(c, p->x, p->y, &d);
    // The end of a closed contour is also its start point, so a hit within far of the end is
    // recorded as 0.
    if (c->closed && pos > len - f) pos = 0;
    if (d < bestDist) bestDist = d, best = pos;
  }
  *s = best;
  return bestDist <= 10 * f;
}

int pairs_from_lines(Edm4Run& run, const BCnt* a, const BCnt* b, const BCnt* lines) {
  const double ta = acc(), f = far_tol();
  for (const BCnt* l = lines; l; l = l->next) {
    if (!l->first) continue;
    double s1 = 0, s2 = 0;
    // A line too far from either contour is passed over; if no line remains, the empty list below
    // becomes the error.
    if (!line_position(a, l->first, &s1) || !line_position(b, l->first, &s2)) continue;
    bool known = false;
    for (const EdmSyncPair& p : run.pairs) known = known || (std::fabs(p.s1 - s1) < ta && std::fabs(p.s2 - s2) < ta);
    if (known) continue;
    EdmSyncPair p{s1, 0, 0, s2, 0, 0};
    point_at(a, s1, &p.x1, &p.y1);
    point_at(b, s2, &p.x2, &p.y2);
    run.pairs.push_back(p);
  }
  if (run.pairs.empty()) return kEdm4NoSync;
  sort_pairs(run.pairs);
  for (size_t i = 1; i < run.pairs.size(); ++i) {
    // Sorted by s1, the pairs must not run backwards on the second contour, or the pieces between
    // them would overlap. A step back smaller than acc is accepted.
    if (run.pairs[i].s2 > run.pairs[i - 1].s2 - ta) continue;
    // On a closed second contour a position near 0 can also mean the full length: with length 40,
    // the positions 10, 25, 0 become 10, 25, 40. The check then starts again from the first
    // neighbours, as the raised value may conflict with the pair after it.
    if (b->closed && run.pairs[i].s2 < f) {
      run.pairs[i].s2 = length_of(b);
      i = 0;
      continue;
    }
    return kEdm4NoSync;
  }
  return 0;
}

int check_counts(const Edm4Run& run, const BCnt* a, const BCnt* b) {
  const double ta = acc();
  std::vector<std::pair<double, double>> marks;
  for (const EdmSyncPair& p : run.pairs) marks.push_back({p.s1, p.s2});
  // The contour ends close the last piece, so a lone start pair compares the two contours as a
  // whole.
  marks.push_back({length_of(a), length_of(b)});
  for (size_t i = 1; i < marks.size(); ++i) {
    const auto& p = marks[i - 1];
    const auto& q = marks[i];
    if (q.first - p.first <= 2 * ta || q.second - p.second <= 2 * ta) continue;
    if (elements_between(a, p.first, q.first) != elements_between(b, p.second, q.second)) return kEdm4Counts;
  }
  return 0;
}

int restart_near(BCnt* c, const double ref[2]) {
  const double pos = position_of(c, ref[0], ref[1]);
  if (RestartAtLength(pos, &c->first) != 0 || UpdateBCnt(c) != 0) return kEdm4NoMemory;
  return 0;
}

// The side point and the tangent point at one end of a chain.
bool end_points(const BCntElement* chain, bool atStart, double theta, double side[2], double tangent[2]) {
  const double ta = acc();
  const BCntElement* e = nullptr;
  double px = 0, py = 0, dx = 0, dy = 0;
  if (atStart) {
    // Zero-length elements have no direction, so the nearest element with a real length supplies
    // it.
    for (e = chain->next; e && e->cumLength - e->prev->cumLength < ta; e = e->next) {
    }
    if (!e) return false;
    px = chain->x, py = chain->y;
  } else {
    e = LastElement(const_cast<BCntElement*>(chain));
    while (e->prev && e->cumLength - e->prev->cumLength < ta) e = e->prev;
    if (!e->prev) return false;
    px = LastElement(const_cast<BCntElement*>(chain))->x, py = LastElement(const_cast<BCntElement*>(chain))->y;
  }
  if (e->arcDir != 0) {
    if (e->radius < ta / 9) return false;
    ArcTangentAt(atStart ? e->prev->x : e->x, atStart ? e->prev->y : e->y, e, &dx, &dy);
  } else {
    dx = e->x - e->prev->x, dy = e->y - e->prev->y;
  }
  const double n = std::hypot(dx, dy);
  if (n < ta / 9) return false;
  dx /= n, dy /= n;
  const double c = std::cos(theta), s = std::sin(theta);
  // Both points lie one unit from the chain's end: side is the travel direction turned by theta,
  // tangent continues the path outwards. For a start at (0, 0) heading along +x with theta at 90
  // degrees, side is (0, 1) and tangent is (-1, 0).
  side[0] = px + dx * c - dy * s, side[1] = py + dx * s + dy * c;
  const double k = atStart ? -1.0 : 1.0;
  tangent[0] = px + k * dx, tangent[1] = py + k * dy;
  return true;
}

int attach_ends(const Edm4Run& run, Edm4Pass* p) {
  // Turning a contour exchanges its left and right, so the angle changes sign to keep the side
  // point on the same side in space.
  const double theta = run.reverse ? -kPi / 2 : kPi / 2;
  if (!end_points(p->contour->first, true, theta, p->pIn, p->tIn) ||
      !end_points(p->contour->first, false, theta, p->pOut, p->tOut))
    return kEdm4Degenerate;
  return 0;
}

// A copy of the prepared chain for one pass, turned round when sign < 0
// (its lead points then trade ends).
int pass_copy(const Edm4Pass& src, int sign, Edm4Pass* out) {
  BCntElement* first = nullptr;
  BCntElement* last = nullptr;
  if (CopyBCntElements(src.contour->first, &first, &last) != 0) return kEdm4NoMemory;
  const double d = std::hypot(first->x - last->x, first->y - last->y);
  if (AddBCnt(&out->contour, src.contour->id, first, last, d < acc() ? 1 : 0) != 0) {
    FreeBCntElements(&first);
    return kEdm4NoMemory;
  }
  *out = Edm4Pass{out->contour};
  std::copy(src.pIn, src.pIn + 2, out->pIn), std::copy(src.tIn, src.tIn + 2, out->tIn);
  std::copy(src.pOut, src.pOut + 2, out->pOut), std::copy(src.tOut, src.tOut + 2, out->tOut);
  if (sign < 0) {
    ReverseElements(&out->contour->first);
    MeasureElements(out->contour->first);
    refresh_last(out->contour);
    // The points are fixed in space and the tangent points face outwards at both ends, so a turned
    // chain needs only this exchange and no new calculation.
    std::swap_ranges(out->pIn, out->pIn + 2, out->pOut);
    std::swap_ranges(out->tIn, out->tIn + 2, out->tOut);
  }
  return 0;
}

int append_passes(const Edm4Run& run, BCnt* a, BCnt* b, int sign, Edm4Passes* out) {
  Edm4Pass pa{a}, pb{b};
  if (int r = attach_ends(run, &pa)) return r;
  if (int r = attach_ends(run, &pb)) return r;
  Edm4PassPair pair;
  int r = pass_copy(pa, sign, &pair.a);
  if (!r) r = pass_copy(pb, sign, &pair.b);
  // The pair is stored even after a failure, so copies already made belong to the list and
  // FreeEdm4Passes can release them.
  out->push_back(pair);
  return r;
}

int offsets_of(BCnt* c, double d0, double en, int numEq, double angle1, double angle2, BCnt** out) {
  BCnt* copy = nullptr;
  if (CloneBCnt(c, &copy) != 0 || !copy) return kEdm4NoMemory;
  // Cuts the clone down to one contour, so that followers in c's list are not offset as well.
  FreeBCntList(&copy->next);
  zor::contour::StoreOffsetSettings({.distance = d0,
                                     .step = en,
                                     .mode = zor::contour::Mode::Layers,
                                     .levels = numEq,
                                     .corners = zor::contour::CornerAngles(angle1, angle2)});
  const int r = OffsetContours(0, 1e-4, &copy, out);
  FreeBCntList(&copy);
  if (r != 0 || !*out) {
    FreeBCntList(out);
    return r == 10 ? kEdm4Esc : kEdm4NoOffset;
  }
  return 0;
}

BCnt* longest_of(BCnt* list, int id) {
  BCnt* best = nullptr;
  // Several contours can carry the same id. The longest one stands for the layer, and the first
  // wins when lengths are equal.
  for (BCnt* c = list; c; c = c->next)
    if (c->id == id && c->first && (!best || length_of(c) > length_of(best))) best = c;
  return best;
}

// Restarts a closed pass where its contour starts.
int restart_pass(const BCnt* contour, BCnt* pass) {
  const double f = far_tol();
  const double len = length_of(contour), plen = length_of(pass);
  double x = 0, y = 0;
  // The contour is probed shortly before its end and shortly after its start. Where the two hits
  // on the pass lie apart, as around a rounded corner, the new start goes midway between them.
  point_at(contour, len - f, &x, &y);
  const double q1 = position_of(pass, x, y);
  point_at(contour, f, &x, &y);
  const double q2 = position_of(pass, x, y);
  double at = -1;
  if (std::fabs(q2 - q1) < 4 * f) {
    at = (q1 + q2) / 2;
  } else if (!(q1 > plen - 2 * f && q2 < 2 * f)) {
    // The stretch from q1 over the pass's own start to q2 is g + q2 long, and its middle can lie
    // on either side of that start. With plen 100, q1 96 and q2 10, g is 4 and the new start is 3;
    // with q2 at 2 it is 99.
    const double g = plen - q1;
    at = q2 < g ? q1 + (q2 + g) / 2 : (q2 - g) / 2;
  }
  if (at >= 0 && (RestartAtLength(at, &pass->first) != 0 || UpdateBCnt(pass) != 0)) return kEdm4NoMemory;
  return 0;
}

double map_position(const BCnt* contour, const BCnt* pass, double s) {
  // Ends map exactly to ends, so the first and last pieces cover the whole pass.
  const double f = far_tol();
  if (s < f) return 0;
  if (s > length_of(contour) - f) return length_of(pass);
  double x = 0, y = 0;
  // A corner has no single nearest point on a rounded pass, so the hits on both sides are
  // averaged: 20 and 24 give 22.
  point_at(contour, s - f, &x, &y);
  const double q1 = position_of(pass, x, y);
  point_at(contour, s + f, &x, &y);
  return (q1 + position_of(pass, x, y)) / 2;
}

int map_pairs_to_pass(const Edm4Run& run, const BCnt* a, const BCnt* b, BCnt* pa, BCnt* pb) {
  // Restarting has to come first, because the marks below are measured from the start of the pass.
  if (a->closed) {
    if (int r = restart_pass(a, pa)) return r;
    if (int r = restart_pass(b, pb)) return r;
  }
  std::vector<std::pair<double, double>> marks;
  for (size_t i = 1; i < run.pairs.size(); ++i)
    marks.push_back({map_position(a, pa, run.pairs[i].s1), map_position(b, pb, run.pairs[i].s2)});
  marks.push_back({length_of(pa), length_of(pb)});
  double from1 = 0, from2 = 0;
  for (const auto& m : marks) {
    // Rule 1 divides by length whatever the counts, since offsetting can add or drop vertices and
    // equal counts would not prove that the elements correspond.
    if (int r = MatchPiece(1, pa, from1, m.first, pb, from2, m.second)) return r;
    from1 = m.first, from2 = m.second;
  }
  refresh_last(pa), refresh_last(pb);
  return 0;
}

}  // namespace

double Edm4Accuracy() {
  double a = 0, f = 0;
  GetEngineTolerances(&a, &f);
  return a;
}

double Edm4Far() {
  double a = 0, f = 0;
  GetEngineTolerances(&a, &f);
  return f;
}

BCntElement* Edm4SplitIn(BCntElement* e, double s) { return split_in(e, s); }
BCntElement* Edm4InsertZeroAfter(BCntElement* v) { return insert_zero_after(v); }

void FreeEdm4Passes(Edm4Passes* passes) {
  for (Edm4PassPair& p : *passes) {
    FreeBCntList(&p.a.contour);
    FreeBCntList(&p.b.contour);
  }
  passes->clear();
}

int Edm4AxisSyncPairs(Edm4Run& run, BCnt* a, BCnt* b, const BCnt* lines, const double ref1[2],
                      const double ref2[2]) {
  run.pairs.clear();
  if (UpdateBCnt(a) != 0 || UpdateBCnt(b) != 0 || a->closed != b->closed) return kEdm4Invalid;
  // Closed contours restart at the point nearest to their reference before any position is taken,
  // since a restart shifts every position.
  if (a->closed) {
    if (int r = restart_near(a, ref1)) return r;
    if (int r = restart_near(b, ref2)) return r;
  }
  const double ta = acc();
  const EdmSyncPair start{0, a->first->x, a->first->y, 0, b->first->x, b->first->y};
  int r = 0;
  if (!lines) {
    run.pairs.push_back(start);
  } else if ((r = pairs_from_lines(run, a, b, lines)) == 0) {
    if (run.pairs.front().s1 > ta || run.pairs.front().s2 > ta) run.pairs.insert(run.pairs.begin(), start);
  }
  // With param 0 elements are paired by order, so differing counts are reported here instead of
  // being padded later.
  if (!r && run.param == 0) r = check_counts(run, a, b);
  if (!r && run.reverse) {
    const double l1 = length_of(a), l2 = length_of(b);
    // The positions are turned here, the contours later by the pass functions. On a length of 100,
    // 30 becomes 70, which also reverses the order and calls for the sort.
    for (EdmSyncPair& p : run.pairs) p.s1 = l1 - p.s1, p.s2 = l2 - p.s2;
    sort_pairs(run.pairs);
  }
  if (r) run.pairs.clear();
  return r;
}

int MatchPiece(int rule, BCnt* a, double a1, double b1, BCnt* b, double a2, double b2) {
  const double ta = acc();
  if (b1 < a1 - ta || b2 < a2 - ta) return kEdm4Degenerate;
  BCntElement *s1 = nullptr, *e1 = nullptr, *s2 = nullptr, *e2 = nullptr;
  if (int r = piece_ends(a, a1, b1, &s1, &e1)) return r;
  if (int r = piece_ends(b, a2, b2, &s2, &e2)) return r;
  const int r = equalize(rule, s1, e1, s2, e2);
  // Done even when equalize fails, as new elements may already stand behind the old last one.
  refresh_last(a), refresh_last(b);
  return r;
}

int MatchContoursAtPairs(Edm4Run& run, BCnt* a, BCnt* b) {
  const double ta = acc();
  const double l1 = length_of(a), l2 = length_of(b);
  for (size_t i = 0; i < run.pairs.size(); ++i) {
    EdmSyncPair& p = run.pairs[i];
    // Positions are found again from the stored points, because the contours may have been turned
    // since the pairs were made.
    double s1 = position_of(a, p.x1, p.y1), s2 = position_of(b, p.x2, p.y2);
    // The start and end of a closed contour are the same point. For a later pair, a hit at 0
    // therefore means the full length.
    if (a->closed && i > 0 && s1 < ta) s1 = l1;
    if (b->closed && i > 0 && s2 < ta) s2 = l2;
    // Matching begins at the first pair, so it is placed at 0; elements before it would otherwise
    // stay unmatched.
    if (i == 0) s1 = s2 = 0;
    if (std::fabs(s1 - p.s1) > ta) p.s1 = s1;
    if (std::fabs(s2 - p.s2) > ta) p.s2 = s2;
  }
  for (size_t i = 0; i < run.pairs.size(); ++i) {
    const double to1 = i + 1 < run.pairs.size() ? run.pairs[i + 1].s1 : l1;
    const double to2 = i + 1 < run.pairs.size() ? run.pairs[i + 1].s2 : l2;
    if (int r = MatchPiece(run.param, a, run.pairs[i].s1, to1, b, run.pairs[i].s2, to2)) return r;
  }
  return 0;
}

int Edm4AxisPassesSame(Edm4Run& run, BCnt* a, BCnt* b, int numEq, Edm4Passes* out) {
  if (run.reverse) {
    // The caller's contours are turned and divided in place and stay so afterwards.
    ReverseElements(&a->first), ReverseElements(&b->first);
    MeasureElements(a->first), MeasureElements(b->first);
    refresh_last(a), refresh_last(b);
  }
  if (int r = MatchContoursAtPairs(run, a, b)) return r;
  int sign = run.alternation;
  // numEq counts the passes after the first: 2 with an alternation of 1 makes three pairs with the
  // signs 1, -1, 1.
  for (int k = 0; k <= std::max(numEq, 0); ++k, sign = -sign)
    if (int r = append_passes(run, a, b, sign, out)) return r;
  return 0;
}

int Edm4AxisPassesOffset(Edm4Run& run, BCnt* a, BCnt* b, int numEq, double d0, double en, double angle1,
                         double angle2, Edm4Passes* out) {
  numEq = std::max(numEq, 0);
  BCnt* offA = nullptr;
  BCnt* offB = nullptr;
  // Offsets are made while the contours still run their first way, so with run.reverse the passes
  // are turned separately in the loop below.
  int r = offsets_of(a, d0, en, numEq, angle1, angle2, &offA);
  if (!r) r = offsets_of(b, d0, en, numEq, angle1, angle2, &offB);
  if (!r && run.reverse) {
    ReverseElements(&a->first), ReverseElements(&b->first);
    MeasureElements(a->first), MeasureElements(b->first);
    refresh_last(a), refresh_last(b);
  }
  if (!r) r = MatchContoursAtPairs(run, a, b);
  int top = 0;
  for (BCnt* c = offA; c; c = c->next) top = std::max(top, c->id);
  int sign = run.alternation;
  // Layers are taken from the highest id down to 1, and one missing on either contour ends the run
  // with an error.
  for (int k = top; k >= 1 && !r; --k, sign = -sign) {
    BCnt* pa = longest_of(offA, k);
    BCnt* pb = longest_of(offB, k);
    if (!pa || !pb || UpdateBCnt(pa) != 0 || UpdateBCnt(pb) != 0) {
      r = kEdm4NoOffset;
      break;
    }
    if (run.reverse) {
      ReverseElements(&pa->first), ReverseElements(&pb->first);
      if (UpdateBCnt(pa) != 0 || UpdateBCnt(pb) != 0) r = kEdm4NoOffset;
    }
    if (!r) r = map_pairs_to_pass(run, a, b, pa, pb);
    if (!r) r = append_passes(run, pa, pb, sign, out);
  }
  // append_passes stored copies, so the offset lists can be released on success and failure alike.
  FreeBCntList(&offA);
  FreeBCntList(&offB);
  return r;
}

}  // namespace zor2d
