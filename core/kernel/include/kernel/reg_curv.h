#pragma once
// Re-cuts a set of composite Bezier curves in place so that all of them get
// the same number of pieces, each step cutting every curve at the same
// fraction of its remaining arc length. It cuts and joins existing pieces
// and fits nothing.
#include <vector>

#include "kernel/gicombez.h"

class CurveRegularizer {
 public:
  CurveRegularizer(int count, double tol);

  // curves: count composites with the default parametrization.
  void regularize(giCompBez* curves);

 private:
  // The ends of this step for every curve; true when a curve reached its end.
  bool plan_step(giCompBez* curves, double r_min);
  void finish(giCompBez* curves);

  int count_;
  double tol_;
  double len_tol_;
  std::vector<int> index_;
  std::vector<double> next_param_;
  std::vector<double> rest_len_;
  std::vector<double> ratio_;
  std::vector<giBezSeg> segs_;
};
