#pragma once
// OpenCASCADE's rolling-ball fillet as the reference of the fillet tests:
// the face BRepFilletAPI_MakeFillet puts on one edge of a solid.
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <functional>

namespace fillet_test {

// The fillet face of radius r on the first edge of the solid whose end
// points `pick` accepts; a null face when OpenCASCADE makes none.
inline TopoDS_Face occt_fillet_face(const TopoDS_Shape& solid, double r,
                                    const std::function<bool(gp_Pnt, gp_Pnt)>& pick) {
  BRepFilletAPI_MakeFillet fillet(solid);
  for (TopExp_Explorer ex(solid, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    if (!pick(BRep_Tool::Pnt(TopExp::FirstVertex(e)), BRep_Tool::Pnt(TopExp::LastVertex(e)))) continue;
    fillet.Add(r, e);
    break;
  }
  fillet.Build();
  if (!fillet.IsDone() || fillet.NbContours() < 1 || fillet.NewFaces(1).IsEmpty()) return TopoDS_Face();
  return TopoDS::Face(fillet.NewFaces(1).First());
}

}  // namespace fillet_test
