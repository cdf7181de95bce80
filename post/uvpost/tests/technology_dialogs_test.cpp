/*
 * Runs the technology dialogs of the machining kinds with prepared answers and checks what reaches
 * the settings and the operation values. It covers special texts that stand for marker values,
 * refused fields, cancelling, values shown in another unit than they are stored in, and fields
 * that are locked in one variant. The second argument of the dialogs selects the variant: 0 for
 * the whole program, 1 for an operation. Answers are queued under the dialog's name before the
 * call, with one more for a dialog that a refused field keeps open.
 */
#include <string>

#include "dialog_answers.h"
#include "shown_errors.h"
#include "uvpost/operation_list.h"
#include "uvpost/technology_dialogs.h"
#include "operation_values_fixture.h"

namespace {

using namespace uvpost;
using namespace uvpost_test;

class TechnologyDialogs : public OperationValuesTest {};

// One typed text and its outcome. If a message is expected, the stored value is not looked at, and
// the setting must keep what it had before.
struct FieldCase {
  const char* typed;
  double stored;     // when accepted
  int message;       // 0 accepted, else the message shown
};

TEST_F(TechnologyDialogs, FeedAndOptionalHeightFieldsKeepTheirMarkers) {
  // The word for rapid motion is taken in either case and stored as -1, and a product such as 2*50
  // is worked out to 100. A typed negative number is refused with 766, so the marker can be
  // entered only by its word, and text that is no number gives 763.
  const FieldCase feeds[] = {{"rapid", -1.0, 0}, {"RAPID", -1.0, 0}, {"2*50", 100, 0}, {"-3", 0, 766}, {"x", 0, 763}};
  for (const FieldCase& c : feeds) {
    reset_settings();
    plat::ui::reset();
    // A value that no case would store, so a refused entry can be seen to have left it alone.
    settings().feed_first = 7;
    answer("APTPARAMS", {text(3143, c.typed)});
    if (c.message) answer("APTPARAMS", {}, 2);  // the dialog stays open on the field
    EXPECT_EQ(APT_Params(nullptr, 0), c.message ? 0 : 1) << c.typed;
    EXPECT_EQ(settings().feed_first, c.message ? 7 : c.stored) << c.typed;
    if (c.message) {
      ASSERT_EQ(errors_shown().size(), 1u) << c.typed;
      EXPECT_NE(errors_shown()[0].title.find(std::to_string(c.message)), std::string::npos) << c.typed;
    }
  }
  // A dash stands for "no height" and is stored as -100000. The same number typed out is refused,
  // so that a real height is not mistaken for the marker, while -99999, one step above it, is
  // accepted.
  const FieldCase heights[] = {{"-", -100000.0, 0}, {"-100000", 0, 766}, {"-99999", -99999, 0}};
  for (const FieldCase& c : heights) {
    reset_settings();
    plat::ui::reset();
    answer("APTPARAMS", {text(3044, c.typed)});
    if (c.message) answer("APTPARAMS", {}, 2);
    EXPECT_EQ(APT_Params(nullptr, 0), c.message ? 0 : 1) << c.typed;
    EXPECT_EQ(settings().height_work, c.message ? 0 : c.stored) << c.typed;
    if (c.message) {
      EXPECT_NE(errors_shown().at(0).title.find("766"), std::string::npos);
    }
  }
}

// The markers pass through the fields as text and must come back unchanged. If they were shown as
// plain numbers, confirming would refuse them, as -100000 is not accepted when typed.
TEST_F(TechnologyDialogs, MarkersShowAgainOnTheNextOpening) {
  settings().feed_safe = -1.0;
  settings().height_work = -100000.0;
  // Confirmed untouched: what the fields show reads back as the same values.
  answer("APTPARAMS", {});
  EXPECT_EQ(APT_Params(nullptr, 1), 1);
  EXPECT_EQ(settings().feed_safe, -1.0);
  EXPECT_EQ(settings().height_work, -100000.0);
  EXPECT_EQ(line(slurp(path("mode.stg")), 4), "50 5 -100000 0 ");
}

TEST_F(TechnologyDialogs, RefusedFieldKeepsEarlierEditsOnlyUntilCancel) {
  // The first field is valid and the second is refused. Cancelling afterwards must drop the 12 as
  // well and write no settings file.
  answer("APTPARAMS", {text(3145, "12"), text(3075, "2")});  // 767: above 1
  answer("APTPARAMS", {}, 2);
  EXPECT_EQ(APT_Params(nullptr, 1), 0);
  EXPECT_EQ(settings().feed_plunge, TechnologySettings{}.feed_plunge);
  EXPECT_NE(errors_shown().at(0).title.find("767"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path("mode.stg")));
}

TEST_F(TechnologyDialogs, ToolNumberBelowZeroBecomesZero) {
  operation_values()[kToolNumber] = -1;
  answer("APTPARAMS", {});
  EXPECT_EQ(APT_Params(nullptr, 0), 1);
  EXPECT_EQ(operation_values()[kToolNumber], 0);
}

// The settings hold radii while the fields show diameters, so 5 appears as 10 and a typed 8 is
// stored as 4. Confirming without edits must give the same radius again, neither doubled nor
// halved.
TEST_F(TechnologyDialogs, LatheShowsRetractsAsDiameters) {
  settings().lathe_heights[0] = 5;
  settings().operation_point[1] = 3;
  answer("LATHPARAMS", {});
  EXPECT_EQ(LatheParamsDialog(nullptr, 1), 1);
  EXPECT_EQ(settings().lathe_heights[0], 5);
  EXPECT_EQ(settings().operation_point[1], 3);
  answer("LATHPARAMS", {text(3026, "10"), text(3027, "8"), text(3084, "40")});
  EXPECT_EQ(LatheParamsDialog(nullptr, 1), 1);
  EXPECT_EQ(settings().lathe_heights[1], 4);
  EXPECT_EQ(settings().operation_point[1], 20);
}

TEST_F(TechnologyDialogs, LatheRetractDirectionOutsideItsRangeStartsAtZero) {
  operation_values()[kRadiusSide] = 7;
  // The dialog is cancelled and the value is still 0 afterwards, so the correction takes place on
  // opening and does not wait for a confirmation.
  answer("LATHPARAMS", {}, 2);
  EXPECT_EQ(LatheParamsDialog(nullptr, 1), 0);
  EXPECT_EQ(operation_values()[kRadiusSide], 0);
}

// These dialogs set the first feed from the safe one: the 5 is replaced by 9 on confirming, and
// the typed 300 goes to the working feed.
TEST_F(TechnologyDialogs, SimpleKindsSetBothFirstFeeds) {
  using Entry = int (*)(HWND, int);
  const struct {
    Entry entry;
    const char* name;
  } kinds[] = {{EdmParamsDialog, "EDMPARAMS"}, {PunchParamsDialog, "PUNCHPARAMS"}, {CutParamsDialog, "CUTPARAMS"}};
  for (const auto& k : kinds) {
    reset_settings();
    settings().feed_first = 5, settings().feed_safe = 9;
    answer(k.name, {text(3146, "300")});
    EXPECT_EQ(k.entry(nullptr, 1), 1) << k.name;
    EXPECT_EQ(settings().feed_first, 9) << k.name;
    EXPECT_EQ(settings().feed_work, 300) << k.name;
  }
}

TEST_F(TechnologyDialogs, TheDialogFollowsTheMachiningKind) {
  settings().machine_kind = kCutting;
  answer("CUTPARAMS", {}, 2);
  EXPECT_EQ(TechnologyDialogOfKind(nullptr, 0), 0);
  // A kind outside the known ones falls back to the milling dialog, as the queued APTPARAMS answer
  // shows.
  settings().machine_kind = 9;
  answer("APTPARAMS", {}, 2);
  EXPECT_EQ(TechnologyDialogOfKind(nullptr, 0), 0);
  EXPECT_TRUE(plat::ui::errors().empty());
}

}  // namespace

namespace {

using namespace uvpost;
using namespace uvpost_test;

TEST_F(TechnologyDialogs, ProgramWideVariantLocksTheOperationValues) {
  // In the program-wide variant these fields are locked, and an answer that tries to fill one
  // throws AnswerMismatch. Each field gets its own run because the exception ends the call at the
  // first one.
  for (int id : {3078, 1259, 3082, 3299}) {
    plat::ui::reset();
    answer("APTPARAMS", {text(id, "3")});
    EXPECT_THROW(APT_Params(nullptr, 0), plat::ui::AnswerMismatch) << id;
  }
  // The operation variant opens them; the extra value only with its switch.
  settings().apply_program_point = 0;
  operation_values()[kRadiusSide] = 0;
  // The switch 1361 stands before 3050 in the answers because it unlocks that field.
  answer("APTPARAMS", {text(3078, "3"), text(1259, "4"), text(3299, "7"), check(1361, 1), text(3050, "2")});
  EXPECT_EQ(APT_Params(nullptr, 1), 1);
  EXPECT_EQ(operation_values()[kToolNumber], 3);
  EXPECT_EQ(operation_values()[kRadiusRegister], 4);
  EXPECT_EQ(settings().operation_point[0], 7);
  EXPECT_EQ(settings().mill_params_2, 2);
}

}  // namespace
