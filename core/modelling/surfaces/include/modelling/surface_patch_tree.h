#pragma once
// A surface cut into cells of its parameter domain, each with a box that
// holds the surface over it, in a tree of boxes. The top of the tree
// follows the borders of the surface's smooth pieces and is built whole;
// below a piece, cells are halved on demand until the surface over a cell
// is nearly flat and its normal turns little. A box is the box of the
// cell's corners and centre widened by the error bound of the bilinear
// interpolation of the corners, from the largest second derivatives sampled
// over the cell (with a margin).
#include <deque>
#include <vector>

#include "model/entity_data.h"

namespace zor::modelling {

struct PatchBox {
  double lo[3], hi[3];
  // The boxes lie within gap of each other on every axis.
  bool meets(const PatchBox& o, double gap) const {
    for (int k = 0; k < 3; ++k)
      if (lo[k] > o.hi[k] + gap || o.lo[k] > hi[k] + gap) return false;
    return true;
  }
  double diagonal() const;
};

// One node of the tree: a rectangle of the parameter domain.
struct PatchNode {
  double u0, u1, v0, v1;
  PatchBox box;
  double P[3] = {};   // the surface point at the centre
  double N[3] = {};   // the unit normal there (0 when it vanishes)
  double cone = 0;    // the largest angle between N and the corner normals
  double bend = 0;    // the interpolation error bound (the box's widening)
  bool flat = false;  // a leaf: flat enough, or too small to halve
  int child[2] = {-1, -1};
  int corner[4] = {-1, -1, -1, -1};  // the tree's corner points: u0v0, u1v0, u0v1, u1v1
  bool piece_level = false;          // a node above or at one smooth piece
};

class SurfacePatchTree {
 public:
  // Builds the top of the tree over the smooth pieces of s. A cell is flat
  // when the surface over it stays within `flatness` of its bilinear
  // interpolation (or of tol) and its normal turns at most `max_turn`
  // radians.
  void build(const SurfaceData* s, double tol, double flatness = 0.05, double max_turn = 0.35);
  // The children of node i, made when first asked for; false for a leaf.
  bool split(int i);
  // The leaf that holds (u, v), splitting no further than the tree has
  // been split.
  int leaf_at(double u, double v) const;
  // The extent of node i's cell along the unit direction N: its corners'
  // and centre's, widened by the interpolation bound.
  void slab(int i, const double N[3], double* lo, double* hi) const;
  const PatchNode& operator[](int i) const { return nodes_[i]; }
  bool has_cell(int i) const { return nodes_[i].corner[0] >= 0; }
  int root() const { return nodes_.empty() ? -1 : 0; }
  const SurfaceData* surface() const { return s_; }

 private:
  struct Corner {
    double P[3], Su[3], Sv[3], Suu[3], Svv[3], Suv[3];
  };
  Corner eval(double u, double v) const;
  // A node of the rectangle whose corners are known (indices into
  // corners_, order: u0v0, u1v0, u0v1, u1v1).
  int make_leaf_node(double u0, double u1, double v0, double v1, const int c[4], int depth);
  int make_piece_tree(const std::vector<double>& us, const std::vector<double>& vs, int i0, int i1, int j0, int j1);
  int add_corner(double u, double v);
  void unite(PatchNode& n, int a, int b);

  const SurfaceData* s_ = nullptr;
  double tol_ = 0.01, flatness_ = 0.05, max_turn_ = 0.35;
  // Deques: nodes and corners are added while the tree is walked, and
  // neither moves when one is added.
  std::deque<PatchNode> nodes_;
  std::deque<int> depth_;
  std::deque<Corner> corners_;  // shared by the nodes that meet there
};

// Whether the cells of nodes i of a and j of b lie more than gap apart
// along the centre normal of either (their boxes may still meet, with the
// normals slanted to the axes); false for nodes above the smooth pieces.
bool CellsApartAlongNormals(const SurfacePatchTree& a, int i, const SurfacePatchTree& b, int j, double gap);

// Calls visit(leaf of a, leaf of b) for every pair of leaves whose boxes
// lie within gap of each other and whose cells are not apart along their
// normals, splitting both trees as needed; stops when visit returns false
// (then the result is false).
template <class Visit>
bool ForEachNearLeafPair(SurfacePatchTree& a, SurfacePatchTree& b, double gap, Visit&& visit) {
  std::vector<std::pair<int, int>> stack;
  if (a.root() < 0 || b.root() < 0) return true;
  stack.emplace_back(a.root(), b.root());
  while (!stack.empty()) {
    const auto [i, j] = stack.back();
    stack.pop_back();
    if (!a[i].box.meets(b[j].box, gap) || CellsApartAlongNormals(a, i, b, j, gap)) continue;
    const bool can_a = !a[i].flat, can_b = !b[j].flat;
    if (!can_a && !can_b) {
      if (!visit(i, j)) return false;
      continue;
    }
    // Halve the larger one (the other when that one is a leaf).
    const bool take_a = can_a && (!can_b || a[i].box.diagonal() >= b[j].box.diagonal());
    if (take_a && a.split(i)) {
      stack.emplace_back(a[i].child[1], j);
      stack.emplace_back(a[i].child[0], j);
    } else if (!take_a && b.split(j)) {
      stack.emplace_back(i, b[j].child[1]);
      stack.emplace_back(i, b[j].child[0]);
    } else if (!visit(i, j)) {
      return false;
    }
  }
  return true;
}

}  // namespace zor::modelling
