/*
 * Builds a tree of bounding boxes over the segments of a polyline, in x and y, and finds the
 * segments whose boxes meet a query box or the boxes of a second tree. Inner nodes are stacked
 * above the leaves level by level until one root is left. The box search descends from the root
 * and hands out one leaf per call, while the pair search narrows both trees in its constructor and
 * then steps through the surviving leaves. Both keep plain node pointers, so a tree must not be
 * destroyed or rebuilt while a search on it is in use.
 */
#include "kernel/boxtree.h"

#include <algorithm>
#include <cfloat>
#include <new>
#include <vector>

#include "kernel/giassert.h"

namespace {

constexpr const char* gi_assert_unit = "BOXTREE";
constexpr double kSlack = 2.384185791015625e-07;  // 2^-22

}  // namespace

void order_box(double box[4]) {
  if (!box) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (box[0] > box[2]) std::swap(box[0], box[2]);
  if (box[1] > box[3]) std::swap(box[1], box[3]);
}

// Only box2 is copied and ordered here, so raw leaf corners may be passed second, while box1 has
// to arrive ordered.
int boxes_overlap(const double box1[4], const double box2[4]) {
  if (!box1 || !box2) {
    GI_FAIL("invalid argument | zero ptr");
    return 0;
  }
  GI_CHECK(box1[0] <= box1[2], "invalid argument | box1 must be ordered");
  GI_CHECK(box1[1] <= box1[3], "invalid argument | box1 must be ordered");
  double b[4] = {box2[0], box2[1], box2[2], box2[3]};
  order_box(b);
  const double lo_x = std::max(box1[0], b[0]), hi_x = std::min(box1[2], b[2]);
  const double lo_y = std::max(box1[1], b[1]), hi_y = std::min(box1[3], b[3]);
  // A gap up to kSlack still counts as overlap: with hi_x = 1, a lo_x of 1.0000001 overlaps and
  // 1.000001 does not.
  return (hi_x + kSlack < lo_x || hi_y + kSlack < lo_y) ? 0 : 1;
}

// ---- Nodes ----

BoxTreeNode::BoxTreeNode() { std::fill(corners, corners + 4, -DBL_MAX); }

BoxTreeNode::BoxTreeNode(int fan_out) : BoxTreeNode() { init(fan_out); }

// Frees the pointer array only; the child nodes are released by BoxTree::destroy.
BoxTreeNode::~BoxTreeNode() { delete[] children; }

void BoxTreeNode::init(int fan_out) {
  if (fan_out <= 1) {
    GI_FAIL("invalid argument | too few children");
    return;
  }
  delete[] children;
  children = new (std::nothrow) BoxTreeNode*[fan_out]();
  fan = children ? fan_out : 0;
}

BoxTreeNode* BoxTreeNode::child(int i) const {
  if (i < 0) {
    GI_FAIL("invalid argument | negative index");
    return nullptr;
  }
  // Beyond the children array there is no child.
  return i < fan ? children[i] : nullptr;
}

void BoxTreeNode::set_child(BoxTreeNode* node, int i) {
  if (i < 0) {
    GI_FAIL("invalid argument | negative index");
    return;
  }
  if (i >= fan) {
    GI_FAIL("invalid argument | index off range");
    return;
  }
  children[i] = node;
  if (node) node->up = this;
}

// ---- Tree ----

BoxTree::BoxTree(const double* points, int n) { build(points, n); }

void BoxTree::build(const double* points, int n) {
  if (n <= 1) {
    GI_FAIL("invalid argument | too few nodes");
    return;
  }
  if (!points) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (top) destroy();
  fan = 2;
  // Leaf i spans points i and i + 1, so n points give n - 1 leaves.
  n_leaves = n - 1;
  leaves = new (std::nothrow) BoxTreeNode[n_leaves];
  if (!leaves) {
    GI_FAIL("low on memory");
    n_leaves = 0;
    return;
  }
  for (int i = 0; i < n_leaves; ++i) {
    leaves[i].init(fan);
    const double* p = points + 3 * i;
    // Corners keep the point order, so corners[0] may exceed corners[2]; fit_node_box and
    // boxes_overlap allow for that.
    leaves[i].corners[0] = p[0];
    leaves[i].corners[1] = p[1];
    leaves[i].corners[2] = p[3];
    leaves[i].corners[3] = p[4];
  }
  std::vector<BoxTreeNode*> level(n_leaves);
  for (int i = 0; i < n_leaves; ++i) level[i] = leaves + i;
  levels = 1;
  // Each pass halves the level, rounding up: 5 leaves give 3, 2 and then 1 node, so levels ends at
  // 4. A single leaf skips the loop and becomes the root.
  while (level.size() > 1) {
    ++levels;
    std::vector<BoxTreeNode*> up;
    for (std::size_t k = 0; k < level.size(); k += fan) {
      auto* parent = new (std::nothrow) BoxTreeNode(fan);
      if (!parent) {
        GI_FAIL("low on memory");
        top = level[0];
        destroy();
        return;
      }
      // An odd level leaves its last parent with one child. Slots fill from 0 without gaps, which
      // lets the searches stop at the first null slot.
      for (int c = 0; c < fan && k + c < level.size(); ++c) parent->set_child(level[k + c], c);
      fit_node_box(parent);
      up.push_back(parent);
    }
    level.swap(up);
  }
  top = level[0];
}

void BoxTree::fit_node_box(BoxTreeNode* node) const {
  if (!node) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  if (fan <= 1) {
    GI_FAIL("too few children");
    return;
  }
  double b[4] = {DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (int c = 0; c < fan; ++c) {
    const BoxTreeNode* k = node->child(c);
    if (!k) continue;
    // Both corners enter minimum and maximum because a leaf's may be unordered: (5, 1) and (2, 3)
    // give the box 2, 1, 5, 3.
    for (int corner = 0; corner < 2; ++corner) {
      b[0] = std::min(b[0], k->corners[2 * corner]);
      b[1] = std::min(b[1], k->corners[2 * corner + 1]);
      b[2] = std::max(b[2], k->corners[2 * corner]);
      b[3] = std::max(b[3], k->corners[2 * corner + 1]);
    }
  }
  std::copy(b, b + 4, node->corners);
}

int BoxTree::leaf_index(const BoxTreeNode* leaf) const {
  const std::ptrdiff_t i = leaf - leaves;
  if (!leaves || i < 0 || i >= n_leaves) {
    GI_FAIL("invalid argument | not a leaf");
    return -1;
  }
  return static_cast<int>(i);
}

namespace {
// Frees the inner nodes under `node` (leaves live in the tree's array).
void free_inner(BoxTreeNode* node, const BoxTree& tree) {
  if (!node || node->is_leaf()) return;
  for (int c = 0; c < tree.fan_out(); ++c) free_inner(node->child(c), tree);
  delete node;
}
}  // namespace

void BoxTree::destroy() {
  if (!top && !leaves) return;
  // With a single segment the root is itself an element of leaves and must not be deleted on its
  // own. Inner nodes go before the array because free_inner still reads the leaves.
  if (top && !(top >= leaves && top < leaves + n_leaves)) free_inner(top, *this);
  delete[] leaves;
  leaves = nullptr;
  top = nullptr;
  n_leaves = 0;
  levels = 0;
}

// ---- Box search ----

BoxTreeSearch::BoxTreeSearch(const BoxTree* tree) {
  // This value in query[0] tells next() that init_search has not run yet.
  std::fill(query, query + 4, -DBL_MAX);
  if (!tree) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  root = tree->root();
  depth = tree->depth();
  fan = tree->fan_out();
  stack = new (std::nothrow) int[std::max(depth, 1)]();
}

BoxTreeSearch::~BoxTreeSearch() { delete[] stack; }

void BoxTreeSearch::init_search(const double box[4]) {
  if (!box) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  std::copy(box, box + 4, query);
  order_box(query);
  level = -1;
  current = nullptr;
  done = false;
}

// Depth-first walk that resumes where the last call stopped: stack[level] holds the child index to
// try next in the node at that level. With 3 leaves and a query meeting only the last, child 0 of
// the root is rejected, child 1 is entered and its leaf returned; the next call finds no sibling,
// climbs, runs out at the root and sets done.
BoxTreeNode* BoxTreeSearch::next() {
  if (query[0] == -DBL_MAX) {
    GI_FAIL("init_search not called");
    return nullptr;
  }
  if (done || !root || !stack) return nullptr;
  if (level == -1) {
    done = !boxes_overlap(query, root->box());
    if (done) return nullptr;
    if (root->is_leaf()) {
      done = true;  // a tree of one segment: the root was the only leaf
      return const_cast<BoxTreeNode*>(root);
    }
    level = 0;
    current = root;
    stack[0] = 0;
  }
  for (;;) {
    int& i = stack[level];
    const BoxTreeNode* c = i < fan ? current->child(i) : nullptr;
    if (!c) {
      if (level == 0) {
        done = true;
        return nullptr;
      }
      current = current->parent();
      --level;
      // The subtree just left is finished, so its parent moves on to the next child.
      ++stack[level];
      continue;
    }
    if (!boxes_overlap(query, c->box())) {
      ++i;
      continue;
    }
    if (c->is_leaf()) {
      // Advance before returning, or the next call would yield the same leaf again.
      ++i;
      return const_cast<BoxTreeNode*>(c);
    }
    if (level + 1 >= depth) {
      GI_FAIL("too deep?");
      ++i;
      continue;
    }
    current = c;
    stack[++level] = 0;
  }
}

// ---- Pair search ----

namespace {

// The children of L's nodes (a leaf stands for itself) whose boxes overlap
// some node of O.
std::vector<BoxTreeNode*> expand(const std::vector<BoxTreeNode*>& L, const std::vector<BoxTreeNode*>& O, int fan) {
  std::vector<BoxTreeNode*> out;
  if (L.empty() || O.empty()) {
    GI_FAIL("invalid argument | too few points");
    return out;
  }
  auto keep = [&](BoxTreeNode* cand) {
    double b[4] = {cand->box()[0], cand->box()[1], cand->box()[2], cand->box()[3]};
    order_box(b);
    for (BoxTreeNode* o : O)
      if (boxes_overlap(b, o->box())) {
        out.push_back(cand);
        return;
      }
  };
  for (BoxTreeNode* node : L) {
    // A leaf is kept as a candidate so that a shallower tree can wait while the deeper one is
    // still being expanded.
    if (node->is_leaf()) {
      keep(node);
      continue;
    }
    for (int c = 0; c < fan; ++c) {
      BoxTreeNode* k = node->child(c);
      if (!k) break;
      keep(k);
    }
  }
  return out;
}

}  // namespace

BoxTreePairSearch::BoxTreePairSearch(const BoxTree* t1, const BoxTree* t2) {
  if (!t1) GI_FAIL("invalid argument | zero ptr");
  if (!t2) GI_FAIL("invalid argument | zero ptr");
  if (!t1 || !t2 || !t1->root() || !t2->root()) return;
  std::vector<BoxTreeNode*> A{const_cast<BoxTreeNode*>(t1->root())}, B{const_cast<BoxTreeNode*>(t2->root())};
  // The lists narrow in turn, B against the A just reduced. At depth 3, passes 0 and 1 reach the
  // leaves and pass 2 only filters them again.
  for (int level = 0; level < t1->depth() || level < t2->depth(); ++level) {
    if (level < t1->depth()) {
      A = expand(A, B, t1->fan_out());
      if (A.empty()) return;
    }
    if (level < t2->depth()) {
      B = expand(B, A, t2->fan_out());
      if (B.empty()) return;
    }
  }
  first = new (std::nothrow) BoxTreeNode*[A.size()];
  second = new (std::nothrow) BoxTreeNode*[B.size()];
  if (!first || !second) {
    GI_FAIL("low on memory");
    return;
  }
  for (BoxTreeNode* x : A) GI_CHECK(x->is_leaf(), "defect");
  for (BoxTreeNode* x : B) GI_CHECK(x->is_leaf(), "defect");
  std::copy(A.begin(), A.end(), first);
  std::copy(B.begin(), B.end(), second);
  n1 = static_cast<int>(A.size());
  n2 = static_cast<int>(B.size());
}

BoxTreePairSearch::~BoxTreePairSearch() {
  delete[] first;
  delete[] second;
}

void BoxTreePairSearch::next_pair(BoxTreeNode** a, BoxTreeNode** b) {
  if (!a || !b) {
    GI_FAIL("invalid argument | zero ptr");
    return;
  }
  *a = *b = nullptr;
  if (n1 <= 0 || n2 <= 0 || !first || !second) return;
  // Survivors overlap something in the other list, not everything, so each pair is still tested.
  // The members i and j carry the position between calls; j restarts only when i advances.
  for (; i < n1; ++i, j = 0) {
    double box[4] = {first[i]->box()[0], first[i]->box()[1], first[i]->box()[2], first[i]->box()[3]};
    order_box(box);
    for (; j < n2; ++j) {
      if (boxes_overlap(box, second[j]->box())) {
        *a = first[i];
        *b = second[j];
        ++j;
        return;
      }
    }
  }
}
