// Approximation of polylines by smooth cubic curves within the tolerance,
// and the command that approximates a selection of curves.
#include "modelling/curve_approximation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../model/tests/model_fixture.h"
#include "command_fixture.h"
#include "model/undo.h"
#include "modelling/curve_commands.h"
#include "modelling/modelling_input.h"
#include "model/curve_eval.h"
#include "model/eval_services.h"
#include "model/spline_nearest.h"
#include "model/vec3.h"
#include "base/messages.h"
#include "shell/status_bar.h"

namespace {

using namespace zor::model;
using zor::model::test::make_polyline;

class CurveApproximation : public zor::model::test::ModelTest {};

// 300 points 0.2 apart round a circle of radius 35, rising slowly.
std::vector<Point3d> long_arc() {
  std::vector<Point3d> pts;
  for (int i = 0; i < 300; ++i) {
    const double a = 0.2 * i / 35;
    pts.push_back({35 * std::cos(a), 35 * std::sin(a), 0.01 * i});
  }
  return pts;
}

TEST_F(CurveApproximation, Cases) {
  struct Case {
    const char* name;
    std::vector<Point3d> points;
    double tolerance;
    int count;    // control points of the result (0: not checked)
    bool covers;  // every input point within the tolerance
  } cases[] = {
      {"a collinear triple: one span", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 0.05, 4, true},
      {"a repeated vertex is dropped first", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 0.05, 4, true},
      {"tolerance 0: a span per chord", {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}}, 0, 10, true},
      {"a gentle arc within the tolerance: fewer spans than chords",
       {{0, 0, 0}, {1, 0.1, 0}, {2, 0.16, 0}, {3, 0.18, 0}, {4, 0.16, 0}, {5, 0.1, 0}, {6, 0, 0}}, 0.01, 4, true},
      {"points that turn back exactly: it ends", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}}, 0.05, 0, false},
      {"a zero tangent inside: it ends", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 0.05, 0, false},
      // Long spans, each re-checked point by point as it grows: the
      // products and the power form that the fit reads them through keep
      // every point within the tolerance.
      {"a long rising arc at a fine tolerance", long_arc(), 0.000712, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToleranceScope scope(c.tolerance);
    Obj3D* poly = Obj3D_PolylineFromPoints(&c.points[0].x, static_cast<int>(c.points.size()));
    Obj3D* r = ApproximateCurve(poly);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->type & kTypeBits, kTypeSpline);
    const CurveRecord* rec = CurveOf(r);
    if (c.count) {
      EXPECT_EQ(rec->count, c.count);
    }
    EXPECT_EQ((rec->count - 1) % 3, 0);
    for (int i = 0; i < rec->count; ++i) EXPECT_TRUE(std::isfinite(len(rec->points[i])));
    EXPECT_EQ(len(rec->points[0] - c.points[0]), 0);
    // Every point of the input lies within the tolerance of the result.
    if (!c.covers) continue;
    EXPECT_EQ(len(rec->points[rec->count - 1] - c.points.back()), 0);
    for (const Point3d& p : c.points) {
      double dSq = 0, t = 0;
      NearestPointOnSpline(&p.x, rec, 0, 0, &dSq, &t);
      EXPECT_LE(std::sqrt(dSq), c.tolerance + 1e-9);
    }
  }
}

// With tolerance 0 each chord is its own span with handles 0.4 of it.
TEST_F(CurveApproximation, HandlesAreFourTenthsOfTheChord) {
  ToleranceScope scope(0);
  Obj3D* poly = make_polyline({{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}});
  Obj3D* r = ApproximateCurve(poly);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(CurveOf(r)->count, 10);
  const Point3d* B = CurveOf(r)->points;
  for (int s = 0; s < 3; ++s) {
    const double chord = len(B[3 * s + 3] - B[3 * s]);
    EXPECT_NEAR(len(B[3 * s + 1] - B[3 * s]), 0.4 * chord, 1e-12);
    EXPECT_NEAR(len(B[3 * s + 3] - B[3 * s + 2]), 0.4 * chord, 1e-12);
  }
  // Consecutive spans share their tangent direction at the joint.
  const Point3d in = B[3] - B[2], out = B[4] - B[3];
  EXPECT_NEAR(len(vec3_cross(in, out)), 0, 1e-12);
}

// The progress text formats a double: the percentage shown is the share
// of the points fitted, never a number read from the wrong register.
TEST_F(CurveApproximation, ProgressShowsThePercentageFitted) {
  ToleranceScope scope(0);
  Obj3D* poly = make_polyline({{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}});
  ASSERT_NE(ApproximateCurve(poly), nullptr);
  // The message pane keeps its last texts in a ring: step back through it
  // to the progress texts (a later message may have cleared the pane).
  std::vector<std::string> shown;
  for (int i = 0; i < 5; ++i) {
    const std::string text = zor::shell::status_pane_text(zor::shell::kMessagePane);
    if (text.find("%") != std::string::npos) shown.push_back(text);
    _SB_Message(nullptr);
  }
  ASSERT_FALSE(shown.empty());
  for (const std::string& text : shown) {
    const size_t colon = text.rfind(": ");
    ASSERT_NE(colon, std::string::npos) << text;
    const int percent = std::atoi(text.c_str() + colon + 2);
    EXPECT_GE(percent, 50) << text;
    EXPECT_LE(percent, 100) << text;
  }
  EXPECT_NE(std::find(shown.begin(), shown.end(), shown.front().substr(0, shown.front().rfind(": ") + 2) + "100%"),
            shown.end());
}

TEST_F(CurveApproximation, TwoPointsGiveTheSmoothCurve) {
  Obj3D* line = make_polyline({{0, 0, 0}, {4, 0, 0}});
  Obj3D* r = ApproximateCurve(line);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->type & kTypeBits, kTypeSpline);
}

// The command: every selected curve gets its spline in one undo step and
// stays; Esc before a curve keeps the splines made so far; a cancelled
// selection makes nothing.
class ApproximateCurvesCommand : public modelling_test::GroupSelectionTest {
 protected:
  static inline int esc_after = -1;  // polls answered 0 before Esc (-1: never)
  static int esc_probe() { return esc_after >= 0 && esc_after-- == 0 ? 1 : 0; }
};

TEST_F(ApproximateCurvesCommand, SplinesOfTheSelectionInOneStep) {
  const struct {
    const char* name;
    int selected;
    int esc_after;
    int result, splines, steps;
  } cases[] = {
      {"two curves", 2, -1, 1, 2, 1},
      {"Esc before the second", 2, 1, 0, 1, 1},
      {"Esc before the first", 2, 0, 0, 0, 0},
      {"selection cancelled", 0, -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Undo_Free();
    ClearModel();
    selection.clear();
    for (int i = 0; i < c.selected; ++i) {
      const double y = 10.0 * i;
      Obj3D* poly = make_polyline({{0, y, 0}, {1, y + 0.1, 0}, {2, y + 0.16, 0}, {3, y + 0.1, 0}, {4, y, 0}});
      Obj3D_Commit(poly);
      selection.push_back(poly);
    }
    esc_after = c.esc_after;
    set_esc_probe(esc_probe);
    const int steps = Undo_Current();
    EXPECT_EQ(ApproximateCurves(), c.result);
    set_esc_probe(nullptr);
    EXPECT_EQ(asked_types, zor::modelling::kSelLines | zor::modelling::kSelSplines);
    EXPECT_EQ(of_type(model_list(), kTypeSpline).size(), size_t(c.splines));
    EXPECT_EQ(of_type(model_list(), kTypePolyline).size(), size_t(c.selected)) << "the curves stay";
    EXPECT_EQ(Undo_Current(), steps + c.steps);
    for (Obj3D* e : selection) EXPECT_EQ(e->state & kStateSelected, 0u);
  }
}

}  // namespace
