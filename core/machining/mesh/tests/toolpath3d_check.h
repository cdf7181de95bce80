#pragma once
// The independent check of 3D toolpaths against a model's mesh: every move
// of a toolpath file (straight or an arc, with the tool axis of its ends)
// is sampled densely and the cutter of the file's header (flat, ball or
// bull-nose: a flat bottom of radius D/2 - R with a corner of radius R) is
// dropped along its axis onto the triangles at each sample, the slow way
// (drop_reference.h), with no code of the strategies' own queries.
#include <string>
#include <vector>

#include "drop_reference.h"
#include "mesh_models.h"

struct Obj3D;

namespace zor::mesh::test {

// A point of a toolpath file: tip, tool axis (0, 0, 1 unless the file
// carries axes) and feed index.
struct PathPosition {
  MeshPoint p;
  MeshPoint axis{0.0, 0.0, 1.0};
  int feed = 0;
  bool middle = false;  // the middle point of an arc to the next position
};

// A move from the previous position to `to`, as the APT generator makes
// it: straight; an arc about (cx, cy) in plan after an arc record (sense >
// 0 counter-clockwise, the height changing evenly along it); or the
// circle through a middle point given by a record of code -1 before the
// point (centre, radius, the unit vectors e1 towards the start and e2 a
// quarter turn on in the sense of travel, and the angle swept).
struct PathMove {
  enum Kind { kLine, kArcRecord, kThroughMiddle };
  PathPosition from, to;
  Kind kind = kLine;
  double cx = 0.0, cy = 0.0;
  int sense = 0;
  MeshPoint centre{0, 0, 0}, e1{1, 0, 0}, e2{0, 1, 0};
  double radius = 0.0, sweep = 0.0;
  int index = 0;  // of `to` among the file's positions
};

// The angle an arc record's move sweeps in its sense (a whole turn when
// it ends where it starts), signed.
double ArcSweep(const PathMove& m);
// The point at t (0 to 1) along the move, with the axis turning evenly.
PathPosition MoveAt(const PathMove& m, double t);
double MoveLength(const PathMove& m);

struct Toolpath3D {
  double D = 0.0, R = 0.0, L = 0.0;
  std::vector<PathPosition> positions;
  std::vector<PathMove> moves;
};

// False when the file cannot be read or holds no position.
bool ReadToolpath3D(const char* path, Toolpath3D* out);

// Rapid moves: the feed indices 2 and 6.
bool RapidFeed(int feed);

// The triangles of a surface or shell entity at the chord accuracy the
// strategies triangulate with (0.01).
Triangles EntityTriangles(Obj3D* entity);

// The triangles of a model, binned for the drop of a cutter of radius
// `reach` at any point and along any axis.
class TriangleIndex {
 public:
  TriangleIndex(const Triangles& model, double reach);
  // The highest tip height along the axis (measured from p, positive
  // towards the axis) at which the cutter touches a triangle; found is
  // false when no triangle lies within the cutter's reach from the axis
  // (or, with `floor`, none rises above p by more than floor along the
  // axis: the tip is then at least that far clear). A tilted axis meets
  // only the triangles that reach below `column` along it.
  double DropAlong(const ReferenceCutter& c, const MeshPoint& p, const MeshPoint& axis, bool* found,
                   double floor = -1e300, double column = 1e300) const;

 private:
  void Gather(const MeshPoint& p, const MeshPoint& axis, double floor, double column) const;
  Triangles model_;
  std::vector<double> top_;  // highest corner of each triangle
  double reach_, cell_, x0_, y0_, z0_;
  int nx_, ny_, nz_;
  std::vector<std::vector<int>> cells_;
  mutable std::vector<int> stamp_, picked_;
  mutable int mark_ = 0;
};

// How far along a tilted axis the cutter of the file reaches: its length,
// or ten diameters when the file gives none (not through the whole model).
double CutterColumn(const Toolpath3D& path);

// The clearance of the cutter at s (positive above the model, negative
// inside it) less `depth`; where it lies more than `allowed` inside but a
// shift across its axis by `allowed` sets it free (the model stands steep
// there: a small error of position is a large one of height), -allowed.
// found is false (and the result `clear`) when no triangle rises within
// `clear` of the tip.
double PositionClearance(const TriangleIndex& model, const ReferenceCutter& cutter, const PathPosition& s,
                         double depth, double allowed, double column, double clear, bool* found);

// What a check of the moves found: the least clearance of the cutting
// moves and of the rapid moves (negative: the cutter reaches that deep
// into the model), where, and the first failures.
struct MoveReport {
  double cutting = 1e300, rapid = 1e300;
  MeshPoint cutting_at{0, 0, 0}, rapid_at{0, 0, 0};
  int cutting_move = -1, rapid_move = -1;
  long samples = 0, failures = 0;
  std::vector<std::string> first_failures;
};

// Samples every move at most `spacing` apart and drops the cutter of the
// file onto the model there: a cutting move fails where its tip lies more
// than `tolerance` below the drop (less `depth`: a toolpath meant to run
// that deep in the model) and no shift across the axis by `tolerance`
// sets the cutter free (where the model stands steep, a small error of
// position is a large one of height), a rapid move wherever the cutter
// reaches into the model deeper than at the move's ends (which may lie at
// a cutting position, within `tolerance`) beyond the 0.01 that the
// triangles of a surface may lie off it. Positions farther than `clear` above the model
// count as clear without a drop.
MoveReport CheckMoves(const TriangleIndex& model, const Toolpath3D& path, double tolerance, double depth = 0.0,
                      double spacing = 0.05, double clear = 1.0);

// The material a toolpath leaves on the triangles: each triangle sampled
// at 15 points (a barycentric grid of step 1/4), and at each the height of
// the lowest cutter of the file swept along the straight moves between its
// positions above the sample, less the sample's height, along the
// triangle's normal (times its upward part). Steep samples (normal less
// than 0.1 upward) are not measured; a sample that no move comes near is
// left unmachined and fails.
struct MaterialReport {
  double worst = -1e300;
  MeshPoint at{0, 0, 0};
  int samples = 0, failures = 0, steep = 0;
  int unmachined = 0;  // samples no move comes near (also failures)
  MeshPoint unmachined_at{0, 0, 0};
};
MaterialReport MaterialLeft(const Triangles& model, const Toolpath3D& path, double tolerance);

}  // namespace zor::mesh::test
