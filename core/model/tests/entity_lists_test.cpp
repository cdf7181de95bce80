// Records, lists, ids, attribute categories, state bits and exports.
#include <vector>

#include "model_fixture.h"
#include "platform/fault_injection.h"

namespace zor::model::test {
namespace {

using EntityListsTest = ModelTest;

// Freed ids form a stack: 5, 9, 7 go in and 7, 9, 5 come out. Only when it is empty does the
// counter continue, here at 11.
TEST_F(EntityListsTest, FreedIdsComeBackLastFreedFirstThenTheCounterGoesOn) {
  for (int i = 0; i < 10; ++i) Obj3D_NewId();
  ASSERT_EQ(Obj3D_FreeId(5), 1);
  ASSERT_EQ(Obj3D_FreeId(9), 1);
  ASSERT_EQ(Obj3D_FreeId(7), 1);
  EXPECT_EQ(Obj3D_LiveIdCount(), 7);
  EXPECT_EQ(Obj3D_NewId(), 7);
  EXPECT_EQ(Obj3D_NewId(), 9);
  EXPECT_EQ(Obj3D_NewId(), 5);
  EXPECT_EQ(Obj3D_NewId(), 11);
  EXPECT_EQ(Obj3D_LiveIdCount(), 11);
}

TEST_F(EntityListsTest, IdBlocksHold128IdsAndAreFreedWhenEmptied) {
  for (int i = 0; i < 129; ++i) Obj3D_NewId();
  for (int id = 1; id <= 129; ++id) ASSERT_EQ(Obj3D_FreeId(id), 1);
  // The first 128 freed ids fill one block and the 129th opens a second, where the fill index is
  // 1.
  EXPECT_EQ(IdPool_BlockCount(), 2);
  EXPECT_EQ(id_pool_fill_index(), 1);
  // Taking ids back runs from 129 down to 1, crossing from the second block into the first after
  // one step.
  for (int i = 0; i < 129; ++i) EXPECT_EQ(Obj3D_NewId(), 129 - i);
  EXPECT_EQ(IdPool_BlockCount(), 0);
  // With no block left the index stands at 128, the same as for a full block, and the counter goes
  // on at 130.
  EXPECT_EQ(id_pool_fill_index(), 128);
  EXPECT_EQ(Obj3D_NewId(), 130);
}

// Storing the first freed id needs a new block. When that fails, FreeId returns 0 and id 1 is
// never handed out again; the gap is harmless, and the counter simply gives 2.
TEST_F(EntityListsTest, AFreedIdWithoutMemoryForABlockIsLost) {
  Obj3D_NewId();
  plat::fault::fail_after(plat::fault::Point::allocation, 0);
  EXPECT_EQ(Obj3D_FreeId(1), 0);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  EXPECT_EQ(Obj3D_NewId(), 2);
}

TEST_F(EntityListsTest, IdsOfDeletedEntitiesAreReused) {
  Obj3D* a = Obj3D_CreatePoint(0, 0, 0);
  Obj3D* b = Obj3D_CreatePoint(1, 0, 0);
  ASSERT_EQ(a->id, 1);
  ASSERT_EQ(b->id, 2);
  // Deleting gives id 1 back to the pool, so the next point gets it. Id 2 is still in use, which
  // is why the one after gets 3.
  Obj3D_Delete(a);
  EXPECT_EQ(Obj3D_CreatePoint(2, 0, 0)->id, 1);
  EXPECT_EQ(Obj3D_CreatePoint(3, 0, 0)->id, 3);
}

TEST_F(EntityListsTest, AppendAndRemoveKeepHeadTailAndLinks) {
  // The list only links records and does not own them, so they can live on the stack.
  Obj3D a{}, b{}, c{}, stranger{};
  EntityList list;
  EntityList_Append(&list.head, &list.tail, nullptr);
  EXPECT_EQ(list.head, nullptr);
  for (Obj3D* e : {&a, &b, &c}) EntityList_Append(&list.head, &list.tail, e);
  EXPECT_EQ(list.head, &a);
  EXPECT_EQ(list.tail, &c);
  EXPECT_EQ(b.prev, &a);
  EXPECT_EQ(b.next, &c);
  // The stranger's links are both null, like those of a sole member, so its own fields cannot tell
  // that it is not on the list. Null is returned and the list stays as it was.
  EXPECT_EQ(EntityList_Remove(&list.head, &list.tail, &stranger), nullptr);
  // Removes the tail, then the head, then the sole member, so each way of updating the two ends is
  // covered.
  EXPECT_EQ(EntityList_Remove(&list.head, &list.tail, &c), &c);
  EXPECT_EQ(list.tail, &b);
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(EntityList_Remove(&list.head, &list.tail, &a), &a);
  EXPECT_EQ(list.head, &b);
  EXPECT_EQ(b.prev, nullptr);
  EXPECT_EQ(EntityList_Remove(&list.head, &list.tail, &b), &b);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
}

TEST_F(EntityListsTest, FindByIdWalksFromTheGivenRecord) {
  Obj3D* a = Obj3D_CreatePoint(0, 0, 0);
  Obj3D* b = Obj3D_CreatePoint(0, 0, 0);
  EXPECT_EQ(EntityList_FindById(pending_list().head, b->id), b);
  // The search only goes forward, so starting at b it cannot reach a, which was made earlier.
  EXPECT_EQ(EntityList_FindById(b, a->id), nullptr);
  // The same search works on curve records, matching their number where entities are matched by
  // id.
  CurveRecord r1{}, r2{};
  r1.number = 4;
  r2.number = 9;
  r1.next = &r2;
  EXPECT_EQ(EntityList_FindById(&r1, 9), &r2);
}

TEST_F(EntityListsTest, NewEntitiesArePendingAndCommitGivesTheWorkingLevel) {
  SetWorkingLevel(5);
  Obj3D* e = Obj3D_CreatePoint(1, 2, 3);
  EXPECT_EQ(e->state, kStateNew);
  // Level 0 marks an entity that has no level yet; commit replaces it with the working level.
  EXPECT_EQ(e->level, 0);
  EXPECT_EQ(pending_list().head, e);
  EXPECT_EQ(GetModelChanged(), 0);
  Obj3D_Commit(e);
  EXPECT_EQ(e->level, 5);
  EXPECT_EQ(model_list().head, e);
  EXPECT_EQ(pending_list().head, nullptr);
  EXPECT_EQ(GetModelChanged(), 1);

  Obj3D* kept = Obj3D_CreatePoint(0, 0, 0);
  // A level set before the commit is kept: it stays 3 although the working level is 5.
  kept->level = 3;
  Obj3D_Commit(kept);
  EXPECT_EQ(kept->level, 3);
}

// Commit moves an entity from the pending list to the model, so one that was unlinked first ends
// up on neither.
TEST_F(EntityListsTest, CommitOfAnEntityOnNoListDoesNotAppendIt) {
  Obj3D* e = Obj3D_CreatePoint(0, 0, 0);
  Obj3D_Unlink(e);
  Obj3D_Commit(e);
  EXPECT_EQ(model_list().head, nullptr);
  // No list holds the entity, so the test has to delete it itself.
  Obj3D_Delete(e);
}

TEST_F(EntityListsTest, ForEachEntityVisitsModelThenPendingAndStops) {
  Obj3D* m = Obj3D_CreatePointCommitted(0, 0, 0);
  Obj3D* p = Obj3D_CreatePoint(0, 0, 0);
  struct Seen {
    std::vector<std::pair<Obj3D*, int>> calls;
    // -1 matches no index, so the first walk runs to its end.
    int stop_at = -1;
  } seen;
  // The lambda captures nothing, so it can serve as a plain callback; its state comes in through
  // arg. Returning 0 ends the walk, which then returns 0 too. list_no is 0 for the model and 1 for
  // pending entities.
  auto visit = [](Obj3D* e, void* arg, int index, int list_no) {
    auto* s = static_cast<Seen*>(arg);
    s->calls.emplace_back(e, list_no);
    return index == s->stop_at ? 0 : 1;
  };
  EXPECT_EQ(ForEachEntity(visit, &seen, 0), 1);
  ASSERT_EQ(seen.calls.size(), 2u);
  EXPECT_EQ(seen.calls[0], std::make_pair(m, 0));
  EXPECT_EQ(seen.calls[1], std::make_pair(p, 1));
  seen.calls.clear();
  seen.stop_at = 0;
  EXPECT_EQ(ForEachEntity(visit, &seen, 12), 0);
  EXPECT_EQ(seen.calls.size(), 1u);
}

TEST_F(EntityListsTest, CategoriesColourNewEntitiesAndSurfacesCycle) {
  EXPECT_EQ(Obj3D_CreatePoint(0, 0, 0)->colour, 8);
  double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  EXPECT_EQ(Obj3D_CreateLine(a, b)->colour, 6);
  EXPECT_EQ(Obj3D_CreatePolyline(3)->colour, 10);
  EXPECT_EQ(Obj3D_CreateChain()->colour, 10);
  std::vector<int> colours;
  for (int i = 0; i < 13; ++i) {
    // Peeking must not advance the cycle, hence the second call. Surfaces and shells draw from the
    // same cycle of 12 colours, so the 13th entity gets 0 again.
    int peek = PeekSurfaceColor();
    EXPECT_EQ(PeekSurfaceColor(), peek);
    Obj3D* s = i % 2 ? Obj3D_CreateShell() : Obj3D_CreateSurface();
    EXPECT_EQ(s->colour, peek);
    EXPECT_EQ(GetLastSurfaceColor(), peek);
    colours.push_back(s->colour);
  }
  EXPECT_EQ(colours, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}));
}

TEST_F(EntityListsTest, SetTypeTakesTheCategoryStyle) {
  // Style and colour are copied when the entity gets its type, so they must be set before the line
  // is made.
  SetCategoryStyle(kCatLine, 2);
  SetCategoryColorSetting(kCatLine, 3);
  double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  EXPECT_EQ(line->style, 2);
  EXPECT_EQ(line->colour, 3);
  EXPECT_EQ(Obj3D_CreatePlane()->style, 0);
}

TEST_F(EntityListsTest, ColourSettingsComeFromAndGoToTheParameterStore) {
  param_set_int("Sys/Main/PntColor", 2);
  param_set_int("Sys/Main/SrfColor", 40);  // out of range: kept at 12
  // Values in the store take effect only when they are read here. In the other direction, a
  // changed setting reaches the store only through WriteAttributeSettings.
  ReadAttributeSettings();
  EXPECT_EQ(GetCategoryColorSetting(kCatPoint), 2);
  EXPECT_EQ(GetCategoryColorSetting(kCatSurface), 12);
  EXPECT_EQ(Obj3D_CreatePoint(0, 0, 0)->colour, 2);
  SetCategoryColorSetting(kCatPolyline, 12);
  WriteAttributeSettings();
  int v = 0;
  ASSERT_EQ(param_get_int("Sys/Main/PlgColor", &v), 1);
  EXPECT_EQ(v, 12);
}

// A 2D library that records the visibility it is given.
struct Fake2D {
  // Static because the callback is a plain function without a context argument. The records
  // outlive a test, so they must be cleared before use.
  static inline std::vector<std::pair<void*, int>> visibility;
  static void set_property(void* object, int property, int value) {
    if (property == 2) visibility.emplace_back(object, value);
  }
};

TEST_F(EntityListsTest, FlagsSetClearToggleAndMirrorVisibilityOnTheTwin) {
  Lib2DEntries lib;
  lib.set_property = Fake2D::set_property;
  set_lib2d_entries(lib);
  Fake2D::visibility.clear();
  int twin_object = 0;
  Obj3D* e = Obj3D_CreatePoint(0, 0, 0);
  // The type bit and the pointer go together. Both are taken back at the end, as the twin is only
  // a local int and must not be treated as a 2D object at teardown.
  e->type |= kTypeHasTwin;
  e->twin = &twin_object;
  Obj3D_SetFlags(e, kStateVisible | kStateSelected);
  EXPECT_EQ(e->state, kStateNew | kStateVisible | kStateSelected);
  // With kStateClearBits the same call clears the named bits instead of setting them.
  Obj3D_SetFlags(e, kStateClearBits | kStateVisible);
  EXPECT_EQ(e->state, kStateNew | kStateSelected);
  Obj3D_SetFlags(e, kStateSelected);
  Obj3D_ToggleFlags(e, kStateVisible | kStateHighlighted);
  EXPECT_EQ(Obj3D_GetFlags(e), kStateNew | kStateSelected | kStateVisible | kStateHighlighted);
  // Only changes of the visible bit reach the twin: set gives 1, clear gives 0, the toggle gives
  // 1. Setting the selected bit in between adds no record.
  EXPECT_EQ(Fake2D::visibility,
            (std::vector<std::pair<void*, int>>{{&twin_object, 1}, {&twin_object, 0}, {&twin_object, 1}}));
  EXPECT_EQ(Obj3D_GetFlags(nullptr), 0u);
  e->type &= ~kTypeHasTwin;
  e->twin = nullptr;
}

TEST_F(EntityListsTest, FlagsForAllTouchOnlyMatchingTypesOnLevelsThatAreOn) {
  Obj3D* on = Obj3D_CreatePointCommitted(0, 0, 0);
  Obj3D* off = Obj3D_CreatePoint(0, 0, 0);
  // Level 4 is off here, so the second point is skipped although its type matches.
  off->level = 4;
  Obj3D_Commit(off);
  Obj3D* chain = Obj3D_CreateChain();  // pending, level 0 (on)
  Obj3D_SetFlagsAll(kTypePoint, kStateSelected);
  EXPECT_TRUE(on->state & kStateSelected);
  EXPECT_FALSE(off->state & kStateSelected);
  EXPECT_FALSE(chain->state & kStateSelected);
  // Toggling works per entity: the selected point loses the bit while the chain, not selected
  // before, gains it.
  Obj3D_ToggleFlagsAll(kMaskDrawable, kStateSelected);
  EXPECT_FALSE(on->state & kStateSelected);
  EXPECT_TRUE(chain->state & kStateSelected);
  Obj3D_SetFlags(on, kStateVisible);
  EXPECT_EQ(Obj3D_IsShown(on), 1);
  Obj3D_SetFlags(off, kStateVisible);
  // The visible bit alone is not enough; the level must be on as well.
  EXPECT_EQ(Obj3D_IsShown(off), 0);
}

TEST_F(EntityListsTest, ExportsWalkCurvesAndPointsOfTheModelOnly) {
  Obj3D* s = Obj3D_CreateSurface();
  Obj3D_Commit(s);
  // A surface is not exported, so a model holding nothing else has no first entity.
  EXPECT_EQ(Obj3D_GetFirst(), nullptr);
  Obj3D* p = Obj3D_CreatePointCommitted(1, 2, 3);
  Obj3D* poly = make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  Obj3D_Commit(poly);
  Obj3D_Commit(Obj3D_CreatePlane());
  Obj3D* chain = Obj3D_CreateChain();
  Obj3D_ChainAddPoint(chain, 4, 5, 6);
  Obj3D_ChainAddPoint(chain, 7, 8, 9);
  Obj3D_Commit(chain);
  Obj3D_CreatePoint(0, 0, 0);  // pending: never visited

  std::vector<Obj3D*> seen;
  for (Obj3D* e = Obj3D_GetFirst(); e; e = Obj3D_GetNext(e)) seen.push_back(e);
  // The walk passes over the surface at the front and the plane between polyline and chain, and
  // keeps the model's order.
  EXPECT_EQ(seen, (std::vector<Obj3D*>{p, poly, chain}));
  EXPECT_EQ(Obj3D_GetNext(nullptr), nullptr);

  int kind, count, colour, level, visible;
  ASSERT_EQ(Obj3D_GetInfo(chain, &kind, &count, &colour, &level, &visible), 1);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(level, 1);
  ASSERT_EQ(Obj3D_GetInfo(p, &kind, &count, &colour, &level, &visible), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(colour, 8);
  // A refused entity still has kind written: it becomes 0 and does not keep the 1 from the call
  // before.
  EXPECT_EQ(Obj3D_GetInfo(s, &kind, &count, &colour, &level, &visible), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(Obj3D_GetInfo(nullptr, &kind, &count, &colour, &level, &visible), 0);

  // GetData writes three doubles per point without being told the buffer size, so the array must
  // hold 3 × count, here 6 for the chain.
  double points[6];
  ASSERT_EQ(Obj3D_GetData(chain, points), 1);
  EXPECT_EQ(std::vector<double>(points, points + 6), (std::vector<double>{4, 5, 6, 7, 8, 9}));
  ASSERT_EQ(Obj3D_GetData(p, points), 1);
  EXPECT_EQ(points[2], 3);
  EXPECT_EQ(Obj3D_GetData(s, points), 0);
  EXPECT_EQ(Obj3D_GetData(nullptr, points), 0);
}

TEST_F(EntityListsTest, InfoKindsOfLinesAndSplines) {
  double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  Obj3D* spline = make_polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  // Four points make a spline of one span (3 × 1 + 1). Neither entity is committed, so the info
  // does not depend on being in the model.
  spline->type = kTypeSpline;
  int kind, count, colour, level, visible;
  Obj3D_GetInfo(line, &kind, &count, &colour, &level, &visible);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(count, 2);
  Obj3D_GetInfo(spline, &kind, &count, &colour, &level, &visible);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(count, 4);
}

TEST_F(EntityListsTest, SectionPrefixIsTrimmedAndEndsWithOneSlash) {
  // Trailing blanks and tabs are cut and a slash is added, so the key lands under
  // Sys/Main/PntColor. A section that already ends in a slash gets no second one.
  ASSERT_EQ(ZprmSetSection("Sys/Main  \t"), 1);
  ASSERT_EQ(ZprmSetInt("PntColor", 3), 1);
  int v = 0;
  EXPECT_EQ(param_get_int("Sys/Main/PntColor", &v), 1);
  EXPECT_EQ(v, 3);
  ZprmSetSection("Sys/Shade/");
  ZprmSetDouble("Accur", 0.25);
  EXPECT_EQ(GetShadeAccuracy(), 0.25);
  ZprmSetSection("");
  double d = 0;
  EXPECT_EQ(ZprmGetDouble("Sys/Shade/Accur", &d), 1);
  EXPECT_EQ(d, 0.25);
  // A name of 1024 characters is too long both as a section and as a key; the calls return 0.
  const std::string long_name(1024, 'a');
  EXPECT_EQ(ZprmSetSection(long_name.c_str()), 0);
  EXPECT_EQ(ZprmSetInt(long_name.c_str(), 1), 0);
  EXPECT_EQ(ZprmGetInt(long_name.c_str(), &v), 0);
}

TEST_F(EntityListsTest, ShadeSettingsStartWithTheirDefaults) {
  EXPECT_EQ(GetShadeAccuracy(), 0.1);
  EXPECT_EQ(GetShadeParamBlock()[0], 10.0f);
  EXPECT_EQ(IsShadingOn(), 0);
  SetShadingOn(1);
  EXPECT_EQ(IsShadingOn(), 1);
  SetShadingOn(0);
}

}  // namespace
}  // namespace zor::model::test
