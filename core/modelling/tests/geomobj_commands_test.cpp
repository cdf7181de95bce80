// The object-family commands' failures, driven through the UI driver: the
// family's exceptions become messages and nothing is committed.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "model/undo.h"
#include "modelling/geomobj/entity_bridge.h"

extern "C" int GeomObj_SweptPatchSurfaces();
extern "C" int GeomObj_TranslationSurfaces();

namespace {

using modelling_test::GroupSelectionTest;
using zor::geomobj::PointObj;

// The errors shown in the error dialog: title and text.
std::vector<std::string> errors_shown() {
  std::vector<std::string> out;
  // The rfind call with position 0 is a prefix test, so the dialogs that count are those whose
  // answer key begins with ERRMES. Title and text are joined by a bar, which lets a test match the
  // start of the text.
  for (const auto& s : plat::ui::shown())
    if (s.kind == plat::ui::ShownKind::Dialog && s.answer.rfind("ERRMES", 0) == 0) out.push_back(s.title + "|" + s.text);
  return out;
}

class GeomObjCommands : public GroupSelectionTest {
 protected:
  // One row of four points, arched in z from 0 to 5 and back, makes a spline that can serve as a
  // valid profile.
  static Obj3D* profile() {
    const PointObj pts[4] = {{10, 10, 0}, {10, 20, 5}, {10, 30, 5}, {10, 40, 0}};
    return shown(zor::geomobj::PointNetToEntity(4, pts, kTypeSpline, 0));
  }
};

TEST_F(GeomObjCommands, APointChainAmongTheProfilesIsAnError) {
  Obj3D* chain = Obj3D_CreateChain();
  for (int k = 0; k < 4; ++k) Obj3D_ChainAddPoint(chain, 50 + k, 50, 0);
  // The good profile comes first, so the chain is the odd one out.
  selection = {profile(), shown(chain)};
  EXPECT_EQ(GeomObj_SweptPatchSurfaces(), 0);
  EXPECT_EQ(asked_types, 6);
  const auto errors = errors_shown();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("1000"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("|Error"), std::string::npos) << errors[0];
  EXPECT_TRUE(of_type(zor::model::model_list(), kTypeSurface).empty());
  // An undo position still at 0 shows that no step was left behind.
  EXPECT_EQ(Undo_Current(), 0);
}

// An empty selection stands for the cancel. The result is 0 as in the failure above, so the
// missing dialog is what tells the two apart.
TEST_F(GeomObjCommands, ACancelledSelectionEndsSilently) {
  selection.clear();
  EXPECT_EQ(GeomObj_SweptPatchSurfaces(), 0);
  EXPECT_EQ(GeomObj_TranslationSurfaces(), 0);
  EXPECT_TRUE(errors_shown().empty());
  EXPECT_EQ(Undo_Current(), 0);
}

}  // namespace
