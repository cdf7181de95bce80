#pragma once
// The lookup index of one detail's point table: the points ordered by
// (x, y) as the table orders them, so that finding a coincident point and
// the place of a new one take logarithmic time instead of a walk along the
// list. The list stays the table (its
// order is what files store); the index follows every change that the
// point table makes and is rebuilt from the list when it belongs to
// another detail or its list changed under it.
#include <memory_resource>
#include <set>

#include "lib2d/detail.h"

class PointIndex2D {
 public:
  // True when the index describes d's list as it stands.
  bool serves(const Detail* d) const { return d && detail_ == d && head_ == d->points; }
  // Indexes d's list anew (may throw std::bad_alloc; the index is then dropped).
  void rebuild(Detail* d);
  void drop();
  // Forgets d when the index is d's (its list is being freed or moved).
  void forget(const Detail* d) {
    if (detail_ == d) drop();
  }
  // After the list's first point changed through the point table.
  void follow_head(const DetailPoint* head) { head_ = head; }

  // A point closer than kPointEps2D to (x, y) in both coordinates, the
  // first in the table's order when several are; null when none is.
  DetailPoint* coincident(double x, double y) const;
  // The last point that does not come after (x, y) in the table's order;
  // null when all come after it. Null for a coordinate that is not a number.
  DetailPoint* before(double x, double y) const;
  // Both may throw std::bad_alloc; insert leaves the index unchanged then.
  void insert(DetailPoint* p);
  void erase(DetailPoint* p);

 private:
  struct ByCoordinates {
    using is_transparent = void;
    bool operator()(const DetailPoint* a, const DetailPoint* b) const {
      return a->x < b->x || (a->x == b->x && a->y < b->y);
    }
  };
  using Order = std::pmr::multiset<DetailPoint*, ByCoordinates>;
  DetailPoint* first_near(Order::const_iterator it, double x, double y) const;

  const Detail* detail_ = nullptr;
  const DetailPoint* head_ = nullptr;
  // The set's nodes come from a pool of its own: one small block per point.
  std::pmr::unsynchronized_pool_resource pool_;
  Order order_{&pool_};
};
