// The operations of the lines panel and the repetition rules of the
// modelling panel handlers, driven through the UI driver.
#include "modelling/line_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/entry_table.h"
#include "command_fixture.h"
#include "model/curve_eval.h"
#include "model/undo.h"
#include "modelling/panel_handlers.h"
#include "platform/fault_injection.h"

namespace {

using modelling_test::CommandTest;
using zor::model::model_list;
using zor::model::pending_list;

class LineCommands : public CommandTest {};

Point3d first(Obj3D* e) { return CurveOf(e)->points[0]; }
Point3d last(Obj3D* e) { return CurveOf(e)->points[CurveOf(e)->count - 1]; }

// Command 2306: lines are committed when the input ends, one undo step each;
// points stay markers on the pending list; take-back removes the pair's line
// first, then its point.
TEST_F(LineCommands, LinesThroughPointPairs) {
  struct Case {
    const char* name;
    std::function<void()> answers;
    int lines, steps, pending_points;
  } cases[] = {
      {"four points", [] { click(10, 10), click(50, 10), click(10, 90), click(50, 90), input(-1); }, 2, 2, 4},
      {"three points", [] { click(10, 10), click(50, 10), click(10, 90), input(-1); }, 1, 1, 3},
      {"take back after a pair", [] { click(10, 10), click(50, 10), input(-5), input(-1); }, 0, 0, 1},
      {"take back with nothing", [] { input(-5), input(0); }, 0, 0, 0},
      {"take back then a new pair", [] { click(10, 10), click(50, 10), input(-5), click(60, 30), input(0); }, 1, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zor::model::test::reset_model();
    c.answers();
    EXPECT_EQ(M3D_Lines(1), 0);
    EXPECT_EQ(of_type(model_list(), kTypeLine).size(), static_cast<size_t>(c.lines));
    EXPECT_EQ(Undo_Current(), c.steps);
    EXPECT_EQ(of_type(pending_list(), kTypePoint).size(), static_cast<size_t>(c.pending_points));
    EXPECT_TRUE(of_type(pending_list(), kTypeLine).empty());
  }
}

TEST_F(LineCommands, PairLinesRunBetweenTheirPointsAndUndoOneAtATime) {
  click(10, 10), click(50, 10), click(10, 90), click(50, 90), input(-1);
  LinesThroughPointPairs();
  auto lines = of_type(model_list(), kTypeLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(first(lines[0]).x, 10);
  EXPECT_DOUBLE_EQ(first(lines[0]).y, 10);
  EXPECT_DOUBLE_EQ(last(lines[0]).x, 50);
  EXPECT_DOUBLE_EQ(first(lines[1]).y, 90);
  Undo_Undo();
  EXPECT_EQ(of_type(model_list(), kTypeLine).size(), 1u);
  Undo_Undo();
  EXPECT_TRUE(of_type(model_list(), kTypeLine).empty());
  // The markers go with the command's other pending entities.
  DeletePendingEntities();
  EXPECT_EQ(zor::model::test::list_size(pending_list()), 0);
}

// Memory running out at any allocation of the input ends it cleanly:
// whatever was committed is a complete line in an undo step of its own.
TEST_F(LineCommands, NoMemoryEndsTheInputCleanly) {
  bool saw_no_memory = false;
  for (long k = 0; k < 40; ++k) {
    zor::model::test::reset_model();
    plat::ui::reset();
    zor::model::clear_errors();
    click(10, 10), click(50, 10), click(10, 90), click(50, 90), input(-1);
    plat::fault::fail_after(plat::fault::Point::allocation, k, plat::fault::Repeat::always);
    EXPECT_EQ(LinesThroughPointPairs(), 0);
    plat::fault::stop(plat::fault::Point::allocation);
    saw_no_memory |= zor::model::last_error() == 201;
    const auto lines = of_type(model_list(), kTypeLine);
    EXPECT_LE(lines.size(), 2u) << k;
    EXPECT_GE(Undo_Current(), static_cast<int>(lines.size())) << k;
    for (Obj3D* line : lines) EXPECT_EQ(CurveOf(line)->count, 2) << k;
  }
  EXPECT_TRUE(saw_no_memory);
  plat::ui::reset();
}

// Command 2307: a point within the tolerance of the last is ignored, take
// back drops the last point, the right button commits and starts the next
// polyline, Esc discards it and ends.
TEST_F(LineCommands, PolylineThroughPoints) {
  click(10, 10), click(10, 10), click(40, 10), click(40, 60), input(-5), input(0);
  click(100, 100), click(120, 100), input(-1);
  EXPECT_EQ(M3D_Lines(2), 0);
  auto polys = of_type(model_list(), kTypePolyline);
  ASSERT_EQ(polys.size(), 1u);
  ASSERT_EQ(CurveOf(polys[0])->count, 2);
  EXPECT_DOUBLE_EQ(last(polys[0]).x, 40);
  EXPECT_DOUBLE_EQ(last(polys[0]).y, 10);
  EXPECT_EQ(Undo_Current(), 1);
}

// Table handlers: lines and curves (as arcs and circles) go on for any
// non-zero result; measurement and the object family only while it equals 1; the
// shell and mill-boundary handlers refuse an argument out of range.
TEST_F(LineCommands, RepetitionRules) {
  static std::vector<int> results;
  static int calls = 0;
  auto next = +[]() {
    const int r = results[calls];
    ++calls;
    return r;
  };
  // Operations that take their row's argument.
  auto next_of = +[](int) { return results[calls++]; };
  struct Case {
    int (*handler)(int);
    int arg;
    const char* entry;
    std::vector<int> results;
    int calls;
    bool takes_argument = false;
  } cases[] = {
      {M3D_Measure, 6, "MeasureVolumeToPlane", {1, 1, 2, 1}, 3},
      {M3D_Measure, 6, "MeasureVolumeToPlane", {-1, 1}, 1},
      {M3D_GeomObj, 1, "GeomObj_TranslationSurfaces", {1, 2, 1}, 2},
      {M3D_Curves, 6, "WrapCurvesOnSurface", {-1, 2, 1, 0, 1}, 4},
      {M3D_MezUtil, 1, "MeasurePointTable", {1, 1}, 1},
      {M3D_MillBnd, 4, "SlopeBoundary", {1, 1}, 1},
      {M3D_Curves, 7, "DevelopCurve", {1, 0}, 2},
      {M3D_Shell, 11, "TrimByCurveCommand", {-1, 1, 0, 1}, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    results = c.results;
    calls = 0;
    // The real operation (where one is registered) comes back afterwards.
    void* const real = zor::shell::find_entry(c.entry);
    ZorRegisterEntry(c.entry, c.takes_argument ? reinterpret_cast<void*>(next_of) : reinterpret_cast<void*>(next));
    EXPECT_EQ(c.handler(c.arg), c.results[c.calls - 1]);
    EXPECT_EQ(calls, c.calls);
    ZorRegisterEntry(c.entry, real);
  }
  // Operations that take an argument get the one of their row.
  static int got = -1;
  ZorRegisterEntry("TrimByCurveCommand", reinterpret_cast<void*>(+[](int variant) { return got = variant, 0; }));
  M3D_Shell(11);
  EXPECT_EQ(got, 0);
  M3D_Shell(1);
  EXPECT_EQ(got, 1);
  ZorRegisterEntry("TrimByCurveCommand", nullptr);

  zor::model::clear_errors();
  for (auto [handler, arg] : {std::pair<int (*)(int), int>{M3D_Shell, 12}, {M3D_Shell, 0}, {M3D_MillBnd, 8}}) {
    zor::model::clear_errors();
    EXPECT_EQ(handler(arg), 0);
    EXPECT_EQ(zor::model::last_error(), 703);
    EXPECT_EQ(zor::model::error_count(), 1);
  }
  // Table handlers return without work outside their tables.
  EXPECT_EQ(M3D_Lines(10), 0);
  EXPECT_EQ(M3D_Curves(0), 0);
  EXPECT_TRUE(plat::ui::shown().empty() || !plat::ui::was_shown("996"));
}

// A panel item whose operation is not in the entry table says so by name
// (error 996) instead of doing nothing.
TEST_F(LineCommands, OperationsMissingFromTheEntryTableSayTheyAreNotAvailable) {
  void* const real = zor::shell::find_entry("SlopeBoundary");
  ZorRegisterEntry("SlopeBoundary", nullptr);
  EXPECT_EQ(M3D_MillBnd(4), 0);
  ZorRegisterEntry("SlopeBoundary", real);
  EXPECT_TRUE(plat::ui::was_shown("SlopeBoundary")) << "error 996 names the operation";
}

TEST_F(LineCommands, ParallelLineAtDistanceOffersTheMinusSideFirst) {
  const double a[3] = {20, 100, 0}, b[3] = {180, 100, 0};
  Obj3D* line = Obj3D_CreateLine(a, b);
  Obj3D_Commit(line);
  zor_display_entity(line);
  click(100, 100), input(1);  // pick, accept
  plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, "5"}}, 1});
  input(0), input(1);  // the minus side is refused, the plus side taken
  input(-1);           // the next run ends at the pick
  EXPECT_EQ(M3D_Lines(6), 0);
  auto lines = of_type(model_list(), kTypeLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(first(lines[1]).y, 105);
  EXPECT_DOUBLE_EQ(last(lines[1]).x, 180);
  EXPECT_DOUBLE_EQ(zor::modelling::line_settings().parallel_distance, 5);
  EXPECT_TRUE(of_type(pending_list(), kTypeLine).empty()) << "the refused candidate is freed";
}

}  // namespace

namespace {

// Distance 0, and a line along the work view's normal (no side to offset
// to): both candidates lie on the picked line, and the one taken is a copy
// of it.
TEST_F(LineCommands, ParallelLinesWithoutASideCoincideWithThePickedLine) {
  // The line along y is seen in the XY view while the work view is XZ.
  const struct {
    const char* name;
    Point3d a, b;
    const char* distance;
    int work_view;
  } cases[] = {
      {"distance 0", {20, 100, 0}, {180, 100, 0}, "0", 0},
      {"along the work view's normal", {100, 20, 0}, {100, 180, 0}, "5", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetWorkView(c.work_view);
    Undo_Free();
    ClearModel();
    Obj3D* line = Obj3D_CreateLine(&c.a.x, &c.b.x);
    Obj3D_Commit(line);
    zor_display_entity(line);
    click(100, 100), input(1);
    plat::ui::push_dialog({"EDITSTR_BOX", {{1003, plat::ui::FieldValue::Kind::Text, c.distance}}, 1});
    input(1), input(-1);
    EXPECT_EQ(M3D_Lines(6), 0);
    auto lines = of_type(model_list(), kTypeLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(first(lines[1]).x, c.a.x);
    EXPECT_DOUBLE_EQ(first(lines[1]).y, c.a.y);
    EXPECT_DOUBLE_EQ(first(lines[1]).z, c.a.z);
    EXPECT_DOUBLE_EQ(last(lines[1]).x, c.b.x);
    EXPECT_DOUBLE_EQ(last(lines[1]).y, c.b.y);
    EXPECT_DOUBLE_EQ(last(lines[1]).z, c.b.z);
    EXPECT_EQ(plat::ui::pending(), 0u);
  }
  SetWorkView(0);
}

}  // namespace
