// The properties of one object from its pop-up menu: what the dialog gives
// is stored, a cancelled dialog changes nothing, and a contour's two values
// go to their fields in the order of the form.
#include <string>

#include "lib2d/create2d.h"
#include "lib2d/measure_commands2d.h"
#include "lib2d/property_dialogs2d.h"
#include "drafting_fixture.h"

namespace {

using FV = plat::ui::FieldValue;

class ObjectProperties : public DraftingTest {
 protected:
  void SetUp() override {
    DraftingTest::SetUp();
    reset_property_dialogs2d();
  }
  static FV text(int id, const std::string& t) { return {id, FV::Kind::Text, t}; }
  static FV select(int id, int row) { return {id, FV::Kind::Select, "", row}; }
};

TEST_F(ObjectProperties, ElementTakesColourAndLevelAndKeepsThemOnCancel) {
  Element2D* e = line(0, 0, 10, 0);
  ObjectRef2D ref{kKindElement, e, nullptr, 0, 0, 0, 0};
  plat::ui::push_dialog({"EPROPERTY1", {select(3253, 2), select(3265, 5)}, 1});
  EditObjectProperties2D(&ref);
  EXPECT_EQ(e->level, 3);
  EXPECT_EQ(e->colour, 5);
  plat::ui::push_dialog({"EPROPERTY1", {select(3253, 0), select(3265, 1)}, 2});
  EditObjectProperties2D(&ref);
  EXPECT_EQ(e->level, 3);
  EXPECT_EQ(e->colour, 5);
  EXPECT_TRUE(plat::ui::errors().empty());
}

TEST_F(ObjectProperties, ContourValuesGoToTheirFields) {
  Contour2D* c = new_contour();
  c->level = 1;
  add_contour_element(c, line(0, 0, 10, 0));
  c->height = -3, c->second = 4;
  ObjectRef2D ref{kKindContour, c, nullptr, 0, 0, 0, 0};
  // The not-negative field holds the value written second; the height
  // may be negative.
  plat::ui::push_dialog({"EPROPERTYC", {text(1359, "2.5"), text(1360, "-7")}, 1});
  EditObjectProperties2D(&ref);
  EXPECT_EQ(c->second, 2.5);
  EXPECT_EQ(c->height, -7);
  EXPECT_TRUE(plat::ui::errors().empty());
}

}  // namespace
