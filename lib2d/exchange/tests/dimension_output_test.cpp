// Dimensions as their text, extension lines, arrowheads, dimension line or
// arc, and leader with shelf.
#include "lib2d/exchange/dimension_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "lib2d/detail.h"
#include "lib2d/exchange/path_text.h"
#include "lib2d/exchange/primitive_output.h"
#include "lib2d/tolerance_text.h"
#include "stroke_text.h"

namespace {

struct Seg {
  double x1, y1, x2, y2;
};
struct Record {
  std::vector<Seg> segments;
  int arcs = 0, texts = 0, dms = -1;
  double arc_mid[2] = {0, 0};
};

zor2d::DimensionWriter Recorder(Record* r, int last_kind = 11) {
  zor2d::DimensionWriter w;
  w.segment = [](double x1, double y1, double x2, double y2, void* u) {
    static_cast<Record*>(u)->segments.push_back({x1, y1, x2, y2});
  };
  w.arc = [](double, double, double xm, double ym, double, double, void* u) {
    auto* r = static_cast<Record*>(u);
    ++r->arcs;
    r->arc_mid[0] = xm, r->arc_mid[1] = ym;
  };
  w.text = [](const Text2D*, double, double, void* u) {
    auto* r = static_cast<Record*>(u);
    ++r->texts;
    r->dms = dms_format();
  };
  w.user = r;
  w.last_kind = last_kind;
  return w;
}

Dimension2D MakeDimension(int kind, std::vector<Point2D> pts, int one_arrow = 0) {
  Dimension2D d{};
  d.kind = kKindDimension;
  d.dim_kind = kind;
  d.arrows = one_arrow;
  d.text.height = 3;
  d.text.layout = 1;
  d.text.alignment = 2;
  d.text.laid_length = 6;
  for (size_t i = 0; i < pts.size(); ++i) d.pts[i] = pts[i];
  return d;
}

TEST(DimensionOutput, PiecesByKind) {
  struct Case {
    const char* what;
    Dimension2D d;
    int last_kind;
    size_t segments;
    int arcs;
  } cases[] = {
      // 2 extension lines, two arrowheads of 3 sides, the line; the text within: no leader.
      {"linear", MakeDimension(8, {{0, 0}, {40, 0}, {0, 10}, {40, 10}, {20, 12}}), 11, 9, 0},
      {"linear, one arrow", MakeDimension(8, {{0, 0}, {40, 0}, {0, 10}, {40, 10}, {20, 12}}, 1), 11, 6, 0},
      // 1.5 h apart: both arrows outside, each with its tail.
      {"linear, narrow", MakeDimension(6, {{0, 0}, {4.5, 0}, {0, 10}, {4.5, 10}, {2, 12}}), 11, 11, 0},
      // The text beyond the span: a leader and a shelf.
      {"linear, text outside", MakeDimension(7, {{0, 0}, {40, 0}, {0, 10}, {40, 10}, {60, 12}}), 11, 11, 0},
      // One arrow at its first point, no extension lines, the leader.
      {"radius", MakeDimension(10, {{10, 0}, {0, 0}, {30, 0}}), 11, 6, 0},
      {"diameter ignores the one-arrow flag", MakeDimension(11, {{10, 0}, {-10, 0}, {30, 0}}, 1), 11, 9, 0},
      {"angular", MakeDimension(9, {{10, 0}, {0, 10}, {20, 0}, {0, 20}, {14, 14}}), 11, 8, 1},
      {"kind 12: text only", MakeDimension(12, {{10, 0}, {0, 0}, {30, 0}}), 11, 0, 0},
      {"kind 12 as radius", MakeDimension(12, {{10, 0}, {0, 0}, {30, 0}}), 12, 6, 0},
  };
  for (const Case& c : cases) {
    Record r;
    zor2d::WriteDimension(c.d, Recorder(&r, c.last_kind));
    EXPECT_EQ(r.texts, 1) << c.what;
    EXPECT_EQ(r.segments.size(), c.segments) << c.what;
    EXPECT_EQ(r.arcs, c.arcs) << c.what;
    EXPECT_EQ(r.dms, c.d.dim_kind == kDimAngular ? 1 : 0) << c.what;
  }
  EXPECT_EQ(dms_format(), 0) << "the number format is put back";
}

TEST(DimensionOutput, GeometryOfTheLinearPieces) {
  Record r;
  zor2d::WriteDimension(MakeDimension(8, {{0, 0}, {40, 0}, {0, 10}, {40, 10}, {20, 12}}), Recorder(&r));
  ASSERT_EQ(r.segments.size(), 9u);
  // The extension line passes the dimension line by 0.3 h.
  const Seg& e = r.segments[0];
  EXPECT_NEAR(e.y2, 10.9, 1e-12);
  EXPECT_EQ(e.x2, 0);
  // The first arrowhead: tip at G3, flanks one h along the line and 0.087 h aside.
  const Seg& f1 = r.segments[2];
  EXPECT_EQ(f1.x1, 0);
  EXPECT_EQ(f1.y1, 10);
  EXPECT_NEAR(f1.x2, 3, 1e-12);
  EXPECT_NEAR(std::fabs(f1.y2 - 10), 0.087 * 3, 1e-12);
  // The second arrowhead's flanks run to its tip at G4; the line comes last.
  EXPECT_EQ(r.segments[5].x2, 40);
  EXPECT_NEAR(r.segments[5].x1, 37, 1e-12);
  const Seg& line = r.segments[8];
  EXPECT_EQ(line.x1, 0);
  EXPECT_EQ(line.x2, 40);
}

TEST(DimensionOutput, LeaderJoinsTheNearerShelfEndToTheNearerPoint) {
  Record r;
  zor2d::WriteDimension(MakeDimension(7, {{0, 0}, {40, 0}, {0, 10}, {40, 10}, {60, 12}}), Recorder(&r));
  ASSERT_EQ(r.segments.size(), 11u);
  const Seg& leader = r.segments[9];
  const Seg& shelf = r.segments[10];
  EXPECT_NEAR(leader.x1, 57, 1e-12);  // the shelf end nearer to G4
  EXPECT_EQ(leader.x2, 40);
  EXPECT_EQ(leader.y2, 10);
  EXPECT_NEAR(std::fabs(shelf.x2 - shelf.x1), 6, 1e-12);
}

TEST(DimensionOutput, AngularArcRunsThroughItsMiddle) {
  Record r;
  zor2d::WriteDimension(MakeDimension(9, {{10, 0}, {0, 10}, {20, 0}, {0, 20}, {14, 14}}), Recorder(&r));
  EXPECT_NEAR(r.arc_mid[0], 20 / std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(r.arc_mid[1], 20 / std::sqrt(2.0), 1e-12);
}

// In the path text the text's strokes come first, then each piece as a
// move and a line; the target is left at 0.
TEST(DimensionOutput, PathTextOfADimension) {
  zor2d::SetTextStrokeRenderer(stroke_test::Baseline);
  Dimension2D d = MakeDimension(8, {{0, 0}, {40, 0}, {0, 10}, {40, 10}, {20, 12}});
  d.text.width = 2;
  d.text.x = 20, d.text.y = 12;
  char number[] = "40";
  d.text.string = number;
  zor2d::FreePathText();
  zor2d::PathTextBegin();
  zor2d::PathTextDimension(&d);
  const std::string text = zor2d::PathTextBuffer();
  zor2d::FreePathText();
  zor2d::SetTextStrokeRenderer(nullptr);
  EXPECT_EQ(zor2d::GetPrimitiveOutput(), zor2d::kPrimNone);
  int moves = 0, lines = 0;
  for (size_t p = 0; (p = text.find("\r\n", p)) != std::string::npos; p += 2) {
    if (p + 2 < text.size()) {
      moves += text[p + 2] == 'm';
      lines += text[p + 2] == 'l';
    }
  }
  EXPECT_EQ(moves, 2 + 9);
  EXPECT_EQ(lines, 2 + 9);
  EXPECT_EQ(text.find("zorva\r\nm 17 12\r\nl 19 12\r\n"), 0u) << text;
}

}  // namespace
