#pragma once
// The working state of one cut of a surface mesh by one trimming loop: the
// facet list being rebuilt beside the old one and the neighbour codes that
// tie the two together while the cut runs. Codes >= 0 name facets of the
// old list, codes <= -10 - B facets of the new list (B = LoopCount, the
// cutting loop included), -1 .. -B the loop an edge lies on.
#include <functional>
#include <vector>

#include "mesh/surface_mesh.h"

namespace zor::mesh {

// One corner of a facet being assembled: vertex, neighbour code, edge or
// loop point number.
struct Corner {
  int a, b, c;
};
using Piece = std::vector<Corner>;

struct NewFacetList {
  IntTripleArray** facets = nullptr;
  int count = 0;
  int capacity = 0;
};

inline int FacetCode(int B, int k) { return -10 - B - k; }

// Writes the code of new facet k and the edge numbers into the facets its
// edges name (named gives the facet of a code, null for none).
void RelinkNewFacet(const NewFacetList& nf, int k, int B, const std::function<IntTripleArray*(int)>& named);
// Turns new-facet codes into plain indexes; an old facet still named was
// dropped, so its edge lies on loop B.
void FinishNewFacetCodes(NewFacetList& nf, int B);

class MeshCutter {
 public:
  MeshCutter(SurfaceMesh& m, SampledCurve& loop, int H) : m_(m), loop_(loop), B(m.LoopCount), H(H) {}
  ~MeshCutter();
  int Run();
  void SetBox(const LoopBox& box) { box_ = box; }

  // ---- Facet bookkeeping shared with the facet kernels.
  // The facet a code names (old or new list); null for loop codes and for
  // old facets already passed (emitted anew or dropped).
  IntTripleArray* Named(int code) const;
  void RelinkFacetNeighbours(int k);
  void FinishFacetCodes();
  // Appends corners first .. last (mod n) of old facet f with their codes,
  // skipping one that repeats the corner appended before.
  void CopyFacetVertices(int f, int first, int last, Piece& piece) const;
  // A new vertex at (u, v) after corner k of old facet f and in the
  // matching edge of the facet across it. 0, or 1 out of memory.
  int InsertEdgeVertex(int f, int k, double u, double v);

 private:
  friend class FacetClipper;
  int Start();
  int Finish();
  void EnterPatch(int f);
  int CutFacet(int f);
  // Splits a facet the loop crosses, keeping the pieces on the kept side.
  int ClipFacetByLoop(int f);
  int Classify(int f, const Point2Array& cp, int n);
  int LoopInsideFacet(int f, const Point2Array& cp, int n);
  int BridgeHole(int f, const Point2Array& cp, int n);
  bool BridgeValid(const Point2Array& cp, int n, int i, int j) const;
  int Emit(int f, const Piece& piece);
  int EmitCopy(int f);
  // A new extra vertex with its normal taken inside the patch given; its
  // (negative) index, or 0 when out of memory.
  int NewExtra(double u, double v, double u0, double u1, double v0, double v1);
  int NewExtraInPatch(double u, double v) { return NewExtra(u, v, m_.PatchU0, m_.PatchU1, m_.PatchV0, m_.PatchV1); }
  void DropLastExtras(int n) { m_.ExtraCount -= n; }
  Point2 Param(int vertex) const;
  int LoopSegments() const { return loop_.PointCount - 1; }
  const Point2& LP(int i) const { return loop_.Params[i]; }

  SurfaceMesh& m_;
  SampledCurve& loop_;
  const int B;
  const int H;
  NewFacetList nf_;
  std::vector<double> normals_;  // three per new facet
  IntArray patchStart_;
  int patch_ = 0;
  int current_ = 0;  // the old facet being cut
  LoopBox box_{0.0, 0.0, 0.0, 0.0};
};

}  // namespace zor::mesh
