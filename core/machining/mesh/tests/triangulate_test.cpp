/*
 * Runs surface entities through EntMeshes::TriangulateEntities, or a hand-built SurfaceMesh
 * through its facet-splitting methods, and checks the facets, links, normals, offsets and messages
 * that result. The fixture installs a recording progress callback that writes into one global log,
 * and SetUp clears that log and the UI message record so that cases don't see each other's traces.
 * Mesh checks lean on two tools: signed facet area, which shows both coverage and winding, and
 * FindFacetLinkFault, which must return 0 when the neighbour links agree. Entities belong to the
 * Entity holders in each test body, while the lists that point at them belong to the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mesh/ent_meshes.h"
#include "mesh_test_support.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "model/eval_services.h"
#include "model/model_services.h"
#include "platform/ui_driver.h"
#include "surface_fixtures.h"

namespace zor::mesh {
namespace {

using test::Entity;

// What the progress bar was asked to show.
struct ProgressLog {
  int opened = 0, closed = 0;
  std::vector<double> reports;
  int cancelAt = -1;  // report number that answers Cancel
};
// Global because the recorder's lambdas capture nothing and have no other place to keep their
// counts.
ProgressLog g_log;

const model::ProgressCalls kRecorder{
    [](int) { ++g_log.opened; },
    [](double f) {
      g_log.reports.push_back(f);
      // The report is stored before the test, so size - 1 is its zero-based number: cancelAt = 0
      // answers 1 to the very first report, and the default -1 matches none.
      return static_cast<int>(g_log.reports.size()) - 1 == g_log.cancelAt ? 1 : 0;
    },
    [] { ++g_log.closed; }};

class TriangulateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::ui::reset();
    g_log = ProgressLog{};
    model::set_progress_calls(&kRecorder);
  }
  void TearDown() override {
    model::set_progress_calls(nullptr);
    // Frees the lists after the test body has returned, when its Entity locals have already been
    // destroyed.
    for (EntListNode* l : lists_) EntList_Free(&l);
    plat::ui::reset();
  }
  EntListNode* List(std::initializer_list<Obj3D*> entities) {
    EntListNode* l = nullptr;
    // Prepending in reverse keeps the written order: for {a, b, c} it adds c, b, a and the list
    // reads a, b, c. Tests rely on this when they match Meshes[i] to the i-th entity. An empty
    // initializer gives a null list.
    for (auto it = std::rbegin(entities); it != std::rend(entities); ++it) EntList_Prepend(&l, *it);
    lists_.push_back(l);
    return l;
  }
  std::vector<EntListNode*> lists_;
};

int ShownCount(std::string_view fragment) {
  int n = 0;
  for (const auto& s : plat::ui::shown())
    if (s.text.find(fragment) != std::string::npos) ++n;
  return n;
}

// A straight spline record from a to b.
CurveRecord* Straight(Point3d a, Point3d b) {
  CurveRecord* r = model::new_curve_record(4);
  for (int i = 0; i < 4; ++i) {
    // The four points sit at fractions 0, 1/3, 2/3 and 1 of the way, so they are evenly spaced and
    // the last one lands on b.
    const double f = i / 3.0;
    r->points[i] = Point3d{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
  }
  return r;
}

// A "surface" collapsed onto a line: it has no normal anywhere.
Obj3D* MakeCollapsedSurface() {
  Obj3D* e = Obj3D_CreateSurface();
  SurfaceData* s = SurfaceOf(e);
  s->kind = kSurfRuled;
  s->u_range = s->v_range = 1;
  // Both rails are the same segment, so moving from one to the other changes nothing; one of the
  // two tangents is zero and their cross product vanishes everywhere.
  s->h.ruled.first = Straight({0, 0, 0}, {1, 0, 0});
  s->h.ruled.second = Straight({0, 0, 0}, {1, 0, 0});
  return e;
}

// Signed area by the shoelace sum over x and y only, so it suits facets lying flat in z.
// Counter-clockwise facets come out positive, clockwise ones negative. The unit square (0,0),
// (1,0), (1,1), (0,1) sums to 0 + 1 + 1 + 0 = 2 and gives 1. The modulo closes the ring from the
// last corner to the first.
double FacetArea(const SurfaceMesh& m, int f) {
  const IntTripleArray& F = *m.Facets[f];
  double a = 0;
  for (int k = 0; k < F.count; ++k) {
    const MeshPoint &p = m.Vertices[F.a[k]], &q = m.Vertices[F.a[(k + 1) % F.count]];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2;
}

TEST_F(TriangulateTest, EmptyListsLeaveTheModelAsItWasWithoutABar) {
  const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
  Entity line(Obj3D_CreateLine(p0, p1));
  // A null list and a list holding just a line must behave alike, since neither offers a surface
  // to mesh. FacetOffsets still has its leading 0 to read.
  for (EntListNode* list : {static_cast<EntListNode*>(nullptr), List({line.get()})}) {
    EntMeshes m;
    EXPECT_EQ(m.TriangulateEntities(1, list, 2, 0, 0, 0.01, 0.01, 0), 0);
    EXPECT_EQ(m.MeshCount, 0);
    EXPECT_EQ(m.FacetOffsets[0], 0);
  }
  EXPECT_EQ(g_log.opened, 0);
}

TEST_F(TriangulateTest, ProgressReportsTheUnitsFinishedBeforeEach) {
  Entity a(test::MakeUnitPlane()), b(test::MakeUnitPlane()), c(test::MakeUnitPlane());
  EntMeshes m;
  ASSERT_EQ(m.TriangulateEntities(1, List({a.get(), b.get(), c.get()}), 2, 0, 0, 0.01, 0.01, 0), 0);
  // Three units give three reports, 0, 1/3 and 2/3. Each is made before its unit starts, so 1.0 is
  // never reported.
  ASSERT_EQ(g_log.reports.size(), 3u);
  EXPECT_DOUBLE_EQ(g_log.reports[0], 0.0);
  EXPECT_DOUBLE_EQ(g_log.reports[1], 1.0 / 3);
  EXPECT_DOUBLE_EQ(g_log.reports[2], 2.0 / 3);
  EXPECT_EQ(g_log.opened, 1);
  EXPECT_EQ(g_log.closed, 1);
  EXPECT_EQ(m.MeshCount, 3);
  // FacetOffsets is a running total with one entry more than there are meshes; mesh i owns the
  // facet numbers from FacetOffsets[i] up to, but not including, FacetOffsets[i + 1].
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m.FacetOffsets[i + 1] - m.FacetOffsets[i], m.Meshes[i]->FacetCount);
}

TEST_F(TriangulateTest, CancelEmptiesTheWholeModelAndSaysSo) {
  Entity a(test::MakeUnitPlane()), b(test::MakeUnitPlane());
  EntMeshes m;
  // A first run fills the model so that the cancelled run has something to discard. It passes 0 as
  // first argument and shows no bar, which is why closed is 1 and not 2 at the end.
  ASSERT_EQ(m.TriangulateEntities(0, List({a.get()}), 1, 2, 1, 0.01, 0.01, 0), 0);
  ASSERT_EQ(m.MeshCount, 1);
  g_log.cancelAt = 0;
  EXPECT_EQ(m.TriangulateEntities(1, List({a.get(), b.get()}), 1, 2, 1, 0.01, 0.01, 0), -1);
  EXPECT_EQ(m.MeshCount, 0);
  // The emptied model keeps its offsets array with the leading 0, so code that reads
  // FacetOffsets[0] needs no special case after a cancel.
  ASSERT_NE(m.FacetOffsets, nullptr);
  EXPECT_EQ(m.FacetOffsets[0], 0);
  EXPECT_EQ(m.BoxMin.x, 0.0);
  EXPECT_EQ(m.BoxMax.z, 0.0);
  EXPECT_EQ(g_log.closed, 1);
  EXPECT_TRUE(plat::ui::was_shown("Прервано по Esc"));
}

TEST_F(TriangulateTest, AFailedSurfaceLeavesAnEmptySlotAndOneMessage) {
  Entity a(test::MakeUnitPlane()), bad(MakeCollapsedSurface()), bad2(MakeCollapsedSurface()), c(test::MakeUnitPlane());
  EntMeshes m;
  ASSERT_EQ(m.TriangulateEntities(0, List({a.get(), bad.get(), bad2.get(), c.get()}), 1, 1, 0, 0.01, 0.01, 0), 0);
  ASSERT_EQ(m.MeshCount, 4);
  EXPECT_GT(m.Meshes[0]->FacetCount, 0);
  // A failed surface keeps its place and its entity pointer, so mesh numbers still follow the
  // list. Its two offsets are equal, which makes its facet range empty.
  for (int i : {1, 2}) {
    EXPECT_EQ(m.Meshes[i]->FacetCount, 0);
    EXPECT_EQ(m.Meshes[i]->Entity, i == 1 ? bad.get() : bad2.get());
    EXPECT_EQ(m.FacetOffsets[i + 1], m.FacetOffsets[i]);
  }
  EXPECT_GT(m.Meshes[3]->FacetCount, 0);
  EXPECT_EQ(m.FailedSurfaces, 2);
  EXPECT_GT(m.LastFailure, 1);
  // Two surfaces failed, yet the message appears once for the whole run.
  EXPECT_EQ(ShownCount("Не прошла операция триангуляции, попробуйте изменить точность"), 1);
}

TEST_F(TriangulateTest, QuadGridBecomesTwoLinkedTrianglesPerCell) {
  Entity plane(test::MakeUnitPlane());
  EntMeshes cells, tris;
  ASSERT_EQ(cells.TriangulateEntities(0, List({plane.get()}), 0, 0, 1, 0.2, 0.2, 0.25), 0);
  ASSERT_EQ(tris.TriangulateEntities(0, List({plane.get()}), 2, 0, 1, 0.2, 0.2, 0.25), 0);
  const SurfaceMesh &q = *cells.Meshes[0], &t = *tris.Meshes[0];
  ASSERT_GT(q.FacetCount, 1);
  for (int f = 0; f < q.FacetCount; ++f) EXPECT_EQ(q.Facets[f]->count, 4);
  // Each four-cornered cell is cut by one chord, hence exactly twice as many facets.
  ASSERT_EQ(t.FacetCount, 2 * q.FacetCount);
  EXPECT_EQ(t.TriangulationMode, 2);
  int fault = 0, edge = 0;
  EXPECT_EQ(t.FindFacetLinkFault(&fault, &edge), 0) << fault << " " << edge;
  double area = 0;
  for (int f = 0; f < t.FacetCount; ++f) {
    ASSERT_EQ(t.Facets[f]->count, 3);
    // The two triangles of a cell name each other across the chord.
    const IntTripleArray& F = *t.Facets[f];
    bool partner = false;
    // Triangles of one cell are numbered in pairs, 2i and 2i + 1, so halving gives the cell:
    // facets 4 and 5 both give 2. The test for b >= 0 matters because -1 / 2 is 0 in C++, and a
    // border edge would otherwise pass as a partner in cell 0.
    for (int k = 0; k < 3; ++k)
      if (F.b[k] >= 0 && F.b[k] / 2 == f / 2 && F.b[k] != f) partner = true;
    EXPECT_TRUE(partner) << f;
    EXPECT_GT(FacetArea(t, f), 0) << f;
    area += FacetArea(t, f);
  }
  // Positive areas that add up to 1 show that the triangles cover the unit square without flipped
  // pieces.
  EXPECT_NEAR(area, 1.0, 1e-12);
  EXPECT_EQ(t.PatchFacetStart[t.PatchFacetStart.count - 1], t.FacetCount);
  ASSERT_EQ(t.FacetNormals.count, t.FacetCount);
  EXPECT_FLOAT_EQ(t.FacetNormals[0].z, 1.0f);
}

TEST_F(TriangulateTest, UntrimmedSingleCellIsKeptWhole) {
  Entity plane(test::MakeUnitPlane());
  EntMeshes m;
  ASSERT_EQ(m.TriangulateEntities(0, List({plane.get()}), 1, 2, 1, 0.1, 0.1, 0), 0);
  ASSERT_EQ(m.Meshes[0]->FacetCount, 1);
  EXPECT_EQ(m.Meshes[0]->Facets[0]->count, 4);
  EXPECT_EQ(m.FacetOffsets[1], 1);
  EXPECT_EQ(m.BoxMax.x, 1.0);
}

TEST_F(TriangulateTest, ModesTwoAndThreeGiveTheSameFacets) {
  Entity sheet(test::MakeFoldedSheet(0.3));
  EntMeshes two, three;
  ASSERT_EQ(two.TriangulateEntities(0, List({sheet.get()}), 2, 2, 0, 0.01, 0.01, 0), 0);
  ASSERT_EQ(three.TriangulateEntities(0, List({sheet.get()}), 3, 2, 0, 0.01, 0.01, 0), 0);
  const SurfaceMesh &a = *two.Meshes[0], &b = *three.Meshes[0];
  ASSERT_EQ(a.FacetCount, b.FacetCount);
  for (int f = 0; f < a.FacetCount; ++f) {
    ASSERT_EQ(a.Facets[f]->count, b.Facets[f]->count);
    for (int k = 0; k < a.Facets[f]->count; ++k) {
      EXPECT_EQ(a.Facets[f]->a[k], b.Facets[f]->a[k]);
      EXPECT_EQ(a.Facets[f]->b[k], b.Facets[f]->b[k]);
    }
  }
  EXPECT_EQ(a.TriangulationMode, 2);
  EXPECT_EQ(b.TriangulationMode, 3);
  EXPECT_EQ(a.VertexParams.count, 0);  // not kept
}

// A single facet in the plane z = 0 with the given corners (counter-
// clockwise), bordered by loop 1 all round.
SurfaceMesh* SingleFacet(const std::vector<Point2>& corners, Obj3D* plane) {
  auto* m = new SurfaceMesh();
  const int n = static_cast<int>(corners.size());
  m->Surface = SurfaceOf(plane);
  m->LoopCount = 1;
  m->ChordTol20 = 1e-6, m->LengthEps = 1e-12, m->UvSnapTol = 1e-7, m->ParamAreaEps = 1e-12, m->UvNearTol = 1e-7;
  m->ParamEps = 1e-12;
  m->VertexCount = n;
  Point2ArrayResize(m->VertexParams, n);
  PointArrayResize(m->Vertices, n);
  // Parameters and x, y are given the same numbers, so a cut chosen in the parameter plane can be
  // checked directly in space.
  for (int i = 0; i < n; ++i) {
    m->VertexParams[i] = corners[static_cast<std::size_t>(i)];
    m->Vertices[i] = MeshPoint{corners[static_cast<std::size_t>(i)].u, corners[static_cast<std::size_t>(i)].v, 0};
  }
  ResetObjectVector(&m->Facets, &m->FacetCapacity, 1);
  m->FacetCount = 1;
  m->Facets[0] = new IntTripleArray(n);
  for (int i = 0; i < n; ++i) {
    m->Facets[0]->a[i] = i;
    // A negative neighbour marks a border edge: -1 stands for loop 1, while values from 0 up are
    // facet numbers.
    m->Facets[0]->b[i] = -1;
    m->Facets[0]->c[i] = i;
  }
  m->FacetNormalsOn = 1;
  Float3ArrayResize(m->FacetNormals, 1);
  m->FacetNormals[0] = Float3{0, 0, 1};
  IntArrayResize(m->PatchFacetStart, 2);
  // One patch that owns facets 0 up to 1; the last entry has to grow with the facet count when the
  // facet is split.
  m->PatchFacetStart[0] = 0, m->PatchFacetStart[1] = 1;
  m->KnotIntervalsU = m->KnotIntervalsV = 1;
  return m;
}

TEST_F(TriangulateTest, LHexagonSplitsIntoTwoConvexQuadsLinkedBothWays) {
  Entity plane(test::MakeUnitPlane());
  std::unique_ptr<SurfaceMesh> m(SingleFacet({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, plane.get()));
  ASSERT_EQ(m->MakeFacetsConvex(1), 0);
  ASSERT_EQ(m->FacetCount, 2);
  const IntTripleArray &A = *m->Facets[0], &B = *m->Facets[1];
  ASSERT_EQ(A.count, 4);
  ASSERT_EQ(B.count, 4);
  // The cut runs from the reflex corner (1, 1) to the far corner (0, 0).
  const std::vector<int> first(A.a, A.a + 4), second(B.a, B.a + 4);
  EXPECT_EQ(first, (std::vector<int>{3, 4, 5, 0}));
  EXPECT_EQ(second, (std::vector<int>{0, 1, 2, 3}));
  // Edge k runs from corner k to the next, so edge 3 of the first piece goes from vertex 0 to 3
  // and edge 3 of the second returns from 3 to 0. In each, b names the facet across the cut and c
  // the edge number there.
  EXPECT_EQ(A.b[3], 1);
  EXPECT_EQ(A.c[3], 3);
  EXPECT_EQ(B.b[3], 0);
  EXPECT_EQ(B.c[3], 3);
  int fault = 0, edge = 0;
  EXPECT_EQ(m->FindFacetLinkFault(&fault, &edge), 0);
  EXPECT_EQ(m->FacetNormals.count, 2);
  EXPECT_EQ(m->PatchFacetStart[1], 2);
}

TEST_F(TriangulateTest, ClockwiseFacetIsRolledBackAndSplitInTheSecondAttempt) {
  Entity plane(test::MakeUnitPlane());
  std::unique_ptr<SurfaceMesh> m(SingleFacet({{0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}}, plane.get()));
  ASSERT_EQ(m->TriangulateFacets(3), 0);
  // Six corners without holes always give 6 - 2 = 4 triangles. Their area is the 2 by 2 square
  // less its 1 by 1 corner, 3, negative because of the winding.
  EXPECT_EQ(m->FacetCount, 4);
  double area = 0;
  for (int f = 0; f < m->FacetCount; ++f) {
    EXPECT_EQ(m->Facets[f]->count, 3);
    area += FacetArea(*m, f);
  }
  EXPECT_NEAR(area, -3.0, 1e-12);  // clockwise all through
  int fault = 0, edge = 0;
  EXPECT_EQ(m->FindFacetLinkFault(&fault, &edge), 0);
}

TEST_F(TriangulateTest, TrimmedPlaneIsCoveredByLinkedTriangles) {
  Entity plane(test::MakeUnitPlane());
  // A triangular outer loop stored clockwise: it is turned before the cut.
  const double pts[12] = {0.1, 0.1, 0, 0.2, 0.9, 0, 0.9, 0.15, 0, 0.1, 0.1, 0};
  // The fourth point repeats the first to close the loop.
  Obj3D* loop = Obj3D_PolylineFromPoints(pts, 4);
  ASSERT_NE(loop, nullptr);
  ASSERT_EQ(Obj3D_AttachToSurface(loop, plane.get()), 1);
  Obj3D_Unlink(loop);  // the surface owns it now
  plane->type |= kTypeTrimmed;
  EntMeshes m;
  ASSERT_EQ(m.TriangulateEntities(0, List({plane.get()}), 3, 2, 1, 0.05, 0.05, 0), 0);
  const SurfaceMesh& t = *m.Meshes[0];
  ASSERT_GT(t.FacetCount, 0);
  double area = 0;
  for (int f = 0; f < t.FacetCount; ++f) {
    EXPECT_EQ(t.Facets[f]->count, 3);
    area += FacetArea(t, f);
  }
  // Half the cross product of the two edges leaving (0.1, 0.1): 0.1 * 0.05 - 0.8 * 0.8 = -0.635,
  // so 0.3175. The negative sign before fabs confirms the clockwise input; the mesh area is
  // compared with the positive value, so the facets must come out counter-clockwise.
  const double expected = 0.5 * std::fabs((0.2 - 0.1) * (0.15 - 0.1) - (0.9 - 0.1) * (0.9 - 0.1));
  EXPECT_NEAR(area, expected, 1e-9);
  int fault = 0, edge = 0;
  EXPECT_EQ(t.FindFacetLinkFault(&fault, &edge), 0) << fault << " " << edge;
  // The box follows the trimmed region, not the full unit square, whose corner would give 0 here.
  EXPECT_NEAR(m.BoxMin.x, 0.1, 1e-9);
  EXPECT_NEAR(m.BoxMax.y, 0.9, 1e-9);
}

TEST_F(TriangulateTest, ReversedShellMemberIsTurnedOverWithItsFacetsKept) {
  Entity plain(test::MakeUnitPlane());
  EntMeshes ref;
  ASSERT_EQ(ref.TriangulateEntities(0, List({plain.get()}), 2, 2, 0, 0.1, 0.1, 0), 0);
  Obj3D* shell = Obj3D_CreateShell();
  ASSERT_NE(shell, nullptr);
  Entity owner(shell);
  ASSERT_EQ(Obj3D_ShellAddSurface(shell, test::MakeUnitPlane(), 1), 1);
  EntMeshes m;
  ASSERT_EQ(m.TriangulateEntities(0, List({shell}), 2, 2, 0, 0.1, 0.1, 0), 0);
  ASSERT_EQ(m.MeshCount, 1);
  const SurfaceMesh &r = *ref.Meshes[0], &s = *m.Meshes[0];
  EXPECT_EQ(s.Reversed, 1);
  ASSERT_EQ(s.FacetCount, r.FacetCount);
  // The first corner index stays the same while both kinds of normals change sign, so for a
  // reversed member the winding alone does not tell which way the surface faces.
  EXPECT_EQ(s.Facets[0]->a[0], r.Facets[0]->a[0]);
  EXPECT_FLOAT_EQ(s.FacetNormals[0].z, -r.FacetNormals[0].z);
  EXPECT_FLOAT_EQ(s.VertexNormals[0].z, -r.VertexNormals[0].z);
}

}  // namespace
}  // namespace zor::mesh

namespace zor::mesh {
namespace {

// Every corner reaches the drawing with a unit normal, whichever normals
// the mesh was made with.
TEST_F(TriangulateTest, DisplayWalkGivesUnitNormalsToEveryCorner) {
  Entity sheet(test::MakeFoldedSheet(0.3));
  for (int mode : {0, 1, 2, 3}) {
    EntMeshes m;
    ASSERT_EQ(m.TriangulateEntities(0, List({sheet.get()}), 1, mode, 0, 0.05, 0.05, 0), 0);
    int polygons = 0;
    bool unit = true;
    // Carries the results through the walker's void pointer, as the callback captures nothing.
    struct Seen {
      int* polygons;
      bool* unit;
    } seen{&polygons, &unit};
    ASSERT_EQ(model::walk_mesh(
                  &m,
                  [](void* target, int n, const double*, const double* normals) {
                    auto* s = static_cast<Seen*>(target);
                    ++*s->polygons;
                    for (int k = 0; k < n; ++k) {
                      // Normals are packed as three doubles per corner, in step with the n corners
                      // of the polygon.
                      const double* v = normals + 3 * k;
                      if (std::fabs(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) - 1) > 1e-5) *s->unit = false;
                    }
                    return 1;
                  },
                  &seen),
              1);
    // The callback runs once per facet, so a skipped or repeated facet would show up here.
    EXPECT_EQ(polygons, m.Meshes[0]->FacetCount) << mode;
    EXPECT_TRUE(unit) << "mode " << mode;
  }
}

}  // namespace
}  // namespace zor::mesh
