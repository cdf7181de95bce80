// A detail written as the core's model text: its entities, their counts
// and extents, the plane mapping, and files new, appended and of the older
// form loaded back by the core's own reader.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../../model/tests/detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/exchange/model_text.h"
#include "model/ent_list.h"
#include "model/entity_ops.h"
#include "model/model_file.h"
#include "model/obj3d.h"

namespace {

// Builds small details, writes their selected objects with ModelTextWriteDetail and checks the
// result in two ways. The text itself is split into lines and compared at fixed offsets from an
// entity's head, and the file is loaded by LoadModel3D, after which the entities in the core's
// model list are counted by type. The last argument of the writer decides between a new file (0)
// and adding to an existing one (1). Both the model list and the drawing plane are shared by all
// tests, so they are cleared or put back after use.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return out;
}

struct Loaded {
  int points = 0, lines = 0, curves = 0;
  std::vector<int> curve_counts;
};

class ModelTextDetailTest : public DetailTest {
 protected:
  // The loaded model does not belong to the detail, so it is cleared here before the base fixture
  // ends; otherwise its entities would be left for the next test.
  void TearDown() override {
    ClearModel();
    DetailTest::TearDown();
  }
  // Marks contours and elements alike, so members of a contour are picked along with it.
  static void pick_all(Detail* d) {
    for (Element2D* e = d->first_element; e; e = e->next) e->selected = 1;
    for (Contour2D* c = d->first_contour; c; c = c->next) c->selected = 1;
  }
  Loaded load(const std::string& file) {
    // Emptying the model first makes the counts those of this file alone. A failed load is
    // recorded but does not stop the caller, whose counts then fail as well.
    ClearModel();
    Loaded l;
    EXPECT_EQ(LoadModel3D(file.c_str(), 0), 1);
    for (Obj3D* e = zor::model::model_list().head; e; e = e->next) {
      // The type is a set of bits, so it is tested with a mask and not for equality.
      if (e->type & kTypePoint) ++l.points;
      if (e->type & kTypeLine) ++l.lines;
      if (e->type & kTypeSpline) ++l.curves;
    }
    return l;
  }
  // The count line of each curve entity of the current form, in order.
  static std::vector<int> curve_counts(const std::string& text) {
    const std::vector<std::string> l = lines_of(text);
    std::vector<int> counts;
    // An entity is its :ENTITY line, type and level, visibility, extents, then the count at offset
    // 4. The bound i + 4 keeps that access inside a text that breaks off early. Type 2 is the
    // curve, and atoi takes the count and stops at the blank after it.
    for (size_t i = 0; i + 4 < l.size(); ++i)
      if (l[i] == ":ENTITY" && l[i + 1].rfind("   2 ", 0) == 0) counts.push_back(std::atoi(l[i + 4].c_str()));
    return counts;
  }
};

TEST_F(ModelTextDetailTest, APointIsOnePointLine) {
  marker(3, 4)->selected = 1;
  const std::string file = path("m.dsw");
  ASSERT_EQ(zor2d::ModelTextWriteDetail(file.c_str(), d_, 0), 1);
  const std::vector<std::string> l = lines_of(slurp(file));
  size_t at = 0;
  while (at < l.size() && l[at] != ":ENTITY") ++at;
  // If no entity was found, at equals the number of lines, and this stops the test before the
  // lines after it are read.
  ASSERT_LT(at + 4, l.size());
  EXPECT_EQ(l[at + 1], "   1    1 type, level");
  double e[6];
  ASSERT_EQ(std::sscanf(l[at + 3].c_str(), "%lf %lf %lf %lf %lf %lf", &e[0], &e[1], &e[2], &e[3], &e[4], &e[5]), 6);
  // Extents are written as smallest and largest for each axis, so a single point gives equal
  // pairs.
  EXPECT_EQ(e[0], e[1]);
  EXPECT_EQ(e[2], e[3]);
  EXPECT_EQ(e[4], e[5]);
  EXPECT_EQ(e[0], 3);
  EXPECT_EQ(l[at + 4], "    3.00000e+00    4.00000e+00    0.00000e+00    0");
  // The point line is the last line of the file, so exactly one point was written for the entity.
  EXPECT_EQ(at + 5, l.size());
  const Loaded back = load(file);
  EXPECT_EQ(back.points, 1);
}

// A contour is one curve: its count is its members' counts less one per
// joint; a line inside it is not written again on its own.
TEST_F(ModelTextDetailTest, AContourIsOneCurveWithItsJointsOnce) {
  // The arc is first written alone to learn its own point count, so the test doesn't depend on how
  // finely the writer divides arcs.
  Element2D* arc = create_arc(10, 0, 15, 5, 20, 0, 15, 0, 5);
  arc->selected = 1;
  const std::string lone = path("arc.dsw");
  ASSERT_EQ(zor2d::ModelTextWriteDetail(lone.c_str(), d_, 0), 1);
  const std::vector<int> arc_count = curve_counts(slurp(lone));
  ASSERT_EQ(arc_count.size(), 1u);
  // Left selected, the lone arc would be written as a second curve beside the contour.
  arc->selected = 0;
  Contour2D* c = new_contour();
  add_contour_element(c, create_line(0, 0, 10, 0));
  add_contour_element(c, create_arc(10, 0, 15, 5, 20, 0, 15, 0, 5));
  add_contour_element(c, create_line(20, 0, 20, -10));
  c->selected = 1;
  // The members are picked as well as the contour, which is the case where a member could be
  // written twice.
  for (ContourLink* m = c->first; m; m = m->next) m->element->selected = 1;
  const std::string file = path("contour.dsw");
  ASSERT_EQ(zor2d::ModelTextWriteDetail(file.c_str(), d_, 0), 1);
  const std::string text = slurp(file);
  const std::vector<int> counts = curve_counts(text);
  ASSERT_EQ(counts.size(), 1u) << text;
  // A line inside a curve has 4 points and there are two joints. If the arc had 7 points, the
  // total would be 4 + 7 + 4 - 2 = 13.
  EXPECT_EQ(counts[0], 4 + arc_count[0] + 4 - 2);
  EXPECT_EQ(text.find(":ENTITY\n   8 "), std::string::npos) << "no line entity of its own";
  const Loaded back = load(file);
  EXPECT_EQ(back.curves, 1);
  EXPECT_EQ(back.lines, 0);
}

TEST_F(ModelTextDetailTest, DownwardNormalMapsByTheUnitMatrix) {
  // With the normal along -z and the x axis kept, a right-handed frame would turn y = 2 into -2.
  // The expected (1, 2, 0) shows that this direction is mapped without the flip.
  set_plane_frame(0, 0, -1, 1, 0, 0, 0, 0, 0);
  zor2d::ModelTextPlaneFromNormal();
  double p[3];
  zor2d::ModelTextMap(1, 2, 0, p);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 0);
  // Both directions of z give code 1, and a normal along no axis gives 4.
  const struct {
    double n[3];
    int code;
  } axes[] = {{{0, 0, 1}, 1}, {{0, 0, -1}, 1}, {{0, -1, 0}, 2}, {{1, 0, 0}, 3}, {{0.6, 0.8, 0}, 4}};
  for (const auto& a : axes) {
    set_plane_normal_origin(a.n[0], a.n[1], a.n[2], 0, 0, 0);
    EXPECT_EQ(zor2d::ModelTextAxisCode(), a.code) << a.n[0] << " " << a.n[1] << " " << a.n[2];
  }
  // Setting a code must give a plane that reads back as the same code. Code 4 is left out, as it
  // stands for no single direction.
  for (int code : {1, 2, 3}) {
    zor2d::ModelTextSetAxis(code);
    EXPECT_EQ(zor2d::ModelTextAxisCode(), code);
  }
  // Puts the plane back to normal +z at the origin, since the tests that follow write through the
  // same one.
  set_plane_frame(0, 0, 1, 1, 0, 0, 0, 0, 0);
}

// New, appended to and of the older form: the core reads back the same
// entities each time.
TEST_F(ModelTextDetailTest, NewAppendedAndOlderFilesLoad) {
  marker(1, 1);
  line(0, 0, 5, 5);
  create_arc(10, 0, 15, 5, 20, 0, 15, 0, 5);
  pick_all(d_);
  const std::string file = path("new.dsw");
  ASSERT_EQ(zor2d::ModelTextWriteDetail(file.c_str(), d_, 0), 1);
  Loaded once = load(file);
  EXPECT_EQ(once.points, 1);
  EXPECT_EQ(once.lines, 1);
  EXPECT_EQ(once.curves, 1);
  // Adding the same three objects doubles each count. load() empties the model first, so the
  // second set must come from the file.
  ASSERT_EQ(zor2d::ModelTextWriteDetail(file.c_str(), d_, 1), 1);
  Loaded twice = load(file);
  EXPECT_EQ(twice.points, 2);
  EXPECT_EQ(twice.lines, 2);
  EXPECT_EQ(twice.curves, 2);

  const std::string older = path("older.dsw");
  // This text has no :HEADER line. The writer must go by the form it finds and add entities
  // without :ENTITY heads, which the core must still load.
  spit(older,
       "older model\n   0 1 view\n 0 10 0 10\n 0 10 0 10\n 0 10 0 10\n 0 10 0 10\n1. 0. 1e-05\n5 3 32 16 32\n"
       "\n3 0 0\n");
  ASSERT_EQ(zor2d::ModelTextWriteDetail(older.c_str(), d_, 1), 1);
  const std::string text = slurp(older);
  EXPECT_EQ(text.find(":ENTITY"), std::string::npos);
  EXPECT_NE(text.find("   1    0    1 entity\n   1    8    0 visibility\n"), std::string::npos) << text;
  Loaded old = load(older);
  EXPECT_EQ(old.points, 1);
  EXPECT_EQ(old.lines, 1);
  EXPECT_EQ(old.curves, 1);

  // A file too short to hold a header is written anew.
  spit(older, "x\n");
  ASSERT_EQ(zor2d::ModelTextWriteDetail(older.c_str(), d_, 1), 1);
  EXPECT_NE(slurp(older).find(":HEADER"), std::string::npos);
}

TEST_F(ModelTextDetailTest, AFileThatCannotBeWrittenIsSaid) {
  marker(1, 1)->selected = 1;
  // The folder does not exist, so the file can't be opened; the writer returns 0 and shows error
  // 101.
  EXPECT_EQ(zor2d::ModelTextWriteDetail(path("no/folder/m.dsw").c_str(), d_, 0), 0);
  EXPECT_TRUE(error_was_shown(101));
}

}  // namespace
