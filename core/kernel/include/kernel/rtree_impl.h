/*
 * Grows, searches and checks a tree whose nodes refer to their children by page number, an index
 * into m_pages; page 0 stays the root. An insert walks down through chooseSubtree, which records
 * the ancestors in a path, and insertIntoNode then appends the entry or treats the overflow by
 * reinsert or split. Each of these climbs the same path, popping pages from its end, so that the
 * boxes held by the ancestors match their children again. A failed check sets m_failed and the
 * operation unwinds by early returns, so insertAtLevel reads its success from that flag.
 */
#pragma once
// Member definitions of RT_RTREE (included by rtree.h only).
#include <algorithm>
#include <cmath>
#include <utility>

namespace rtree_detail {

// Nearest integer, halves rounded down.
inline int round_half_down(float x) {
  const float f = std::floor(x);
  // 4.4 gives 4, 5.5 gives 5 and 5.6 gives 6.
  return x - f <= 0.5f ? int(f) : int(f) + 1;
}

}  // namespace rtree_detail

// Refused arguments leave the tree failed and without a root page, so insertData and query return
// false at once.
template <class T, int D>
RT_RTREE<T, D>::RT_RTREE(float minimum_load, int node_capacity, int policy) {
  m_pages.reserve(10);
  const bool ok = check(minimum_load >= 0 && minimum_load <= 0.5f, "minimum_load >= 0 && minimum_load <=0.5", __LINE__) &&
                  check(node_capacity > 1 && node_capacity <= kMaxCapacity, "node_capacity > 1", __LINE__) &&
                  check(policy == RTREE_QUADRATIC || policy == RTREE_LINEAR || policy == RTREE_RSTAR,
                        "policy == RTREE_QUADRATIC || policy == RTREE_LINEAR || policy == RTREE_RSTAR", __LINE__);
  if (!ok) return;
  m_minimumLoad = minimum_load;
  m_settings.policy = policy;
  m_settings.capacity = node_capacity;
  // For capacity 10 an overflowing node has 11 entries: split_minimum is 4 (from 4.4),
  // distributions 10 - 8 + 3 = 5, m_reinsert 3 (from 3.3), and with load 0.5 minimum_fill is 5.
  m_settings.split_minimum = rtree_detail::round_half_down(0.4f * float(node_capacity + 1));
  m_settings.distributions = node_capacity - 2 * m_settings.split_minimum + 3;
  m_reinsert = rtree_detail::round_half_down(0.3f * float(node_capacity + 1));
  m_settings.minimum_fill = std::max(2, rtree_detail::round_half_down(float(node_capacity) * minimum_load));
  // The first node made gets page 0 and is the root, an empty leaf.
  newLeafNode();
}

// Freed nodes keep their place in m_pages, so this loop reaches each node once; m_free holds only
// second pointers to some of them. Nodes were built by placement new in raw storage, hence the
// explicit destructor call before the storage is released.
template <class T, int D>
RT_RTREE<T, D>::~RT_RTREE() {
  for (Node* n : m_pages) {
    n->m_tree = nullptr;
    n->~Node();
    ::operator delete(static_cast<void*>(n));
  }
}

template <class T, int D>
bool RT_RTREE<T, D>::check(bool cond, const char* text, int line) {
  if (cond) return true;
  AssertFormat(gi_assert_unit, line, text);
  AssertReport();
  m_failed = true;
  return false;
}

// The block holds the node, then capacity + 1 boxes, then as many ints. Lack of memory shows as an
// exception from operator new, not as a null result.
template <class T, int D>
typename RT_RTREE<T, D>::Node* RT_RTREE<T, D>::allocateNode() {
  const int slots = m_settings.capacity + 1;
  const std::size_t size = sizeof(Node) + slots * sizeof(Box) + slots * sizeof(int);
  char* raw = static_cast<char*>(::operator new(size));
  Node* n = new (raw) Node;
  n->m_data = reinterpret_cast<Box*>(raw + sizeof(Node));
  n->m_branches = reinterpret_cast<int*>(raw + sizeof(Node) + slots * sizeof(Box));
  return n;
}

template <class T, int D>
void RT_RTREE<T, D>::initNode(Node* n, int level) {
  n->level = level;
  n->box = Box::empty();
  n->m_usedSpace = 0;
  n->m_tree = this;
  // The bound is inclusive so that the spare slot is marked empty too.
  for (int i = 0; i <= m_settings.capacity; ++i) n->m_data[i].min[0] = Box::big();
}

// Prefers the node freed last. The result carries its page number and an empty box, but no parent
// refers to it yet.
template <class T, int D>
typename RT_RTREE<T, D>::Node* RT_RTREE<T, D>::reuseOrAllocate(int level) {
  Node* n;
  if (!m_free.empty()) {
    n = m_free.back();
    m_free.pop_back();
    if (!check(!isactive_pageNumber(n->m_pageNumber), "!isactive_pageNumber(freenode->m_pageNumber)", __LINE__))
      return nullptr;
    // The mask clears the free bit and gives back the node's old index: 0x08000003 becomes 3.
    n->m_pageNumber &= Node::kFreeBit - 1;
  } else {
    n = allocateNode();
    n->m_pageNumber = int(m_pages.size());
    m_pages.push_back(n);
  }
  initNode(n, level);
  if (!check(n == m_pages[n->m_pageNumber], "node == m_pages[node->m_pageNumber]", __LINE__)) return nullptr;
  return n;
}

template <class T, int D>
typename RT_RTREE<T, D>::Node* RT_RTREE<T, D>::newLeafNode() {
  return reuseOrAllocate(0);
}

template <class T, int D>
typename RT_RTREE<T, D>::Node* RT_RTREE<T, D>::newIndexNode(int level) {
  if (!check(level != 0, "level !=0", __LINE__)) return nullptr;
  return reuseOrAllocate(level);
}

// The node stays at its index in m_pages with its contents untouched; only the free bit in its own
// number tells that it is out of use. The number must be unlinked from the tree before this call.
template <class T, int D>
void RT_RTREE<T, D>::freePage(int page) {
  Node* n = m_pages[page];
  n->m_pageNumber |= Node::kFreeBit;
  m_free.push_back(n);
}

// Exchanges the places of two nodes without touching any parent. Since parents store page numbers,
// an entry that led to n1 now leads to n2, which is how a split puts a new node where the old one
// was.
template <class T, int D>
void RT_RTREE<T, D>::swapPages(Node* n1, Node* n2) {
  std::swap(n1->m_pageNumber, n2->m_pageNumber);
  m_pages[n1->m_pageNumber] = n1;
  m_pages[n2->m_pageNumber] = n2;
}

template <class T, int D>
bool RT_RTREE<T, D>::isValidPage(int page) {
  if (!isactive_pageNumber(page)) return check(false, "isactive_pageNumber(pagenumber)", __LINE__);
  // The range check must come before the lookup. A number that leads to a freed node fails the
  // last comparison, because that node's own number carries the free bit.
  return check(page >= 0 && page < int(m_pages.size()), "pagenumber>=0 && pagenumber<(int)m_pages.size()", __LINE__) &&
         check(page == m_pages[page]->m_pageNumber, "pagenumber == m_pages[pagenumber]->m_pageNumber", __LINE__);
}

// Tests the range only, not whether the page is in use; a bad number marks the tree failed.
template <class T, int D>
typename RT_RTREE<T, D>::Node* RT_RTREE<T, D>::getPage(int page) {
  if (!check(page >= 0 && page < int(m_pages.size()), "page<(int)m_pages.size()", __LINE__)) return nullptr;
  return m_pages[page];
}

template <class T, int D>
typename RT_RTREE<T, D>::Node* RT_RTREE<T, D>::getIndexPage(int page) {
  Node* n = getPage(page);
  if (n && !check(n->isIndex(), "node->isIndex()", __LINE__)) return nullptr;
  return n;
}

template <class T, int D>
bool RT_RTREE<T, D>::insertData(const Box& box, int id) {
  if (m_queryRunning || m_failed) return false;
  // One flag per level, fresh for each new entry and shared by all the reinsertions it causes, so
  // a level is reinserted at most once per entry and the recursion ends.
  std::vector<char> flags;
  if (!insertAtLevel(box, id, 0, flags)) return false;
  // Counted here and not in insertAtLevel, because reinserted entries pass through there again and
  // validateTree compares this count with the entries in the leaves.
  ++m_statistics.data;
  return true;
}

// Puts an entry into a node of the given level: 0 for data, or the level of the node that a
// reinserted child entry came from, so that all leaves stay at the same depth.
template <class T, int D>
bool RT_RTREE<T, D>::insertAtLevel(const Box& box, int id, int level, std::vector<char>& flags) {
  std::vector<int> path;
  path.reserve(50);
  Node* root = getPage(0);
  if (!root) return false;
  Node* n = chooseSubtree(root, box, level, path);
  if (!n) return false;
  // The result only tells whether an overflow was treated, so it is not used here.
  insertIntoNode(n, box, id, path, flags);
  return !m_failed;
}

// The path receives the pages of the ancestors, root first, without the node returned; it stays
// empty when the root itself is the target.
template <class T, int D>
typename RT_RTREE<T, D>::Node* RT_RTREE<T, D>::chooseSubtree(Node* n, const Box& box, int level,
                                                              std::vector<int>& path) {
  while (n && n->level != level) {
    if (!check(n->isIndex(), "isIndex()", __LINE__)) return nullptr;
    path.push_back(n->m_pageNumber);
    const int i = rtree_policy::choose_entry(n->m_data, n->m_usedSpace, n->level, box, m_settings);
    if (!check(i >= 0 && i < n->m_usedSpace, "i>=0 && i<m_usedSpace", __LINE__)) return nullptr;
    n = getPage(n->m_branches[i]);
  }
  return n;
}

// The path must not be empty; callers test that first, since an empty path means that the node at
// hand is the root.
template <class T, int D>
bool RT_RTREE<T, D>::popParent(std::vector<int>& path, Node*& parent) {
  const int page = path.back();
  path.pop_back();
  parent = getIndexPage(page);
  return parent != nullptr;
}

// Returns whether an overflow was treated (by reinsertion or split).
template <class T, int D>
bool RT_RTREE<T, D>::insertIntoNode(Node* n, const Box& box, int id, std::vector<int>& path,
                                    std::vector<char>& flags) {
  if (n->m_usedSpace < m_settings.capacity) {
    // Must be read before append, which widens the box. If the box already held the entry, no
    // ancestor can need a change.
    const bool contained = n->box.contains(box);
    n->append(box, id);
    if (contained || path.empty()) return false;
    Node* parent;
    if (popParent(path, parent)) adjust(parent, n, path);
    return false;
  }
  // The full node's spare slot takes the new entry.
  n->m_data[m_settings.capacity] = box;
  // The node's box and m_usedSpace do not include this entry yet; reinsert and split therefore
  // count capacity + 1 entries themselves.
  n->m_branches[m_settings.capacity] = id;
  if (int(flags.size()) <= n->level) flags.resize(n->level + 1, 0);
  // The root has no siblings to take its entries, so it always splits.
  if (m_settings.policy == RTREE_RSTAR && !path.empty() && !flags[n->level]) {
    // Set before the call, because the nested inserts can overflow a node of this level again and
    // must then split it.
    flags[n->level] = 1;
    return reinsert(n, path, flags);
  }
  return split(n, path, flags);
}

// Takes m_reinsert entries out of the node and inserts them again from the root, which may place
// them in other nodes. With capacity 10, 3 of the 11 entries go out and 8 stay.
template <class T, int D>
bool RT_RTREE<T, D>::reinsert(Node* n, std::vector<int>& path, std::vector<char>& flags) {
  ++m_statistics.reinserts;
  const int count = m_settings.capacity + 1;
  T centre[D];
  for (int d = 0; d < D; ++d) centre[d] = n->box.centre(d);
  std::pair<T, int> order[kMaxCapacity + 1];
  for (int i = 0; i < count; ++i) {
    T s = 0;
    for (int d = 0; d < D; ++d) {
      const T c = n->m_data[i].centre(d) - centre[d];
      s += c * c;
    }
    order[i] = {s, i};
  }
  // Squared distances give the same order as distances; the stable sort keeps equal ones in slot
  // order, so the result is repeatable.
  std::stable_sort(order, order + count, [](const auto& a, const auto& b) { return a.first < b.first; });
  const int p = m_reinsert;
  Box out_box[kMaxCapacity + 1], kept_box[kMaxCapacity + 1];
  int out_id[kMaxCapacity + 1], kept_id[kMaxCapacity + 1];
  for (int i = 0; i < count; ++i) {
    const int k = order[i].second;
    if (i < p) {
      out_box[i] = n->m_data[k];
      out_id[i] = n->m_branches[k];
    } else {
      kept_box[i - p] = n->m_data[k];
      kept_id[i - p] = n->m_branches[k];
    }
  }
  // The node is rebuilt from the copies, since append overwrites its slots from the first one on.
  n->m_usedSpace = 0;
  n->box = Box::empty();
  for (int i = 0; i < count - p; ++i) n->append(kept_box[i], kept_id[i]);
  Node* parent;
  // The ancestors' boxes must be brought up to date before the entries go back in, because
  // chooseSubtree decides by them.
  if (!popParent(path, parent) || !adjust(parent, n, path)) return true;
  if (n->isIndex())
    for (int i = 0; i < n->m_usedSpace; ++i)
      if (!isValidPage(n->m_branches[i])) return true;
  // Kept apart from the node: a nested insert may split n and free it, and it can then be reused
  // at another level.
  const int level = n->level;
  for (int i = 0; i < p && !m_failed; ++i) insertAtLevel(out_box[i], out_id[i], level, flags);
  return true;
}

// Distributes the capacity + 1 entries over two new nodes. The old node is freed only after its
// entries are copied and its page number has been handed on.
template <class T, int D>
bool RT_RTREE<T, D>::split(Node* n, std::vector<int>& path, std::vector<char>& flags) {
  ++m_statistics.splits;
  const int count = m_settings.capacity + 1;
  int g1[kMaxCapacity + 1], g2[kMaxCapacity + 1], n1 = 0, n2 = 0;
  if (m_settings.policy == RTREE_RSTAR) {
    rtree_policy::rstar_split(n->m_data, count, m_settings, g1, n1, g2, n2);
  } else if (!check(rtree_policy::classic_split(n->m_data, count, m_settings, g1, n1, g2, n2),
                    "i1+i2 == m_usedSpace+1", __LINE__)) {
    return true;
  }
  Node* node1 = reuseOrAllocate(n->level);
  Node* node2 = node1 ? reuseOrAllocate(n->level) : nullptr;
  if (!node2) return true;
  for (int i = 0; i < n1; ++i) node1->append(n->m_data[g1[i]], n->m_branches[g1[i]]);
  for (int i = 0; i < n2; ++i) node2->append(n->m_data[g2[i]], n->m_branches[g2[i]]);
  if (!check(n1 > 0 && n2 > 0 && n1 < count - 1 && n2 < count - 1, "newnode1->getUsedSpace()< m_tree->getNodeCapacity()",
             __LINE__))
    return true;
  if (path.empty()) {
    Node* root = newIndexNode(n->level + 1);
    if (!root) return true;
    root->append(node1->box, node1->m_pageNumber);
    root->append(node2->box, node2->m_pageNumber);
    // The new root takes page 0, where every operation starts, and the old root leaves with the
    // new root's former number. The tree grows by one level here.
    swapPages(n, root);
    freePage(n->m_pageNumber);
    return true;
  }
  // node1 takes over the old page number, so the parent's entry stays valid and only its box is
  // out of date; node2 needs a new entry.
  swapPages(n, node1);
  freePage(n->m_pageNumber);
  Node* parent;
  if (popParent(path, parent)) adjustForSplit(parent, node1, node2, path, flags);
  return true;
}

// Puts the child's new box into x's entry for it; true when the entry's old
// box touched x's bounds (so x may shrink). `contained` tells whether x's
// box held the child's box before.
template <class T, int D>
bool RT_RTREE<T, D>::replaceChildBox(Node* x, const Node* child, bool& contained) {
  // Tested with the child's new box against x's box as it was, before the entry changes.
  contained = x->box.contains(child->box);
  bool touching = false;
  for (int i = 0; i < x->m_usedSpace; ++i) {
    if (x->m_branches[i] != child->m_pageNumber) continue;
    if (contained)
      for (int d = 0; d < D; ++d)
        if (x->m_data[i].min[d] == x->box.min[d] || x->m_data[i].max[d] == x->box.max[d]) touching = true;
    x->m_data[i] = child->box;
    break;
  }
  if (!contained || touching) x->box = rt_bounding_box(x->m_data, x->m_usedSpace);
  return touching;
}

// Carries a changed child box upwards and stops at the first ancestor whose own box cannot have
// changed, or at the root. False means that a parent page was bad.
template <class T, int D>
bool RT_RTREE<T, D>::adjust(Node* x, Node* child, std::vector<int>& path) {
  for (;;) {
    bool contained;
    const bool touching = replaceChildBox(x, child, contained);
    if ((contained && !touching) || path.empty()) return true;
    child = x;
    if (!popParent(path, x)) return false;
  }
}

template <class T, int D>
bool RT_RTREE<T, D>::adjustForSplit(Node* x, Node* node1, Node* node2, std::vector<int>& path,
                                    std::vector<char>& flags) {
  bool contained1;
  const bool touching = replaceChildBox(x, node1, contained1);
  // Read after node1's entry was replaced, since that may have shrunk x's box.
  const bool contained2 = x->box.contains(node2->box);
  // A treated overflow updates the ancestors itself, and so does a plain append that widened x.
  // Only when node2 fitted inside x is the change caused by node1 still to be passed on, which the
  // lines below do.
  if (insertIntoNode(x, node2->box, node2->m_pageNumber, path, flags) || !contained2) return true;
  if ((contained1 && !touching) || path.empty()) return true;
  Node* parent;
  return popParent(path, parent) && adjust(parent, x, path);
}

template <class T, int D>
bool RT_RTREE<T, D>::query(const Box& box, RT_VISITOR<T, D>& visitor) {
  if (m_failed) return false;
  Node* root = getPage(0);
  if (!root) return false;
  ++m_statistics.queries;
  // Makes insertData refuse calls from the visitor, which could otherwise move entries under this
  // loop; it is cleared on both ways out.
  m_queryRunning = true;
  const RT_BOXQUERY<T, D> test;
  m_stack.clear();
  if (root->m_usedSpace > 0 && test.testIndex(box, root->box)) m_stack.push_back(root);
  while (!m_stack.empty()) {
    const Node* n = m_stack.back();
    m_stack.pop_back();
    if (n->isLeaf()) {
      for (int i = 0; i < n->m_usedSpace; ++i)
        if (test.testData(box, n->m_data[i])) visitor.visitData(n->m_data[i], n->m_branches[i]);
      continue;
    }
    for (int i = 0; i < n->m_usedSpace; ++i)
      if (test.testIndex(box, n->m_data[i])) {
        const int page = n->m_branches[i];
        if (!check(page >= 0 && page < int(m_pages.size()), "page<(int)m_pages.size()", __LINE__)) {
          m_queryRunning = false;
          return false;
        }
        // Children are chosen by the box copies in their parent, so a stale copy would lose hits;
        // this is why inserts keep them up to date.
        m_stack.push_back(m_pages[page]);
      }
  }
  m_queryRunning = false;
  return true;
}

template <class T, int D>
bool RT_RTREE<T, D>::validateNode(const Box& expected, Node* n, std::vector<std::pair<Box, Node*>>& queue, long& nodes,
                                  long& indexes, long& leaves, long& data) {
  bool ok = true;
  const Box b = rt_bounding_box(n->m_data, n->m_usedSpace);
  // The node's own box and the parent's copy of it must both match the measured box, within the
  // box tolerance. An empty root passes, as its bounds are equal and differ by 0.
  if (!n->box.equals(b) || !expected.equals(b)) ok = check(false, "0", __LINE__);
  if (n->isLeaf()) {
    ++leaves;
    data += n->m_usedSpace;
    return ok;
  }
  ++indexes;
  // Counts the children by the entries that lead to them, while indexes and leaves count the nodes
  // visited. A root with 3 leaves gives 1 + 3 = 4 nodes, 1 index and 3 leaves.
  nodes += n->m_usedSpace;
  for (int i = 0; i < n->m_usedSpace; ++i) {
    if (!isValidPage(n->m_branches[i])) return false;
    Node* c = m_pages[n->m_branches[i]];
    ok = check(c->level == n->level - 1, "child_node->getLevel() == current_node->getLevel()-1", __LINE__) && ok;
    queue.push_back({n->m_data[i], c});
  }
  return ok;
}

// Walks the tree level by level through a growing queue. It goes on after most faults so that
// further ones are reported too, but any fault marks the tree failed for good.
template <class T, int D>
bool RT_RTREE<T, D>::validateTree() {
  Node* root = getPage(0);
  if (!root) return false;
  bool ok = true;
  long nodes = 1, indexes = 0, leaves = 0, data = 0;
  std::vector<std::pair<Box, Node*>> queue{{root->box, root}};
  for (std::size_t k = 0; k < queue.size(); ++k) {
    // Copies the element, because validateNode appends to the queue and may move its storage.
    const auto [expected, n] = queue[k];
    ok = validateNode(expected, n, queue, nodes, indexes, leaves, data) && ok;
  }
  ok = check(nodes == indexes + leaves, "nbNodes ==nbindexes+nbleaves", __LINE__) && ok;
  ok = check(m_statistics.data == data, "m_statistics.data == nbdata", __LINE__) && ok;
  return ok;
}
