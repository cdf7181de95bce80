// The milling commands' dialogues answered as a user would: the
// equidistant milling's picks kept for a later run (the store mode writes
// the picked contour as a detail file and the picks into the block; a run
// from that file and block mills what the interactive run mills, and
// reading the file leaves the drawing's settings alone); the centre-line
// milling's compensation questions and a lead-in that misses the contour.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "contour/records.h"
#include "lib2d/machining/centre_milling.h"
#include "lib2d/machining/equidistant_milling.h"
#include "lib2d/machining/toolpath_confirm.h"
#include "selection_fixture.h"
#include "shown_errors.h"

namespace {

using namespace zor2d;

struct Move {
  int code;
  double x, y, z;
};

class MillingPicks : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    old_cwd_ = std::filesystem::current_path();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    cutter_ = DefaultFreza5Record(CutterDefaults::Milling);
    cutter_.Diametr = 10;
    p_ = DefaultMillContEqwParams();
    p_.Approach = 2;
  }
  void TearDown() override {
    std::filesystem::remove("path.tmp");
    EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
    SelectionTest::TearDown();
  }
  // The rectangle (20,20)-(120,100) as one contour of four lines.
  Contour2D* rectangle() {
    Contour2D* c = new_contour();
    const double v[5][2] = {{20, 20}, {120, 20}, {120, 100}, {20, 100}, {20, 20}};
    DetailPoint* first = create_point(v[0][0], v[0][1]);
    DetailPoint* a = first;
    for (int i = 1; i < 5; ++i) {
      DetailPoint* b = i == 4 ? first : create_point(v[i][0], v[i][1]);
      add_contour_element(c, new_element(kElemLine, nullptr, a, b));
      a = b;
    }
    return c;
  }
  // The contour picked on its bottom edge and confirmed, the side
  // accepted, the start picked on the bottom edge at (40,20) (nearer than
  // D/2: pushed off) with the direction accepted, the end on the right
  // edge at (120,70).
  static void push_picks() {
    push_click(70, 20);
    push_status(1);
    push_status(1);
    push_click(40, 20);
    push_status(1);
    push_click(120, 70);
  }
  // The moves at the working level of "path.tmp".
  static std::vector<Move> work_moves() {
    std::istringstream in(slurp("path.tmp"));
    std::vector<Move> out;
    std::string line;
    while (std::getline(in, line)) {
      const int code = std::atoi(line.c_str());
      if (code != 0 && code != -1) continue;
      Move m{code, 0, 0, 0};
      if (!std::getline(in, line)) break;
      std::istringstream(line) >> m.x >> m.y >> m.z;
      if (m.z == 0) out.push_back(m);
    }
    return out;
  }

  std::filesystem::path old_cwd_;
  Freza5Record cutter_;
  MillContEqwParams p_;
};

using EqwPicks = MillingPicks;
using CentreMilling = MillingPicks;

TEST_F(EqwPicks, StoreModeWritesThePickedContourAndKeepsThePicks) {
  Contour2D* c = rectangle();
  const int elements = count_elements();
  push_picks();
  BCnt* list = MillContEqw_PickContour(&p_, cutter_, kEqwPickStore, "picked.det");
  ASSERT_NE(list, nullptr);
  FreeBCntList(&list);
  EXPECT_DOUBLE_EQ(p_.Ep_x1, 40);
  EXPECT_DOUBLE_EQ(p_.Ep_y1, 20);
  EXPECT_DOUBLE_EQ(p_.Rp_x1, 120);
  EXPECT_DOUBLE_EQ(p_.Rp_y1, 70);
  EXPECT_NEAR(std::hypot(p_.Ep_x - 40, p_.Ep_y - 20), 5 + 2, 1e-9) << "pushed off to D/2 + Approach";
  EXPECT_NEAR(std::hypot(p_.Rp_x - 120, p_.Rp_y - 70), 5 + 2, 1e-9);
  EXPECT_NE(p_.Side, 0);
  EXPECT_NE(p_.Curse, 0);
  EXPECT_EQ(count_elements(), elements) << "the contour copy is gone";
  EXPECT_EQ(c->selected, 0) << "the marks are cleared after writing";
  // The file holds the contour alone: read back, one closed contour of four lines.
  MillContEqwParams unused = p_;
  BCnt* read = MillContEqw_PickContour(&unused, cutter_, 0, "picked.det");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->next, nullptr);
  EXPECT_TRUE(read->closed);
  int points = 0;
  for (BCntElement* e = read->first; e; e = e->next) ++points;
  EXPECT_EQ(points, 5);
  FreeBCntList(&read);
  EXPECT_EQ(current_detail(), d_);
}

TEST_F(EqwPicks, FileModeMillsWhatTheInteractiveRunMills) {
  rectangle();
  push_picks();
  ASSERT_EQ(MillContEqw_Generate(p_, cutter_, nullptr), 1);
  const std::vector<Move> interactive = work_moves();
  ASSERT_FALSE(interactive.empty());
  std::filesystem::remove("path.tmp");
  push_picks();
  MillContEqwParams stored = p_;
  BCnt* list = MillContEqw_PickContour(&stored, cutter_, kEqwPickStore, "picked.det");
  ASSERT_NE(list, nullptr);
  FreeBCntList(&list);
  // Reading the file must not take over its window or tolerance.
  settings2d().window[0] = 123;
  settings2d().tolerance = 0.02;
  set_detail_changed(0);
  ASSERT_EQ(MillContEqw_Generate(stored, cutter_, "picked.det"), 1);
  EXPECT_EQ(settings2d().window[0], 123);
  EXPECT_EQ(settings2d().tolerance, 0.02);
  settings2d().tolerance = 0.01;
  const std::vector<Move> fromFile = work_moves();
  ASSERT_FALSE(fromFile.empty());
  EXPECT_NEAR(fromFile.front().x, interactive.front().x, 1e-6);
  EXPECT_NEAR(fromFile.front().y, interactive.front().y, 1e-6);
  EXPECT_NEAR(fromFile.back().x, interactive.back().x, 1e-6);
  EXPECT_NEAR(fromFile.back().y, interactive.back().y, 1e-6);
  // Every corner of the interactive path is met by the path from the file.
  for (const Move& m : interactive) {
    bool met = false;
    for (const Move& f : fromFile) met = met || (std::fabs(f.x - m.x) < 1e-6 && std::fabs(f.y - m.y) < 1e-6);
    EXPECT_TRUE(met || m.code == -1) << m.x << " " << m.y;
  }
}

TEST_F(EqwPicks, AMissingFileGivesNoToolpath) {
  rectangle();
  EXPECT_EQ(MillContEqw_Generate(p_, cutter_, "missing.det"), 0);
  EXPECT_FALSE(std::filesystem::exists("path.tmp"));
  EXPECT_EQ(current_detail(), d_);
}

// The header: a straight cutter's four-number tool line, a tapered one's
// seven numbers; the cutter's name, the kind 1 and the allowance.
TEST_F(EqwPicks, TheHeaderCarriesTheToolLineNameKindAndAllowance) {
  rectangle();
  struct Case {
    double konus;
    size_t numbers;
  } cases[] = {{0, 4}, {30, 7}};
  for (const Case& c : cases) {
    cutter_.Konus = c.konus;
    cutter_.Min_diametr = 2;
    std::snprintf(cutter_.Name, sizeof cutter_.Name, "%s", "end mill");
    p_.Allowance = 0.25;
    push_picks();
    ASSERT_EQ(MillContEqw_Generate(p_, cutter_, nullptr), 1) << c.konus;
    std::istringstream in(slurp("path.tmp"));
    std::string comment, tool;
    std::getline(in, comment);
    std::getline(in, tool);
    std::istringstream numbers(tool);
    size_t n = 0;
    for (std::string word; numbers >> word;) ++n;
    EXPECT_EQ(n, c.numbers) << tool;
    std::string text = slurp("path.tmp");
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_NE(text.find("\n1004 end mill\n"), std::string::npos);
    EXPECT_NE(text.find("\n1005 1\n"), std::string::npos);
    EXPECT_NE(text.find("\n1006 0.25\n"), std::string::npos);
  }
}

// An offset that cannot be made (a cutter wider than the part, inside):
// 811, and a "path.tmp" already there is left as it was.
TEST_F(EqwPicks, AFailedOffsetLeavesTheWorkFileAlone) {
  rectangle();
  cutter_.Diametr = 200;
  int refused = 0;
  for (bool flip : {false, true}) {
    spit("path.tmp", "kept\n");
    push_click(70, 20);
    push_status(1);
    if (flip) push_status(0);
    push_status(1);
    push_click(40, 20);
    push_status(1);
    push_click(120, 70);
    plat::take_reports();
    const int r = MillContEqw_Generate(p_, cutter_, nullptr);
    if (r == 0) {
      ++refused;
      EXPECT_TRUE(error_was_shown(811));
      EXPECT_EQ(slurp("path.tmp"), "kept\n");
    }
  }
  EXPECT_EQ(refused, 1) << "one side lies inside";
}

// Declining both sides offers milling without compensation (570); taken,
// the path carries no compensation marker.
TEST_F(CentreMilling, DecliningBothSidesOffersNoCompensation) {
  rectangle();
  plat::ui::push_dialog({"GR3_TAB", {}, 1});
  push_status(0);  // no lead-in: a start point instead
  push_click(40, 20);
  push_status(1);
  push_click(70, 20);  // the contour
  push_status(1);
  push_status(1);  // the direction
  push_status(0);  // not this side
  push_status(0);  // nor the other
  push_status(1);  // no compensation
  push_status(0);  // no lead-out: an end point instead
  push_click(120, 70);
  push_status(1);
  ASSERT_EQ(ContourMillingCommand(0), 1) << plat::ui::errors().size();
  EXPECT_TRUE(plat::ui::was_shown("Коррекция слева"));
  EXPECT_TRUE(plat::ui::was_shown("Коррекция справа"));
  EXPECT_TRUE(plat::ui::was_shown("Без коррекции"));
  EXPECT_EQ(plat::ui::pending(), 0u);
  const std::string path = slurp("path.tmp");
  for (const char* marker : {"\n705\n", "\n706\n", "\n700\n"})
    EXPECT_EQ(path.find(marker), std::string::npos) << marker;
  const std::vector<Move> moves = work_moves();
  ASSERT_FALSE(moves.empty());
  EXPECT_NEAR(moves.front().x, 40, 1e-6);
  EXPECT_NEAR(moves.back().y, 70, 1e-6);
}

// A lead-in whose ends both lie off the contour: 807, no toolpath.
TEST_F(CentreMilling, ALeadInOffTheContourIsRefused) {
  rectangle();
  line(60, 60, 80, 60);
  plat::ui::push_dialog({"GR3_TAB", {}, 1});
  push_click(70, 60);  // the lead-in
  push_status(1);
  push_click(70, 20);  // the contour
  push_status(1);
  EXPECT_EQ(ContourMillingCommand(0), 0);
  EXPECT_TRUE(error_was_shown(807));
  EXPECT_EQ(plat::ui::pending(), 0u);
  EXPECT_FALSE(std::filesystem::exists("path.tmp"));
}

// The cylindrical form: its own cutter, the start and the end taken at the
// element end points nearest the clicks, the contour milled as picked
// with no header but the tool line.
TEST_F(CentreMilling, TheCylindricalFormMillsThePickedContour) {
  rectangle();
  plat::ui::push_dialog({"INSTRFRCIL", {{1132, plat::ui::FieldValue::Kind::Text, "6"}}, 1});
  plat::ui::push_dialog({"GET_ALT4", {}, 1});  // no work point
  push_status(0);        // no lead-in
  push_click(22, 21);    // by the corner (20,20)
  push_status(1);
  push_click(70, 20);    // the contour
  push_status(1);
  push_status(0);        // no lead-out
  push_click(119, 98);   // by the corner (120,100)
  push_status(1);
  push_status(0);        // no compensation elements
  ASSERT_EQ(CylinderContourMillingCommand(0), 1);
  EXPECT_EQ(plat::ui::pending(), 0u);
  std::istringstream in(slurp("path.tmp"));
  std::string comment, tool;
  std::getline(in, comment);
  std::getline(in, tool);
  double d = 0;
  std::istringstream(tool) >> d;
  EXPECT_EQ(d, 6);
  EXPECT_EQ(slurp("path.tmp").find("1004"), std::string::npos) << "no header records";
  const std::vector<Move> m = work_moves();
  ASSERT_GE(m.size(), 3u);
  EXPECT_NEAR(m.front().x, 20, 1e-6);
  EXPECT_NEAR(m.front().y, 20, 1e-6);
  EXPECT_NEAR(m.back().x, 120, 1e-6);
  EXPECT_NEAR(m.back().y, 100, 1e-6);
  bool corner = false;
  for (const Move& k : m) corner = corner || (std::fabs(k.x - 120) < 1e-6 && std::fabs(k.y - 20) < 1e-6);
  EXPECT_TRUE(corner) << "along the bottom edge, the side picked";
}

// A compensation start element without an end element ends the command.
TEST_F(CentreMilling, TheCylindricalFormWantsBothCompensationElements) {
  rectangle();
  plat::ui::push_dialog({"INSTRFRCIL", {}, 1});
  plat::ui::push_dialog({"GET_ALT4", {}, 1});
  push_status(0);
  push_click(22, 21);
  push_status(1);
  push_click(70, 20);
  push_status(1);
  push_status(0);
  push_click(119, 98);
  push_status(1);
  push_click(70, 20);  // compensation on the bottom edge
  push_status(1);
  push_status(0);      // and no end element
  EXPECT_EQ(CylinderContourMillingCommand(0), 0);
  EXPECT_FALSE(std::filesystem::exists("path.tmp"));
}

}  // namespace
