#pragma once
// R-tree over axis-aligned boxes, each carrying one int (an index into the
// user's own table). Entries are only added and queried; the tree lives in
// memory for one computation. The R* policy with node capacity 10 and
// minimum load 0.5 is what the system uses.
//
// A broken invariant is reported through the kernel's check reporting and
// marks the tree failed: a failed tree takes no further entries and answers
// no queries, and the operation that reports it fails, so a fault in the
// tree can neither abort the session nor go unseen in a release build.
#include <cstddef>
#include <new>
#include <vector>

#include "kernel/giassert.h"
#include "kernel/rtree_box.h"
#include "kernel/rtree_policy.h"

template <class T, int D>
class RT_RTREE;

// One node: level 0 is a leaf (branches are data values), a higher level an
// index node (branches are child page numbers). The node and its two entry
// arrays are one allocation with one spare slot for the overflowing entry.
template <class T, int D>
struct RT_ABSTRACTNODE {
  static constexpr int kFreeBit = 0x08000000;

  int level = 0;
  int m_pageNumber = -1;
  RT_BOX<T, D> box = RT_BOX<T, D>::empty();
  int m_usedSpace = 0;
  RT_BOX<T, D>* m_data = nullptr;
  int* m_branches = nullptr;
  RT_RTREE<T, D>* m_tree = nullptr;

  int getLevel() const { return level; }
  bool isLeaf() const { return level == 0; }
  bool isIndex() const { return level != 0; }
  int getUsedSpace() const { return m_usedSpace; }
  int getBranch(int i) const { return m_branches[i]; }
  void append(const RT_BOX<T, D>& b, int id) {
    m_data[m_usedSpace] = b;
    m_branches[m_usedSpace++] = id;
    box.unite(b);
  }
};

inline bool isactive_pageNumber(int page) { return (page & 0x08000000) == 0; }

// Receives the hits of a query; it cannot end the query early.
template <class T, int D>
class RT_VISITOR {
 public:
  virtual void visitNode(const RT_ABSTRACTNODE<T, D>& node) = 0;
  virtual void visitData(const RT_BOX<T, D>& box, int id) = 0;
  virtual ~RT_VISITOR() = default;
};

template <class T, int D>
class RT_QUERY {
 public:
  virtual bool testIndex(const RT_BOX<T, D>& query, const RT_BOX<T, D>& entry) const = 0;
  virtual bool testData(const RT_BOX<T, D>& query, const RT_BOX<T, D>& entry) const = 0;
  virtual ~RT_QUERY() = default;
};

template <class T, int D>
class RT_BOXQUERY final : public RT_QUERY<T, D> {
 public:
  bool testIndex(const RT_BOX<T, D>& q, const RT_BOX<T, D>& e) const override { return q.overlaps(e); }
  bool testData(const RT_BOX<T, D>& q, const RT_BOX<T, D>& e) const override { return q.overlaps(e); }
};

struct RtStatistics {
  long data = 0;       // entries inserted
  long splits = 0;     // node splits
  long reinserts = 0;  // forced reinsertions
  long queries = 0;
};

template <class T, int D>
class RT_RTREE {
 public:
  using Box = RT_BOX<T, D>;
  using Node = RT_ABSTRACTNODE<T, D>;
  static constexpr const char* gi_assert_unit = "rtRTree_source";
  // The split keeps its work lists on the stack: capacities above this are
  // refused.
  static constexpr int kMaxCapacity = 63;

  RT_RTREE(float minimum_load, int node_capacity, int policy);
  ~RT_RTREE();
  RT_RTREE(const RT_RTREE&) = delete;
  RT_RTREE& operator=(const RT_RTREE&) = delete;

  // Adds one entry; false when the tree has failed (or fails now) or a
  // query is running (a visitor cannot change the tree).
  bool insertData(const Box& box, int id);
  // Reports every entry whose box overlaps box, touching included, exactly
  // once; false when the tree has failed.
  bool query(const Box& box, RT_VISITOR<T, D>& visitor);
  // Consistency walk: every node's box is the bounding box of its entries,
  // levels step down by one, and every inserted entry is found.
  bool validateTree();

  bool failed() const { return m_failed; }
  bool isValidPage(int page);
  Node* getPage(int page);
  Node* getIndexPage(int page);
  Node* newLeafNode();
  Node* newIndexNode(int level);
  void freePage(int page);
  void swapPages(Node* node1, Node* node2);
  bool insertAtLevel(const Box& box, int id, int level, std::vector<char>& flags);

  int getNodeCapacity() const { return m_settings.capacity; }
  int splitMinimum() const { return m_settings.split_minimum; }
  int splitDistributions() const { return m_settings.distributions; }
  int reinsertCount() const { return m_reinsert; }
  int minimumFill() const { return m_settings.minimum_fill; }
  int pageCount() const { return int(m_pages.size()); }
  const RtStatistics& statistics() const { return m_statistics; }

 private:
  bool check(bool cond, const char* text, int line);
  Node* allocateNode();
  void initNode(Node* node, int level);
  Node* reuseOrAllocate(int level);
  Node* chooseSubtree(Node* node, const Box& box, int level, std::vector<int>& path);
  bool insertIntoNode(Node* n, const Box& box, int id, std::vector<int>& path, std::vector<char>& flags);
  // The overflow treatments of a full node whose spare slot holds the new
  // entry.
  bool reinsert(Node* n, std::vector<int>& path, std::vector<char>& flags);
  bool split(Node* n, std::vector<int>& path, std::vector<char>& flags);
  bool adjust(Node* x, Node* child, std::vector<int>& path);
  bool replaceChildBox(Node* x, const Node* child, bool& contained);
  bool adjustForSplit(Node* x, Node* node1, Node* node2, std::vector<int>& path, std::vector<char>& flags);
  bool popParent(std::vector<int>& path, Node*& parent);
  bool validateNode(const Box& expected, Node* node, std::vector<std::pair<Box, Node*>>& queue, long& nodes,
                    long& indexes, long& leaves, long& data);

  std::vector<Node*> m_pages;
  std::vector<Node*> m_free;
  std::vector<Node*> m_stack;  // query walk, kept between queries
  RtSplitSettings m_settings;
  int m_reinsert = 3;
  float m_minimumLoad = 0.5f;
  bool m_queryRunning = false;
  bool m_failed = false;
  RtStatistics m_statistics;
};

#include "kernel/rtree_impl.h"
