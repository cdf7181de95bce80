/*
 * Joins a list of curves into one curve over a global parameter range. Each CompCurveSeg owns a
 * clone of its curve and maps its global range [t0, t1] linearly onto that curve's own range.
 * Evaluation finds the piece with param2index, converts with to_local and asks the piece's curve.
 * Two things are cached in the object: a cursor on the last piece visited, which makes
 * neighbouring lookups cheap, and the total length. Const methods move the cursor too, so even
 * plain reads change shared state, and edits must keep both caches valid.
 */
#include "kernel/gicomp.h"

#include <new>

#include "kernel/angle.h"
#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "GICOMP";
}

GI_IMPLEMENT_CLASS(giCompCurve, giCurve)

CompCurveSeg::~CompCurveSeg() { delete curve_; }

// Takes ownership of the curve and deletes the one held before. Passing the curve already held
// only changes the range, since deleting it would leave a dangling pointer.
void CompCurveSeg::set(giCurve* curve, double t0, double t1) {
  GI_CHECK(curve != nullptr && curve != curve_, "invalid crv");
  GI_CHECK(curve != nullptr, "zero ptr");
  GI_CHECK(t0 < t1, "invalid params");
  if (curve != curve_) {
    delete curve_;
    curve_ = curve;
  }
  t0_ = t0;
  t1_ = t1;
  update_scale();
}

void CompCurveSeg::set_params(double t0, double t1) {
  GI_CHECK(curve_ != nullptr, "zero ptr");
  GI_CHECK(t0 < t1, "invalid params");
  t0_ = t0;
  t1_ = t1;
  update_scale();
}

void CompCurveSeg::update_scale() {
  // The scale is local length per unit of global parameter: a curve over 0..1 placed on [2, 4]
  // gets 0.5. It must be renewed whenever the range or the curve changes. An empty range is
  // skipped to avoid dividing by zero.
  if (curve_ && t1_ != t0_) scale_ = (curve_->u_end() - curve_->u_start()) / (t1_ - t0_);
}

double CompCurveSeg::to_local(double u) const {
  if (!curve_) return u;
  // The end is returned exactly, because the scaled formula could round to a value just beside it.
  // With the curve 0..1 on [2, 4], u = 3 gives 0.5.
  if (u == t1_) return curve_->u_end();
  return curve_->u_start() + (u - t0_) * scale_;
}

// The inverse of to_local, again with the end mapped exactly, so that results at a joint compare
// equal to the stored parameters.
double CompCurveSeg::to_global(double s) const {
  if (!curve_) return s;
  if (s == curve_->u_end()) return t1_;
  return t0_ + (s - curve_->u_start()) / scale_;
}

giCompCurve::~giCompCurve() = default;

// Walks the list to piece i and leaves the cursor there, which insert and remove depend on. An
// index out of range gives null and does not move the cursor.
CompCurveSeg* giCompCurve::piece(int i) const {
  int n = num_segs();
  GI_CHECK(n > 0, "empty curve");
  GI_CHECK(i >= 0 && i < n, "invalid index");
  if (i < 0 || i >= n) return nullptr;
  int idx;
  PrgList<CompCurveSeg>::Node* node;
  if (i == 0 || i == n - 1 || !cursor_node) {
    // Starts from the nearer end: with 10 pieces and no cursor, index 3 is reached from the front
    // and index 6 from the back.
    if (i < n - i) {
      idx = 0;
      node = pieces_.first_node();
    } else {
      idx = n - 1;
      node = pieces_.last_node();
    }
  } else {
    idx = cursor_index;
    node = cursor_node;
  }
  while (node && idx > i) {
    node = node->prev;
    --idx;
  }
  while (node && idx < i) {
    node = node->next;
    ++idx;
  }
  GI_CHECK(node != nullptr, "zero ptr");
  if (!node) {
    cursor_node = nullptr;
    cursor_index = -1;
    return nullptr;
  }
  cursor_index = idx;
  cursor_node = node;
  return node->item;
}

giCurve* giCompCurve::seg(int i) const {
  CompCurveSeg* p = piece(i);
  return p ? p->curve() : nullptr;
}

// Searches from the cursor, first backwards and then forwards, so stepping along the curve costs
// little. With pieces [0,1], [1,2.5], [2.5,3], the joint 2.5 gives index 2, the later piece; the
// end 3 also gives 2, because the forward walk stops at the last piece.
int giCompCurve::param2index(double u) const {
  int n = num_segs();
  GI_CHECK(n > 0, "empty curve");
  GI_CHECK(u >= the_u_start && u <= the_u_end, "invalid index");
  if (n == 0) return -1;
  // cursor_index is trusted here to match cursor_node, so code that changes the list has to update
  // both.
  int i = (u == the_u_start || !cursor_node) ? 0 : cursor_index;
  const CompCurveSeg* p = piece(i);
  while (p && p->t0() > u) {
    if (i == 0) {
      GI_FAIL("index beyond range");
      break;
    }
    p = piece(--i);
  }
  while (p && p->t1() <= u && i < n - 1) p = piece(++i);
  GI_CHECK(p && p->t0() <= u && u <= p->t1(), "invalid u");
  return i;
}

const CompCurveSeg* giCompCurve::eval_piece(double u) const {
  GI_CHECK(!is_empty(), "invalid curve");
  if (is_empty()) return nullptr;
  int i = param2index(u);
  const CompCurveSeg* p = piece(i < 0 ? 0 : i);
  return (p && p->curve()) ? p : nullptr;
}

Vector3 giCompCurve::value(double u) const {
  GI_CHECK(u >= the_u_start && u <= the_u_end,
           "invalid argument | parameter not within [the_u_start, the_u_end]");
  const CompCurveSeg* p = eval_piece(u);
  // When no piece can be found a default-constructed vector is returned instead of evaluating.
  return p ? p->curve()->value(p->to_local(u)) : Vector3();
}

Vector3 giCompCurve::deriv1(double u) const {
  GI_CHECK(u >= the_u_start && u <= the_u_end,
           "invalid argument | parameter not within [the_u_start, the_u_end]");
  const CompCurveSeg* p = eval_piece(u);
  return p ? p->curve()->deriv1(p->to_local(u)) : Vector3();
}

Vector3 giCompCurve::deriv2(double u) const {
  GI_CHECK(u >= the_u_start && u <= the_u_end,
           "invalid argument | parameter not within [the_u_start, the_u_end]");
  const CompCurveSeg* p = eval_piece(u);
  return p ? p->curve()->deriv2(p->to_local(u)) : Vector3();
}

// out needs room for order + 1 vectors. If there is no piece to evaluate, all of them are marked
// invalid so that a caller can tell.
void giCompCurve::derivs(Vector3 out[], int order, double u) const {
  GI_CHECK(out != nullptr, "invalid argument | zero ptr");
  GI_CHECK(u >= u_start(), "invalid argument | u too small");
  GI_CHECK(u <= u_end(), "invalid argument | u too large");
  if (!out) return;
  const CompCurveSeg* p = eval_piece(u);
  if (!p) {
    for (int k = 0; k <= order; ++k) out[k].invalidate();
    return;
  }
  p->curve()->derivs(out, order, p->to_local(u));
}

double giCompCurve::piece_start(double u) const {
  if (is_empty()) return u_start();
  int i = param2index(u);
  if (i < 0) return u_start();
  const CompCurveSeg* p = piece(i);
  // param2index picks the later piece at a joint, so this steps back one. A caller walking towards
  // the start therefore gets a smaller parameter instead of the joint it already stands on.
  if (p && u == p->t0() && i > 0) p = piece(i - 1);
  if (!p || !p->curve()) return u_start();
  // The piece's curve is asked for its own breaks, so one that is itself made of pieces reports
  // inner breaks as well.
  return p->to_global(p->curve()->piece_start(p->to_local(u)));
}

// At a joint the end of the later piece is returned, so a caller that repeatedly sets t to
// piece_end(t) moves forward.
double giCompCurve::piece_end(double u) const {
  if (is_empty()) return u_end();
  int i = param2index(u);
  if (i < 0) return u_end();
  const CompCurveSeg* p = piece(i);
  if (p && u == p->t1() && i < num_segs() - 1) p = piece(i + 1);
  if (!p || !p->curve()) return u_end();
  return p->to_global(p->curve()->piece_end(p->to_local(u)));
}

// Clones the curve, so the caller keeps its own object. When either allocation fails the clone is
// released and null returned, so nothing leaks.
CompCurveSeg* giCompCurve::make_piece(const giCurve& curve, double t0, double t1) {
  giCurve* copy = curve.clone();
  CompCurveSeg* rec = copy ? new (std::nothrow) CompCurveSeg : nullptr;
  if (!copy || !rec) {
    GI_FAIL("low on memory");
    delete copy;
    return nullptr;
  }
  rec->set(copy, t0, t1);
  return rec;
}

int giCompCurve::copy_pieces_to(giCompCurve& c) const {
  for (auto* n = pieces_.first_node(); n; n = n->next) {
    const CompCurveSeg* p = n->item;
    // Calls the base append directly, which skips checks of a derived class and keeps the original
    // ranges. On failure the pieces copied so far stay in c, and the clone methods delete c as a
    // whole.
    if (p && p->curve() && !c.giCompCurve::append(*p->curve(), p->t0(), p->t1())) return 0;
  }
  return 1;
}

int giCompCurve::append(const giCurve& curve, double t0, double t1) {
  GI_CHECK(t0 < t1, "invalid parameters");
  if (!is_empty()) GI_CHECK(t0 == the_u_end, "ends don't match");
  CompCurveSeg* rec = make_piece(curve, t0, t1);
  if (!rec) return 0;
  if (!pieces_.append(rec)) {
    GI_FAIL("low on memory");
    // The list did not take the record, so it still belongs to this method; deleting it also
    // deletes the cloned curve.
    delete rec;
    return 0;
  }
  // The first piece decides where the curve starts, so an empty curve can begin at any t0.
  if (num_segs() == 1) the_u_start = t0;
  the_u_end = t1;
  reset_length();
  return 1;
}

int giCompCurve::append(const giCurve& curve) {
  // The piece is placed behind the present end and keeps its curve's own parameter length: a curve
  // over 0..1 added to one ending at 3 covers [3, 4]. An empty curve ends at 0, so the first piece
  // starts there.
  double e = the_u_end + (curve.u_end() - curve.u_start());
  GI_CHECK(e > the_u_end, "defect");
  CompCurveSeg* rec = make_piece(curve, the_u_end, e);
  if (!rec) return 0;
  if (!pieces_.append(rec)) {
    GI_FAIL("low on memory");
    delete rec;
    return 0;
  }
  the_u_end = e;
  reset_length();
  return 1;
}

void giCompCurve::clear() {
  if (is_empty()) return;
  pieces_.clear();
  the_u_start = the_u_end = 0.0;
  reset_length();
  // The cursor's node has just left the list, so keeping it would make the next lookup follow a
  // dead pointer.
  cursor_index = -1;
  cursor_node = nullptr;
}

giCurve* giCompCurve::clone() const {
  giCompCurve* c = new (std::nothrow) giCompCurve;
  if (c && !copy_pieces_to(*c)) {
    delete c;
    return nullptr;
  }
  return c;
}

void giCompCurve::transform(const Xform3& x) {
  for (auto* n = pieces_.first_node(); n; n = n->next)
    if (n->item && n->item->curve()) n->item->curve()->transform(x);
}

// Puts a copy of the curve in front of piece i. The range may overlap the pieces behind it for a
// while, which replace and split use when they insert new pieces before removing old ones.
// the_u_end needs no update because nothing is ever inserted last.
int giCompCurve::insert(int i, const giCurve& curve, double t0, double t1) {
  int n = num_segs();
  GI_CHECK(n > 0, "empty curve");
  GI_CHECK(i >= 0 && i < n, "invalid index");
  GI_CHECK(t1 > t0, "invalid order of parameter values");
  // Only an existing piece can be put in front of; the last position is
  // reached by append.
  if (i < 0 || i >= n) return 0;
  CompCurveSeg* at = piece(i);
  GI_CHECK(at != nullptr, "zero ptr");
  GI_CHECK(cursor_index == i, "wrong index");
  if (!at || cursor_index != i) return 0;
  double start = t0;
  if (i > 0) {
    const CompCurveSeg* before = cursor_node->prev ? cursor_node->prev->item : nullptr;
    // The new piece starts where its predecessor ends, even if t0 differs, so no gap can open on
    // that side.
    if (before) start = before->t1();
    GI_CHECK(start == t0, "parametric discontinuity");
  }
  CompCurveSeg* rec = make_piece(curve, start, t1);
  if (!rec) return 0;
  if (!pieces_.insert_before(cursor_node, rec)) {
    GI_FAIL("low on memory");
    delete rec;
    return 0;
  }
  // The cursor still points at the same node, which now stands one place further back.
  ++cursor_index;
  reset_length();
  if (i == 0) the_u_start = t0;
  return 1;
}

// Deletes one piece and sets the curve's ends from the pieces that remain. Removing an inner piece
// leaves a gap in the parameters, which the caller must already have covered or must close.
void giCompCurve::remove(int i) {
  int n = num_segs();
  GI_CHECK(n > 0, "empty curve");
  GI_CHECK(i >= 0 && i < n, "invalid index");
  reset_length();
  if (i < 0 || i >= n) return;
  const CompCurveSeg* p = piece(i);
  GI_CHECK(p != nullptr, "zero ptr");
  GI_CHECK(cursor_index == i, "wrong index");
  if (!p || cursor_index != i) return;
  auto* node = cursor_node;
  if (i == 0) {
    cursor_node = nullptr;
    cursor_index = -1;
  } else {
    // The cursor steps to the previous node before its own is deleted; at index 0 there is none,
    // and the next lookup starts from an end of the list.
    cursor_node = node->prev;
    cursor_index = i - 1;
  }
  pieces_.remove(node);
  if (is_empty()) {
    the_u_start = the_u_end = 0.0;
    cursor_node = nullptr;
    cursor_index = -1;
    return;
  }
  the_u_start = pieces_.first_node()->item->t0();
  the_u_end = pieces_.last_node()->item->t1();
}

// Order 0 compares end points exactly; order 1 also compares the directions of the tangents but
// not their lengths. An empty curve returns 0, a single piece 1.
int giCompCurve::is_continuous(int order) const {
  if (is_empty()) return 0;
  auto* node = pieces_.first_node();
  const giCurve* c = node->item->curve();
  Vector3 e = c->value(c->u_end());
  Vector3 te = c->deriv1(c->u_end());
  for (node = node->next; node; node = node->next) {
    c = node->item->curve();
    Vector3 s = c->value(c->u_start());
    Vector3 ts = c->deriv1(c->u_start());
    // Compared coordinate by coordinate: the length of a tiny difference
    // can underflow to 0 and pass for a joint that is not one.
    if (e.x() != s.x() || e.y() != s.y() || e.z() != s.z()) return 0;
    // A joint without a direction on either side cannot be judged by angle;
    // the next joint is compared against the same earlier end.
    if (te.length() == 0.0 || ts.length() == 0.0) continue;
    if (order == 1) {
      Angle a;
      a.set_between(te, ts);
      // The limit allows an angle of about 2.6 degrees between the tangents.
      if (a.cos() < 0.999) return 0;
    }
    e = c->value(c->u_end());
    te = c->deriv1(c->u_end());
  }
  return 1;
}

double giCompCurve::length(double tol) const {
  GI_CHECK(tol > 0.0, "invalid argument | parameter not within range");
  GI_CHECK(!is_empty(), "invalid segment");
  // A negative value means not yet computed. Once stored, the length is returned whatever tol a
  // later call passes, until reset_length is called.
  if (the_length >= 0.0) return the_length;
  double sum = 0.0;
  for (auto* n = pieces_.first_node(); n; n = n->next)
    if (n->item && n->item->curve()) sum += n->item->curve()->length(tol);
  the_length = sum;
  return sum;
}

// Adds the tail of the first piece, the whole pieces between and the head of the last one. Equal
// parameters give 0 before any check is made.
double giCompCurve::arc_length(double t0, double t1, double tol) const {
  if (t1 == t0) return 0.0;
  GI_CHECK(t0 >= 0.0 && t0 < t1, "invalid argument | Invalid t0 blin");
  GI_CHECK(t1 <= the_u_end, "invalid argument | invalid t1");
  GI_CHECK(tol > 0.0, "invalid argument | parameter not within range");
  GI_CHECK(!is_empty(), "invalid segment");
  if (is_empty() || !(t0 < t1)) return 0.0;
  if (t0 < the_u_start) t0 = the_u_start;
  if (t1 > the_u_end) t1 = the_u_end;
  int i1 = param2index(t1), i0 = param2index(t0);
  // The tolerance is shared out so that the errors together stay within tol: a stretch touching
  // pieces 1 to 3 uses tol / 3 for each.
  double piece_tol = tol / (i1 - i0 + 1);
  const CompCurveSeg* a = piece(i0);
  if (i0 == i1) return a->curve()->arc_length(a->to_local(t0), a->to_local(t1), piece_tol);
  GI_CHECK(i1 > i0, "defect");
  double sum = a->curve()->arc_length(a->to_local(t0), a->curve()->u_end(), piece_tol);
  for (int i = i0 + 1; i < i1; ++i) sum += seg(i)->length(piece_tol);
  const CompCurveSeg* b = piece(i1);
  sum += b->curve()->arc_length(b->curve()->u_start(), b->to_local(t1), piece_tol);
  return sum;
}

// Finds the parameter that lies len along the curve from t0. With piece lengths 2, 3, 4 and len =
// 4 from the start, the first piece uses up 2 and the remaining 2 are measured inside the second.
// A length beyond the end gives the_u_end.
double giCompCurve::len2param(double t0, double len, double tol) const {
  GI_CHECK(the_u_start <= t0 && t0 < the_u_end, "invalid argument | wrong t0");
  GI_CHECK(len >= 0.0, "invalid argument | wrong len");
  GI_CHECK(tol > 0.0, "invalid argument | wrong tol");
  GI_CHECK(!is_empty(), "invalid argument | invalid segment");
  if (is_empty()) return t0;
  if (len == 0.0) return t0;
  if (t0 < the_u_start) t0 = the_u_start;
  if (t0 >= the_u_end) return the_u_end;
  double tol1 = tol * 0.1;
  int i = param2index(t0);
  const CompCurveSeg* p = piece(i);
  double a = p->curve()->arc_length(p->to_local(t0), p->curve()->u_end(), tol1);
  double result;
  if (a > len) {
    result = p->to_global(p->curve()->len2param(p->to_local(t0), len, tol1));
  } else {
    len -= a;
    int n = num_segs();
    bool ran_out = true;
    while (i + 1 < n) {
      p = piece(++i);
      double whole = p->curve()->length(tol1);
      // A piece exactly as long as the rest is not skipped, so the answer falls at its end.
      if (whole < len) {
        len -= whole;
        continue;
      }
      ran_out = false;
      break;
    }
    if (ran_out) {
      result = the_u_end;
    } else if (len == 0.0) {
      // The distance ended exactly on a joint, so its stored parameter is returned without a
      // search.
      result = p->t0();
    } else {
      result = p->to_global(p->curve()->len2param(p->curve()->u_start(), len, tol1));
    }
  }
  GI_CHECK(the_u_start < result && result <= the_u_end, "defect");
  return result;
}

// Searches each piece that overlaps [u0, u1] and keeps the nearest result. On equal distances the
// earlier piece wins, because only a strictly smaller distance replaces it.
int giCompCurve::closest_point(double* u_out, double u0, double u1, const Vector3& p,
                               double tol) const {
  GI_CHECK(the_u_start <= u0 && u0 <= u1, "invalid argument | invalid u0");
  GI_CHECK(u1 <= the_u_end, "invalid argument | invalid u1");
  GI_CHECK(!p.is_invalid(), "invalid argument | Bad vector");
  GI_CHECK(!is_empty(), "Curve not initialized");
  if (is_empty() || p.is_invalid() || !u_out) return 0;
  if (u0 < the_u_start) u0 = the_u_start;
  if (u1 > the_u_end) u1 = the_u_end;
  if (u0 > u1) u0 = u1;
  double best_u = u0, best_d = 0.0;
  bool first = true;
  int n = num_segs();
  for (int i = param2index(u0); i < n; ++i) {
    const CompCurveSeg* s = piece(i);
    if (!s || !s->curve()) break;
    // The first piece is searched even if it starts at u1, so a range shrunk to one point on a
    // joint still gives a result.
    if (!first && s->t0() >= u1) break;
    double a = s->t0() > u0 ? s->t0() : u0;
    double b = s->t1() < u1 ? s->t1() : u1;
    double la = s->to_local(a), lb = s->to_local(b);
    // Starting from the clipped range's own start gives a usable value even if the piece's search
    // leaves it unset.
    double lu = la;
    s->curve()->closest_point(&lu, la, lb, p, tol);
    double d = (s->curve()->value(lu) - p).length();
    if (first || d < best_d) {
      best_d = d;
      best_u = s->to_global(lu);
      first = false;
    }
    if (s->t1() >= u1) break;
  }
  *u_out = best_u;
  return 1;
}
