// The object, curve and contour rows of the 2D script library run by the
// interpreter: contours built member by member, transforms, measures,
// crossings, splines and curve generators, orientation and the outermost
// contour, point arrays and input rows' range errors.
#include <cmath>
#include <string>
#include <vector>

#include "lib2d/macros2d.h"
#include "lib2d/primitive_shapes2d.h"
#include "lib2d/temp_points2d.h"
#include "macro_run_fixture.h"

namespace {

using namespace macro_test;
using MacroRows = Macros;

int count_of(int type) {
  int n = 0;
  for (const Element2D* e = current_detail()->first_element; e; e = e->next) n += e->type == type;
  return n;
}

TEST_F(MacroRows, ContoursBuiltMemberByMember) {
  const std::string script =
      "CALL CREATE_LINE(0.0, 0.0, 10.0, 0.0, A@, M#)\n"
      "CALL CREATE_LINE(10.0, 0.0, 10.0, 10.0, B@, M#)\n"
      "CALL CREATE_LINE(50.0, 50.0, 60.0, 60.0, C@, M#)\n"
      "CALL CREATE_CONTOUR(K@, S#)\n"
      "CALL ADD_ELEM_CONT(K@, A@, D1#)\n"
      "CALL ADD_ELEM_CONT(K@, B@, D2#)\n"
      "CALL ADD_ELEM_CONT(K@, C@, D3#)\n"
      "CALL OBJ_TYPE(K@, T#)\n"
      "DIM H@[1]\n"
      "CALL GET_ELEMENTS_FROM_CONTOUR(K@, H@, N#, S2#)\n"
      "CALL OBJ_END_POINTS(H@[1], X1, Y1, X2, Y2)\n"
      "CALL GET_CONTOUR_ORIENT(K@, O#, S3#)\n"
      "PRINT S#; D1#; D2#; D3#; T#; N#; X2; Y2; O#; S3#\n";
  EXPECT_EQ(run(script), "1 1 1 0 16 2 10 10 0 0");
  EXPECT_TRUE(output().errors.empty());
}

// A joined contour dissolves the second one and empties its variable.
TEST_F(MacroRows, AContourJoinedToAContour) {
  const std::string script =
      "CALL CREATE_LINE(0.0, 0.0, 10.0, 0.0, A@, M#)\n"
      "CALL CREATE_LINE(10.0, 0.0, 20.0, 0.0, B@, M#)\n"
      "CALL CREATE_CONTOUR(K@, S#)\nCALL ADD_ELEM_CONT(K@, A@, D#)\n"
      "CALL CREATE_CONTOUR(L@, S#)\nCALL ADD_ELEM_CONT(L@, B@, D#)\n"
      "CALL ADD_ELEM_CONT(K@, L@, J#)\n"
      "CALL OBJ_END_POINTS(K@, X1, Y1, X2, Y2)\n"
      "PRINT J#; X2\n"
      "CALL OBJ_TYPE(L@, T#)\n"
      "PRINT \"after\"\n";
  EXPECT_EQ(run(script), "1 20 after");
  int contours = 0;
  for (const Contour2D* c = current_detail()->first_contour; c; c = c->next) ++contours;
  EXPECT_EQ(contours, 1);
}

// Orientation of closed contours, and the outermost of a square and a
// circle inside it.
TEST_F(MacroRows, OrientationAndTheOutermostContour) {
  const std::string script =
      "CALL CREATE_CONTOUR(Q@, S#)\n"
      "CALL CREATE_LINE(0.0, 0.0, 10.0, 0.0, A@, M#)\nCALL ADD_ELEM_CONT(Q@, A@, D#)\n"
      "CALL CREATE_LINE(10.0, 0.0, 10.0, 10.0, A@, M#)\nCALL ADD_ELEM_CONT(Q@, A@, D#)\n"
      "CALL CREATE_LINE(10.0, 10.0, 0.0, 10.0, A@, M#)\nCALL ADD_ELEM_CONT(Q@, A@, D#)\n"
      "CALL CREATE_LINE(0.0, 10.0, 0.0, 0.0, A@, M#)\nCALL ADD_ELEM_CONT(Q@, A@, D#)\n"
      "CALL CREATE_CONTOUR(C@, S#)\n"
      "CALL CREATE_ARC_CR2A(5.0, 5.0, 2.0, 0.0, 180.0, A@, F#)\nCALL ADD_ELEM_CONT(C@, A@, D#)\n"
      "CALL CREATE_ARC_CR2A(5.0, 5.0, 2.0, 180.0, 360.0, A@, F#)\nCALL ADD_ELEM_CONT(C@, A@, D#)\n"
      "CALL GET_CONTOUR_ORIENT(Q@, O#, S1#)\n"
      "DIM H@[2]\nH@[0] = C@\nH@[1] = Q@\n"
      "CALL FIND_EXTERNAL_CONTOUR(H@, 2, I#, S2#)\n"
      "CALL FIND_EXTERNAL_CONTOUR(H@, 0, I2#, S3#)\n"
      "DIM X[1]\nDIM Y[1]\n"
      "CALL OBJ_APPR_BY_LINES(Q@, X, Y, N#, S4#)\n"
      "PRINT O#; S1#; I#; S2#; I2#; S3#; N#; S4#\n";
  EXPECT_EQ(run(script), "1 0 1 0 0 1 5 0");
  EXPECT_TRUE(output().errors.empty());
}

TEST_F(MacroRows, TransformsReplaceTheObject) {
  const std::string script =
      "CALL CREATE_LINE(0.0, 0.0, 10.0, 0.0, L@, M#)\n"
      "CALL MOVE(L@, 5.0, 1.0)\nCALL OBJ_END_POINTS(L@, A1, B1, A2, B2)\n"
      "CALL ROTATE(L@, 5.0, 1.0, 90.0)\nCALL OBJ_END_POINTS(L@, C1, D1, C2, D2)\n"
      "CALL SCALE(L@, 5.0, 1.0, 2.0)\nCALL OBJ_END_POINTS(L@, E1, F1, E2, F2)\n"
      "CALL MIRROR(L@, 0.0, 0.0, 1.0, 0.0)\nCALL OBJ_END_POINTS(L@, G1, H1, G2, H2)\n"
      "CALL DUP_OBJECT(L@, K@)\n"
      "PRINT A1; A2; B2; ROUND(C2 * 1000); ROUND(D2 * 1000); ROUND(F2); ROUND(H2)\n";
  EXPECT_EQ(run(script), "5 15 1 5000 11000 21 -21");
  EXPECT_EQ(count_of(kElemLine), 2) << "one transformed line and its duplicate";
}

TEST_F(MacroRows, MeasuresOfElements) {
  const std::string script =
      "CALL CREATE_LINE(0.0, 0.0, 0.0, 10.0, L@, M#)\n"
      "CALL LENGTH_ELEMENT(L@, D, S1#)\n"
      "CALL POINT_ON_ELEMENT_BY_LENGTH(L@, 4.0, X, Y, T, S2#)\n"
      "CALL DIFF_ELEMENT(L@, 0.0, 5.0, 0.0, SN, CS, S3#)\n"
      "CALL CREATE_ARC_CR2A(0.0, 0.0, 10.0, 0.0, 90.0, A@, F#)\n"
      "CALL LENGTH_ELEMENT(A@, E, S4#)\n"
      "CALL CREATE_LINE(-5.0, 5.0, 5.0, 5.0, K@, M#)\n"
      "DIM XS[1]\nDIM YS[1]\nDIM V3[1]\nDIM V4[1]\nDIM AX[1]\nDIM AY[1]\n"
      "CALL CROSS_POINTS(L@, K@, XS, YS, V3, V4, N#, S5#)\n"
      "CALL ARC_APPR_BY_LINES(A@, AX, AY, N2#, S6#)\n"
      "CALL Y_BY_X_ON_CURVE(K@, 2.0, YY, S7#)\n"
      "CALL X_BY_Y_ON_CURVE(A@, 6.0, XX, S8#)\n"
      "PRINT D; S1#; X; Y; SN; ROUND(CS); S2#; S3#; ROUND(E * 1000); N#; XS[0]; YS[0]; S5#; S6#; YY; S7#; "
      "ROUND(XX * 1000); S8#; N2# > 2; ROUND(AX[N2# - 1] * 1000)\n"
      "CALL CREATE_CONTOUR(C@, S#)\nCALL LENGTH_ELEMENT(C@, Z, S9#)\nPRINT S9#\n";
  EXPECT_EQ(run(script), "10 0 0 4 1 0 0 0 15708 1 0 5 0 0 5 0 8000 0 1 0");
  EXPECT_EQ(output().errors, (std::vector<int>{311})) << "a contour not yet made has no length";
  EXPECT_EQ(TempPointCount2D(), 0) << "the crossings leave no temporary points";
}

// The curve values: the first member of the contour that the line crosses
// decides (the top side here, taken before the bottom one); a line that
// misses gives 0 with the status 1.
TEST_F(MacroRows, CurveValuesTakeTheFirstMemberCrossed) {
  const std::string script =
      "CALL CREATE_CONTOUR(Q@, S#)\n"
      "CALL CREATE_LINE(10.0, 10.0, 0.0, 10.0, A@, M#)\nCALL ADD_ELEM_CONT(Q@, A@, D#)\n"
      "CALL CREATE_LINE(0.0, 10.0, 0.0, 0.0, A@, M#)\nCALL ADD_ELEM_CONT(Q@, A@, D#)\n"
      "CALL CREATE_LINE(0.0, 0.0, 10.0, 0.0, A@, M#)\nCALL ADD_ELEM_CONT(Q@, A@, D#)\n"
      "CALL Y_BY_X_ON_CURVE(Q@, 4.0, Y1, S1#)\n"
      "CALL X_BY_Y_ON_CURVE(Q@, 3.0, X1, S2#)\n"
      "Y2 = 7.0\nS3# = 5\nCALL Y_BY_X_ON_CURVE(Q@, 50.0, Y2, S3#)\n"
      "PRINT Y1; S1#; X1; S2#; Y2; S3#\n";
  EXPECT_EQ(run(script), "10 0 0 0 0 1");
}

// Splines through points and the curve generators: an n beyond the arrays
// (which hold 32 elements after DIM X[3])
// is a failure, two points stay as temporary points.
TEST_F(MacroRows, SplinesAndCurves) {
  const std::string script =
      "DIM X[3]\nDIM Y[3]\nX[0] = 0.0\nX[1] = 5.0\nX[2] = 10.0\nY[1] = 3.0\n"
      "CALL CREATE_SPLINE(X, Y, 40, E1@, S1#)\n"
      "CALL CREATE_SPLINE(X, Y, 3, E2@, S2#)\nCALL OBJ_TYPE(E2@, T2#)\n"
      "CALL CREATE_ELLIPSE(0.0, 0.0, 10.0, 5.0, 0.0, 90.0, E3@, S3#)\nCALL OBJ_TYPE(E3@, T3#)\n"
      "CALL OBJ_END_POINTS(E3@, A1, B1, A2, B2)\n"
      "CALL CREATE_SPIRAL(0.0, 0.0, 1.0, 5.0, 0.0, 360.0, E4@, S4#)\nCALL OBJ_TYPE(E4@, T4#)\n"
      "CALL CREATE_CONIC(0.0, 0.0, 10.0, 0.0, 5.0, 5.0, 0.5, E5@, S5#)\nCALL OBJ_TYPE(E5@, T5#)\n"
      "CALL CREATE_EVOLVENT(0.0, 0.0, 10.0, 0.0, 60.0, E6@, S6#)\nCALL OBJ_TYPE(E6@, T6#)\n"
      "T7# = 0\nCALL CREATE_CONIC(0.0, 0.0, 10.0, 0.0, 5.0, 5.0, 1.5, E7@, S7#)\nCALL OBJ_TYPE(E7@, T7#)\n"
      "S8# = 5\nS9# = 5\n"  // a conversion done sets 0 over what was there
      "CALL CONV_SPL_TO_RGCONT(E3@, K@, S8#)\nCALL OBJ_TYPE(K@, T8#)\n"
      "CALL CONV_CONT_TO_SPL(K@, P@, S9#)\nCALL OBJ_TYPE(P@, T9#)\n"
      "PRINT S1#; S2#; T2#; S3#; T3#; ROUND(A1); ROUND(B2); T4#; T5#; T6#; S7#; T7#; S8#; T8#; S9#; T9#\n"
      "CALL CREATE_SPLINE(X, Y, 2, E8@, SA#)\nPRINT SA#\n";
  EXPECT_EQ(run(script), "1 0 8 0 8 10 5 8 8 8 1 0 0 16 0 8 1") << "a conic of rho 1.5 is no curve: status 1";
  EXPECT_TRUE(output().errors.empty());
  EXPECT_EQ(TempPointCount2D(), 2);
}

// Range errors stop the run with 312 before any dialog opens.
TEST_F(MacroRows, InputRangesAndPromptIndexes) {
  const char* const scripts[] = {
      "CALL INPUT_INT(0, 0, N#, S#)\n",
      "CALL INPUT_INT(5, 0, N#, S#)\n",
      "CALL INPUT_INT(1, 2, N#, S#)\n",
      "CALL INPUT_REAL(6, 0, R, S#)\n",
      "CALL GET_OBJECT(13, 31, H@, X, Y, T, S#)\n",
      "DIM H@[1]\nCALL GET_OBJECT_S(0, 31, H@, N#, S#)\n",
  };
  for (const char* script : scripts) {
    output() = Output{};
    run(std::string(script) + "PRINT \"went on\"\n");
    EXPECT_EQ(output().errors, (std::vector<int>{312})) << script;
  }
}

// Rows that are no object of theirs answer with a status or error 308.
TEST_F(MacroRows, WrongKindsAndEmptyHandles) {
  const std::string script =
      "CALL CREATE_LINE(0.0, 0.0, 10.0, 0.0, L@, M#)\n"
      "CALL GET_CONTOUR_ORIENT(L@, O#, S#)\n";
  run(script);
  EXPECT_EQ(output().errors, (std::vector<int>{308}));
  output() = Output{};
  run("CALL MOVE(E@, 1.0, 1.0)\n");
  EXPECT_EQ(output().errors, (std::vector<int>{311}));
}

// A border is the frame primitive: a closed contour of four lines and four
// corner arcs about the given centre, which reopens as a frame.
TEST_F(MacroRows, ABorderIsAFrameWithRoundedCorners) {
  const std::string script =
      "CALL CREATE_BORDER(0.0, 0.0, 10.0, 6.0, 1.0, 0, 0, B@, S#)\n"
      "CALL OBJ_TYPE(B@, T#)\n"
      "DIM H@[1]\n"
      "CALL GET_ELEMENTS_FROM_CONTOUR(B@, H@, N#, S2#)\n"
      "PRINT S#; T#; N#\n";
  EXPECT_EQ(run(script), "0 16 8");
  EXPECT_TRUE(output().errors.empty());
  const Contour2D* c = current_detail()->first_contour;
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->record, nullptr);
  EXPECT_EQ(c->record->type, kPrimFrame);
  EXPECT_EQ(count_of(kElemArc), 4);
  EXPECT_EQ(count_of(kElemLine), 4);
}

}  // namespace
