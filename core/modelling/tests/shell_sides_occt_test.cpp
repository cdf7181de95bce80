// The side flags of a box shell's faces, made consistent from one
// confirmed face, against OpenCASCADE's sewing of the same faces and its
// shell fix (which orients them consistently).
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_Shell.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "command_fixture.h"
#include "model/entity_data.h"
#include "model/entity_extent.h"
#include "model/vec3.h"
#include "modelling/shell_face_sides.h"
#include "../../model/tests/projection_fixture.h"
#include "trimmed_test_surfaces.h"

namespace {

struct Face {
  Point3d o, a, b;  // the face o + s a + t b, normal a x b
};

// A box [0, 10] x [0, 20] x [0, 5] whose faces point in and out at random.
const std::vector<Face> kBox = {
    {{0, 0, 0}, {10, 0, 0}, {0, 20, 0}},  {{0, 0, 5}, {0, 20, 0}, {10, 0, 0}},  {{0, 0, 0}, {0, 0, 5}, {10, 0, 0}},
    {{0, 20, 0}, {10, 0, 0}, {0, 0, 5}},  {{0, 0, 0}, {0, 20, 0}, {0, 0, 5}},  {{10, 0, 0}, {0, 0, 5}, {0, 20, 0}},
};

Point3d centre(const Face& f) { return vec3_add(f.o, vec3_scale(vec3_add(f.a, f.b), 0.5)); }

class ShellSidesOcct : public modelling_test::CommandTest {};

TEST_F(ShellSidesOcct, SidesAgreeWithTheSewnAndFixedShell) {
  for (int pattern : {0, 5, 22, 63}) {
    SCOPED_TRACE(pattern);
    std::vector<Obj3D*> faces;
    for (const Face& f : kBox) {
      Obj3D* e = fillet_test::plane_entity(&f.o.x, &f.a.x, &f.b.x);
      Obj3D_UpdateExtent(e);
      faces.push_back(e);
    }
    Obj3D* shell = zor::model::test::make_shell(faces);
    for (int k = 0; k < 6; ++k) ShellOf(shell)->flags[k] = (pattern >> k) & 1;
    input(1);
    ASSERT_EQ(SetShellFaceSides(shell), 1);

    // The same faces with the same sides (a flagged face reversed), sewn
    // into a shell whose faces the fix orients consistently.
    BRepBuilderAPI_Sewing sewing(1e-6);
    for (int k = 0; k < 6; ++k) {
      const Face& f = kBox[k];
      const Point3d c[4] = {f.o, vec3_add(f.o, f.a), vec3_add(vec3_add(f.o, f.a), f.b), vec3_add(f.o, f.b)};
      BRepBuilderAPI_MakePolygon wire;
      for (const Point3d& q : c) wire.Add(gp_Pnt(q.x, q.y, q.z));
      wire.Close();
      TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), true);
      if (ShellOf(shell)->flags[k] & 1) face.Reverse();
      sewing.Add(face);
    }
    sewing.Perform();
    TopExp_Explorer shells(sewing.SewedShape(), TopAbs_SHELL);
    ASSERT_TRUE(shells.More());
    ShapeFix_Shell fix(TopoDS::Shell(shells.Current()));
    fix.Perform();
    int agree = 0, disagree = 0;
    for (TopExp_Explorer ex(fix.Shell(), TopAbs_FACE); ex.More(); ex.Next()) {
      const TopoDS_Face face = TopoDS::Face(ex.Current());
      GProp_GProps props;
      BRepGProp::SurfaceProperties(face, props);
      const gp_Pnt m = props.CentreOfMass();
      BRepGProp_Face bf(face);
      double u1, u2, v1, v2;
      bf.Bounds(u1, u2, v1, v2);
      gp_Pnt p;
      gp_Vec n;
      bf.Normal(0.5 * (u1 + u2), 0.5 * (v1 + v2), p, n);
      for (int k = 0; k < 6; ++k) {
        const Point3d c = centre(kBox[k]);
        if (std::hypot(c.x - m.X(), c.y - m.Y(), c.z - m.Z()) > 1e-6) continue;
        const int sign = (ShellOf(shell)->flags[k] & 1) ? -1 : 1;
        const Point3d ours = vec3_scale(vec3_cross(kBox[k].a, kBox[k].b), sign);
        (ours.x * n.X() + ours.y * n.Y() + ours.z * n.Z() > 0 ? agree : disagree) += 1;
      }
    }
    // The two orientations are the same up to the side of the whole shell.
    EXPECT_EQ(agree + disagree, 6);
    EXPECT_TRUE(agree == 6 || disagree == 6) << agree << " agree, " << disagree << " do not";
    SUCCEED();
  }
}

}  // namespace
