#pragma once
// The fillet surface of a traced piece: circular section arcs across the
// fillet at chosen positions and longitudinal curves along it make a net
// of curves, and the Bezier net surface through it is the fillet; its two
// outer longitudinal curves are the contact curves.
#include <vector>

#include "model/ent_list.h"
#include "model/entity_data.h"
#include "model/obj3d.h"

namespace zor::modelling {

// Three rows of equal length: contact points on surface 1, on surface 2
// and centres; index i of the rows is one position of the ball.
struct FilletRows {
  std::vector<Point3d> row[3];
  int size() const { return static_cast<int>(row[0].size()); }
};

// The fillet of contact chains c1, c2 and centre chain cc: with
// make_surface a Bezier net surface (or none) and its contact curves,
// without it only the two contact curves (result none). status is written
// only on failure: -1 Esc, else the net builder's result. The chains are
// left as they are.
Obj3D* FilletSurfaceFromCurves(Obj3D* c1, Obj3D* c2, Obj3D* cc, Obj3D** curve1, Obj3D** curve2, int* status,
                               double radius, int two_radius, int make_surface);
// Thins the triple so neighbouring net positions stay apart: 1 or 0.
int ThinChainTriple(Obj3D* const chains[3], FilletRows* rows);
// The section and longitudinal lists of the net with the two contact
// curves: 1 built, 0 failed, -1 Esc.
int BuildFilletNet(const FilletRows& rows, EntListNode** sections, EntListNode** longitudinal, Obj3D** curve1,
                   Obj3D** curve2, int* section_count, int* longitudinal_count, double radius, int two_radius,
                   double tolerance);
// The span count of the section arcs for the widest section angle theta.
int FilletSectionSpans(double theta, double tolerance);
// The ordered positions whose sections go into the net: 1 or 0.
int SelectNetSections(const FilletRows& rows, std::vector<int>* indices, const CurveRecord* curve0, double radius,
                      int two_radius, double tolerance);
// The position from `start` on whose row-0 point lies nearest to the
// curve's point at t; -1 when start >= n.
int NearestSectionIndex(const CurveRecord* curve, double t, const FilletRows& rows, int n, int start);

}  // namespace zor::modelling
