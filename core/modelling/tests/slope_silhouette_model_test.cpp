// The model of the slope, silhouette and surfaces host run, and the check
// of its result. In [-1.5, 8.5]^2 (the points at both corners fix the
// fitted view): the paraboloid z = x^2 + y^2 over [-1, 1]^2; the parabolic
// cylinder (3 + u, v^2, v) over u, v in [-1, 1]; the planes x = 5 and
// y = 5 (height 3) and z = 0 over [5.5, 8]^2, facing into their corner;
// the line from (-1, 5) to (2, 5) and a closed pentagon at z 0 about
// (0, 7); the planes z = 0 over [5.5, 8] x [1, 2] and z = 1 over
// [5.5, 8] x [3, 4] with a straight spline on each (y 1.8 and y 3.2, x
// from 5.7 to 7.8). The saved model must equal tests/data/slope_silhouette.dsw
// (ZOR_UPDATE_GOLDEN=1 rewrites it).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "../../model/tests/model_fixture.h"
#include "intersection_surfaces.h"
#include "model/curve_convert.h"
#include "model/curve_eval.h"
#include "model/entity_ops.h"
#include "model/entity_extent.h"
#include "model/eval_services.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/obj3d.h"
#include "model/surface_eval.h"
#include "model/undo.h"
#include "model/vec3.h"
#include "saved_model.h"
#include "slope_test_surfaces.h"
#include "trimmed_test_surfaces.h"

namespace {

namespace fs = std::filesystem;
using saved_model_test::read_all;
using namespace zor::model;

const fs::path kData = ZOR_MODELLING_TEST_DATA;

class SlopeSilhouetteModel : public zor::model::test::ModelTest {};

TEST_F(SlopeSilhouetteModel, HostModelIsTheFixture) {
  set_global_tolerance(0.05);  // the model tolerance a new model starts with
  CreateBasePlanes();
  const double o[] = {5, 5, 0}, f[] = {5.5, 5.5, 0};
  const double x_a[] = {0, 3, 0}, x_b[] = {0, 0, 3};
  const double y_a[] = {0, 0, 3}, y_b[] = {3, 0, 0};
  const double z_a[] = {2.5, 0, 0}, z_b[] = {0, 2.5, 0};
  saved_model_test::commit(intersection_test::make_surface(slope_test::paraboloid()));
  saved_model_test::commit(intersection_test::make_surface(slope_test::parabolic_cylinder(2, 4)));
  saved_model_test::commit(fillet_test::plane_entity(o, x_a, x_b));
  saved_model_test::commit(fillet_test::plane_entity(o, y_a, y_b));
  saved_model_test::commit(fillet_test::plane_entity(f, z_a, z_b));
  const double line[] = {-1, 5, 0, 2, 5, 0};
  const double pentagon[] = {-1, 6, 0, 1, 6, 0, 1.5, 7.5, 0, 0, 8, 0, -1.2, 7, 0, -1, 6, 0};
  saved_model_test::commit(Obj3D_PolylineFromPoints(line, 2));
  saved_model_test::commit(Obj3D_PolylineFromPoints(pentagon, 6));
  const double bridge_a[] = {5.5, 1, 0}, bridge_b[] = {5.5, 3, 1}, along[] = {2.5, 0, 0}, across[] = {0, 1, 0};
  saved_model_test::commit(fillet_test::plane_entity(bridge_a, along, across));
  saved_model_test::commit(fillet_test::plane_entity(bridge_b, along, across));
  for (const std::array<double, 2>& yz : {std::array<double, 2>{1.8, 0}, std::array<double, 2>{3.2, 1}}) {
    const double ends[] = {5.7, yz[0], yz[1], 7.8, yz[0], yz[1]};
    Obj3D* line = Obj3D_PolylineFromPoints(ends, 2);
    saved_model_test::commit(Obj3D_PolylineToSpline(line));
    Obj3D_Delete(line);
  }
  saved_model_test::commit(Obj3D_CreatePoint(-1.5, -1.5, 0));
  saved_model_test::commit(Obj3D_CreatePoint(8.5, 8.5, 0));
  for (Obj3D* e = model_list().head; e; e = e->next) Obj3D_UpdateExtent(e);
  Undo_Clear();
  const fs::path dir = fs::temp_directory_path() / "zor_slope_silhouette_model";
  fs::create_directories(dir);
  const fs::path out = dir / "slope_silhouette.dsw";
  ASSERT_EQ(SaveModel3D(out.string().c_str()), 1);
  if (std::getenv("ZOR_UPDATE_GOLDEN"))
    fs::copy_file(out, kData / "slope_silhouette.dsw", fs::copy_options::overwrite_existing);
  const bool same = read_all(out) == read_all(kData / "slope_silhouette.dsw");
  EXPECT_TRUE(same) << "compare " << out << " with the stored model";
  if (same) fs::remove_all(dir);
}

// What the host run saved: the 45 degree circle r 0.5 at z 0.25 on the
// paraboloid, the silhouette y = z = 0 from x 2 to 4, the ball of radius 1
// about (6, 6, 1) with its three arcs, the surface hanging 1 below the
// line, the square trimmed by the pentagon, and the bridge from y 1.8 at
// z 0 to y 3.2 at z 1.
TEST_F(SlopeSilhouetteModel, HostResultHasEveryCommandsWork) {
  ASSERT_EQ(LoadModel3D((kData / "slope_silhouette_expected.dsw").string().c_str(), 0), 1);
  int circles = 0, silhouettes = 0, arcs = 0, trimmed = 0, hanging = 0, bridges = 0;
  for (Obj3D* e = model_list().head; e; e = e->next) {
    if ((e->type & kTypeBits) == kTypeSpline) {
      double p[3], q[3];
      Obj3D_EvalPoint(e, 0, p, nullptr, nullptr);
      Obj3D_EvalPoint(e, 0.5, q, nullptr, nullptr);
      if (std::fabs(std::hypot(p[0], p[1]) - 0.5) < 0.05 && std::fabs(q[2] - 0.25) < 0.05) ++circles;
      if (std::fabs(p[1]) < 1e-3 && std::fabs(q[1]) < 1e-3 && std::fabs(q[2]) < 1e-3) ++silhouettes;
      if (std::fabs(len(P3(q) - Point3d{6, 6, 1}) - 1) < 0.02) ++arcs;
    }
    if (const SurfaceData* s = SurfaceOf(e)) {
      double a[3], b[3];
      GeomQuery(s, 0, 0, a, nullptr, nullptr, nullptr, nullptr, nullptr);
      GeomQuery(s, 0, s->v_range, b, nullptr, nullptr, nullptr, nullptr, nullptr);
      if (e->type & kTypeTrimmed) ++trimmed;
      int on_edges = 0;
      for (double u : {0.0, s->u_range})
        for (double v : {0.0, s->v_range}) {
          double p[3];
          GeomQuery(s, u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr);
          on_edges += (std::fabs(p[1] - 1.8) < 0.01 && std::fabs(p[2]) < 0.01) ||
                      (std::fabs(p[1] - 3.2) < 0.01 && std::fabs(p[2] - 1) < 0.01);
        }
      bridges += on_edges == 4;
      if (std::fabs(a[1] - 5) < 1e-6 && std::fabs(b[1] - 5) < 1e-6 && std::fabs(std::fabs(a[2] - b[2]) - 1) < 1e-6)
        ++hanging;
    }
  }
  EXPECT_EQ(circles, 1);
  EXPECT_EQ(silhouettes, 1);
  EXPECT_EQ(arcs, 3);
  EXPECT_EQ(trimmed, 2);  // the ball and the square
  EXPECT_EQ(hanging, 1);
  EXPECT_EQ(bridges, 1);
}

}  // namespace
