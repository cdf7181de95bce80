// The Z-level object: its life, the release of its grid, the snapping of
// points onto the cutter surface, and the float triples of facet normals.
#include "mesh/zlevel.h"

#include <cstdlib>

namespace zor::mesh {

ZLevelSegments::~ZLevelSegments() {
  for (double* a : {R, A, B, C, D}) std::free(a);
}

ZLevelLine::~ZLevelLine() {
  std::free(X);
  std::free(Y);
  std::free(CX);
  std::free(CY);
  std::free(Dir);
  delete Next;
}

Zlevel::~Zlevel() { Clear_Setka(); }

namespace {

template <class T>
void FreeRows(T**& rows, int n) {
  if (!rows) return;
  for (int i = 0; i < n; ++i) std::free(rows[i]);
  std::free(rows);
  rows = nullptr;
}

template <class T>
void DeleteBlock(T*& block) {
  delete[] block;
  block = nullptr;
}

}  // namespace

void Zlevel::Clear_Setka() {
  if (Owner) {
    // A section worker's samples and heights are its owner's.
    XLineS = XLineZ = YLineS = YLineZ = nullptr;
    FreeRows(XLineFirst, NX + 1);
    FreeRows(YLineFirst, NY + 1);
    NodeZ = nullptr;
    Owner = nullptr;
  }
  // The grid names the model: its cells and tables go first.
  Grid.MeshGridClear();
  if (OwnsMeshes) delete Meshes;
  Meshes = nullptr;
  OwnsMeshes = 0;
  Mode = 0;
  SectionCount = 0;
  DeleteBlock(YLineS);
  DeleteBlock(YLineZ);
  DeleteBlock(XLineS);
  DeleteBlock(XLineZ);
  DeleteBlock(XLineF1);
  DeleteBlock(XLineF2);
  DeleteBlock(YLineF1);
  DeleteBlock(YLineF2);
  FreeRows(XLineFirst, NX + 1);
  FreeRows(YLineFirst, NY + 1);
  FreeRows(NodeZ, NX + 1);
  FreeRows(CellFlags, NX);
  FreeRows(NodeF1, NX + 1);
  FreeRows(NodeF2, NX + 1);
  delete CurrentLine;
  CurrentLine = nullptr;
}

int Zlevel::SnapPointsToGrid(int n, PointArray* points) {
  for (int i = 0; i < n && i < points->count; ++i) {
    double q[3] = {points->data[i].x, points->data[i].y, 0.0};
    int kind = 0;
    Drop(&kind, q);
    if (kind != 0) points->data[i] = DropQuery().ContactPoint;
  }
  return 0;
}

Float3 Float3FromPoint(float f[3], const MeshPoint& p) {
  Float3SetPoint(f, p);
  return Float3{f[0], f[1], f[2]};
}

void Float3SetPoint(float f[3], const MeshPoint& p) {
  f[0] = static_cast<float>(p.x);
  f[1] = static_cast<float>(p.y);
  f[2] = static_cast<float>(p.z);
}

double Float3Dot(const float f[3], const MeshPoint& p) { return f[0] * p.x + f[1] * p.y + f[2] * p.z; }

MeshPoint Float3ToPoint(const float f[3], MeshPoint* p) {
  *p = MeshPoint{f[0], f[1], f[2]};
  return *p;
}

}  // namespace zor::mesh
