// Spline tessellation, polylines within a tolerance and mesh slots.
#include <cmath>

#include "eval_fixture.h"
#include "model/curve_tessellate.h"
#include "model/eval_services.h"

namespace zor::model::test {
namespace {

// Checks that splines are cut into chords within a tolerance, that polylines are made from the
// same points, and that a surface's mesh slot is built, replaced and freed at the right moments.
// The tessellator pushes points one by one into a Collected through the collect callback, whose
// return value can end the run early. The Esc probe and the mesh builder and deleter are global
// hooks that a test installs and the fixture removes afterwards.
struct Collected {
  std::vector<Point3d> points;
  int limit = 1 << 30;
};
// The point is stored before the limit is tested, so a limit of 3 leaves exactly three points and
// returns 0 on the third.
int collect(void* target, double x, double y, double z) {
  auto* c = static_cast<Collected*>(target);
  c->points.push_back({x, y, z});
  return static_cast<int>(c->points.size()) < c->limit ? 1 : 0;
}

class TessellateTest : public ModelTest {
 protected:
  // The hooks outlive a test, so they are cleared here even when an assertion left the test early.
  // The mesh deleter is gone before the base TearDown, so a test frees its meshes itself.
  void TearDown() override {
    set_esc_probe(nullptr);
    set_mesh_builder(nullptr);
    set_mesh_deleter(nullptr);
    ModelTest::TearDown();
  }
};

Obj3D* wave_spline() {
  std::vector<Point3d> pts;
  // Thirteen points make four spans of three intervals each, with knots at points 0, 3, 6, 9 and
  // 12 and the parameter t running from 0 to 4.
  for (int i = 0; i <= 12; ++i) pts.push_back({double(i), 3 * std::sin(i * 0.7), std::cos(i * 0.4)});
  return make_spline(pts);
}

TEST_F(TessellateTest, StraightSpansGiveExactlyTheKnots) {
  std::vector<Point3d> pts;
  // The knots are (0, 0), (3, 0), (6, 3) and (9, 3), and the points between two knots divide the
  // line between them evenly. Each span is therefore straight, and a looser or tighter tolerance
  // must not change the four points.
  for (int i = 0; i <= 9; ++i) pts.push_back({double(i), i < 3 ? 0.0 : (i < 6 ? double(i - 3) : 3.0), 0});
  Obj3D* s = make_spline(pts);
  for (double tol : {1.7e-6, 0.01, 1.0}) {
    Collected out;
    ASSERT_EQ(curve_tessellate(s, &out, tol, collect), 1);
    ASSERT_EQ(out.points.size(), 4u) << tol;
    for (int j = 0; j < 4; ++j) EXPECT_EQ(dist(out.points[j], pts[3 * j]), 0);
  }
}

TEST_F(TessellateTest, ChordsStayWithinTheToleranceAndKnotsAreKept) {
  Obj3D* s = wave_spline();
  const CurveRecord* c = CurveOf(s);
  for (double tol : {0.1, 0.01, 0.001}) {
    SCOPED_TRACE(tol);
    Collected out;
    ASSERT_EQ(curve_tessellate(s, &out, tol, collect), 1);
    for (int j = 0; j <= 4; ++j) {
      bool found = false;
      for (const Point3d& p : out.points) found |= dist(p, c->points[3 * j]) == 0;
      EXPECT_TRUE(found) << j;
    }
    // Every curve point lies near a chord.
    for (double t = 0; t <= 4; t += 0.01) {
      double p[3];
      curve_eval(c, t, p);
      double best = 1e9;
      for (std::size_t i = 0; i + 1 < out.points.size(); ++i) {
        const Point3d a = out.points[i], d = out.points[i + 1] - a;
        // The foot on the chord's line is clamped to the chord itself, so a curve point beyond an
        // end is measured to that end.
        const double f = std::clamp(vec3_dot(P3(p) - a, d) / vec3_dot(d, d), 0.0, 1.0);
        best = std::min(best, dist(p, a + f * d));
      }
      EXPECT_LE(best, 2 * tol) << t;
    }
  }
}

TEST_F(TessellateTest, ZeroToleranceIsTheSmallestToleranceAndStillEnds) {
  // A straight span: h = sqrt(6 * 2.22e-16 / 1e-5) per step.
  Obj3D* s = make_spline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  Collected out;
  EXPECT_EQ(curve_tessellate(s, &out, 0, collect), 1);
  const double h = std::sqrt(6 * kMinTolerance / 1e-5);
  // The step h is about 1.15e-5, so the single span of parameter length 1 needs over 86,000
  // points. The bound is a minimum because the last step may be cut short.
  EXPECT_GE(static_cast<double>(out.points.size()), std::ceil(1 / h) + 1);
  EXPECT_EQ(dist(out.points.back(), {3, 0, 0}), 0);
}

TEST_F(TessellateTest, RefusingSinkEscAndMissingEntityStop) {
  Obj3D* s = wave_spline();
  Collected out;
  out.limit = 3;
  EXPECT_EQ(curve_tessellate(s, &out, 0.01, collect), 0);
  EXPECT_EQ(out.points.size(), 3u);
  set_esc_probe([] { return 1; });
  Collected esc;
  EXPECT_EQ(curve_tessellate(s, &esc, 0.01, collect), 0);
  // The first point reaches the sink before Esc is honoured.
  EXPECT_EQ(esc.points.size(), 1u);
  set_esc_probe(nullptr);
  EXPECT_EQ(curve_tessellate(nullptr, &out, 0.01, collect), 0);
  EXPECT_EQ(Obj3D_ToPolylineTol(nullptr, 0.1), nullptr);
}

TEST_F(TessellateTest, PolylineThroughTheTessellationPoints) {
  Obj3D* s = wave_spline();
  Collected out;
  curve_tessellate(s, &out, 0.05, collect);
  Obj3D* p = Obj3D_ToPolylineTol(s, 0.05);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->type, kTypePolyline);
  ASSERT_EQ(CurveOf(p)->count, static_cast<int>(out.points.size()));
  // Exact equality holds because both calls tessellate the same spline with the same tolerance.
  for (int i = 0; i < CurveOf(p)->count; ++i) EXPECT_EQ(dist(CurveOf(p)->points[i], out.points[i]), 0);
  EXPECT_NEAR(p->ext_max[0], 12, 1e-12);
  // Only the polyline and the spline stay on the pending list.
  int n = 0;
  for (Obj3D* e = pending_list().head; e; e = e->next) ++n;
  EXPECT_EQ(n, 2);
  // The global tolerance is the default.
  ToleranceScope scope(0.05);
  EXPECT_EQ(CurveOf(Obj3D_ToPolylineDefTol(s))->count, CurveOf(p)->count);
}

TEST(ToleranceScopeTest, RestoresTheGlobalToleranceOnEveryExit) {
  set_global_tolerance(0.05);
  try {
    ToleranceScope scope(1e-4);
    EXPECT_EQ(global_tolerance(), 1e-4);
    // Leaving by an exception runs the scope's destructor during unwinding, which is what must
    // restore 0.05.
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(global_tolerance(), 0.05);
}

int g_built = 0, g_freed = 0;
// Stands in for the triangulation. It expects a list holding just the one surface and a step of a
// third of the accuracy, and returns a heap int that free_built can delete with the matching type.
void* build_mesh(EntListNode* list, double step, double accuracy) {
  if (accuracy < 0) return nullptr;  // a failing triangulation
  EXPECT_EQ(EntList_Count(list), 1);
  EXPECT_DOUBLE_EQ(step, accuracy / 3);
  ++g_built;
  return new int(g_built);
}
void free_built(void* mesh) {
  ++g_freed;
  delete static_cast<int*>(mesh);
}

TEST_F(TessellateTest, MeshSlotIsBuiltOnceRebuiltOnSuccessAndOnlyForSurfaces) {
  g_built = g_freed = 0;
  set_mesh_builder(build_mesh);
  set_mesh_deleter(free_built);
  Obj3D* point = Obj3D_CreatePoint(0, 0, 0);
  clear_errors();
  EXPECT_EQ(Obj3D_GetMesh(point, 0.1), 0);
  EXPECT_EQ(last_error(), 302);
  Obj3D* s = make_plane(1, 1);
  EXPECT_EQ(Obj3D_GetMesh(s, 0.1), 1);
  void* first = s->mesh;
  EXPECT_EQ(Obj3D_GetMesh(s, 0.01), 1);  // kept whatever the accuracy
  EXPECT_EQ(s->mesh, first);
  EXPECT_EQ(Obj3D_RebuildMesh(s, -1), 0);  // a failed rebuild keeps the old mesh
  EXPECT_EQ(s->mesh, first);
  EXPECT_EQ(Obj3D_RebuildMesh(s, 0.2), 1);
  // The old mesh is still allocated while the new one is built, since a failed build has to leave
  // it in place, so the two addresses must differ. From here on first is a freed pointer and is
  // only compared.
  EXPECT_NE(s->mesh, first);
  EXPECT_EQ(g_freed, 1);
  Obj3D_FreeMesh(s);
  EXPECT_EQ(s->mesh, nullptr);
  EXPECT_EQ(g_freed, 2);
  set_mesh_builder(nullptr);
  EXPECT_EQ(Obj3D_GetMesh(s, 0.1), 0);
}

}  // namespace
}  // namespace zor::model::test
