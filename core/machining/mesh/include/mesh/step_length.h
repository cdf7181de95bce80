#pragma once
// A milling cutter as a rotational profile (flat or domed bottom, corner
// arc, cone, cylinder) with its table of scallop step lengths by surface
// slope, and the grid descriptors of the cutter surface grid.
#include "mesh/ent_meshes.h"

namespace zor::mesh {

class StepLength {
 public:
  StepLength() = default;
  StepLength(const StepLength&) = delete;
  StepLength& operator=(const StepLength&) = delete;
  virtual ~StepLength();

  // 0; 213 taper angle out of range; 215 inconsistent geometry.
  int Ini_Freza(double bulge, double diameter, double cornerR, double taperHeight, double taperAngle, double length);
  // 0; 1 out of memory; 2 tolerance <= 0; 3 Ini_Freza has not run; 4 the
  // cylinder is shorter than 0.01; 5 negative flat width or cone length.
  int Ini_Step(double tolerance);
  // Step on a surface whose unit normal has z component nz, split into its
  // vertical and horizontal parts. 0.
  int StepForSlope(double nz, double* dz, double* dxy) const;
  void ProfilePointForSlope(double nz, double* x, double* z) const;
  double ProfileHeightAtRadius(double x) const;
  void FreeStepTable();

  int SampleCount = 401;
  double* StepTable = nullptr;
  double MaxTaper = 1.5707963267948966;
  double Diameter = 0.0;
  double CornerR = 0.0;
  double TaperHeight = 0.0;
  double TaperAngle = 0.0;
  double Length = 0.0;  // 0: Ini_Freza has not run
  double Bulge = 0.0;
  double Radius = 0.0;
  double CapRimRadius = 0.0;
  double FlatHalfWidth = 0.0;
  double ArcCentreZ = 0.0;
  double ArcConeRadius = 0.0;
  double ArcConeZ = 0.0;
  double CosTaper = 1.0, SinTaper = 0.0, TanTaper = -1.0;
  double SinCap = 0.0, CosCap = 1.0;
  double TaperTopZ = 0.0;
  double CornerR2 = 0.0, FlatHalfWidth2 = 0.0;
  double TwoRb = 0.0;
  double CapRimRadius2 = 0.0;
  double CapCentreZ = 0.0;
  double CapRadius = 0.0, CapRadius2 = 0.0;

 private:
  double SampleStep(double a, int i) const;
};

// The facets of one grid cell: three parallel arrays, highest top first.
class GridInfo {
 public:
  GridInfo() = default;
  // k > 0: three arrays of k entries; a failed allocation is reported and
  // leaves the object empty.
  explicit GridInfo(int k);
  GridInfo(const GridInfo&) = delete;
  GridInfo& operator=(const GridInfo&) = delete;
  virtual ~GridInfo();
  void Release();

  int Count = 0;
  int* MeshIndex = nullptr;
  int* FacetIndex = nullptr;
  float* TopZ = nullptr;
};
// GridInfoInit is the default constructor.
int GridInfoResize(GridInfo& g, int k);
int GridInfoGrow(GridInfo& g, int k);

}  // namespace zor::mesh
