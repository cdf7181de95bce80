#pragma once
// Static bounding-box hierarchy over the segments of a planar polyline
// (x and y only): each leaf holds one segment, each inner node the box of
// its children. It answers which segments may touch a box, and which pairs
// of segments of two polylines may touch each other.

// Swaps the corners' coordinates so that corner 0 holds the minima.
void order_box(double box[4]);
// 1 when the boxes overlap or miss each other by less than 2^-22; box1
// must be ordered.
int boxes_overlap(const double box1[4], const double box2[4]);

class BoxTreeNode {
 public:
  BoxTreeNode();
  explicit BoxTreeNode(int fan_out);
  ~BoxTreeNode();
  BoxTreeNode(const BoxTreeNode&) = delete;
  BoxTreeNode& operator=(const BoxTreeNode&) = delete;

  void init(int fan_out);
  BoxTreeNode* parent() const { return up; }
  void set_parent(BoxTreeNode* node) { up = node; }
  BoxTreeNode* child(int i) const;
  void set_child(BoxTreeNode* node, int i);
  double* box() { return corners; }
  const double* box() const { return corners; }
  bool is_leaf() const { return !children || !children[0]; }

 private:
  friend class BoxTree;
  BoxTreeNode* up = nullptr;
  BoxTreeNode** children = nullptr;
  int fan = 0;  // size of the children array
  double corners[4];
};

class BoxTree {
 public:
  BoxTree() = default;
  BoxTree(const double* points, int n);
  ~BoxTree() { destroy(); }
  BoxTree(const BoxTree&) = delete;
  BoxTree& operator=(const BoxTree&) = delete;

  // Builds over n points of three doubles (n - 1 segments).
  void build(const double* points, int n);
  void fit_node_box(BoxTreeNode* node) const;
  // Segment index of a leaf (the segment from point i to point i + 1).
  int leaf_index(const BoxTreeNode* leaf) const;
  void destroy();

  const BoxTreeNode* root() const { return top; }
  int fan_out() const { return fan; }
  int depth() const { return levels; }
  int leaf_count() const { return n_leaves; }
  BoxTreeNode* leaf(int i) const { return leaves + i; }

 private:
  BoxTreeNode* top = nullptr;
  int fan = 0;
  int levels = 0;
  int n_leaves = 0;
  BoxTreeNode* leaves = nullptr;
};

// Leaves, in segment order, whose boxes overlap a query box.
class BoxTreeSearch {
 public:
  explicit BoxTreeSearch(const BoxTree* tree);
  virtual ~BoxTreeSearch();
  BoxTreeSearch(const BoxTreeSearch&) = delete;
  BoxTreeSearch& operator=(const BoxTreeSearch&) = delete;

  void init_search(const double box[4]);
  virtual BoxTreeNode* next();

 private:
  const BoxTreeNode* root = nullptr;
  int depth = 0;
  int fan = 0;
  int* stack = nullptr;
  int level = -1;
  const BoxTreeNode* current = nullptr;
  bool done = false;
  double query[4];
};

// Pairs of leaves of two trees whose boxes overlap, ordered by the first
// tree's segment, then the second's.
class BoxTreePairSearch {
 public:
  BoxTreePairSearch(const BoxTree* t1, const BoxTree* t2);
  virtual ~BoxTreePairSearch();
  BoxTreePairSearch(const BoxTreePairSearch&) = delete;
  BoxTreePairSearch& operator=(const BoxTreePairSearch&) = delete;

  virtual void next_pair(BoxTreeNode** a, BoxTreeNode** b);
  int count1() const { return n1; }
  int count2() const { return n2; }

 private:
  BoxTreeNode** first = nullptr;
  BoxTreeNode** second = nullptr;
  int n1 = 0, n2 = 0;
  int i = 0, j = 0;
};
