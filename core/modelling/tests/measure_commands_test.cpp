// The measuring panel's tables: the values each operation shows.
#include "modelling/measure_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <vector>

#include "base/entry_table.h"
#include "command_fixture.h"
#include "model/picking.h"
#include "modelling/panel_handlers.h"

namespace {

using namespace zor::model;
using zor::model::test::make_polyline;

// The tables shown: message and values (their count by the message).
struct Shown {
  int message;
  std::vector<double> values;
};
std::vector<Shown>& shown_tables() {
  static std::vector<Shown> s;
  return s;
}

int record_table(const char*, int message, ...) {
  const int count = message == 450 ? 3 : message == 453 ? 4 : message == 451 ? 9 : 10;
  va_list args;
  va_start(args, message);
  Shown s{message, {}};
  for (int i = 0; i < count; ++i) s.values.push_back(va_arg(args, double));
  va_end(args);
  shown_tables().push_back(s);
  return 0;
}

class Measure : public modelling_test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    shown_tables().clear();
    ZorRegisterEntry("zor_show_table_from", reinterpret_cast<void*>(&record_table));
  }
};

TEST_F(Measure, LineAngles) {
  struct Case {
    const char* name;
    int view;  // the lines are picked at their middles in it
    Point3d a0, a1, b0, b1;
    double space, xz, yz;
  } cases[] = {
      {"lines along z", 1, {10, 10, 0}, {10, 10, 50}, {50, 50, 0}, {50, 50, 70}, 0, 0, 0},
      {"45 degrees in XY", 0, {20, 100, 0}, {60, 100, 0}, {20, 150, 0}, {60, 190, 0}, 45, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_tables().clear();
    SetView(c.view);
    gks_set_window(0, 200, 0, 200);
    shown(Obj3D_CreateLine(&c.a0.x, &c.a1.x));
    shown(Obj3D_CreateLine(&c.b0.x, &c.b1.x));
    // The view's second coordinate: y in XY, z in XZ.
    auto up = [&](const Point3d& p, const Point3d& q) { return c.view == 0 ? (p.y + q.y) / 2 : (p.z + q.z) / 2; };
    click((c.a0.x + c.a1.x) / 2, up(c.a0, c.a1)), input(1);
    click((c.b0.x + c.b1.x) / 2, up(c.b0, c.b1)), input(1);
    EXPECT_EQ(M3D_Measure(5), 0);
    ASSERT_EQ(shown_tables().size(), 1u);
    const std::vector<double>& v = shown_tables()[0].values;
    EXPECT_EQ(shown_tables()[0].message, 453);
    EXPECT_NEAR(v[0], c.space, 1e-9);
    EXPECT_NEAR(v[2], c.xz, 1e-9);
    EXPECT_NEAR(v[3], c.yz, 1e-9);
    Undo_Clear();
    ClearModel();
  }
}

// Two clicked points: the distance, the offset and both points.
TEST_F(Measure, TwoPoints) {
  click(20, 30), click(50, 70);
  EXPECT_EQ(M3D_Measure(7), 0);
  ASSERT_EQ(shown_tables().size(), 1u);
  EXPECT_EQ(shown_tables()[0].message, 467);
  EXPECT_EQ(shown_tables()[0].values, (std::vector<double>{50, 30, 40, 0, 20, 30, 0, 50, 70, 0}));
  EXPECT_EQ(of_type(pending_list(), kTypePoint).size(), 0u) << "the markers go with the table";
}

// The extent of an empty model shows nothing; of a polyline, its box.
TEST_F(Measure, ModelExtent) {
  EXPECT_EQ(MeasureModelExtent(), 0);
  EXPECT_TRUE(shown_tables().empty());
  shown(make_polyline({{10, 20, 1}, {40, 60, 3}}));
  EXPECT_EQ(MeasureModelExtent(), 0);
  ASSERT_EQ(shown_tables().size(), 1u);
  const std::vector<double>& v = shown_tables()[0].values;
  EXPECT_EQ(v[0], 10);
  EXPECT_EQ(v[4], 60);
  EXPECT_EQ(v[6], 30);
  EXPECT_EQ(v[8], 2);
}

// The object pick dialog's answer for the next pick: an entity, or a
// cancelled dialog when null.
Obj3D*& dialog_pick() {
  static Obj3D* e = nullptr;
  return e;
}
int answer_pick_dialog(int, PickResult* result) {
  if (!dialog_pick()) return -1;
  result->entity = dialog_pick();
  return 1;
}

// A clicked point and an entity from the pick dialog: the distance to the
// entity's nearest point, the offset, the point and the foot; a point
// chain has no foot of its own and measures to the origin.
TEST_F(Measure, PointToEntity) {
  ZorRegisterEntry("PickEntityWithDialog", reinterpret_cast<void*>(&answer_pick_dialog));
  struct Case {
    const char* name;
    Obj3D* (*make)();
    std::vector<double> table;  // empty: no table
  } cases[] = {
      {"a polyline", [] { return make_polyline({{10, 10, 0}, {60, 10, 0}}); },
       {20, 0, -20, 0, 30, 30, 0, 30, 10, 0}},
      {"a point chain", [] { return Obj3D_CreateChain(); }, {std::sqrt(1800.0), -30, -30, 0, 30, 30, 0, 0, 0, 0}},
      {"the dialog cancelled", [] { return static_cast<Obj3D*>(nullptr); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown_tables().clear();
    Obj3D* e = c.make();
    if (e) shown(e);
    dialog_pick() = e;
    click(30, 30);
    EXPECT_EQ(M3D_Measure(4), 0);
    if (c.table.empty()) {
      EXPECT_TRUE(shown_tables().empty());
      continue;
    }
    ASSERT_EQ(shown_tables().size(), 1u);
    EXPECT_EQ(shown_tables()[0].message, 452);
    ASSERT_EQ(shown_tables()[0].values.size(), c.table.size());
    for (size_t i = 0; i < c.table.size(); ++i) EXPECT_NEAR(shown_tables()[0].values[i], c.table[i], 1e-9) << i;
    EXPECT_EQ(of_type(pending_list(), kTypePoint).size(), 0u) << "the markers go with the table";
  }
  ZorRegisterEntry("PickEntityWithDialog", nullptr);
}

// The entity enquiry belongs to the shell: the panel hands it on and
// gives back its result.
TEST_F(Measure, EntityEnquiryIsHandedOn) {
  static int calls = 0;
  ZorRegisterEntry("EntityEnquiryCommand", reinterpret_cast<void*>(+[]() { return ++calls, 0; }));
  EXPECT_EQ(M3D_Measure(2), 0);
  EXPECT_EQ(calls, 1);
  ZorRegisterEntry("EntityEnquiryCommand", nullptr);
}

}  // namespace
