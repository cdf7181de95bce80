// The path text of drawing objects: points, free and contour members,
// arcs by their stored middle, circles as two halves, splines between
// their parameters, picked lists in their order, and a text that cannot grow.
#include <string>
#include <vector>

#include "../../model/tests/detail_fixture.h"
#include "lib2d/create2d.h"
#include "lib2d/exchange/path_text.h"
#include "lib2d/undo2d.h"

namespace {

class PathTextObjectsTest : public DetailTest {
 protected:
  void TearDown() override {
    zor2d::FreePathText();
    DetailTest::TearDown();
  }
  // The text of the picked objects, given in picking order.
  static std::string picked_text(std::vector<std::pair<int, void*>> objects) {
    std::vector<ObjectRef2D> refs(objects.size());
    std::vector<ObjectList2D> nodes(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
      refs[i].kind = objects[i].first, refs[i].object = objects[i].second;
      nodes[i].ref = &refs[i];
      nodes[i].next = i + 1 < objects.size() ? &nodes[i + 1] : nullptr;
    }
    const char* text = zor2d::SelectionToPathText(nodes.empty() ? nullptr : &nodes[0]);
    return text ? text : "(null)";
  }
};

TEST_F(PathTextObjectsTest, ObjectsAsTheirLines) {
  Element2D* point = marker(3, 4);
  Element2D* free_line = line(0, 0, 10, 0);
  Element2D* circle = create_circle(0, 0, 2);
  Contour2D* two_arcs = new_contour();
  // Both stored from (10, 0) to (0, 0); the contour closes at (0, 0) and
  // walks one of them backwards.
  add_contour_element(two_arcs, create_arc(10, 0, 5, 5, 0, 0, 5, 0, 5));
  add_contour_element(two_arcs, create_arc(10, 0, 5, -5, 0, 0, 5, 0, 5));
  Contour2D* lines = new_contour();
  Element2D* member = create_line(20, 0, 30, 0);
  add_contour_element(lines, member);
  add_contour_element(lines, create_line(20, 10, 30, 0));
  const struct {
    const char* what;
    std::vector<std::pair<int, void*>> picked;
    std::string text;
  } cases[] = {
      {"point", {{kKindElement, point}}, "zorva\r\nm 3 4\r\nm 3 4\r\n"},
      {"free line", {{kKindElement, free_line}}, "zorva\r\nm 0 0\r\nl 10 0\r\n"},
      {"member alone", {{kKindElement, member}}, "zorva\r\n"},
      {"circle", {{kKindElement, circle}}, "zorva\r\nm 2 0\r\na 0 2 -2 0\r\na 0 -2 2 0\r\n"},
      {"two arcs", {{kKindContour, two_arcs}}, "zorva\r\nm 0 0\r\na 5 -5 10 0\r\na 5 5 0 0\r\n"},
      {"lines, one reversed", {{kKindContour, lines}}, "zorva\r\nm 20 0\r\nl 30 0\r\nl 20 10\r\n"},
      {"last picked first", {{kKindElement, point}, {kKindElement, free_line}},
       "zorva\r\nm 0 0\r\nl 10 0\r\nm 3 4\r\nm 3 4\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(picked_text(c.picked), c.text) << c.what;
}

// Four nodes, parameters 0.5 to 2.5: the second half of the first span,
// the whole second, the first half of the third; every line ends CR LF.
TEST_F(PathTextObjectsTest, SplineBetweenItsParameters) {
  const double xs[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, ys[10] = {0, 1, 1, 0, -1, -1, 0, 1, 1, 0};
  Element2D* s = create_spline_nodraw(10, xs, ys);
  ASSERT_NE(s, nullptr);
  s->geom.spline.first_param = 0.5;
  s->geom.spline.last_param = 2.5;
  s->selected = 1;
  const char* text = zor2d::DetailToPathText(d_);
  ASSERT_NE(text, nullptr);
  const std::string t = text;
  int b = 0;
  for (size_t at = 0; (at = t.find("\nb ", at)) != std::string::npos; ++at) ++b;
  EXPECT_EQ(b, 3) << t;
  for (size_t at = 0; (at = t.find('\n', at)) != std::string::npos; ++at) EXPECT_EQ(t[at - 1], '\r');
  // The second half of the first span: its controls from B(1/2) = (1.5, 0.75).
  EXPECT_NE(t.find("\nb 2 0.75 2.5 0.5 3 0\r\n"), std::string::npos) << t;
  EXPECT_NE(t.find("\nb 6.5 0.5 7 0.75 7.5 0.75\r\n"), std::string::npos) << t;
}

TEST_F(PathTextObjectsTest, ATextThatCannotGrowIsRefused) {
  Element2D* l = line(0, 0, 10, 0);
  plat::fault::Injection full(plat::fault::Point::allocation, 1);
  EXPECT_EQ(picked_text({{kKindElement, l}}), "(null)");
  EXPECT_GT(full.injected(), 0);
  EXPECT_TRUE(error_was_shown(201));
  EXPECT_STREQ(zor2d::PathTextBuffer(), "");
}

}  // namespace
