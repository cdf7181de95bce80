// Deep copies, comparison and deletion of entities.
#include <vector>

#include "fake_lib2d.h"
#include "model/spline_surface.h"
#include "model_fixture.h"
#include "platform/fault_injection.h"

namespace zor::model::test {
namespace {

using EntityCopyTest = ModelTest;

// A copy starts as every new entity does.
void expect_new_copy(Obj3D* copy, Obj3D* from) {
  // A copy has its own id and its own data block, takes no level from its source and waits at the
  // end of the pending list until it is committed.
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, from);
  EXPECT_NE(copy->id, from->id);
  EXPECT_NE(copy->data, from->data);
  EXPECT_EQ(copy->level, 0);
  EXPECT_EQ(copy->state, kStateNew);
  EXPECT_EQ(pending_list().tail, copy);
}

TEST_F(EntityCopyTest, CurvesAndPointsCopyDeep) {
  double a[3] = {0, 0, 0}, b[3] = {1, 2, 3};
  Obj3D* spline = make_polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  spline->type = kTypeSpline;
  for (Obj3D* from : {Obj3D_CreatePoint(4, 5, 6), Obj3D_CreateLine(a, b), make_polyline({{0, 0, 0}, {5, 5, 5}}), spline}) {
    // Committing the source and giving it level 3 makes it differ from a new entity, so a copy
    // that took over list, state or level would be noticed.
    Obj3D_Commit(from);
    from->level = 3;
    Obj3D* copy = Obj3D_Copy(from);
    expect_new_copy(copy, from);
    EXPECT_EQ(copy->type, from->type);
    EXPECT_EQ(Obj3D_Compare(copy, from), 0);
    // The copy is changed in place through its own data. If the two shared a block, the comparison
    // would still answer 0 after the change.
    double* p = (from->type & kTypePoint) ? &PointOf(copy)->point.x : &CurveOf(copy)->points[1].x;
    *p += 1;
    EXPECT_EQ(Obj3D_Compare(copy, from), 1) << from->type;
  }
}

TEST_F(EntityCopyTest, ChainCopiesAsAPolylineOfItsPoints) {
  Obj3D* chain = Obj3D_CreateChain();
  for (int i = 0; i < 4; ++i) Obj3D_ChainAddPoint(chain, i, i * i, 0);
  Obj3D* copy = Obj3D_Copy(chain);
  expect_new_copy(copy, chain);
  // The nodes of a chain become the point array of a polyline, so the copy's type differs from its
  // source. Changing the last point of the copy must not reach the chain's tail node.
  EXPECT_EQ(copy->type, kTypePolyline);
  ASSERT_EQ(CurveOf(copy)->count, 4);
  EXPECT_EQ(CurveOf(copy)->points[3].y, 9);
  CurveOf(copy)->points[3].y = 0;
  EXPECT_EQ(ChainOf(chain)->tail->point.y, 9);
}

TEST_F(EntityCopyTest, CopyCurveKeepsTheChainAndTheSurfaceFlagButNotTheTwin) {
  Obj3D* surface = make_surface(kSurfRuled);
  Obj3D* chain = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(chain, 0.5, 0.5, 0);
  Obj3D_ChainAddPoint(chain, 0.7, 0.5, 0);
  Obj3D_AttachToSurface(chain, surface);
  // The surface now holds the chain in its curve list, so the chain leaves the pending list;
  // otherwise two owners would delete it.
  Obj3D_Unlink(chain);
  ChainOf(chain)->carried = 7;
  chain->type |= kTypeHasTwin;
  chain->ext_max[0] = 42;
  Obj3D* copy = Obj3D_CopyCurve(chain);
  ASSERT_NE(copy, nullptr);
  // The copy still names its carrier and keeps the surface flag, but the twin flag and the carried
  // value are dropped, because they belong to the original alone.
  EXPECT_EQ(copy->type, kTypeChain | kTypeOnSurface);
  EXPECT_EQ(ChainOf(copy)->count, 2);
  EXPECT_EQ(ChainOf(copy)->tail->number, 2);
  EXPECT_EQ(ChainOf(copy)->carrier, surface);
  EXPECT_EQ(ChainOf(copy)->carried, 0);
  EXPECT_EQ(copy->ext_max[0], 42);
  EXPECT_EQ(EntList_Count(SurfaceOf(surface)->curves), 1);  // not attached
  Obj3D_Delete(copy);  // an unattached copy must not outlive its carrier
  EXPECT_EQ(EntList_Count(SurfaceOf(surface)->curves), 1);
  // The flag was set by hand with no twin behind it, so it is cleared before the chain is deleted.
  chain->type &= ~kTypeHasTwin;
  // A point is not a curve, so the call gives null and error 302.
  EXPECT_EQ(Obj3D_CopyCurve(Obj3D_CreatePoint(0, 0, 0)), nullptr);
  EXPECT_EQ(last_error(), 302);
}

TEST_F(EntityCopyTest, EverySurfaceKindCopiesDeep) {
  // The loop relies on the kinds being consecutive numbers from kSurfRuled to kSurfSpline; a new
  // kind between them is tested too and needs a case in the fixture.
  for (int kind = kSurfRuled; kind <= kSurfSpline; ++kind) {
    SCOPED_TRACE(kind);
    Obj3D* from = make_surface(kind);
    Obj3D* copy = Obj3D_Copy(from);
    expect_new_copy(copy, from);
    SurfaceData* s = SurfaceOf(from);
    SurfaceData* t = SurfaceOf(copy);
    EXPECT_EQ(t->kind, kind);
    EXPECT_EQ(t->u_range, 2);
    EXPECT_EQ(t->uline_count, 2);
    EXPECT_EQ(t->offset, 0.5);
    EXPECT_EQ(t->orientation, 1);
    EXPECT_NE(t->display, s->display);
    EXPECT_EQ(t->display[11].z, 1);
    t->display[11].z = 9;
    EXPECT_EQ(s->display[11].z, 1);
    // A spline surface keeps its geometry in a separate object, so it is checked through that
    // object's weight; the other kinds are checked by changing a point of their own part.
    if (kind == kSurfSpline) {
      EXPECT_NE(t->h.spline.surface, s->h.spline.surface);
      EXPECT_EQ(spline_surface_is_rational(t->h.spline.surface), 1);
      double w = 0;
      spline_surface_weight(t->h.spline.surface, &w, 1, 1);
      EXPECT_EQ(w, 2);
      continue;
    }
    Point3d* original = kind_part_point(from);
    Point3d* copied = kind_part_point(copy);
    EXPECT_NE(original, copied);
    double before = original[1].y;
    EXPECT_EQ(copied[1].y, before);
    // A change in the copy's part must leave the original's value as it was, which shows that the
    // two parts share no points.
    copied[1].y += 10;
    EXPECT_EQ(original[1].y, before);
  }
}

TEST_F(EntityCopyTest, RuledAndSplineSurfacesCompareByGeometryOthersNever) {
  for (int kind = kSurfRuled; kind <= kSurfSpline; ++kind) {
    Obj3D* from = make_surface(kind);
    Obj3D* copy = Obj3D_Copy(from);
    // Even an untouched copy compares as different unless the kind is ruled or spline, so a result
    // of 1 does not prove that two surfaces differ.
    EXPECT_EQ(Obj3D_Compare(copy, from), kind == kSurfRuled || kind == kSurfSpline ? 0 : 1) << kind;
  }
  Obj3D* a = make_surface(kSurfSpline);
  Obj3D* b = make_surface(kSurfSpline);
  EXPECT_EQ(Obj3D_Compare(a, b), 0);
  // The parameter interval counts as geometry: changing one end of it is enough to make equal
  // spline surfaces differ.
  SurfaceOf(b)->h.spline.v_interval[1] = 2;
  EXPECT_EQ(Obj3D_Compare(a, b), 1);
  Obj3D* r = make_surface(kSurfRuled);
  Obj3D* r2 = make_surface(kSurfRuled);
  SurfaceOf(r2)->h.ruled.second->points[3].x = -1;
  EXPECT_EQ(Obj3D_Compare(r, r2), 1);
}

TEST_F(EntityCopyTest, PatchGridBoundariesPointIntoTheCopiedLists) {
  Obj3D* from = make_surface(kSurfPatchGrid);
  Obj3D* copy = Obj3D_Copy(from);
  ASSERT_NE(copy, nullptr);
  const PatchGridPart& a = SurfaceOf(from)->h.grid;
  const PatchGridPart& b = SurfaceOf(copy)->h.grid;
  ASSERT_NE(b.first_head, nullptr);
  EXPECT_EQ(b.first_head->next, b.first_tail);
  EXPECT_EQ(b.first_tail->number, 2);
  // Boundaries refer to curves by pointer. The copy has to translate each pointer to the record at
  // the same place in its own lists; pointers carried over as they are would lead into the source
  // and dangle once it is deleted.
  EXPECT_EQ(b.boundaries[0].curve, b.first_head);
  EXPECT_EQ(b.boundaries[1].curve, b.first_tail);
  EXPECT_EQ(b.boundaries[6].curve, b.second_head);
  EXPECT_EQ(b.boundaries[6].end, a.boundaries[6].end);
  EXPECT_EQ(b.patches[1].boundary[3], 3);
  EXPECT_NE(b.patches, a.patches);
}

TEST_F(EntityCopyTest, PatchGridWithAnUnknownBoundaryCurveFails) {
  Obj3D* from = make_surface(kSurfPatchGrid);
  // This record is in neither curve list of the grid, so its pointer can't be translated and the
  // whole copy is refused with error 510.
  CurveRecord* stray = test_record(2, 1, 99);
  SurfaceOf(from)->h.grid.boundaries[2].curve = stray;
  EXPECT_EQ(Obj3D_Copy(from), nullptr);
  EXPECT_EQ(last_error(), 510);
  // The grid only refers to its boundary curves, so the test still owns the stray record and must
  // free it.
  free_curve_record(stray);
}

TEST_F(EntityCopyTest, CurvesOnASurfaceAreCopiedInTheirOrderAndTrimTheCopy) {
  Obj3D* from = make_surface(kSurfRuled);
  std::vector<Obj3D*> curves;
  for (int i = 0; i < 3; ++i) {
    Obj3D* c = make_polyline({{0.1 * i, 0, 0}, {0.1 * i, 1, 0}});
    Obj3D_AttachToSurface(c, from);
    Obj3D_Unlink(c);
    curves.insert(curves.begin(), c);  // list order: the last attached first
  }
  Obj3D* copy = Obj3D_Copy(from);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->type & kTypeTrimmed);
  std::vector<Obj3D*> copied;
  for (EntListNode* n = SurfaceOf(copy)->curves; n; n = n->next) copied.push_back(n->entity);
  ASSERT_EQ(copied.size(), 3u);
  // The copy of the first curve leads; the others follow in reverse order.
  const int expected_source[] = {0, 2, 1};
  // Counted in the order they were made, the source list reads 2, 1, 0 and the copied list 2, 0,
  // 1. Code that pairs curves of a surface with those of its copy can't go by position.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(CurveRecord_Compare(CurveOf(copied[i]), CurveOf(curves[expected_source[i]])), 0) << i;
    EXPECT_EQ(CurveOf(copied[i])->carrier, copy);
  }
  EXPECT_EQ(pending_list().tail, copy);  // curve copies are on no list
  EXPECT_EQ(Obj3D_Compare(copy, from), 1);  // a list compared position by position
}

TEST_F(EntityCopyTest, TrimmedSurfaceCopiesItsTrimLines) {
  Obj3D* from = make_surface(kSurfBezierGrid);
  from->type |= kTypeTrimmed;
  SurfaceData* s = SurfaceOf(from);
  s->trim_count = 2;
  // Two trim lines need three starts: the first line takes points 0 and 1, the second 2 to 4, and
  // the last entry is the end. That makes display[4] the last trim point. The array passes to the
  // surface, which frees it.
  s->trim_starts = static_cast<int32_t*>(std::malloc(3 * sizeof(int32_t)));
  s->trim_starts[0] = 0;
  s->trim_starts[1] = 2;
  s->trim_starts[2] = 5;
  Obj3D* copy = Obj3D_Copy(from);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(SurfaceOf(copy)->trim_count, 2);
  EXPECT_EQ(SurfaceOf(copy)->trim_starts[2], 5);
  EXPECT_EQ(SurfaceOf(copy)->display[4].x, 1);
}

TEST_F(EntityCopyTest, ShellsCopyDeepOrShareTheirMembers) {
  Obj3D* shell = Obj3D_CreateShell();
  Obj3D* member = make_surface(kSurfRuled);
  member->colour = 3;
  Obj3D_ShellAddSurface(shell, member, 1);
  Obj3D* deep = Obj3D_Copy(shell);
  ASSERT_NE(deep, nullptr);
  ShellData* d = ShellOf(deep);
  ASSERT_EQ(d->count, 1);
  EXPECT_NE(d->members[0], member);
  // Members are copied with their colour.
  EXPECT_EQ(d->members[0]->colour, 3);
  EXPECT_EQ(d->flags[0], 1);
  EXPECT_EQ(pending_list().tail, deep);  // the member copy left the list
  EXPECT_EQ(Obj3D_Compare(d->members[0], member), 0);

  shell->level = 4;
  // The shallow copy points at the very same member and takes over the level, which Obj3D_Copy
  // would leave at 0.
  Obj3D* shallow = Obj3D_CopyShellShallow(shell);
  ASSERT_NE(shallow, nullptr);
  EXPECT_EQ(ShellOf(shallow)->members[0], member);
  EXPECT_EQ(shallow->level, 4);
  // A shallow copy must not free the shared member: empty it first.
  ShellOf(shallow)->count = 0;
  EXPECT_EQ(Obj3D_Compare(shell, deep), 1);  // shells never compare equal
}

TEST_F(EntityCopyTest, CopyWithAttributesTakesOverColourLevelExtentAndVisibility) {
  Obj3D* from = Obj3D_CreatePoint(1, 1, 1);
  from->colour = 14;
  from->style = 2;
  from->level = 7;
  from->state |= kStateVisible;
  Obj3D* copy = Obj3D_CopyWithAttributes(from);
  EXPECT_EQ(copy->colour, 14);
  EXPECT_EQ(copy->style, 2);
  EXPECT_EQ(copy->level, 7);
  EXPECT_TRUE(copy->state & kStateVisible);
  from->state &= ~kStateVisible;
  Obj3D_CopyAttributes(copy, from);
  EXPECT_TRUE(copy->state & kStateVisible);  // only ever added
  // A plane can't be copied; like a null source, it gives null.
  EXPECT_EQ(Obj3D_Copy(Obj3D_CreatePlane()), nullptr);
  EXPECT_EQ(Obj3D_Copy(nullptr), nullptr);
}

TEST_F(EntityCopyTest, PointsCompareByteForByteChainsNever) {
  // 0.0 and −0.0 are equal as numbers but differ in the sign bit, so a comparison of bytes tells
  // them apart.
  Obj3D* a = Obj3D_CreatePoint(0.0, 1, 1);
  Obj3D* b = Obj3D_CreatePoint(-0.0, 1, 1);
  EXPECT_EQ(Obj3D_Compare(a, b), 1);
  PointOf(b)->point.x = 0.0;
  EXPECT_EQ(Obj3D_Compare(a, b), 0);
  Obj3D* c1 = Obj3D_CreateChain();
  Obj3D* c2 = Obj3D_CreateChain();
  // Even two empty chains compare as different.
  EXPECT_EQ(Obj3D_Compare(c1, c2), 1);
  EXPECT_EQ(Obj3D_Compare(a, c1), 1);
  EXPECT_EQ(Obj3D_Compare(a, nullptr), 1);
}

TEST_F(EntityCopyTest, CopyWithoutMemoryReportsAndLeavesThePartialCopyPending) {
  Obj3D* from = make_surface(kSurfSweep);
  const int before = list_size(pending_list());
  plat::fault::fail_after(plat::fault::Point::allocation, 4);  // the surface and its display lines are made
  EXPECT_EQ(Obj3D_Copy(from), nullptr);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(last_error(), 201);
  // The source was pending already; the unfinished copy adds one. It stays on the list so that the
  // usual clearing at the end of a command can free it with the parts it got.
  EXPECT_EQ(list_size(pending_list()), before + 1);
  EXPECT_EQ(ClearPendingList(), 1);
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
}

// ---- Deletion ----

using EntityDeleteTest = ModelTest;

TEST_F(EntityDeleteTest, DeletingFreesTheIdAndMarksTheModelOnlyForListedEntities) {
  Obj3D* e = Obj3D_CreatePointCommitted(0, 0, 0);
  SetModelChanged(0);
  Obj3D_Delete(e);
  EXPECT_EQ(GetModelChanged(), 1);
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
  SetModelChanged(0);
  Obj3D* loose = Obj3D_CreatePoint(0, 0, 0);
  // Once unlinked, the point is on no list, so deleting it changes nothing in the model and must
  // not set the mark.
  Obj3D_Unlink(loose);
  Obj3D_Delete(loose);
  EXPECT_EQ(GetModelChanged(), 0);
  Obj3D_Delete(nullptr);
  EXPECT_EQ(Obj3D_Unlink(nullptr), 0);
}

// A list naming an entity twice (a closed net's first section repeated) or
// holding a null entry deletes each entity once.
TEST_F(EntityDeleteTest, DeletingAListDeletesEachNamedEntityOnce) {
  Obj3D* a = Obj3D_CreatePoint(0, 0, 0);
  Obj3D* b = Obj3D_CreatePoint(1, 0, 0);
  EntListNode* list = nullptr;
  // The list only refers to its entities, so naming a twice does not raise the live count. The
  // cast gives the null entry the same type as the others, which the braces need.
  for (Obj3D* e : {a, b, static_cast<Obj3D*>(nullptr), a}) ASSERT_EQ(EntList_Prepend(&list, e), 1);
  EXPECT_EQ(Obj3D_LiveIdCount(), 2);
  EntList_DeleteAll(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
}

TEST_F(EntityDeleteTest, DeletingATrimmedSurfaceDeletesItsTrimCurves) {
  Obj3D* surface = make_surface(kSurfSpline);
  surface->type |= kTypeTrimmed;
  SurfaceOf(surface)->trim_starts = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
  Obj3D* c1 = make_polyline({{0, 0, 0}, {1, 1, 0}});
  Obj3D* c2 = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(c2, 0.5, 0.5, 0);
  for (Obj3D* c : {c1, c2}) {
    Obj3D_AttachToSurface(c, surface);
    Obj3D_Unlink(c);
  }
  Obj3D_Delete(c1);
  // Deleting a curve takes it out of its surface's list, so the surface won't delete it again. The
  // trimmed flag stays, as c2 is still there.
  EXPECT_EQ(EntList_Count(SurfaceOf(surface)->curves), 1);
  EXPECT_TRUE(surface->type & kTypeTrimmed);
  // The surface and c2 are left; deleting the surface then frees both.
  EXPECT_EQ(Obj3D_LiveIdCount(), 2);
  Obj3D_Delete(surface);
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
}

TEST_F(EntityDeleteTest, EverySurfaceKindAndShellsAreFreedWithTheirParts) {
  Obj3D* shell = Obj3D_CreateShell();
  for (int kind = kSurfRuled; kind <= kSurfSpline; ++kind) Obj3D_ShellAddSurface(shell, make_surface(kind), 0);
  Obj3D_Commit(shell);
  // The shell and one surface of each of the seven kinds are alive. Committing the shell is enough
  // for ClearModel to reach its members through it.
  EXPECT_EQ(Obj3D_LiveIdCount(), 8);
  ClearModel();
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
  EXPECT_EQ(model_list().head, nullptr);
}

TEST_F(EntityDeleteTest, MeshOfASurfaceIsDeletedThroughItsDeleter) {
  static int deleted = 0;
  // The mesh is an untyped pointer, so the surface can free it only through this hook. Adding the
  // value 5 shows both that the right pointer arrived and that the hook ran once: a second call
  // would give 10.
  set_mesh_deleter([](void* mesh) { deleted += *static_cast<int*>(mesh); });
  int mesh = 5;
  Obj3D* s = Obj3D_CreateSurface();
  s->mesh = &mesh;
  Obj3D_Delete(s);
  EXPECT_EQ(deleted, 5);
  // The hook is global and would otherwise stay in place for later tests.
  set_mesh_deleter(nullptr);
}

TEST_F(EntityDeleteTest, TwinsGoWithTheirEntityExceptTextsAndDimensions) {
  FakeLib2D lib;
  Obj3D* plane = Obj3D_CreatePlane();
  Obj3D_Commit(plane);
  // The fake library is made before the plane, so the plane's detail is a FakeDetail and its
  // objects can be inspected.
  auto* detail = static_cast<FakeDetail*>(PlaneOf(plane)->detail);
  ASSERT_NE(detail, nullptr);
  Obj3D* with_element = Obj3D_CreatePointCommitted(0, 0, 0);
  Obj3D* with_text = Obj3D_CreatePointCommitted(0, 0, 0);
  // Kind 1 is freed with its entity and leaves the detail; kind 5 outlives its entity and stays
  // there.
  FakeObject2D* element = lib.make_twin(with_element, plane, 1);
  FakeObject2D* text = lib.make_twin(with_text, plane, 5);
  Obj3D_Delete(with_element);
  Obj3D_Delete(with_text);
  EXPECT_TRUE(lib.is_freed(element));
  EXPECT_FALSE(detail->objects.count(element));
  EXPECT_TRUE(detail->objects.count(text));
  EXPECT_FALSE(lib.is_freed(text));
}

TEST_F(EntityDeleteTest, DeletingAPlaneDeletesTheEntitiesOfItsDetailOnly) {
  FakeLib2D lib;
  Obj3D* plane = Obj3D_CreatePlane();
  Obj3D* other_plane = Obj3D_CreatePlane();
  Obj3D_Commit(plane);
  Obj3D_Commit(other_plane);
  Obj3D* mine = Obj3D_CreatePointCommitted(0, 0, 0);
  Obj3D* theirs = Obj3D_CreatePointCommitted(0, 0, 0);
  Obj3D* plain = Obj3D_CreatePointCommitted(0, 0, 0);
  lib.make_twin(mine, plane, 1);
  lib.make_twin(theirs, other_plane, 1);
  // The link runs from the plane's detail through its twins to their entities, so mine goes. An
  // entity drawn on another plane and one without a twin must stay, in their old order.
  Obj3D_Delete(plane);
  EXPECT_EQ(lib.deleted_details, 1);
  std::vector<Obj3D*> left;
  for (Obj3D* e = model_list().head; e; e = e->next) left.push_back(e);
  EXPECT_EQ(left, (std::vector<Obj3D*>{other_plane, theirs, plain}));
}

TEST_F(EntityDeleteTest, PendingEntitiesAreDeletedAtTheEndOfACommand) {
  Obj3D_CreatePoint(0, 0, 0);
  Obj3D_CreateSurface();
  Obj3D* kept = Obj3D_CreatePointCommitted(0, 0, 0);
  // The result tells whether anything was pending: 1 for the point and the surface, then 0 for the
  // empty list. Calling DeletePendingEntities on an empty list leaves the committed point alone.
  EXPECT_EQ(ClearPendingList(), 1);
  EXPECT_EQ(ClearPendingList(), 0);
  DeletePendingEntities();
  EXPECT_EQ(model_list().head, kept);
  EXPECT_EQ(Obj3D_LiveIdCount(), 1);
}

}  // namespace
}  // namespace zor::model::test
