/*
 * Covers a parametric surface with a binary tree of rectangular parameter cells, so that callers
 * can rule out regions by their boxes and refine the rest on demand. The top levels, made by
 * build, join the smooth pieces of the surface; below a piece, cells come into being when split is
 * called on them. Nodes and corners refer to one another by index into vectors that grow as cells
 * are added. The tree keeps a pointer to the surface and evaluates it again in split, so the
 * surface must outlive the tree.
 */
#include "modelling/surface_patch_tree.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "model/surface_eval.h"
#include "modelling/nextdisc.h"

namespace zor::modelling {

namespace {

// Pieces per direction beyond which the borders are thinned out: the
// cells below still follow the surface, only the top level is coarser.
constexpr int kMaxPieces = 512;
// Halvings below one smooth piece.
constexpr int kMaxDepth = 14;
// The sampled second derivatives are not the largest over the cell: the
// bound is widened by half.
constexpr double kBendMargin = 1.5;

double len3(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

void unit_normal(const double* su, const double* sv, double* n) {
  n[0] = su[1] * sv[2] - su[2] * sv[1];
  n[1] = su[2] * sv[0] - su[0] * sv[2];
  n[2] = su[0] * sv[1] - su[1] * sv[0];
  const double l = len3(n);
  // A vanishing normal becomes the zero vector, which the callers test for, rather than a division
  // by almost nothing.
  for (int k = 0; k < 3; ++k) n[k] = l > 1e-300 ? n[k] / l : 0;
}

// The borders of the smooth pieces along one direction, thinned to at most
// kMaxPieces pieces.
std::vector<double> borders(const SurfaceData* s, bool in_u) {
  const double end = in_u ? s->u_range : s->v_range;
  std::vector<double> out{0};
  double x = 0;
  while (x < end && out.size() < 100000) {
    const double n = in_u ? NextDiscontinuityU(s, x) : NextDiscontinuityV(s, x);
    // No progress, or a NaN, ends the search; the end of the range is then appended below, so the
    // list still spans it.
    if (!(n > x)) break;
    x = std::min(n, end);
    out.push_back(x);
  }
  if (out.back() < end) out.push_back(end);
  if (out.size() > kMaxPieces + 1) {
    // Rounded up so that the kept borders plus the end stay within the limit: 1025 borders give
    // step 3, which keeps 342 of them, and the end makes 343.
    const size_t step = (out.size() + kMaxPieces - 1) / kMaxPieces;
    std::vector<double> thin;
    for (size_t i = 0; i < out.size(); i += step) thin.push_back(out[i]);
    if (thin.back() < end) thin.push_back(end);
    out.swap(thin);
  }
  return out;
}

}  // namespace

double PatchBox::diagonal() const {
  const double d[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
  return len3(d);
}

SurfacePatchTree::Corner SurfacePatchTree::eval(double u, double v) const {
  Corner c;
  GeomQuery(s_, u, v, c.P, c.Su, c.Sv, c.Suu, c.Svv, c.Suv);
  return c;
}

void SurfacePatchTree::build(const SurfaceData* s, double tol, double flatness, double max_turn) {
  s_ = s;
  tol_ = tol;
  flatness_ = flatness;
  max_turn_ = max_turn;
  nodes_.clear();
  depth_.clear();
  corners_.clear();
  if (!s) return;
  // The negated comparisons send a NaN range here too.
  if (!(s->u_range > 0) || !(s->v_range > 0)) {
    // A broken record (its range empty or reversed): the evaluation
    // reports it, and it has no cells.
    eval(0.5 * s->u_range, 0.5 * s->v_range);
    return;
  }
  const std::vector<double> us = borders(s, true), vs = borders(s, false);
  const int nu = int(us.size()), nv = int(vs.size());
  // With v running fastest, the corner of borders i and j gets index i * nv + j, which
  // make_piece_tree relies on.
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) add_corner(us[i], vs[j]);
  if (nu < 2 || nv < 2) return;
  make_piece_tree(us, vs, 0, nu - 1, 0, nv - 1);
}

void SurfacePatchTree::unite(PatchNode& n, int a, int b) {
  for (int k = 0; k < 3; ++k) {
    n.box.lo[k] = std::min(nodes_[a].box.lo[k], nodes_[b].box.lo[k]);
    n.box.hi[k] = std::max(nodes_[a].box.hi[k], nodes_[b].box.hi[k]);
  }
}

int SurfacePatchTree::add_corner(double u, double v) {
  corners_.push_back(eval(u, v));
  return int(corners_.size()) - 1;
}

int SurfacePatchTree::make_piece_tree(const std::vector<double>& us, const std::vector<double>& vs, int i0, int i1,
                                      int j0, int j1) {
  const int nv = int(vs.size());
  if (i1 - i0 == 1 && j1 - j0 == 1) {
    // Corner order throughout is (u0,v0), (u1,v0), (u0,v1), (u1,v1); split and the edge sums there
    // depend on it.
    const int c[4] = {i0 * nv + j0, i1 * nv + j0, i0 * nv + j1, i1 * nv + j1};
    const int n = make_leaf_node(us[i0], us[i1], vs[j0], vs[j1], c, 0);
    nodes_[n].piece_level = true;
    return n;
  }
  // The slot is taken before the recursion, so a parent's index is lower than its children's and
  // the outermost call gets index 0.
  const int self = int(nodes_.size());
  nodes_.emplace_back();
  depth_.push_back(0);
  int a, b;
  // The direction with more pieces is halved, so it has at least two and m falls strictly inside:
  // borders 0 to 5 give 0-2 and 2-5, sharing border 2.
  if (i1 - i0 >= j1 - j0) {
    const int m = (i0 + i1) / 2;
    a = make_piece_tree(us, vs, i0, m, j0, j1);
    b = make_piece_tree(us, vs, m, i1, j0, j1);
  } else {
    const int m = (j0 + j1) / 2;
    a = make_piece_tree(us, vs, i0, i1, j0, m);
    b = make_piece_tree(us, vs, i0, i1, m, j1);
  }
  // Taken only now, since the recursive calls append to nodes_ and may move it. A joined node gets
  // no corners, centre or bend here, just its range and box.
  PatchNode& n = nodes_[self];
  n.u0 = us[i0], n.u1 = us[i1], n.v0 = vs[j0], n.v1 = vs[j1];
  n.child[0] = a, n.child[1] = b;
  n.piece_level = true;
  unite(n, a, b);
  return self;
}

int SurfacePatchTree::make_leaf_node(double u0, double u1, double v0, double v1, const int ci[4], int depth) {
  PatchNode n;
  n.u0 = u0, n.u1 = u1, n.v0 = v0, n.v1 = v1;
  for (int k = 0; k < 4; ++k) n.corner[k] = ci[k];
  const Corner* c[4] = {&corners_[ci[0]], &corners_[ci[1]], &corners_[ci[2]], &corners_[ci[3]]};
  const Corner m = eval(0.5 * (u0 + u1), 0.5 * (v0 + v1));
  const double du = u1 - u0, dv = v1 - v0;
  double suu = len3(m.Suu), svv = len3(m.Svv);
  for (int k = 0; k < 4; ++k) suu = std::max(suu, len3(c[k]->Suu)), svv = std::max(svv, len3(c[k]->Svv));
  // Linear interpolation over a width h strays by at most h²/8 times the largest second
  // derivative. With du = 2, |Suu| = 1 and no bend in v this gives 0.5, and 0.75 after the margin.
  double bend = du * du / 8 * suu + dv * dv / 8 * svv;
  // The centre against the corners' mean: a bound that the samples missed.
  double off[3];
  for (int k = 0; k < 3; ++k) off[k] = m.P[k] - 0.25 * (c[0]->P[k] + c[1]->P[k] + c[2]->P[k] + c[3]->P[k]);
  bend = kBendMargin * std::max(bend, len3(off));
  n.bend = bend;
  for (int k = 0; k < 3; ++k) {
    n.box.lo[k] = std::min({c[0]->P[k], c[1]->P[k], c[2]->P[k], c[3]->P[k], m.P[k]}) - bend;
    n.box.hi[k] = std::max({c[0]->P[k], c[1]->P[k], c[2]->P[k], c[3]->P[k], m.P[k]}) + bend;
    n.P[k] = m.P[k];
  }
  unit_normal(m.Su, m.Sv, n.N);
  const bool centre_normal = len3(n.N) > 0;
  double least_cos = 1;
  for (int k = 0; k < 4 && centre_normal; ++k) {
    double nk[3];
    unit_normal(c[k]->Su, c[k]->Sv, nk);
    // A corner where the normal vanishes (a pole) adds nothing.
    if (len3(nk) == 0) continue;
    // The smallest cosine belongs to the corner normal that turns furthest from the centre's.
    least_cos = std::min(least_cos, nk[0] * n.N[0] + nk[1] * n.N[1] + nk[2] * n.N[2]);
  }
  // The clamp keeps a cosine rounded past 1 from giving NaN. 3.2 lies just above pi, so a cell
  // without a centre normal counts as turning more than any measured angle.
  const double cone = centre_normal ? std::acos(std::clamp(least_cos, -1.0, 1.0)) : 3.2;
  n.cone = cone;
  const double diag = n.box.diagonal();
  const bool small = diag < tol_ || du < 1e-9 * std::max(1.0, s_->u_range) || dv < 1e-9 * std::max(1.0, s_->v_range);
  // Flat means split will refuse the cell. Small size or full depth stops refinement even where
  // the surface still bends or turns, as around a pole.
  n.flat = small || depth >= kMaxDepth || (bend <= std::max(flatness_ * diag, tol_) && cone <= max_turn_);
  nodes_.push_back(n);
  depth_.push_back(depth);
  return int(nodes_.size()) - 1;
}

bool SurfacePatchTree::split(int i) {
  if (nodes_[i].child[0] >= 0) return true;
  if (nodes_[i].flat) return false;
  // A copy, because make_leaf_node appends to nodes_ and c must stay valid through both calls.
  const PatchNode n = nodes_[i];
  const int* c = n.corner;
  const int depth = depth_[i] + 1;
  // Halve across the longer side in space.
  double lu = 0, lv = 0;
  for (int k = 0; k < 3; ++k) {
    auto P = [&](int q) { return corners_[c[q]].P[k]; };
    // P(0)-P(1) and P(2)-P(3) are the edges along u, the other two pairs those along v; comparing
    // sums of squares needs no roots.
    lu += (P(1) - P(0)) * (P(1) - P(0)) + (P(3) - P(2)) * (P(3) - P(2));
    lv += (P(2) - P(0)) * (P(2) - P(0)) + (P(3) - P(1)) * (P(3) - P(1));
  }
  int a, b;
  if (lu >= lv) {
    const double um = 0.5 * (n.u0 + n.u1);
    // The two new corners are shared by both halves, while the four old ones are reused by index.
    // A neighbour halving the same edge adds its own copies.
    const int lo = add_corner(um, n.v0), hi = add_corner(um, n.v1);
    const int ca[4] = {c[0], lo, c[2], hi}, cb[4] = {lo, c[1], hi, c[3]};
    a = make_leaf_node(n.u0, um, n.v0, n.v1, ca, depth);
    b = make_leaf_node(um, n.u1, n.v0, n.v1, cb, depth);
  } else {
    const double vm = 0.5 * (n.v0 + n.v1);
    const int lo = add_corner(n.u0, vm), hi = add_corner(n.u1, vm);
    const int ca[4] = {c[0], c[1], lo, hi}, cb[4] = {lo, hi, c[2], c[3]};
    a = make_leaf_node(n.u0, n.u1, n.v0, vm, ca, depth);
    b = make_leaf_node(n.u0, n.u1, vm, n.v1, cb, depth);
  }
  PatchNode& p = nodes_[i];
  p.child[0] = a, p.child[1] = b;
  return true;
}

// Gives the interval the cell occupies along N. The bend is a distance in space, so N must have
// unit length for the widening to be right.
void SurfacePatchTree::slab(int i, const double N[3], double* lo, double* hi) const {
  const PatchNode& n = nodes_[i];
  double a = n.P[0] * N[0] + n.P[1] * N[1] + n.P[2] * N[2], b = a;
  for (int k = 0; k < 4; ++k) {
    const double* P = corners_[n.corner[k]].P;
    const double x = P[0] * N[0] + P[1] * N[1] + P[2] * N[2];
    a = std::min(a, x), b = std::max(b, x);
  }
  *lo = a - n.bend, *hi = b + n.bend;
}

// True proves the cells more than gap apart; false only means that neither centre normal showed
// it. Intervals [0, 1] and [1.5, 2] are apart for gap 0.2 but not for 0.5.
bool CellsApartAlongNormals(const SurfacePatchTree& a, int i, const SurfacePatchTree& b, int j, double gap) {
  if (!a.has_cell(i) || !b.has_cell(j)) return false;
  for (const double* N : {a[i].N, b[j].N}) {
    if (N[0] == 0 && N[1] == 0 && N[2] == 0) continue;
    double alo, ahi, blo, bhi;
    a.slab(i, N, &alo, &ahi);
    b.slab(j, N, &blo, &bhi);
    if (alo > bhi + gap || blo > ahi + gap) return true;
  }
  return false;
}

// Walks the tree as split so far without refining it. A point on a shared border goes to the first
// child, and a negative root is returned as it is.
int SurfacePatchTree::leaf_at(double u, double v) const {
  int i = root();
  while (i >= 0 && nodes_[i].child[0] >= 0) {
    const PatchNode& a = nodes_[nodes_[i].child[0]];
    const bool in_a = u <= a.u1 && v <= a.v1;
    i = nodes_[i].child[in_a ? 0 : 1];
  }
  return i;
}

}  // namespace zor::modelling
