// The band tests of the junction distance check: which stretches of a piece
// element lie within the shrunken offset distance of a source element's body.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "line_offset.h"
#include "offset_stages.h"
#include "contour/tolerances.h"
#include "test_util.h"

namespace {

using Spans = std::vector<std::pair<double, double>>;

class BandTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gOffsetII = OffsetIIState{};
    gOffsetII.layerDistance = 1.0;
  }
  void TearDown() override {
    FreeBCntElements(&source_);
    FreeBCntElements(&piece_);
    gOffsetII = OffsetIIState{};
    EngineTest::TearDown();
  }
  // The kept spans of the piece's last element after the band test of the
  // source's last element, as positions along that element.
  Spans Kept() {
    BCntElement* s = source_;
    while (s->next) s = s->next;
    BCntElement* p = piece_;
    while (p->next) p = p->next;
    const double a0 = p->prev->cumLength;
    SpanBuffer b{static_cast<double*>(std::calloc(8, sizeof(double))), 2, 8};
    b.positions[0] = a0;
    b.positions[1] = p->cumLength;
    EXPECT_EQ(ElementBandTest(s, p, &b), 0);
    Spans out;
    for (int i = 0; i + 1 < b.count; i += 2)
      out.push_back({b.positions[i] - a0, b.positions[i + 1] - a0});
    std::free(b.positions);
    return out;
  }
  void ExpectKept(const Spans& want, double tol = 1e-4) {
    Spans got = Kept();
    std::string text;
    for (auto& g : got) text += " (" + std::to_string(g.first) + ", " + std::to_string(g.second) + ")";
    ASSERT_EQ(got.size(), want.size()) << "kept" << text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, tol) << i;
      EXPECT_NEAR(got[i].second, want[i].second, tol) << i;
    }
  }
  BCntElement* source_ = nullptr;
  BCntElement* piece_ = nullptr;
};

// The shrunken band half-width of a unit distance.
const double kD = 1.0;
const double kPi = 3.14159265358979323846;

TEST_F(BandTest, StraightSourceStraightPiece) {
  struct Case {
    const char* what;
    Pt a, b;
    Spans kept;
  } cases[] = {
      {"parallel beyond d", {0, 1.5}, {10, 1.5}, {{0, 10}}},
      {"parallel inside the strip", {1, 0.5}, {9, 0.5}, {}},
      {"parallel on the other side inside", {9, -0.5}, {1, -0.5}, {}},
      // In at x = 0 (a quarter of the way), out through y = d (half way).
      {"enters by the end perpendicular, leaves by the parallel", {-1, 0}, {3, 2},
       {{0, 0.25 * std::sqrt(20.0)}, {0.5 * std::sqrt(20.0), std::sqrt(20.0)}}},
      {"crosses the strip", {5, -3}, {5, 3}, {{0, 3 - kD}, {3 + kD, 6}}},
      // The second stage meets the far line inside the stretch the first
      // kept, farther from the piece's start than that stretch is long.
      {"crosses the strip from afar", {5, -9}, {5, 3}, {{0, 9 - kD}, {9 + kD, 12}}},
      {"passes beside the strip's end", {11, -3}, {11, 3}, {{0, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    source_ = MakeChain(0, 0, {L(10, 0)});
    piece_ = MakeChain(c.a.x, c.a.y, {L(c.b.x, c.b.y)});
    ExpectKept(c.kept, 1e-3);
    FreeBCntElements(&source_);
    FreeBCntElements(&piece_);
  }
}

// A buffer given a list of cuts notes every SubtractSpans made on it, band
// tests' cuts included, so that making the noted cuts again, in their
// order, on the buffer as it stood leaves exactly what the tests left: the
// junction check's second scan of places its first scan measured relies on
// it. A piece crossing the strip (the band test's cut) and cuts of the
// disc tests' every kind.
TEST_F(BandTest, NotedCutsMadeAgainLeaveTheSameSpans) {
  source_ = MakeChain(0, 0, {L(10, 0)});
  piece_ = MakeChain(5, -3, {L(5, 3), L(9, 3)});
  const BCntElement* s = source_->next;
  const BCntElement* p = piece_->next;
  auto fresh = [] {
    SpanBuffer b{static_cast<double*>(std::calloc(4, sizeof(double))), 2, 4};
    b.positions[0] = 0;
    b.positions[1] = 10;
    return b;
  };
  SpanBuffer tested = fresh();
  std::vector<SpanCut> cuts;
  tested.cuts = &cuts;
  ASSERT_EQ(ElementBandTest(s, p, &tested), 0);
  ASSERT_EQ(SubtractSpans(2, 6.5, 0, 7.0, 6.0, 10.0, &tested), 0);
  ASSERT_EQ(SubtractSpans(1, 9.5, 0, 0.0, 6.0, 10.0, &tested), 0);
  ASSERT_EQ(SubtractSpans(2, 6.1, 1, 9.4, 6.0, 10.0, &tested), 0);
  ASSERT_EQ(SubtractSpans(1, 0.3, 1, 0.0, 0.0, 6.0, &tested), 0);
  tested.cuts = nullptr;
  ASSERT_EQ(cuts.size(), 5u);
  ASSERT_GE(tested.count, 4);
  SpanBuffer again = fresh();
  for (const SpanCut& c : cuts)
    ASSERT_EQ(SubtractSpans(c.kind, c.x1, c.flag, c.x2, c.elementStart, c.elementEnd, &again), 0);
  ASSERT_EQ(again.count, tested.count);
  for (int i = 0; i < tested.count; ++i)
    EXPECT_EQ(again.positions[i], tested.positions[i]) << i;
  std::free(tested.positions);
  std::free(again.positions);
}

// The band of a straight source rebuilds the offset's own line at the
// shrunken distances (LineOffset, without the offset's corner state): its
// ends are the bits the offset of that segment gives in the junction
// check's mode, at equal and at differing distances, and a band test
// leaves the corner state as it found it.
TEST_F(BandTest, BandLineIsTheOffsetsLineAndLeavesTheCornerState) {
  struct Case {
    const char* what;
    Pt a, b;
    int distanceMode;
    double paramA, paramB;
  } cases[] = {
      {"a slanted segment", {0.1, 0.3}, {7.3, 2.9}, 0, 0, 0},
      {"far from the origin", {1234.5678, -987.654}, {1234.6, -987.6}, 0, 0, 0},
      {"distances differ at the ends", {0, 0}, {5, 1}, 1, 0.7, 1.9},
      {"a distance below the margin", {0, 0}, {-3, 4}, 1, 1e-9, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    source_ = MakeChain(c.a.x, c.a.y, {L(c.b.x, c.b.y)});
    BCntElement* from = source_;
    BCntElement* to = source_->next;
    from->param = c.paramA;
    to->param = c.paramB;
    gOffsetII.distanceMode = c.distanceMode;
    const LineOffset o = OffsetLine(from, to, ShrunkenVertexDistance(from),
                                    ShrunkenVertexDistance(to));
    gOffsetIICorner = OffsetIICornerState{};
    ASSERT_EQ(OffsetIIElement(from, to, nullptr, 2, nullptr, nullptr), 0);
    const OffsetIICornerState k = gOffsetIICorner;
    EXPECT_EQ(std::memcmp(&o.startX, &k.startX, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&o.startY, &k.startY, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&o.endX, &k.endX, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&o.endY, &k.endY, sizeof(double)), 0);
    // A piece crossing the band: the test cuts, and the state stays.
    const double len = std::hypot(c.b.x - c.a.x, c.b.y - c.a.y);
    const double nx = -3 * (c.b.y - c.a.y) / len, ny = 3 * (c.b.x - c.a.x) / len;
    const double mx = 0.5 * (c.a.x + c.b.x), my = 0.5 * (c.a.y + c.b.y);
    piece_ = MakeChain(mx + nx, my + ny, {L(mx - nx, my - ny)});
    const Spans kept = Kept();
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_EQ(std::memcmp(&k, &gOffsetIICorner, sizeof k), 0);
    gOffsetII.distanceMode = 0;
    FreeBCntElements(&source_);
    FreeBCntElements(&piece_);
  }
}

TEST_F(BandTest, StraightSourceArcPiece) {
  source_ = MakeChain(0, 0, {L(10, 0)});
  // Upper half circle of radius 2 about (5, 0): inside only below y = d.
  piece_ = MakeChain(7, 0, {A(3, 0, 5, 0, 1)});
  ExpectKept({{kPi / 3, 2 * kPi - kPi / 3}}, 1e-3);
  FreeBCntElements(&piece_);
  // A small circle wholly inside the strip goes whole.
  piece_ = MakeChain(5.3, 0.2, {A(4.7, 0.2, 5, 0.2, 1)});
  ExpectKept({});
  FreeBCntElements(&piece_);
  // Crossing the end perpendicular: only the part over the element goes.
  piece_ = MakeChain(10, -0.5, {A(10, 0.5, 10, 0, -1)});
  ExpectKept({});
  FreeBCntElements(&piece_);
  // The same half circle beyond the end stays.
  piece_ = MakeChain(10, -0.5, {A(10, 0.5, 10, 0, 1)});
  ExpectKept({{0, kPi / 2}}, 1e-3);
}

// A short arc of a large circle (the circle reaching beyond the strip, so
// not taken whole) lying wholly inside the strip goes whole, one wholly
// beyond it stays whole, and one across the strip's edge loses the part
// inside: the arcs from 60 to 80 degrees about (5, -2.7) of radius 3, about
// (5, -1.5) of radius 3.3, and of radius 2.8, which meets y = d 0.158 along.
TEST_F(BandTest, StraightSourceShortArcPieceInsideBesideOrAcross) {
  source_ = MakeChain(0, 0, {L(10, 0)});
  struct Case {
    const char* what;
    double cy, r;
    Spans kept;
  } cases[] = {
      {"inside", -2.7, 3, {}},
      {"beside", -1.5, 3.3, {{0, 3.3 * kPi / 9}}},
      {"across", -1.5, 2.8, {{0.15806746085049841, 2.8 * kPi / 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double a = kPi / 3, b = 4 * kPi / 9;
    piece_ = MakeChain(5 + c.r * std::cos(a), c.cy + c.r * std::sin(a),
                       {A(5 + c.r * std::cos(b), c.cy + c.r * std::sin(b), 5, c.cy, 1)});
    ExpectKept(c.kept, 1e-4);
    FreeBCntElements(&piece_);
  }
  // The last one mirrored and run the other way, from -80 to -60 degrees
  // about (5, 1.5): it comes in across the other edge 0.158 before its end,
  // and the part the first side keeps lies wholly inside the second.
  const double a = -4 * kPi / 9, b = -kPi / 3, r = 2.8, length = r * kPi / 9;
  piece_ = MakeChain(5 + r * std::cos(a), 1.5 + r * std::sin(a),
                     {A(5 + r * std::cos(b), 1.5 + r * std::sin(b), 5, 1.5, 1)});
  ExpectKept({{0, length - 0.15806746085049841}}, 1e-4);
  FreeBCntElements(&piece_);
  // An arc over the top of its circle, from 70 to 110 degrees about
  // (5, -1.9) of radius 3: its ends lie inside the strip, its top beyond.
  const double c = 7 * kPi / 18, d = 11 * kPi / 18;
  piece_ = MakeChain(5 + 3 * std::cos(c), -1.9 + 3 * std::sin(c),
                     {A(5 + 3 * std::cos(d), -1.9 + 3 * std::sin(d), 5, -1.9, 1)});
  ExpectKept({{0.2704329251779338, 1.8239621772152619}}, 1e-4);
}

// The crossings of an arc piece with the band's lines are placed along the
// arc unless they lie farther from its start than its end does, on a minor
// arc: the minor arc of radius 2 from -60 to 60 degrees meets the strip's
// lines at -30 and 30 degrees, the second 2.83 from its start (the chord
// 3.46); the arc of three quarters from -90 to 180 degrees meets them at
// -30, 30 and 150 degrees, the last two 3.46 from its start, farther than
// its end (2.83) yet on it.
TEST_F(BandTest, StraightSourceArcPieceCrossingsFarAlongTheArc) {
  source_ = MakeChain(0, 0, {L(10, 0)});
  const double h = std::sqrt(3.0);
  piece_ = MakeChain(6, -h, {A(6, h, 5, 0, 1)});
  ExpectKept({{0, kPi / 3}, {kPi, 4 * kPi / 3}}, 1e-3);
  FreeBCntElements(&piece_);
  piece_ = MakeChain(5, -2, {A(3, 0, 5, 0, 1)});
  ExpectKept({{0, 2 * kPi / 3}, {4 * kPi / 3, 8 * kPi / 3}}, 1e-3);
}

// An arc whose circle is too small for its length to be taken from its
// chord (the radius below the root of the ninth: the length of every chord
// past the accuracy is the half turn) is placed by the general stage, not
// judged by its box: this arc from 5 to 35 degrees lies inside the strip,
// 2e-5 below its edge, but its stretch's middle, a quarter turn along,
// lies beyond the edge, so the arc is kept.
TEST_F(BandTest, StraightSourceTinyArcPieceTakenByItsPlacedMiddle) {
  source_ = MakeChain(0, 0, {L(10, 0)});
  const double r = 3e-4, a = kPi / 36, b = 7 * kPi / 36;
  const double cy = kD - r * std::sin(b) - 2e-5;
  const double chord = 2 * r * std::sin(kPi / 12);
  ASSERT_LT(r * r - 0.25 * chord * chord, gEngineTol.tolNinth);
  piece_ = MakeChain(5 + r * std::cos(a), cy + r * std::sin(a),
                     {A(5 + r * std::cos(b), cy + r * std::sin(b), 5, cy, 1)});
  const BCntElement* p = piece_->next;
  ExpectKept({{0, p->cumLength - p->prev->cumLength}}, 1e-9);
}

// A piece arc that comes in through the outer offset arc near one end of a
// source arc and leaves through the ray at its other end.
TEST_F(BandTest, ArcSourceArcPiece) {
  gOffsetII.layerDistance = 2.3996005502356978;
  SetEngineTolerances(std::ldexp(1.0, -23), 5 * std::ldexp(1.0, -23));
  source_ = MakeChain(3.5530007029278292, -2.0000313283452202,
                      {A(6.453452395268183, -6.2268050767214813, -3.1803013420113313,
                         -9.7290316074857337, -1)});
  piece_ = MakeChain(8.723713097935871, -5.3713317794788615,
                     {A(3.0975413832248821, -0.76097159463593389, -6.5144603406093076,
                        -18.228888110974747, 1)});
  ExpectKept({{0, 0.0805}, {6.1445, 7.314828620042682}}, 1e-2);
}

TEST_F(BandTest, ArcSourceRingSector) {
  // Quarter circle of radius 5 about the origin, from (5, 0) to (0, 5).
  source_ = MakeChain(5, 0, {A(0, 5, 0, 0, 1)});
  struct Case {
    const char* what;
    Pt a, b;
    Spans kept;
  } cases[] = {
      // The diagonal from the centre: outside the inner circle (r 4) up to
      // the outer one (r 6) it is inside the ring.
      {"radial line through the ring", {0, 0}, {7 / std::sqrt(2.0), 7 / std::sqrt(2.0)},
       {{0, 4}, {6, 7}}},
      {"chord beyond the outer circle", {9, 0}, {0, 9}, {{0, 9 * std::sqrt(2.0)}}},
      // Nearest the centre at 7 / sqrt(2): inside the outer circle between
      // the two points at radius 6.
      {"chord into the ring", {7, 0}, {0, 7}, {{0, 1.558585}, {8.340909, 7 * std::sqrt(2.0)}}},
      {"line beside the sector", {-1, -3}, {-1, 3}, {{0, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    piece_ = MakeChain(c.a.x, c.a.y, {L(c.b.x, c.b.y)});
    ExpectKept(c.kept, 1e-3);
    FreeBCntElements(&piece_);
  }
  // An arc piece concentric with the source inside the ring goes whole; one
  // beyond the outer circle stays whole.
  piece_ = MakeChain(5.5, 0, {A(0, 5.5, 0, 0, 1)});
  ExpectKept({});
  FreeBCntElements(&piece_);
  piece_ = MakeChain(6.5, 0, {A(0, 6.5, 0, 0, 1)});
  ExpectKept({{0, 6.5 * kPi / 2}}, 1e-3);
}

// A source arc smaller than the distance: the whole outer sector is the band.
TEST_F(BandTest, ArcSourceSmallerThanTheDistance) {
  gOffsetII.layerDistance = 2.0;
  source_ = MakeChain(1, 0, {A(0, 1, 0, 0, 1)});
  piece_ = MakeChain(0.2, 0.2, {L(4, 4)});
  // Inside the sector up to radius 3 from the centre.
  const double r0 = 0.2 * std::sqrt(2.0);
  ExpectKept({{3 - r0, 4 * std::sqrt(2.0) - r0}}, 1e-3);
  FreeBCntElements(&piece_);
  piece_ = MakeChain(2.5, 0.3, {A(0.3, 2.5, 0, 0, 1)});
  ExpectKept({});
}

TEST_F(BandTest, TiltedStrip) {
  // Offset distances of 1 at (0, 0) and 2 at (10, 0): the band's edge is the
  // line touching both circles; it is limited by the perpendiculars to it
  // through the source ends (the circles about the ends are the disc tests').
  gOffsetII.distanceMode = 1;
  source_ = MakeChain(0, 0, {L(10, 0)});
  source_->param = 1;
  source_->next->param = 2;
  piece_ = MakeChain(0, 1.5, {L(10, 1.5)});
  const double sn = 1 / std::sqrt(101.0), cs = std::sqrt(1 - sn * sn);
  ExpectKept({{0, (1.5 - 1 / cs) * cs / sn}, {10 - sn * 1.5 / cs, 10}}, 3e-2);
  FreeBCntElements(&piece_);
  piece_ = MakeChain(0, 2.5, {L(10, 2.5)});
  ExpectKept({{0, 10}}, 1e-3);
}

TEST(SignedSpanDistanceTest, SignAndNearZero) {
  EXPECT_NEAR(SignedSpanDistance(0, 0, 10, 0, 3, 0), 3, 1e-12);
  EXPECT_NEAR(SignedSpanDistance(0, 0, 10, 0, -3, 0), -3, 1e-12);
  EXPECT_EQ(SignedSpanDistance(0, 0, 10, 0, 1e-9, 0), 0);
}

}  // namespace
