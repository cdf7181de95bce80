// Points asked with a preview: which figure follows the cursor while the
// point is asked, what the figures draw, and that each preview removes
// itself and leaves the picked point as the fixed end of the slot.
#include <cmath>
#include <functional>
#include <vector>

#include "base/entry_table.h"
#include "contour/records.h"
#include "lib2d/base_point_bar2d.h"
#include "lib2d/detail_file.h"
#include "lib2d/preview_pickers2d.h"
#include "lib2d/rubber_band2d.h"
#include "selection_fixture.h"

namespace {

// The core's point input as the test plays it: the installed preview is
// drawn at the cursor, looked at, removed, and the point given.
struct PointProbe {
  double x = 0, y = 0;
  int status = 1;
  RubberCallback2D seen = nullptr;
  std::function<void()> look;
  int asked = 0;
};
PointProbe& probe() {
  static PointProbe p;
  return p;
}

int probe_input(int, double* x, double* y) {
  PointProbe& p = probe();
  ++p.asked;
  p.seen = CurrentRubberBand2D();
  if (p.seen) {
    int px, py;
    WorldToPixel2D(p.x, p.y, &px, &py);
    p.seen(px, py, 0);
    if (p.look) p.look();
    p.seen(0, 0, 2);
  }
  *x = p.x, *y = p.y;
  return p.status;
}

class PreviewPickers : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    reset_preview_pickers2d();
    reset_base_point_bars2d();
    probe() = PointProbe{};
    ZorRegisterEntry("PointInput2D", reinterpret_cast<void*>(&probe_input));
  }
  void TearDown() override {
    ZorRegisterEntry("PointInput2D", nullptr);
    SetRubberBand2D(nullptr);
    reset_preview_pickers2d();
    SelectionTest::TearDown();
  }
  // Whether the figure colour lit the pixel of a drawing point, or one
  // next to it (lines and arcs round to either side).
  bool lit(double x, double y) const {
    int px, py;
    WorldToPixel2D(x, y, &px, &py);
    const auto img = image();
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int qx = px + dx, qy = py + dy;
        if (qx >= 0 && qy >= 0 && qx < img.width && qy < img.height && img.at(qx, qy) != RGB(0, 0, 0)) return true;
      }
    return false;
  }
  // Asks through the picker with the cursor at (x, y); checks the image
  // is as before once the preview is gone.
  template <class Pick>
  int pick_at(double x, double y, Pick&& pick, std::function<void()> look) {
    probe().x = x, probe().y = y;
    probe().look = std::move(look);
    const auto before = image().pixels;
    const int status = pick();
    EXPECT_EQ(image().pixels, before) << "the preview removes itself";
    EXPECT_EQ(CurrentRubberBand2D(), nullptr) << "the preview is uninstalled";
    return status;
  }
};

TEST_F(PreviewPickers, TheSlotRunsFromTheLastPickedPointToTheCursor) {
  SetRubberFixedPoint2D(50, 75);
  double x = 0, y = 0;
  const int status = pick_at(150, 75, [&] { return PickPointRubber2D(0, 0, &x, &y, 10); }, [&] {
    EXPECT_EQ(probe().seen, &RubberSlot2D);
    EXPECT_TRUE(lit(100, 85)) << "the left side";
    EXPECT_TRUE(lit(100, 65)) << "the right side";
    EXPECT_TRUE(lit(160, 75)) << "the circle at the cursor";
    EXPECT_TRUE(lit(40, 75)) << "the half circle behind the fixed point";
    EXPECT_FALSE(lit(60, 75)) << "no half circle ahead of it";
  });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(x, 150);
  double fx = 0, fy = 0;
  GetRubberFixedPoint2D(&fx, &fy);
  EXPECT_EQ(fx, 150) << "the picked point is the next slot's fixed end";
  EXPECT_EQ(fy, 75);

  // At the fixed point itself only the circle is drawn.
  pick_at(150, 75, [&] { return PickPointRubber2D(0, 0, &x, &y, 10); }, [&] {
    EXPECT_TRUE(lit(160, 75));
    EXPECT_FALSE(lit(140, 85)) << "no side";
  });
}

TEST_F(PreviewPickers, ACircleOfTheSizeOrOfHalfTheDiameter) {
  double x = 0, y = 0;
  pick_at(100, 75, [&] { return PickPointRubber2D(1, 0, &x, &y, 20); }, [&] {
    EXPECT_EQ(probe().seen, &RubberCircle2D);
    EXPECT_TRUE(lit(120, 75));
    EXPECT_FALSE(lit(110, 75));
  });
  pick_at(100, 75, [&] { return PickPointWithPreview2D(1, 0, &x, &y, 5, 30, 0, 0, nullptr); }, [&] {
    EXPECT_EQ(probe().seen, &RubberCircleBase2D);
    EXPECT_TRUE(lit(115, 75));
    EXPECT_FALSE(lit(130, 75));
  });
  // With the preview off the point is asked bare; a point not given
  // leaves the fixed point alone.
  SetRubberFixedPoint2D(1, 2);
  probe().status = 0;
  EXPECT_EQ(pick_at(100, 75, [&] { return PickPointWithPreview2D(0, 0, &x, &y, 5, 30, 0, 0, nullptr); }, nullptr), 0);
  EXPECT_EQ(probe().seen, nullptr);
  double fx = 0, fy = 0;
  GetRubberFixedPoint2D(&fx, &fy);
  EXPECT_EQ(fx, 1);
}

TEST_F(PreviewPickers, TheMovingContourFollowsByItsFirstPoint) {
  double x = 0, y = 0;
  EXPECT_EQ(PickPointWithPreview2D(1, 0, &x, &y, 7, 0, 0, 0, nullptr), 0) << "no list";
  EXPECT_EQ(probe().asked, 0);
  BCntElement* cursor = nullptr;
  ASSERT_EQ(AddBCntElement(&cursor, 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  BCntElement* first = cursor;
  ASSERT_EQ(AddBCntElement(&cursor, 1, 1, 0, 40, 10, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(AddBCntElement(&cursor, 2, 1, 0, 40, 30, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  BCnt* list = nullptr;
  ASSERT_EQ(AddBCnt(&list, 1, first, cursor, 0), 0);
  pick_at(100, 75, [&] { return PickPointWithPreview2D(1, 0, &x, &y, 7, 0, 0, 0, list); }, [&] {
    EXPECT_EQ(probe().seen, &RubberContourMoveBase2D);
    EXPECT_TRUE(lit(115, 75)) << "the first line starts at the cursor";
    EXPECT_TRUE(lit(130, 85)) << "the second goes up";
    EXPECT_FALSE(lit(25, 10)) << "not where the list lies";
    // A move takes the image along (the probe's removal then finds it).
    int px, py;
    WorldToPixel2D(60, 40, &px, &py);
    RubberContourMoveBase2D(px, py, 1);
    EXPECT_FALSE(lit(115, 75));
    EXPECT_TRUE(lit(75, 40));
  });
  FreeBCntList(&list);
}

// The cursor stands for the chosen reference point of the last rectangle:
// the top left corner at first, so the centres lie (5, -3) from it.
TEST_F(PreviewPickers, RectangleArraysInALineARowOrAGrid) {
  double x = 0, y = 0;
  // Line form: three from (20, 20) to the cursor's centre (125, 17).
  pick_at(120, 20, [&] { return PickPointRectArray2D(0, &x, &y, -3, 0, 20, 20, 0, 0, 0, 10, 6); }, [&] {
    EXPECT_EQ(probe().seen, &RubberRectArrayBase2D);
    EXPECT_TRUE(lit(20, 23));
    EXPECT_TRUE(lit(72.5, 21.5));
    EXPECT_TRUE(lit(125, 20));
    EXPECT_FALSE(lit(45, 23));
  });
  // Grid form: two rows up to the cursor's height (77), columns to end x.
  pick_at(100, 80, [&] { return PickPointRectArray2D(0, &x, &y, 3, 2, 20, 20, 120, 0, 0, 10, 6); }, [&] {
    for (double cx : {20, 70, 120}) {
      EXPECT_TRUE(lit(cx, 23)) << cx;
      EXPECT_TRUE(lit(cx, 80)) << cx;
    }
  });
  // One row: to the cursor's x (105) at the start height.
  pick_at(100, 90, [&] { return PickPointRectArray2D(0, &x, &y, 3, 1, 20, 20, 120, 0, 0, 10, 6); }, [&] {
    for (double cx : {20.0, 62.5, 105.0}) EXPECT_TRUE(lit(cx, 23)) << cx;
    EXPECT_FALSE(lit(105, 90));
  });
  // A single rectangle is no array.
  pick_at(100, 90, [&] { return PickPointRectArray2D(0, &x, &y, 1, 1, 20, 20, 120, 0, 0, 10, 6); },
          [&] { EXPECT_FALSE(lit(20, 23)); });
}

double primitive_values[4];
int primitive_draws = 0;

TEST_F(PreviewPickers, ThePrimitiveBeingPlacedGetsItsValuesAndFollows) {
  primitive_lines_figure2d().set = [](int form, double v, double a, double b) {
    primitive_values[0] = form, primitive_values[1] = v, primitive_values[2] = a, primitive_values[3] = b;
  };
  primitive_lines_figure2d().draw = [](double px, double py) {
    ++primitive_draws;
    DrawLine2D(15, px, py, px + 20, py);
  };
  double x = 0, y = 0;
  pick_at(100, 75, [&] { return PickPointWithPreview2D(1, 0, &x, &y, 6, 12, 3, 4, nullptr); }, [&] {
    EXPECT_EQ(probe().seen, &RubberPrimitiveLinesBase2D);
    EXPECT_TRUE(lit(110, 75));
  });
  EXPECT_EQ(primitive_values[0], 0);
  EXPECT_EQ(primitive_values[1], 12);
  EXPECT_EQ(primitive_values[3], 4);
  EXPECT_EQ(primitive_draws, 2) << "drawn and removed";
}

TEST_F(PreviewPickers, ASlotWithItsEndsOffOrItsPointsTogetherIsTheCircle) {
  DrawSlot2D(15, 0, 10, 50, 75, 150, 75);
  EXPECT_TRUE(lit(160, 75));
  EXPECT_FALSE(lit(100, 85));
  DrawSlot2D(15, 1, 10, 50, 75, 150, 75);
  EXPECT_TRUE(lit(100, 85));
  EXPECT_TRUE(lit(40, 75)) << "the half circle at the first point";
}

}  // namespace

namespace {

// The punch's imprint follows the cursor with its reference point there:
// a circle, a rectangle, a shaped outline (a triangle whose reference
// point is its right-angle corner); a row of imprints from a first hit.
TEST_F(PreviewPickers, ThePunchImprintFollowsTheCursor) {
  SetBaseRect2D(0, 0, 0, 0);  // no reference offset: the cursor is the hit
  const PunchElement2D nodes[] = {{0, 0, 0, 0, 0, 0, 0}, {1, 20, 0, 0, 0, 0, 0}, {1, 0, 20, 0, 0, 0, 0},
                                  {1, 0, 0, 0, 0, 0, 0}};
  const PunchShape2D triangle{nodes, 4, 0, 0};
  struct Case {
    PunchCursor2D punch;
    std::vector<std::pair<double, double>> on, off;
  };
  const Case cases[] = {
      {{5, 20, 20, nullptr}, {{110, 75}, {100, 85}}, {{100, 75}, {115, 75}}},
      {{6, 20, 10, nullptr}, {{110, 75}, {100, 80}, {90, 70}}, {{100, 75}, {115, 75}}},
      {{7, 20, 20, &triangle}, {{110, 75}, {100, 85}, {110, 85}}, {{90, 65}, {120, 95}}},
      {{7, 20, 20, nullptr}, {}, {{100, 75}, {110, 75}}},
  };
  for (const Case& c : cases) {
    double x = 0, y = 0;
    const int status = pick_at(100, 75, [&] { return PickPointWithPunchCursor(50, c.punch, &x, &y); }, [&] {
      EXPECT_EQ(probe().seen, &RubberPunchBase2D);
      for (auto [px, py] : c.on) EXPECT_TRUE(lit(px, py)) << c.punch.kind << " at " << px << "," << py;
      for (auto [px, py] : c.off) EXPECT_FALSE(lit(px, py)) << c.punch.kind << " at " << px << "," << py;
    });
    EXPECT_EQ(status, 1);
    EXPECT_DOUBLE_EQ(x, 100);
    EXPECT_DOUBLE_EQ(y, 75);
  }
  // A sloping row of three round imprints from (20, 20) to the cursor.
  double x = 0, y = 0;
  const PunchCursor2D round{5, 10, 10, nullptr};
  pick_at(120, 70, [&] { return PickPointWithHitRowCursor(50, 20, 20, -3, 1, 0, round, &x, &y); }, [&] {
    EXPECT_EQ(probe().seen, &RubberRectArrayBase2D);
    for (auto [cx, cy] : {std::pair{20.0, 20.0}, {70.0, 45.0}, {120.0, 70.0}}) EXPECT_TRUE(lit(cx + 5, cy)) << cx;
    EXPECT_FALSE(lit(45, 32.5));
  });
  // A grid of two rows up to the cursor, columns to the end x.
  pick_at(100, 80, [&] { return PickPointWithHitRowCursor(50, 20, 20, 3, 2, 120, round, &x, &y); }, [&] {
    for (double cx : {20, 70, 120}) {
      EXPECT_TRUE(lit(cx + 5, 20)) << cx;
      EXPECT_TRUE(lit(cx + 5, 80)) << cx;
    }
  });
}

}  // namespace
