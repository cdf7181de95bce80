// The 3D core's script built-ins run by the interpreter over a small model:
// what scripts print and the errors their bad arguments raise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "macro3d_fixture.h"
#include "../macro3d/src/macro_rows3d.h"
#include "base/entry_table.h"
#include "platform/fault_injection.h"
#include "base/shell_state.h"
#include "model/views.h"
#include "modelling/macro3d.h"
#include "platform/files.h"
#include "platform/ui_driver.h"

namespace {

namespace fs = std::filesystem;
using zor::macro3d::test::Macro3D;
using zor::macro3d::test::Output;
using zor::macro3d::test::output;

// Walks the table that call_rows() hands out. An empty table ends the test at the ASSERT, because
// the loop would otherwise pass without checking a single row.
TEST(Macro3DRows, TableHoldsEachBuiltInOnceWithItsArgumentPairs) {
  int count = 0;
  const ZslCallEntry* rows = zor::macro3d::call_rows(&count);
  ASSERT_GT(count, 0);
  std::set<std::string> names;
  for (int i = 0; i < count; ++i) {
    // insert() reports false in second when the name is already in the set, so two rows sharing a
    // script name fail here, and the message names the repeated one.
    EXPECT_TRUE(names.insert(rows[i].name).second) << rows[i].name;
    // A signature spells each argument with two characters, so an odd length means that an
    // argument is half written. An empty signature has size 0 and passes, as a built-in without
    // arguments needs.
    EXPECT_EQ(std::string(rows[i].signature).size() % 2, 0u) << rows[i].name;
    EXPECT_NE(rows[i].fn, nullptr);
  }
}

// The type constants are single bits that scripts can combine, while the view constants are plain
// numbers from 0 to 3.
TEST_F(Macro3D, ConstantsNameTypesAndViews) {
  // The six types printed before ALL# add up to 1 + 8 + 16 + 2 + 4 + 128 = 159. ALL# is 223, so it
  // also holds bit 64, which has no constant in this list, and leaves out bit 32. The values of
  // one PRINT come back joined by single blanks.
  EXPECT_EQ(run("PRINT PNT#; LIN#; PLG#; SPL#; SRF#; SHL#; ALL#; V_XY#; V_XZ#; V_YZ#; V_ISO#\n"),
            "1 8 16 2 4 128 223 0 1 2 3");
}

// CURVE_POINTS_ARRAY takes any count from 2 up: past 2^24 points only
// memory that cannot be had stops it, with 400.
TEST_F(Macro3D, CurvePointsArrayIsBoundByMemoryOnly) {
  // 16777217 is 2^24 + 1, the first count past the bound that the comment above speaks of. The
  // closing PRINT 1 is there to show that the script stops at the failed call: nothing may be
  // printed.
  const std::string script = "DIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL CURVE_POINTS_ARRAY(S@, 16777217, X, Y, Z)\nPRINT 1\n";
  // With a count of 0 and Repeat::always, allocations that pass this fault point fail from the
  // first one on, so the test needs neither a machine short of memory nor the time to fill a large
  // one.
  plat::fault::fail_after(plat::fault::Point::allocation, 0, plat::fault::Repeat::always);
  const std::string printed = run(script);
  // The fault has to end before the checks. It is state outside the fixture, and left on it would
  // reach into whatever allocates next, later tests included.
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(output().errors, std::vector<int>{400});
  // Shows that an allocation was really refused, so the 400 cannot have come from a plain check of
  // the count. The number is read after stop(), so stop() must leave it standing.
  EXPECT_GE(plat::fault::injected(plat::fault::Point::allocation), 1);
}

// Runs two scripts in one fixture. The second must still find GET_PLANE and SET_PLANE, so a run
// may not use up or unregister the built-ins.
TEST_F(Macro3D, SecondRunSeesEveryRowAgain) {
  EXPECT_EQ(run("CALL GET_PLANE(P#)\nPRINT P#\n"), "0");
  // Clears the printed text and the errors of the first run, so that the checks below speak for
  // the second run alone.
  output() = Output{};
  EXPECT_EQ(run("CALL SET_PLANE(2)\nCALL GET_PLANE(P#)\nPRINT P#\n"), "2");
  EXPECT_TRUE(output().errors.empty());
}

// One script with all that it should leave behind. In the error rows 311 answers a null entity or
// an unset string, 312 a number out of range and 501 an entity of the wrong type. Not every null
// is an error: STEPUV on N@ sets D to 0, and DISPLAY, HIDE and REMOVE accept it.
struct Case {
  // Becomes the last part of the gtest test name, so it must be unique in the table and hold just
  // letters, digits and underscores.
  const char* name;
  const char* script;
  // The printed values joined by single blanks, over all the PRINT lines of the script. It is
  // empty where the script stops before its first PRINT.
  const char* printed;
  // The error codes in the order raised, compared as a whole list, so one error too many fails
  // like a missing one. An empty list with nothing printed, as for PATH_FILENAME with number 0,
  // means that the script ended quietly before its PRINT 1.
  std::vector<int> errors;
};

// Joins the interpreter fixture with the row under test; gtest makes a new fixture object for each
// row. The rows lean on the fixture's entities: L@ runs along X from 0 to 10, which is why CURVE
// at 1.5 stops at 10, CURVE at -2 stops at 0, and the point at X 7.5 gets the parameter 0.75.
class Macro3DCases : public Macro3D, public ::testing::WithParamInterface<Case> {};

// Point counts in the rows follow from spans: a chain of n cubic spans has 3n + 1 points, as
// neighbours share their end point. The two spans of S@ give 7 points, the 16 of CURVE_ALIGNMENT
// give 49, and the arc rows turn N# back into spans with (N# - 1) / 3, so that a full circle
// prints 12.
TEST_P(Macro3DCases, PrintsAndStops) {
  const Case& c = GetParam();
  // Many error rows end in PRINT 1 and still expect empty text. That is how they show that the
  // error stops the script instead of just being noted.
  EXPECT_EQ(run(c.script), c.printed);
  EXPECT_EQ(output().errors, c.errors);
}

// One row per built-in (and its checks).
INSTANTIATE_TEST_SUITE_P(
    BuiltIns, Macro3DCases,
    ::testing::Values(
        Case{"curve_past_end", "CALL CURVE(L@, 1.5, X, Y, Z)\nPRINT X; Y; Z\n", "10 0 0", {}},
        Case{"curve_before_start", "CALL CURVE(L@, -2.0, X, Y, Z)\nPRINT X; Y; Z\n", "0 0 0", {}},
        Case{"curve_null", "CALL CURVE(N@, 0.5, X, Y, Z)\nPRINT 1\n", "", {311}},
        Case{"curve_of_point", "CALL CURVE(P@, 0.5, X, Y, Z)\nPRINT 1\n", "", {501}},
        Case{"curve_tan", "CALL CURVE_TAN(L@, 0.5, X, Y, Z)\nPRINT X; Y; Z\n", "10 0 0", {}},
        Case{"plg_dim_two_spans", "DIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL PLG_DIM(S@, X, Y, Z, N#)\nPRINT N#; X[6]; Y[1]\n",
             "7 6 1", {}},
        Case{"plg_dim_of_point", "DIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL PLG_DIM(P@, X, Y, Z, N#)\n", "", {501}},
        Case{"pnt_coor", "CALL PNT_COOR(P@, X, Y, Z)\nPRINT X; Y; Z\n", "1 2 3", {}},
        Case{"pnt_coor_of_line", "CALL PNT_COOR(L@, X, Y, Z)\n", "", {501}},
        Case{"srf_uv_of_line", "CALL SRF_UV(L@, U, V)\n", "", {501}},
        Case{"surface_null", "CALL SURFACE(N@, 0.0, 0.0, X, Y, Z)\n", "", {311}},
        Case{"surface_du_of_line", "CALL SURFACE_DU(L@, 0.0, 0.0, X, Y, Z)\n", "", {501}},
        Case{"surface_dv_of_line", "CALL SURFACE_DV(L@, 0.0, 0.0, X, Y, Z)\n", "", {501}},
        Case{"curve_length", "CALL CURVE_LENGTH(L@, D)\nPRINT D\n", "10", {}},
        Case{"curve_length_of_point", "CALL CURVE_LENGTH(P@, D)\n", "", {501}},
        Case{"surface_norm_of_line", "CALL SURFACE_NORM(L@, 0.0, 0.0, X, Y, Z)\n", "", {501}},
        Case{"revsrf_axis_of_line", "X = 7.0\nCALL REVSRF_AXIS(L@, X, Y, Z, I, J, K, S#)\nPRINT S#; X\n", "1 7", {}},
        Case{"revsrf_axis", "CALL REVSRF_AXIS(R@, X, Y, Z, I, J, K, S#)\nPRINT S#; X; Y; Z; I; J; K\n",
             "0 0 0 0 0 0 1", {}},
        Case{"srf_uv", "CALL SRF_UV(R@, U, V)\nPRINT U; V\n", "2 1", {}},
        Case{"revsrf_axis_null", "CALL REVSRF_AXIS(N@, X, Y, Z, I, J, K, S#)\n", "", {311}},
        Case{"stepuv_null", "D = 5.0\nCALL STEPUV(N@, 0.0, 0.0, 1.0, 0.0, D)\nPRINT D\n", "0", {}},
        Case{"stepuv_of_line", "CALL STEPUV(L@, 0.0, 0.0, 1.0, 0.0, D)\n", "", {501}},
        Case{"set_color_11", "CALL SET_OBJECT_COLOR(L@, 11)\nCALL GET_OBJECT_COLOR(L@, C#)\nPRINT C#\n", "11", {}},
        Case{"set_color_12", "CALL SET_OBJECT_COLOR(L@, 12)\nPRINT 1\n", "", {312}},
        Case{"get_color_null", "CALL GET_OBJECT_COLOR(N@, C#)\n", "", {311}},
        Case{"set_level_5", "CALL SET_OBJECT_LEVEL(L@, 5)\nCALL GET_OBJECT_LEVEL(L@, V#)\nPRINT V#\n", "5", {}},
        Case{"set_level_0", "CALL SET_OBJECT_LEVEL(L@, 0)\n", "", {312}},
        Case{"set_level_17", "CALL SET_OBJECT_LEVEL(L@, 17)\n", "", {312}},
        Case{"get_level_null", "CALL GET_OBJECT_LEVEL(N@, V#)\n", "", {311}},
        Case{"set_accuracy_0", "CALL SET_ACCURACY(0.0)\nCALL GET_ACCURACY(T)\nPRINT T * 1E9\n", "119.209", {}},
        Case{"set_accuracy", "CALL SET_ACCURACY(0.01)\nCALL GET_ACCURACY(T)\nPRINT T\n", "0.01", {}},
        Case{"depth", "CALL SET_DEPTH(5.0)\nCALL GET_DEPTH(D)\nPRINT D\n", "5", {}},
        Case{"plane_xz", "CALL SET_PLANE(V_XZ#)\nCALL GET_PLANE(P#)\nPRINT P#\n", "1", {}},
        Case{"plane_4", "CALL SET_PLANE(4)\n", "", {312}},
        Case{"view_4", "CALL SET_VIEW(4)\n", "", {312}},
        Case{"view_minus", "CALL SET_VIEW(-1)\n", "", {312}},
        Case{"get_view", "CALL GET_VIEW(V#)\nPRINT V# >= 0\n", "1", {}},
        Case{"check_esc", "CALL CHECK_ESC(E#)\nPRINT E#\n", "0", {}},
        Case{"delay_none", "CALL DELAY(0)\nPRINT 1\n", "1", {}},
        Case{"get_date", "CALL GET_DATE(D#, M#, Y#, W#)\nPRINT D# >= 1; M# <= 12; Y# > 2000; W# <= 6\n", "1 1 1 1", {}},
        Case{"get_time", "CALL GET_TIME(H#, M#, S#)\nPRINT H# < 24; M# < 60\n", "1 1", {}},
        Case{"beep_wait_demo", "CALL BEEP()\nCALL WAIT_KEY()\nCALL MILL_DEMO()\nPRINT 1\n", "1", {}},
        Case{"error_message_null", "CALL ERROR_MESSAGE(Q$)\n", "", {311}},
        Case{"remove_missing", "CALL REMOVE_FILE(\"/nonexistent/z3d.txt\", S#)\nPRINT S#\n", "1", {}},
        Case{"rename_null", "CALL RENAME_FILE(Q$, \"a\", S#)\n", "", {311}},
        Case{"copy_missing", "CALL COPY_FILE(\"/nonexistent/a\", \"/nonexistent/b\", S#)\nPRINT S#\n", "1", {}},
        Case{"access_root", "CALL ACCESS_FILE(\"/\", F#)\nPRINT F#\n", "1", {}},
        Case{"access_null", "CALL ACCESS_FILE(Q$, F#)\n", "", {311}},
        Case{"dos2win_null", "CALL DOS2WIN(Q$)\n", "", {311}},
        Case{"win2dos_plain", "T$ = \"abc\"\nCALL WIN2DOS(T$)\nPRINT T$\n", "abc", {}},
        // Queries that follow curves and surfaces.
        Case{"curve_l_beyond", "CALL CURVE_L(L@, 20.0, X, Y, Z)\nPRINT X\n", "10", {}},
        Case{"curve_l_negative", "CALL CURVE_L(L@, -1.0, X, Y, Z)\nPRINT X\n", "0", {}},
        Case{"curve_l_middle", "CALL CURVE_L(L@, 2.5, X, Y, Z)\nPRINT X\n", "2.5", {}},
        Case{"curve_points_array", "DIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL CURVE_POINTS_ARRAY(S@, 3, X, Y, Z)\nPRINT X[0]; X[2]\n",
             "0 6", {}},
        Case{"curve_points_array_1", "DIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL CURVE_POINTS_ARRAY(S@, 1, X, Y, Z)\n", "", {312}},
        Case{"curve_points_array_line", "DIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL CURVE_POINTS_ARRAY(L@, 3, X, Y, Z)\n", "", {501}},
        Case{"pnt2crv_t", "CALL PNT2CRV_T(7.5, 3.0, 0.0, L@, T)\nPRINT T\n", "0.75", {}},
        Case{"pnt2crv_t_null", "CALL PNT2CRV_T(1.0, 1.0, 0.0, N@, T)\n", "", {311}},
        Case{"pnt2obj", "CALL PNT2OBJ(4.0, 2.0, 1.0, L@, X, Y, Z)\nPRINT X; Y; Z\n", "4 0 0", {}},
        Case{"pnt2obj_null", "CALL PNT2OBJ(4.0, 2.0, 1.0, N@, X, Y, Z)\n", "", {311}},
        Case{"pnt2obj_point", "CALL PNT2OBJ(4.0, 2.0, 1.0, P@, X, Y, Z)\nPRINT X; Y; Z\n", "1 2 3", {}},
        Case{"pnt2srf_null", "CALL PNT2SRF(N@, 1.0, 1.0, 1.0, U, V, 1, S#)\n", "", {311}},
        Case{"pnt2srf_of_line", "CALL PNT2SRF(L@, 1.0, 1.0, 1.0, U, V, 1, S#)\n", "", {501}},
        // Entities made from coordinates.
        Case{"create_point", "CALL CREATE_POINT(1.0, 2.0, 3.0, E@, S#)\nCALL PNT_COOR(E@, X, Y, Z)\nPRINT S#; X; Y; Z\n",
             "0 1 2 3", {}},
        Case{"create_line", "CALL CREATE_LINE(0.0, 0.0, 0.0, 3.0, 4.0, 0.0, E@, S#)\nCALL CURVE_LENGTH(E@, D)\nPRINT S#; D\n",
             "1 5", {}},
        Case{"create_polygon", "DIM X[3]\nDIM Y[3]\nDIM Z[3]\nX[1] = 3.0\nX[2] = 3.0\nY[2] = 4.0\n"
             "CALL CREATE_POLYGON(X, Y, Z, 3, E@, S#)\nCALL CURVE_LENGTH(E@, D)\nPRINT S#; D\n", "0 7", {}},
        Case{"create_polygon_short", "DIM X[2]\nDIM Y[2]\nDIM Z[2]\nCALL CREATE_POLYGON(X, Y, Z, 40, E@, S#)\nPRINT S#\n",
             "1", {}},
        Case{"create_polygon_1", "DIM X[2]\nDIM Y[2]\nDIM Z[2]\nCALL CREATE_POLYGON(X, Y, Z, 1, E@, S#)\n", "", {312}},
        Case{"create_bezier_6", "DIM X[7]\nDIM Y[7]\nDIM Z[7]\nCALL CREATE_BEZIER(X, Y, Z, 6, E@, S#)\nPRINT S#\n", "2", {}},
        Case{"create_bezier_7", "DIM X[7]\nDIM Y[7]\nDIM Z[7]\nFOR I# = 0 TO 6\nX[I#] = I#\nNEXT I#\n"
             "CALL CREATE_BEZIER(X, Y, Z, 7, E@, S#)\nCALL PLG_DIM(E@, X, Y, Z, N#)\nPRINT S#; N#\n", "0 7", {}},
        Case{"create_bezier_minus_2", "DIM X[7]\nDIM Y[7]\nDIM Z[7]\nCALL CREATE_BEZIER(X, Y, Z, -2, E@, S#)\nPRINT S#\n", "2", {}},
        Case{"create_bezier_0", "DIM X[7]\nDIM Y[7]\nDIM Z[7]\nCALL CREATE_BEZIER(X, Y, Z, 0, E@, S#)\nPRINT S#\n", "2", {}},
        Case{"create_bezier_1", "DIM X[7]\nDIM Y[7]\nDIM Z[7]\nCALL CREATE_BEZIER(X, Y, Z, 1, E@, S#)\nPRINT S#\n", "2", {}},
        Case{"create_spline", "DIM X[3]\nDIM Y[3]\nDIM Z[3]\nX[1] = 5.0\nY[1] = 5.0\nX[2] = 10.0\n"
             "CALL CREATE_SPLINE(X, Y, Z, 3, E@, S#)\nCALL CURVE(E@, 0.5, X0, Y0, Z0)\nCALL CURVE(E@, 1.0, X1, Y1, Z1)\n"
             "PRINT S#; X0; Y0; X1\n", "0 5 5 10", {}},
        // Arcs and circles: spans of 90, 180 and 360 degrees, the work plane.
        Case{"arc_b_quarter", "CALL ARC_B(10.0, 0.0, 7.0710678118654755, 7.0710678118654755, 0.0, 10.0, E@, S#)\n"
             "DIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL PLG_DIM(E@, X, Y, Z, N#)\nPRINT S#; (N# - 1) / 3\n", "0 4", {}},
        Case{"arc_b_half", "CALL ARC_B(10.0, 0.0, 0.0, 10.0, -10.0, 0.0, E@, S#)\nDIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL PLG_DIM(E@, X, Y, Z, N#)\n"
             "PRINT S#; (N# - 1) / 3\n", "0 7", {}},
        Case{"arc_b_collinear", "E@ = N@\nCALL ARC_B(0.0, 0.0, 1.0, 1.0, 2.0, 2.0, E@, S#)\nPRINT S#; E@ = N@\n", "1 1", {}},
        Case{"circle_b_xz", "CALL SET_PLANE(V_XZ#)\nCALL SET_DEPTH(5.0)\nCALL CIRCLE_B(1.0, 2.0, 3.0, E@, S#)\n"
             "DIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL PLG_DIM(E@, X, Y, Z, N#)\nM = 0.0\nFOR I# = 0 TO N# - 1\n"
             "IF Y[I#] <> 5.0 THEN M = 1.0\nNEXT I#\nPRINT S#; (N# - 1) / 3; M; X[0]; Z[0]\n", "0 12 0 4 2", {}},
        Case{"arc3d", "CALL ARC3D(1.0, 0.0, 0.0, 0.0, 1.0, 0.0, -1.0, 0.0, 0.0, E@, S#)\nCALL CURVE(E@, 1.0, X, Y, Z)\n"
             "PRINT S#; X; ABS(Y) < 1E-9\n", "0 -1 1", {}},
        Case{"circle3d_tilted", "CALL CIRCLE3D(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, -1.0, 0.0, 0.0, E@, S#)\n"
             "CALL CURVE(E@, 0.25, X, Y, Z)\nPRINT S#; ABS(Y) < 1E-9; ABS(X * X + Z * Z - 1.0) < 1E-3\n", "0 1 1", {}},
        Case{"arc_par", "CALL ARC_PAR(0.0, 0.0, 2.0, 2.0, 0.0, 0.0, 0.0, 2.0, 0.0, X, Y, Z, R, S#)\n"
             "PRINT S#; X * 3; Y * 3; Z * 3; R * R * 9\n", "0 2 2 2 24", {}},
        Case{"arc_par_collinear", "CALL ARC_PAR(0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 2.0, 2.0, 2.0, X, Y, Z, R, S#)\nPRINT S#\n",
             "1", {}},
        // Surfaces and conversions.
        Case{"srf_ruled", "CALL CREATE_LINE(0.0, 10.0, 0.0, 10.0, 10.0, 0.0, M@, K#)\nCALL SRF_RULED(L@, M@, F@, S#)\n"
             "CALL SURFACE(F@, 0.5, 0.5, X, Y, Z)\nPRINT S#; X; Y; Z\n", "1 5 5 0", {}},
        Case{"srf_ruled_null", "CALL SRF_RULED(L@, N@, F@, S#)\n", "", {311}},
        Case{"srf_ruled_point", "CALL SRF_RULED(L@, P@, F@, S#)\n", "", {501}},
        Case{"srf_ruled_p_point", "CALL SRF_RULED_P(P@, L@, 1, F@, S#)\n", "", {501}},
        Case{"srf_revol", "CALL CREATE_LINE(0.0, 0.0, 0.0, 0.0, 0.0, 1.0, A@, K#)\n"
             "CALL CREATE_LINE(1.0, 0.0, 0.0, 1.0, 0.0, 1.0, B@, K#)\nCALL SRF_REVOL(B@, A@, 3.14159265358979, F@, S#)\n"
             "CALL REVSRF_AXIS(F@, X, Y, Z, I, J, K, T#)\nPRINT S#; T#; K\n", "1 0 1", {}},
        Case{"srf_equid", "CALL CREATE_LINE(0.0, 10.0, 0.0, 10.0, 10.0, 0.0, M@, K#)\nCALL SRF_RULED(L@, M@, F@, S#)\n"
             "CALL SRF_EQUID(F@, 2.0, G@)\nCALL SURFACE(G@, 0.5, 0.5, X, Y, Z)\nPRINT ABS(Z)\n", "2", {}},
        Case{"srf_equid_null", "CALL SRF_EQUID(N@, 2.0, G@)\n", "", {311}},
        Case{"srf_3dmesh_1", "DIM A@[2]\nDIM B@[2]\nA@[0] = L@\nA@[1] = L@\nB@[0] = L@\nB@[1] = L@\n"
             "CALL SRF_3DMESH(A@, 1, B@, 2, F@, S#)\n", "", {312}},
        Case{"srf_3dmesh_beyond", "DIM A@[2]\nDIM B@[2]\nCALL SRF_3DMESH(A@, 2, B@, 3, F@, S#)\n", "", {312}},
        Case{"plg_spl", "CALL PLG_SPL(L@, E@)\nDIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL PLG_DIM(E@, X, Y, Z, N#)\nPRINT N#\n", "4", {}},
        Case{"plg_spl_spline", "CALL PLG_SPL(S@, E@)\n", "", {501}},
        Case{"spl_plg_line", "CALL SPL_PLG(L@, E@)\n", "", {501}},
        Case{"smooth_line", "CALL SMOOTH(L@, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0)\n", "", {501}},
        Case{"smooth2_point", "CALL SMOOTH2(P@, E@)\n", "", {501}},
        Case{"approx_negative", "CALL SET_ACCURACY(0.01)\nCALL APPROX(S@, E@, -1.0)\nCALL GET_ACCURACY(T)\n"
             "CALL CURVE(E@, 1.0, X, Y, Z)\nPRINT T; X\n", "0.01 6", {}},
        // Spans of equal length: at least 16 of them, the ends kept.
        Case{"curve_alignment", "CALL CURVE_ALIGNMENT(S@, E@)\nDIM X[1]\nDIM Y[1]\nDIM Z[1]\nCALL PLG_DIM(E@, X, Y, Z, N#)\n"
             "CALL CURVE(E@, 1.0, X1, Y1, Z1)\nPRINT E@ = S@; N#; X[0]; X1\n", "0 49 0 6", {}},
        Case{"curve_alignment_line", "CALL CURVE_ALIGNMENT(L@, E@)\n", "", {501}},
        Case{"curve_alignment_null", "CALL CURVE_ALIGNMENT(N@, E@)\n", "", {311}},
        // The mode switches the splines' re-parametrisation for this call
        // only: mode 0 keeps the spline's own parameter (the edge point at
        // u = 0.1 is the span point at 0.2), mode 1 puts it near 10% of the
        // length, and SRF_RULED after it is back to mode 1.
        Case{"srf_ruled_p_mode", "CALL SRF_RULED_P(S@, L@, 0, F@, S#)\nCALL SURFACE(F@, 0.1, 0.0, X0, Y0, Z0)\n"
             "CALL SRF_RULED_P(S@, L@, 1, G@, S1#)\nCALL SURFACE(G@, 0.1, 0.0, X1, Y1, Z1)\n"
             "CALL SRF_RULED(S@, L@, H@, S2#)\nCALL SURFACE(H@, 0.1, 0.0, X2, Y2, Z2)\n"
             "CALL CURVE_LENGTH(S@, D)\nCALL CURVE_L(S@, 0.1 * D, X3, Y3, Z3)\n"
             "PRINT S#; S1#; S2#; X0; Y0; (X1 - X3) * (X1 - X3) + (Y1 - Y3) * (Y1 - Y3) < 0.001; X2 = X1; Y2 = Y1\n",
             "1 1 1 0.6 0.48 1 1 1", {}},
        Case{"dup_object", "CALL DUP_OBJECT(P@, E@)\nCALL PNT_COOR(E@, X, Y, Z)\nPRINT E@ = P@; X; Y; Z\n", "0 1 2 3", {}},
        Case{"dup_object_null", "CALL DUP_OBJECT(N@, E@)\n", "", {311}},
        // Changes, intersections and projections.
        Case{"add_curve_far", "CALL CREATE_LINE(20.0, 0.0, 0.0, 30.0, 0.0, 0.0, M@, K#)\nA@ = L@\nB@ = M@\n"
             "CALL ADD_CURVE(A@, B@, S#)\nPRINT S#; A@ = L@; B@ = M@\n", "1 1 1", {}},
        Case{"add_curve_touching", "CALL CREATE_LINE(0.0, 0.0, 0.0, 10.0, 0.0, 0.0, A@, K#)\n"
             "CALL CREATE_LINE(10.0, 0.0, 0.0, 10.0, 5.0, 0.0, B@, K#)\nCALL ADD_CURVE(A@, B@, S#)\n"
             "CALL CURVE_LENGTH(A@, D)\nPRINT S#; B@ = N@; D\n", "0 1 15", {}},
        Case{"add_curve_point", "CALL ADD_CURVE(L@, P@, S#)\n", "", {501}},
        Case{"div_curve", "CALL CREATE_LINE(0.0, 0.0, 0.0, 10.0, 0.0, 0.0, A@, K#)\nCALL CREATE_POINT(4.0, 1.0, 0.0, Q@, K#)\n"
             "CALL DIV_CURVE(A@, Q@, C@, D@, S#)\nCALL CURVE_LENGTH(C@, D1)\nCALL CURVE_LENGTH(D@, D2)\n"
             "PRINT S#; A@ = N@; D1 + D2\n", "0 1 10", {}},
        Case{"div_curve_surface", "CALL DIV_CURVE(L@, R@, C@, D@, S#)\n", "", {501}},
        Case{"curve_intersex", "CALL CREATE_LINE(5.0, -5.0, 0.0, 5.0, 5.0, 0.0, M@, K#)\nCALL CURVE_INTERSEX(L@, M@, Q@)\n"
             "CALL PNT_COOR(Q@, X, Y, Z)\nPRINT ABS(X - 5.0) < 1E-6; ABS(Y) < 1E-6\n", "1 1", {}},
        Case{"curve_intersex_apart", "CALL CREATE_LINE(0.0, 5.0, 0.0, 10.0, 5.0, 0.0, M@, K#)\nQ@ = L@\n"
             "CALL CURVE_INTERSEX(L@, M@, Q@)\nPRINT Q@ = N@\n", "1", {}},
        Case{"uvline_beyond", "CALL UVLINE(R@, 0.0, 0.0, 3.0, 1.0, E@)\n", "", {312}},
        Case{"uvline_line", "CALL UVLINE(L@, 0.0, 0.0, 1.0, 1.0, E@)\n", "", {501}},
        Case{"proj_point", "DIM E@[1]\nCALL PROJ(R@, P@, E@, N#)\n", "", {501}},
        Case{"section_line", "DIM E@[1]\nCALL SECTION(L@, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, E@, N#)\n", "", {501}},
        Case{"move", "CALL CREATE_POINT(1.0, 2.0, 3.0, E@, S#)\nCALL MOVE(E@, 1.0, 1.0, 1.0)\nCALL PNT_COOR(E@, X, Y, Z)\n"
             "PRINT X; Y; Z\n", "2 3 4", {}},
        Case{"rotate", "CALL CREATE_POINT(1.0, 0.0, 0.0, E@, S#)\nCALL ROTATE(E@, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 90.0)\n"
             "CALL PNT_COOR(E@, X, Y, Z)\nPRINT ABS(X) < 1E-9; Y\n", "1 1", {}},
        Case{"scale", "CALL CREATE_POINT(1.0, 2.0, 3.0, E@, S#)\nCALL SCALE(E@, 1.0, 0.0, 0.0, 2.0)\n"
             "CALL PNT_COOR(E@, X, Y, Z)\nPRINT X; Y; Z\n", "1 4 6", {}},
        Case{"move_null", "CALL MOVE(N@, 1.0, 1.0, 1.0)\n", "", {311}},
        Case{"pnt_bind_2", "DIM A[3]\nCALL PNT_BIND(A, A, A, A, A, A, 2, A, A, A, 0)\n", "", {312}},
        // Measured points 1, 2, 3 off the reference points are bound onto
        // them; the companion point moves with them.
        Case{"pnt_bind", "DIM AX[4]\nDIM AY[4]\nDIM AZ[4]\nDIM BX[4]\nDIM BY[4]\nDIM BZ[4]\nDIM CX[1]\nDIM CY[1]\n"
             "DIM CZ[1]\nAX[1] = 10.0\nAY[2] = 7.0\nAX[3] = 2.0\nAY[3] = 3.0\nAZ[3] = 5.0\n"
             "FOR I# = 0 TO 3\nBX[I#] = AX[I#] + 1.0\nBY[I#] = AY[I#] + 2.0\nBZ[I#] = AZ[I#] + 3.0\nNEXT I#\n"
             "CX[0] = 6.0\nCY[0] = 7.0\nCZ[0] = 8.0\nCALL PNT_BIND(AX, AY, AZ, BX, BY, BZ, 4, CX, CY, CZ, 1)\n"
             "PRINT ABS(BX[1] - 10.0) < 1E-6; ABS(BZ[3] - 5.0) < 1E-6; ABS(CX[0] - 5.0) < 1E-6; "
             "ABS(CZ[0] - 5.0) < 1E-6; AX[1]\n",
             "1 1 1 1 10", {}},
        Case{"pnt_bind_short", "DIM A[40]\nDIM B[2]\nCALL PNT_BIND(A, A, A, B, A, A, 40, A, A, A, 0)\n", "", {312}},
        Case{"remove_null", "E@ = N@\nCALL REMOVE(E@)\nPRINT E@ = N@\n", "1", {}},
        Case{"remove", "CALL CREATE_POINT(1.0, 2.0, 3.0, E@, S#)\nCALL REMOVE(E@)\nPRINT E@ = N@\n", "1", {}},
        Case{"display_hide_null", "CALL DISPLAY(N@)\nCALL HIDE(N@)\nPRINT 1\n", "1", {}},
        Case{"confirm_null", "CALL CONFIRM(N@, A#)\n", "", {311}},
        Case{"shade_beyond", "DIM E@[2]\nCALL SHADE(E@, 9)\nPRINT 1\n", "1", {}},
        Case{"shell_side_surface", "CALL SHELL_SIDE(R@)\n", "", {501}},
        Case{"shell_side_null", "CALL SHELL_SIDE(N@)\n", "", {311}},
        // Toolpaths and input.
        Case{"path_filename_0", "P$ = \"x\"\nCALL PATH_FILENAME(0, P$)\nPRINT 1\n", "", {}},
        Case{"show_path_missing", "CALL SHOW_PATH(998)\nPRINT 1\n", "", {}},
        Case{"input_int_kind_5", "CALL INPUT_INT(5, 0, V#, S#)\n", "", {312}},
        Case{"input_int_mode_2", "CALL INPUT_INT(1, 2, V#, S#)\n", "", {312}},
        Case{"input_real_kind_6", "CALL INPUT_REAL(6, 0, V, S#)\n", "", {312}},
        Case{"get_object_13", "CALL GET_OBJECT(13, ALL#, E@, X, Y, S#)\n", "", {312}},
        Case{"get_object_s_0", "DIM E@[1]\nCALL GET_OBJECT_S(0, ALL#, E@, N#, S#)\n", "", {312}},
        // The run-time dialog's checks.
        Case{"dlg_get_int_of_text", "CALL DLG_SET_STR(\"a\", 1, 1, 1, 1, \"t\", 0, I#)\nCALL DLG_GET_INT(I#, N#)\n", "",
             {312}},
        Case{"dlg_list_0", "DIM L$[2]\nCALL DLG_LIST(\"k\", L$, 0, 0, 1, 1, 1, 1, I#)\n", "", {312}},
        Case{"dlg_gray_outside", "CALL DLG_CTL_GRAY(-1, 1)\nCALL DLG_CTL_POS(7, 1, 1)\nPRINT 1\n", "1", {}},
        Case{"dlg_indices", "CALL DLG_BOX(\"g\", 1, 1, 9, 9, I#)\nCALL DLG_END()\nCALL DLG_BOX(\"g\", 1, 1, 9, 9, J#)\n"
             "CALL DLG_SET_INT(\"n\", 1, 1, 9, 9, 4, 0, K#)\nCALL DLG_SET_INT_VAL(K#, 8)\nCALL DLG_GET_INT(K#, V#)\n"
             "PRINT I#; J#; K#; V#\n", "0 0 1 8", {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// One toolpath record and what the parser should make of it.
struct GotoCase {
  const char* line;
  // The expected return value: 1 for a record that begins with GOTO/ in capitals, 0 for any of the
  // others tried here, lower case included.
  int is_goto;
  // All six outputs. Numbers that the record does not give are expected as 0, so GOTO/10,20 reads
  // as 10 20 0 0 0 0.
  double values[6];
};

// Covers the loose forms the parser accepts: blanks before a number, a line end of CR LF, no
// numbers at all, and a seventh number, which is dropped. A bare GOTO/ still counts as a GOTO
// record, with six zeros.
TEST(Macro3DGotoRecord, ReadsUpToSixNumbers) {
  const GotoCase cases[] = {
      {"GOTO/10,20", 1, {10, 20, 0, 0, 0, 0}},
      {"GOTO/ 1.5, -2,3,0,0,1\r\n", 1, {1.5, -2, 3, 0, 0, 1}},
      {"GOTO/1,2,3,4,5,6,7", 1, {1, 2, 3, 4, 5, 6}},
      {"GOTO/", 1, {0, 0, 0, 0, 0, 0}},
      {"FROM/1,2,3", 0, {0, 0, 0, 0, 0, 0}},
      {"goto/1,2", 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const GotoCase& c : cases) {
    // Filled with 9 so that an output the parser leaves alone shows up. The parser must write all
    // six values even when it returns 0: the FROM/1,2,3 row expects zeros, neither the 9s nor the
    // record's own numbers.
    double v[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(zor::macro3d::parse_goto_record(c.line, v), c.is_goto) << c.line;
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(v[i], c.values[i]) << c.line << " " << i;
  }
}

// Each GET_APT_REC call reads on from where the last one stopped and passes over lines that are
// not GOTO records, here PARTNO/X and RAPID. The third call meets the end of the file.
TEST_F(Macro3D, GetAptRecStepsThroughGotoRecords) {
  const fs::path apt = plat::make_temp_file("apt");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the script opens the same file. Binary mode keeps the line ends as written.
  std::ofstream(apt, std::ios::binary) << "PARTNO/X\nGOTO/10,20\nRAPID\nGOTO/1,2,3,0,0,1\n";
  const std::string script = "OPEN \"" + apt.string() +
                             "\" FOR INPUT AS F#\nCALL GET_APT_REC(F#, X, Y, Z, I, J, K)\nPRINT X; Y; Z; K\n"
                             "CALL GET_APT_REC(F#, X, Y, Z, I, J, K)\nPRINT X; Y; Z; K\n"
                             "CALL GET_APT_REC(F#, X, Y, Z, I, J, K)\nPRINT X; K\nCLOSE F#\n";
  // Three groups, one for each call: 10 20 0 0, where the record gives no Z or K; 1 2 3 1, where K
  // is the sixth number; and 0 0 at the end of the file, which clears the variables and raises no
  // error.
  EXPECT_EQ(run(script), "10 20 0 0 1 2 3 1 0 0");
  EXPECT_TRUE(output().errors.empty());
  // Reached even when a check above has failed, since EXPECT goes on where ASSERT would leave the
  // test and the file behind.
  fs::remove(apt);
}

// The name comes from the type bits, and a flag bit adds its words after it: a spline with
// kTypeOnSurface reads SPLINE ON SURFACE. A type without a name, here kTypeChain, leaves the
// caller's buffer as it was.
TEST(Macro3DTypeString, NamesTypeAndFlags) {
  const struct {
    uint32_t type;
    const char* name;
  } cases[] = {{kTypePoint, "POINT"},
               {kTypeLine, "LINE"},
               {kTypePolyline, "POLYGON"},
               {kTypeSpline | kTypeOnSurface, "SPLINE ON SURFACE"},
               {kTypeSurface | kTypeTrimmed, "SURFACE TRIMMED"},
               {kTypeShell, "SHELL"},
               {kTypeChain, "kept"}};
  for (const auto& c : cases) {
    // Zeroes the whole entity, so that the type set next is all GetTypeString() has to go by.
    Obj3D e{};
    e.type = c.type;
    // Set anew on each round. The text shows whether the function wrote at all, and the name of
    // the round before cannot pass for the result of this one.
    char buffer[64] = "kept";
    EXPECT_STREQ(GetTypeString(&e, buffer), c.name);
  }
}

}  // namespace

namespace {

using Field = plat::ui::FieldValue;
// Builds the queued input for one edit field: the control's identifier and the text the user would
// type. The two trailing numbers are not used for text and stay 0.
Field typed(int id, const std::string& text) { return {id, Field::Kind::Text, text, 0, 0}; }

// Pins the size of the table, so adding or removing a built-in means changing this number too. The
// returned rows are ignored, as the count comes back through the pointer.
TEST(Macro3DRows, TableHoldsThe119BuiltIns) {
  int count = 0;
  zor::macro3d::call_rows(&count);
  EXPECT_EQ(count, 119);
}

// The run-time dialog: an integer field holding 2*3 reads 6, a field of no
// number shows 763 and keeps the dialog open, a button of code 0 closes
// without reading, one of code 5 reads; the next run starts afresh.
TEST_F(Macro3D, RunTimeDialogReadsFieldsAndButtons) {
  // Drops answers queued by earlier tests. They would be taken first by the dialogs here and would
  // upset the pending() check at the end.
  plat::ui::reset();
  // Makes the controls once and keeps their indices in I0# to I4#. The starting values matter
  // below: 3 for the integer, "a" for the text and entry 1 for the list are what a dialog closed
  // without reading gives back.
  const std::string build =
      "CALL DLG_SET_INT(\"Count\", 80, 10, 60, 14, 3, 0, I0#)\n"
      "CALL DLG_SET_STR(\"Name\", 80, 30, 60, 14, \"a\", 0, I1#)\n"
      "DIM L$[3]\nL$[0] = \"one\"\nL$[1] = \"two\"\nL$[2] = \"three\"\n"
      "CALL DLG_LIST(\"Kind\", L$, 5, 1, 80, 50, 60, 60, I2#)\n"
      "CALL DLG_BUTTON(\"Keep\", 10, 100, 40, 14, 0, I3#)\n"
      "CALL DLG_BUTTON(\"Five\", 60, 100, 40, 14, 5, I4#)\n"
      "X# = -1\nY# = -1\n";
  // Appended after each DLG_SHOW, so every dialog shown adds four values to the output: the
  // closing code, the integer, the text and the list entry.
  const std::string read = "CALL DLG_GET_INT(I0#, N#)\nCALL DLG_GET_STR(I1#, S$)\nCALL DLG_GET_LIST(I2#, K#)\n"
                           "PRINT R#; N#; S$; K#\n";
  // The first of two answers to a single DLG_SHOW. "abc" is not a number, so the dialog refuses
  // button 1 and stays open, and the next queued answer goes to the same dialog.
  plat::ui::push_dialog({"EMPTYBOX", {typed(10, "abc")}, 1});
  plat::ui::push_dialog({"EMPTYBOX", {typed(10, "2*3"), typed(11, "b")}, 1});
  // Button 1 gives R# = 1, the text 2*3 is worked out to 6, the name is now b, and the list keeps
  // its entry 1 because no answer touched it.
  EXPECT_EQ(run(build + "CALL DLG_SHOW(\"Holes\", X#, Y#, 300, 200, R#)\n" + read), "1 6 b 1");
  EXPECT_TRUE(output().errors.empty());
  // Five controls from 10 on used up 10 to 14, so 15 comes next.
  EXPECT_EQ(NextScriptDialogId(), 15);
  // Shown again without DLG_END, the controls get the next identifiers.
  output() = Output{};
  // Presses Keep, whose code is 0. The typed 7 must be thrown away, so the first four values of
  // this run are 0 3 a 1. Using 10 and 13 here also shows that a new run numbers from 10 again.
  plat::ui::push_dialog({"EMPTYBOX", {typed(10, "7")}, 13});
  // The same five controls now carry 15 to 19, so 15 is Count and 19 is Five. Code 5 closes the
  // dialog and reads the fields, which gives 5 8 a 1.
  plat::ui::push_dialog({"EMPTYBOX", {typed(15, "8")}, 19});
  EXPECT_EQ(run(build + "CALL DLG_SHOW(\"A\", X#, Y#, 300, 200, R#)\n" + read + "CALL DLG_SHOW(\"B\", X#, Y#, 300, 200, R#)\n" +
                read),
            "0 3 a 1 5 8 a 1");
  // Registration empties the table: identifiers from 10 again.
  RegisterZslFunctions();
  EXPECT_EQ(NextScriptDialogId(), 10);
  // Nothing may be left in the queue. A leftover answer would mean that a dialog was not shown or
  // that the refused input did not keep the first one open.
  EXPECT_EQ(plat::ui::pending(), 0u);
}

// The two queued outcomes are taken in the order of the calls. A choice sets the status to 0 and
// replaces F$; a cancel sets it to 1 and leaves F$ with the earlier choice instead of emptying it.
TEST_F(Macro3D, GetFilenameTakesTheDialogsChoice) {
  plat::ui::reset();
  plat::ui::push_file("/tmp/chosen.apt");
  plat::ui::push_file_cancel();
  EXPECT_EQ(run("F$ = \"old.apt\"\nCALL GET_FILENAME(F$, \"*.apt\", 0, 0, S#)\nPRINT S#; F$\n"
                "CALL GET_FILENAME(F$, \"*.apt\", 1, 0, S#)\nPRINT S#; F$\n"),
            "0 /tmp/chosen.apt 1 /tmp/chosen.apt");
  EXPECT_TRUE(output().errors.empty());
}

// The extension is the number left-aligned in three characters, blanks
// kept, as scripts of the 2D mode see it too.
TEST_F(Macro3D, PathFilenamePadsTheNumber) {
  // Copied into a string of its own, so the saved path does not depend on what ZorSetPath does
  // with the storage behind the returned text.
  const std::string saved = ZorGetPath();
  ZorSetPath("/work/parts/model.dsw");
  // The folder and base name come from the current model path, with dsw replaced by the number.
  // The brackets make blanks at the end of the name visible.
  EXPECT_EQ(run("P$ = \"x\"\nCALL PATH_FILENAME(7, P$)\nPRINT \"[\" + P$ + \"]\"\n"
                "CALL PATH_FILENAME(123, P$)\nPRINT \"[\" + P$ + \"]\"\n"),
            "[/work/parts/model.7 ] [/work/parts/model.123]");
  // The path is shared by the whole process, not held by the fixture, so it is put back for the
  // tests that follow.
  ZorSetPath(saved.c_str());
}

// A flat square (0..10, 0..10, z 0) made by the script, and what scripts
// do with it: projections from above, sections, crossings, lines on it.
const char* const kSquare =
    "CALL CREATE_LINE(0.0, 10.0, 0.0, 10.0, 10.0, 0.0, M@, K#)\nCALL SRF_RULED(L@, M@, F@, S#)\n";

// Each script runs after kSquare, which makes the line M@ at Y 10 and the ruled surface F@ between
// L@ and M@. As the square is flat and 10 wide, the results can be worked out by hand: the point
// 2, 7, 3 falls on U 0.2 and V 0.7, and a section line from Y -1 to 11 is cut back to a length of
// 10.
TEST_F(Macro3D, ProjectionsSectionsAndCrossingsOfASurface) {
  // In proj_d the line lies 5 above the square and the direction is 0, 1, -1, so each point moves
  // 5 along Y on its way down and Y 3 lands at 8. In proj_missing the line passes beside the
  // square: the count is 0 and E@[0] keeps the entity it held.
  const struct {
    // Printed with a failed check, since these cases share one test and gtest cannot name them by
    // itself.
    const char* name;
    const char* script;
    const char* printed;
  } cases[] = {
      {"proj", "CALL CREATE_LINE(2.0, 3.0, 5.0, 8.0, 7.0, 5.0, C@, K#)\nDIM E@[1]\nCALL PROJ(F@, C@, E@, N#)\n"
               "CALL CURVE(E@[0], 0.0, X, Y, Z)\nCALL CURVE(E@[0], 1.0, X1, Y1, Z1)\nPRINT N#; X; Y; Z; X1; Y1; Z1\n",
       "1 2 3 0 8 7 0"},
      {"proj_missing", "CALL CREATE_LINE(20.0, 30.0, 5.0, 28.0, 37.0, 5.0, C@, K#)\nDIM E@[1]\nE@[0] = C@\n"
                       "CALL PROJ(F@, C@, E@, N#)\nPRINT N#; E@[0] = C@\n",
       "0 1"},
      {"proj_d", "CALL CREATE_LINE(2.0, 3.0, 5.0, 8.0, 3.0, 5.0, C@, K#)\nDIM E@[1]\n"
                 "CALL PROJ_D(F@, C@, 0.0, 1.0, -1.0, E@, N#)\nCALL CURVE(E@[0], 0.5, X, Y, Z)\n"
                 "PRINT N#; ABS(X - 5.0) < 0.2; ABS(Y - 8.0) < 0.2; ABS(Z) < 1E-6\n",
       "1 1 1 1"},
      {"section", "DIM E@[1]\nCALL SECTION(F@, 5.0, -1.0, 0.0, 5.0, 11.0, 0.0, E@, N#)\nCALL CURVE_LENGTH(E@[0], D)\n"
                  "PRINT N#; D\n",
       "1 10"},
      {"crossing", "CALL CREATE_LINE(4.0, 6.0, -3.0, 4.0, 6.0, 3.0, C@, K#)\nDIM Q@[1]\n"
                   "CALL CRVSRF_INTERSEX(C@, F@, Q@, N#)\nCALL PNT_COOR(Q@[0], X, Y, Z)\nPRINT N#; X; Y; ABS(Z) < 1E-6\n",
       "1 4 6 1"},
      {"surfaces", "CALL CREATE_LINE(0.0, 5.0, -5.0, 10.0, 5.0, -5.0, A@, K#)\n"
                   "CALL CREATE_LINE(0.0, 5.0, 5.0, 10.0, 5.0, 5.0, B@, K#)\nCALL SRF_RULED(A@, B@, G@, S#)\n"
                   "DIM E@[1]\nCALL SURFACE_INTERSEX(F@, G@, E@, N#)\nCALL CURVE_LENGTH(E@[0], D)\nPRINT N#; D\n",
       "1 10"},
      {"uvline", "CALL UVLINE(F@, 0.0, 0.5, 1.0, 0.5, E@)\nCALL CURVE(E@, 1.0, X, Y, Z)\nPRINT X; Y\n", "10 5"},
      {"pnt2srf", "U = 0.0\nV = 0.0\nCALL PNT2SRF(F@, 2.0, 7.0, 3.0, U, V, 1, S#)\nPRINT S#; U; V\n", "0 0.2 0.7"},
      {"mesh", "DIM A@[2]\nDIM B@[2]\nA@[0] = L@\nA@[1] = M@\n"
               "CALL CREATE_LINE(0.0, 0.0, 0.0, 0.0, 10.0, 0.0, C@, K#)\nCALL CREATE_LINE(10.0, 0.0, 0.0, 10.0, 10.0, 0.0, D@, K#)\n"
               "B@[0] = C@\nB@[1] = D@\nCALL SRF_3DMESH(A@, 2, B@, 2, G@, S#)\nCALL SRF_UV(G@, U, V)\n"
               "CALL SURFACE(G@, U / 2, V / 2, X, Y, Z)\nPRINT S#; X; Y; Z\n",
       "0 5 5 0"},
  };
  for (const auto& c : cases) {
    // All cases run in one fixture, so the text and errors of the last one are cleared before the
    // next.
    output() = Output{};
    std::string printed = run(std::string(kSquare) + c.script);
    // Values print with six digits: round what lies within 1e-6 of a
    // whole tenth.
    std::istringstream words(printed);
    // The output is taken apart into words and put together again, so that numbers can be rounded
    // while other words pass through unchanged.
    std::string word, rounded;
    while (words >> word) {
      char* end = nullptr;
      const double v = std::strtod(word.c_str(), &end);
      // The first two conditions hold when strtod used the whole word. The bound applies to ten
      // times the value: 0.199999 gives 1.99999, which is 0.00001 off a whole number, so it
      // becomes 0.2, while a value such as 0.25 stays as printed and has to match exactly.
      if (end && *end == '\0' && std::fabs(v * 10 - std::round(v * 10)) < 1e-4) {
        char buf[32];
        // Adding 0.0 turns a minus zero into plain zero. A tiny negative result such as -1E-12
        // rounds to -0 and would otherwise print as "-0" and miss the expected "0".
        std::snprintf(buf, sizeof buf, "%g", std::round(v * 10) / 10 + 0.0);
        word = buf;
      }
      rounded += (rounded.empty() ? "" : " ") + word;
    }
    EXPECT_EQ(rounded, c.printed) << c.name;
    EXPECT_TRUE(output().errors.empty()) << c.name;
  }
}

}  // namespace

namespace {

// Counts calls of fake_deselect. It is a global, like g_group, because the fakes are registered as
// plain function addresses and cannot carry state of their own.
int g_released = 0;
// The entities that fake_select hands out. They are borrowed from the fixture and set by the test
// before the script runs.
Obj3D* g_group[2] = {};
// Stands in for the interactive group pick. It succeeds for the element mask 31 alone, which is
// how ALL# arrives here: the bits 1, 2, 4, 8 and 16 of 223, without 64 and 128. Any other mask,
// such as that of PNT#, returns 0 and leaves the list untouched, which plays a pick that was given
// up.
int fake_select(int, int, int elements, EntListNode** list) {
  if (elements != 31) return 0;
  // Prepending turns the order round: the line goes in first and the spline second, so the list
  // begins with the spline.
  for (Obj3D* e : g_group) EntList_Prepend(list, e);
  return 1;
}
int fake_deselect(EntListNode* list) {
  ++g_released;
  // Takes over the list and frees its nodes. The address passed is that of this function's own
  // copy of the pointer, so the caller's pointer is not cleared and must not be followed
  // afterwards.
  EntList_Free(&list);
  return 1;
}

// The group pick's entities reach the script's array in the selection's
// order, and the selection is released once, after they are stored.
TEST_F(Macro3D, GetObjectSStoresTheGroupAndReleasesIt) {
  // The entries in force are kept, to be put back at the end. The entry table outlives this test,
  // and later tests would otherwise pick through the fakes.
  void* select = zor::shell::find_entry("SelectGroup3D");
  void* deselect = zor::shell::find_entry("DeselectGroup3D");
  // The table stores untyped addresses, so the compiler cannot check the signature. The fake must
  // have the same parameters and return type as the entry it replaces.
  ZorRegisterEntry("SelectGroup3D", reinterpret_cast<void*>(&fake_select));
  ZorRegisterEntry("DeselectGroup3D", reinterpret_cast<void*>(&fake_deselect));
  g_group[0] = line_, g_group[1] = spline_;
  g_released = 0;
  // The first pick prints 2 0 1 1: two entities, status 0, then the spline in E@[0] and the line
  // in E@[1], which is the list's order and not that of g_group. The second pick asks for points,
  // is turned down by the fake and prints status 1.
  EXPECT_EQ(run("DIM E@[1]\nCALL GET_OBJECT_S(3, ALL#, E@, N#, S#)\nPRINT N#; S#; E@[0] = S@; E@[1] = L@\n"
                "CALL GET_OBJ_S(\"Pick them\", PNT#, E@, M#, T#)\nPRINT T#\n"),
            "2 0 1 1 1");
  // Two picks but one release: the pick that failed produced no selection, so it must not call the
  // release entry.
  EXPECT_EQ(g_released, 1);
  ZorRegisterEntry("SelectGroup3D", select);
  ZorRegisterEntry("DeselectGroup3D", deselect);
}

}  // namespace
