/*
 * Joins curves end to end into one curve over a single parameter range. Each segment owns its
 * curve and maps its share of the range, t0 to t1, onto the curve's own parameters. An evaluation
 * finds the segment with param2index, converts the parameter with to_local and passes the call on.
 * The last segment visited is kept as a cursor, which even const calls move, so nearby lookups
 * take few steps along the list.
 */
#include "kernel/gicomp.h"

#include <new>

#include "kernel/giassert.h"

namespace {
constexpr const char* gi_assert_unit = "GICOMP";
}

GI_IMPLEMENT_CLASS(giCompCurve, giCurve)

CompCurveSeg::~CompCurveSeg() { delete curve_; }

// Takes ownership of curve and deletes the one held before.
void CompCurveSeg::set(giCurve* curve, double t0, double t1) {
  GI_CHECK(curve != nullptr && curve != curve_, "invalid crv");
  GI_CHECK(curve != nullptr, "zero ptr");
  GI_CHECK(t0 < t1, "invalid params");
  // Without this test, passing the curve already held would delete it and keep a dangling pointer.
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

// The scale is local length per global length: a curve over 0 to 1 placed on 2 to 6 gives 0.25. It
// must be renewed whenever the curve, t0 or t1 changes.
void CompCurveSeg::update_scale() {
  if (curve_ && t1_ != t0_) scale_ = (curve_->u_end() - curve_->u_start()) / (t1_ - t0_);
}

// With that curve, u = 4 gives 0 + (4 - 2) * 0.25 = 0.5, and to_global(0.5) gives 4 again.
double CompCurveSeg::to_local(double u) const {
  if (!curve_) return u;
  // The end is returned exactly, since rounding in the formula could land just beside the curve's
  // last parameter.
  if (u == t1_) return curve_->u_end();
  return curve_->u_start() + (u - t0_) * scale_;
}

double CompCurveSeg::to_global(double s) const {
  if (!curve_) return s;
  if (s == curve_->u_end()) return t1_;
  return t0_ + (s - curve_->u_start()) / scale_;
}

giCompCurve::~giCompCurve() = default;

// Walks the list from the cursor or an end to segment i, then leaves the cursor there. A bad index
// gives null and leaves the cursor alone.
CompCurveSeg* giCompCurve::piece(int i) const {
  int n = num_segs();
  GI_CHECK(n > 0, "empty curve");
  GI_CHECK(i >= 0 && i < n, "invalid index");
  if (i < 0 || i >= n) return nullptr;
  int idx;
  PrgList<CompCurveSeg>::Node* node;
  if (i == 0 || i == n - 1 || !cursor_node) {
    // Starts from the nearer end: with n = 5, i = 2 walks from the head and i = 3 goes one step
    // back from the tail.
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

// Segments are half open, so a joint belongs to the later one: with 0 to 1 and 1 to 3, u = 1 gives
// index 1. The last segment also includes its end, so u = 3 gives 1 too. An empty curve gives -1.
int giCompCurve::param2index(double u) const {
  int n = num_segs();
  GI_CHECK(n > 0, "empty curve");
  GI_CHECK(u >= the_u_start && u <= the_u_end, "invalid index");
  if (n == 0) return -1;
  // Starting at the cursor is only a shortcut; the two loops below move back or forward to the
  // right segment.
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

void giCompCurve::derivs(Vector3 out[], int order, double u) const {
  GI_CHECK(out != nullptr, "invalid argument | zero ptr");
  GI_CHECK(u >= u_start(), "invalid argument | u too small");
  GI_CHECK(u <= u_end(), "invalid argument | u too large");
  if (!out) return;
  const CompCurveSeg* p = eval_piece(u);
  if (!p) {
    // Orders 0 to order are all marked invalid, so out needs order + 1 entries.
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
  // At a joint the start wanted is that of the span ending at u, so the search steps back to the
  // earlier segment.
  if (p && u == p->t0() && i > 0) p = piece(i - 1);
  if (!p || !p->curve()) return u_start();
  return p->to_global(p->curve()->piece_start(p->to_local(u)));
}

double giCompCurve::piece_end(double u) const {
  if (is_empty()) return u_end();
  int i = param2index(u);
  if (i < 0) return u_end();
  const CompCurveSeg* p = piece(i);
  if (p && u == p->t1() && i < num_segs() - 1) p = piece(i + 1);
  if (!p || !p->curve()) return u_end();
  return p->to_global(p->curve()->piece_end(p->to_local(u)));
}

// Adds a clone, so the caller keeps its own curve. The new range must begin exactly where the last
// one ended; the first segment sets the start freely.
int giCompCurve::append(const giCurve& curve, double t0, double t1) {
  GI_CHECK(t0 < t1, "invalid parameters");
  if (!is_empty()) GI_CHECK(t0 == the_u_end, "ends don't match");
  giCurve* copy = curve.clone();
  CompCurveSeg* rec = copy ? new (std::nothrow) CompCurveSeg : nullptr;
  if (!copy || !rec) {
    GI_FAIL("low on memory");
    delete copy;
    return 0;
  }
  rec->set(copy, t0, t1);
  if (!pieces_.append(rec)) {
    GI_FAIL("low on memory");
    // The segment owns the copy since set, so deleting it frees both.
    delete rec;
    return 0;
  }
  if (num_segs() == 1) the_u_start = t0;
  the_u_end = t1;
  reset_length();
  return 1;
}

int giCompCurve::append(const giCurve& curve) {
  giCurve* copy = curve.clone();
  if (!copy) {
    GI_FAIL("low on memory");
    return 0;
  }
  CompCurveSeg* rec = new (std::nothrow) CompCurveSeg;
  if (!rec) {
    GI_FAIL("low on memory");
    delete copy;
    return 0;
  }
  // Keeps the curve's own parameter length: with the end at 3, a curve over 2 to 4 is placed on 3
  // to 5.
  double e = the_u_end + (copy->u_end() - copy->u_start());
  GI_CHECK(e > the_u_end, "defect");
  rec->set(copy, the_u_end, e);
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
  // The cursor points at a node of the list just emptied, so it must be dropped as well.
  cursor_index = -1;
  cursor_node = nullptr;
}

giCurve* giCompCurve::clone() const {
  giCompCurve* c = new (std::nothrow) giCompCurve;
  if (!c) return nullptr;
  for (auto* n = pieces_.first_node(); n; n = n->next) {
    const CompCurveSeg* p = n->item;
    // append clones each curve, so the two share nothing, and passing t0 and t1 keeps the joints
    // at the same parameters.
    if (p && p->curve()) c->append(*p->curve(), p->t0(), p->t1());
  }
  return c;
}

void giCompCurve::transform(const Xform3& x) {
  for (auto* n = pieces_.first_node(); n; n = n->next)
    if (n->item && n->item->curve()) n->item->curve()->transform(x);
}
