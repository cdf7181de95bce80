#pragma once
// Chains the crossing search found crossing themselves nowhere, kept by
// value: a chain equal to one of them, bit for bit in every value the search
// reads and under the same engine tolerances, meets the very same search and
// needs none. (The offset's resolution crosses each contour it keeps with
// itself; the next layer's loop removal crosses it again, most often
// unchanged.)
#include <memory>
#include <vector>

#include "contour/records.h"
#include "contour/tolerances.h"

class LoopFreeChains {
 public:
  void Clear() { chains_.clear(); }
  // Keeps the chain from `first`, found free of self-crossings under the
  // tolerances in force. Out of memory it keeps nothing.
  void Add(const BCntElement* first);
  // Whether the chain from `first` equals a kept one under the tolerances in
  // force.
  bool Holds(const BCntElement* first) const;

 private:
  // What the search reads of an element.
  struct Point {
    double x, y, cumLength, cx, cy, radius;
    int arcDir;
  };
  // The points left uninitialised when taken, then each filled once.
  struct Chain {
    EngineTolerances tolerances;
    std::unique_ptr<Point[]> points;
    size_t size;
  };
  std::vector<Chain> chains_;
};
