#pragma once
// A tree over the segments of the builder's list, searched
// nearest-first from a site: the obstacles nearest the site cut its cell
// down at once, and the search ends where the next box lies farther from
// the site than the cell's bound. Built once per cell build.
#include <utility>
#include <vector>

#include "lib2d/machining/bcnt_builder.h"
#include "cell_reach_disks.h"

namespace zor2d {

struct CellObstacleTree {
  // One element after a contour's first: the segment from the point before
  // it (and the vertex there) with their box.
  struct Item {
    BCntElement* x;
    BCnt* contour;
    double xmin, xmax, ymin, ymax;
  };
  // A leaf holds items [first, first + count); an inner node has count 0
  // and its children at left and left + 1. Its segments lie inside both
  // its box and its hull: a capsule follows a bundle of long thin
  // segments (the spikes of a star) far more closely than a box does.
  struct Node {
    double xmin, xmax, ymin, ymax;
    int first, count, left;
    CellReachDisks::Capsule hull;
  };
  std::vector<Item> items;
  std::vector<Node> nodes;
  // The search's queue, kept between searches: squared distance, and a node
  // (>= 0) or an item (~i).
  std::vector<std::pair<double, int>> queue;
};

// What a search asks of its site.
struct CellObstacleSearch {
  virtual ~CellObstacleSearch() = default;
  // The squared distance from the site to the node's segments at least; a
  // negative value when none of them can lower the cell.
  virtual double NodeDistance2(const CellObstacleTree::Node& node) = 0;
  // Whether the node's segments may still lower the cell: asked when the
  // node comes up (the cell is smaller by then than when it was queued,
  // and the nodes the search never reaches are never asked).
  virtual bool NodeMatters(const CellObstacleTree::Node& node) = 0;
  // The same for one item.
  virtual double ItemDistance2(const CellObstacleTree::Item& item) = 0;
  // The squared distance beyond which nothing can lower the cell now.
  virtual double Bound2() = 0;
  virtual void Offer(const CellObstacleTree::Item& item) = 0;
};

void BuildCellObstacleTree(CellObstacleTree* tree, const std::vector<BCnt*>& list);
// Offers the items in the order of their distance from the site, each
// once, while they lie within the bound.
void SearchCellObstacles(CellObstacleTree& tree, CellObstacleSearch& search);

}  // namespace zor2d
