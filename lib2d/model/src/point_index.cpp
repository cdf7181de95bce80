#include "point_index.h"

#include <cmath>
#include <limits>

namespace {

bool near(const DetailPoint* p, double x, double y) {
  return std::fabs(p->x - x) < kPointEps2D && std::fabs(p->y - y) < kPointEps2D;
}

DetailPoint probe(double x, double y) { return DetailPoint{0, 0, x, y, nullptr, nullptr}; }

}  // namespace

void PointIndex2D::drop() {
  detail_ = nullptr;
  head_ = nullptr;
  order_.clear();
  pool_.release();  // a large drawing's index gives its memory back
}

void PointIndex2D::rebuild(Detail* d) {
  drop();
  try {
    for (DetailPoint* p = d->points; p; p = p->next) insert(p);
  } catch (...) {
    drop();
    throw;
  }
  detail_ = d;
  head_ = d->points;
}

// From it (the first point of x not below x - eps), each x closer than eps
// to x in turn: its points from y - eps up, until one is near or y + eps is
// passed. Few x values lie that close, so this takes a few searches.
DetailPoint* PointIndex2D::first_near(Order::const_iterator it, double x, double y) const {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  while (it != order_.end() && (*it)->x < x + kPointEps2D) {
    const double column = (*it)->x;
    DetailPoint low = probe(column, y - kPointEps2D);
    for (auto q = order_.lower_bound(&low); q != order_.end() && (*q)->x == column && (*q)->y < y + kPointEps2D;
         ++q)
      if (near(*q, x, y)) return *q;
    DetailPoint past = probe(column, kInf);
    it = order_.upper_bound(&past);
  }
  return nullptr;
}

DetailPoint* PointIndex2D::coincident(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return nullptr;
  DetailPoint low = probe(x - kPointEps2D, -std::numeric_limits<double>::infinity());
  return first_near(order_.lower_bound(&low), x, y);
}

DetailPoint* PointIndex2D::before(double x, double y) const {
  if (std::isnan(x) || std::isnan(y)) return nullptr;
  DetailPoint p = probe(x, y);
  auto it = order_.upper_bound(&p);
  return it == order_.begin() ? nullptr : *std::prev(it);
}

void PointIndex2D::insert(DetailPoint* p) {
  if (std::isnan(p->x) || std::isnan(p->y)) return;  // compares with none
  order_.insert(p);
}

void PointIndex2D::erase(DetailPoint* p) {
  auto [from, to] = order_.equal_range(p);
  for (auto it = from; it != to; ++it)
    if (*it == p) {
      order_.erase(it);
      return;
    }
}
