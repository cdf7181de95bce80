/*
 * Exercises the 2D selection on small drawings: object properties, levels, viewport changes,
 * picking, window and fence collection, snapping and the reference-point bar. Most tests build
 * their objects in the fixture's view and turn drawing coordinates into pixels with px and py
 * before they pick. Collected objects come back as a linked list of references, while the pick
 * state is also kept in the objects' own selected fields. The interactive tests queue their clicks
 * and dialog answers first, because the selection loop consumes them while it runs. Several
 * switches are shared between tests, so a test that changes one puts it back at its end.
 */
#include <cmath>

#include "lib2d/base_point_bar2d.h"
#include "lib2d/create2d.h"
#include "lib2d/transform2d.h"
#include "model/levels.h"
#include "selection_fixture.h"

namespace {

// ---- Properties ----

TEST(SelectionExtents, ElementsWidenTheBox) {
  // The line gives the box (0, 0)-(10, 5), and the circle of radius 3 about (50, 50) pushes the
  // upper sides to 50 + 3 = 53.
  DetailPoint a{}, b{}, c{};
  a.x = 0, a.y = 0, b.x = 10, b.y = 5, c.x = 50, c.y = 50;
  Element2D line{};
  line.type = kElemLine;
  line.start = &a;
  line.end = &b;
  Element2D circle{};
  circle.type = kElemCircle;
  circle.start = circle.end = &c;
  circle.geom.radius = 3;
  // The elements, references and list nodes live on the stack, so this list must not be passed to
  // a function that frees it.
  ObjectRef2D r1{kKindElement, &line, nullptr, 0, 0, 0, 0};
  ObjectRef2D r2{kKindElement, &circle, nullptr, 0, 0, 0, 0};
  ObjectList2D n2{nullptr, &r2, 0};
  ObjectList2D n1{&n2, &r1, 0};
  // The box starts inside out so that the first object sets all four sides. The call only widens
  // what it is given, so the caller has to initialise the box.
  double xmin = 1e30, ymin = 1e30, xmax = -1e30, ymax = -1e30;
  EXPECT_EQ(zor2d::SelectionExtents(&n1, &xmin, &ymin, &xmax, &ymax), 1);
  EXPECT_EQ(xmin, 0);
  EXPECT_EQ(ymin, 0);
  EXPECT_EQ(xmax, 53);
  EXPECT_EQ(ymax, 53);
  // An empty list leaves the box as it was.
  EXPECT_EQ(zor2d::SelectionExtents(nullptr, &xmin, &ymin, &xmax, &ymax), 1);
  EXPECT_EQ(xmax, 53);
}

TEST_F(SelectionTest, PropertiesGiveKindLevelColourAndVisibility) {
  Element2D* pt = marker(1, 1);
  Element2D* ln = line(0, 0, 10, 0);
  Element2D* ar = arc(0, 0, 5, 5, 10, 0, 5, 0, 5);
  const double xs[4] = {0, 1, 2, 3}, ys[4] = {0, 1, 1, 0};
  Element2D* sp = create_spline_nodraw(4, xs, ys);
  Contour2D* c = new_contour();
  Text2D block{};
  block.kind = kKindText;
  Text2D* t = new_text(&block);
  // The points and style may stay zero because only the kind, level and colour of this dimension
  // are looked at.
  Point2D g[5] = {};
  const int32_t style[3] = {};
  Dimension2D* m = new_dimension(kDimAligned, g, style);
  ASSERT_TRUE(sp && c && t && m);
  struct Case {
    void* object;
    int kind_code;
  };
  // Property 3 splits elements by type, 0 to 3, and goes on with 4 for a contour, 5 for a text and
  // 6 for a dimension.
  const Case cases[] = {{pt, 0}, {ln, 1}, {ar, 2}, {sp, 3}, {c, 4}, {t, 5}, {m, 6}};
  for (const Case& k : cases) EXPECT_EQ(GetProperty2D(k.object, 3), k.kind_code);
  EXPECT_EQ(GetProperty2D(ln, 9), 0) << "another property gives 0";

  // Hiding stores the bitwise complement of the colour, ~5 = -6, so the colour is not lost:
  // property 1 still reads 5, and showing the line again restores it.
  ln->colour = 5;
  ln->level = 7;
  SetProperty2D(ln, 2, 0);
  EXPECT_EQ(ln->colour, -6);
  EXPECT_EQ(GetProperty2D(ln, 1), 5);
  EXPECT_EQ(GetProperty2D(ln, 2), 0);
  EXPECT_EQ(GetProperty2D(ln, 0), 7);
  SetProperty2D(ln, 2, 1);
  EXPECT_EQ(ln->colour, 5);

  struct Hide {
    int32_t colour, stored;
  };
  // Colour 3 becomes ~3 = -4, and 0 stays as it is. A colour that is already negative must be left
  // alone, since a second complement would turn -4 back into 3 and show the object.
  for (const Hide& h : {Hide{3, -4}, Hide{0, 0}, Hide{-4, -4}}) {
    pt->colour = h.colour;
    SetProperty2D(pt, 2, 0);
    EXPECT_EQ(pt->colour, h.stored) << "hiding colour " << h.colour;
  }
  // Properties 0 and 1 are the level and the colour, and they are written to a dimension just as
  // to an element.
  SetProperty2D(m, 0, 12);
  SetProperty2D(m, 1, 9);
  EXPECT_EQ(m->level, 12);
  EXPECT_EQ(m->colour, 9);
}

TEST_F(SelectionTest, LevelOfAGroupIsStoredWholeWithMembersAndTextBlocks) {
  Element2D* member = line(0, 0, 10, 0);
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, member));
  Point2D g[5] = {};
  const int32_t style[3] = {};
  Dimension2D* m = new_dimension(kDimAligned, g, style);
  // Each call returns the list with a fresh record at its head, whose reference is then filled in
  // by hand.
  ObjectList2D* list = Undo_newRecord(nullptr);
  list->ref->kind = kKindContour, list->ref->object = c;
  list = Undo_newRecord(list);
  list->ref->kind = kKindDimension, list->ref->object = m;
  // Cut to 16 bits the level would come back as 70000 - 65536 = 4464. The contour has to pass the
  // level on to its member, and the dimension to its text block.
  set_entities_level2D(list, 70000);  // beyond 16 bits
  EXPECT_EQ(c->level, 70000);
  EXPECT_EQ(member->level, 70000);
  EXPECT_EQ(m->level, 70000);
  EXPECT_EQ(m->text.level, 70000);
  // Only elements are counted here, so copying the contour and the dimension adds just the
  // contour's one member. The copies themselves are found as the last contour and the last
  // dimension.
  const int before = count_elements();
  copy_entities_level2D(list, 3);
  EXPECT_EQ(count_elements(), before + 1) << "the contour's member was copied";
  EXPECT_EQ(last_contour()->level, 3);
  EXPECT_EQ(last_dimension()->level, 3);
  LevelDeselectGroup(list);
}

// ---- Viewport ----

TEST_F(SelectionTest, ScalingKeepsTheCentreAndRefusesFactorsThatLeaveNoWindow) {
  struct Case {
    double factor;
    int result;
    double width, height;
  };
  // The new size is the old one times (1 - factor): 0.5 gives 200 * 0.5 = 100 and -1 gives 200 * 2
  // = 400. Factors 1 and 2 would leave a width of 0 or -200, so they are refused and the window
  // stays as it was.
  const Case cases[] = {{0.5, 1, 100, 75}, {-1, 1, 400, 300}, {1, 0, 200, 150}, {2, 0, 200, 150}};
  for (const Case& k : cases) {
    // Every row starts from the full window again; otherwise the zooms would multiply up from row
    // to row.
    SetDetailWindow2D(0, 0, 200, 150);
    EXPECT_EQ(ScaleViewport_2D(0, k.factor), k.result) << k.factor;
    const View2D& v = view2d();
    EXPECT_DOUBLE_EQ(v.width, k.width) << k.factor;
    EXPECT_DOUBLE_EQ(v.height, k.height) << k.factor;
    EXPECT_DOUBLE_EQ(v.xmin + v.width / 2, 100) << k.factor;
    EXPECT_DOUBLE_EQ(v.ymin + v.height / 2, 75) << k.factor;
    EXPECT_DOUBLE_EQ(d_->window[2], k.width) << "the detail keeps the window";
    EXPECT_DOUBLE_EQ(v.scale_value, k.width / 2) << "the scale value follows the zoom";
  }
  SetDetailWindow2D(0, 0, 200, 150);
  // The shift is a fraction of the window: 0.1 * 200 = 20 units towards smaller x, with the width
  // unchanged.
  EXPECT_EQ(MoveViewport_2D(0.1, 0), 1);
  EXPECT_DOUBLE_EQ(view2d().xmin, -20);
  EXPECT_DOUBLE_EQ(view2d().xmax, 180);
  zor::shell::set_mode(0);
  EXPECT_EQ(ScaleViewport_2D(0, 0.5), 0) << "nothing while the 2D drawing is not active";
  // The mode is shared state, so the 2D mode is set again for whatever runs next.
  zor::shell::set_mode(2);
}

TEST_F(SelectionTest, DeviceToWorldTruncatesPixels) {
  // The fractions are dropped before the conversion, so (10.9, 20.7) counts as pixel (10, 20),
  // which is the drawing point (10, 150 - 20) = (10, 130).
  double x1 = 10.9, y1 = 20.7, x2 = 10, y2 = 20;
  DeviceToWorld2D(&x1, &y1);
  DeviceToWorld2D(&x2, &y2);
  EXPECT_EQ(x1, x2);
  EXPECT_EQ(y1, y2);
  EXPECT_DOUBLE_EQ(x2, 10);
  EXPECT_DOUBLE_EQ(y2, 130);
}

// ---- Picking and selection states ----

TEST_F(SelectionTest, PickingTheSameObjectCyclesItsStateByMarkMode) {
  Element2D* e = line(20, 50, 120, 50);
  Text2D block{};
  block.kind = kKindText;
  block.x = 150, block.y = 100, block.height = 5, block.width = 5, block.laid_length = 30, block.high_extent = 5;
  block.layout = 1, block.arc_r = -1;
  block.string = dup_text2d("ABC", 3);
  Text2D* t = new_text(&block);
  t->laid_length = 30, t->high_extent = 5;
  // The vectors states and counts run in parallel: entry i holds the object's selected value and
  // the list length after pick i.
  struct Case {
    int mode;
    void* object;
    double x, y;
    std::vector<int> states;
    std::vector<int> counts;
  };
  // The click at y = 51 is one unit off the line, within the aperture of 5. In modes 1 and 2 the
  // line goes from selected to -1, still in the list, and only the third pick removes it; mode 0
  // switches straight between 1 and 0. The text has no -1 step even in mode 1.
  const Case cases[] = {
      {1, e, 70, 51, {1, -1, 0}, {1, 1, 0}},
      {0, e, 70, 51, {1, 0, 1}, {1, 0, 1}},
      {2, e, 70, 51, {1, -1, 0}, {1, 1, 0}},
      {1, t, 160, 100, {1, 0}, {1, 0}},
  };
  for (const Case& k : cases) {
    SetReverseSelection2D(k.mode);
    ObjectList2D* list = nullptr;
    for (size_t i = 0; i < k.states.size(); ++i) {
      // Each pick arrives in a list of its own, and UpdateSelectedGroup merges it into the running
      // selection, which may add the object, change its state or drop it.
      ObjectList2D* picked = nullptr;
      ASSERT_EQ(make_group_list(1, 0x7F, 0xFFFF, px(k.x), py(k.y), 0, 0, &picked), 1) << k.mode;
      UpdateSelectedGroup(&list, picked);
      // The case holds a plain void pointer, so the comparison with e decides whether the
      // element's or the text's state is read.
      EXPECT_EQ(*(k.object == e ? &e->selected : &t->selected), k.states[i]) << "mode " << k.mode << " pick " << i;
      EXPECT_EQ(count(list), k.counts[i]) << "mode " << k.mode << " pick " << i;
      EXPECT_EQ(CurrentSelection2D(), list);
    }
    // Freeing the selection also clears the objects' states and the current selection, so the next
    // row starts from nothing even when the last one ended with the object selected.
    FreeSelection2D(&list);
    EXPECT_EQ(e->selected, 0);
    EXPECT_EQ(t->selected, 0);
    EXPECT_EQ(CurrentSelection2D(), nullptr);
  }
}

TEST_F(SelectionTest, LocatingPrefersElementsAndTakesContoursOnlyWhenAsked) {
  Element2D* member = line(20, 50, 120, 50);
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, member));
  member->contour_colour = c->colour;
  Element2D* free_line = line(20, 100, 120, 100);
  struct Case {
    double y;
    int flags;
    int result;
    int32_t kind;
    void* object;
  };
  // A line that belongs to a contour gives the contour with 0x10 | 2, itself with 2 | 0x20, and
  // nothing with 2 alone. The free line needs the 2, as 0x10 alone does not find it. At y = 75
  // both lines are 25 units away, so no flags can help with an aperture of 5.
  const Case cases[] = {
      {51, 0x10 | 2, 1, kKindContour, c},
      {51, 2 | 0x20, 1, kKindElement, member},
      {51, 2, -1, 0, nullptr},
      {101, 0x10, -1, 0, nullptr},
      {101, 0x10 | 2, 1, kKindElement, free_line},
      {75, 0xFF, -1, 0, nullptr},
  };
  for (const Case& k : cases) {
    ObjectRef2D ref{};
    EXPECT_EQ(LocateObject2D(px(70), py(k.y), k.flags, 0xFFFF, &ref), k.result) << k.flags << " at " << k.y;
    // After a miss the reference is not examined, as only a hit is expected to fill it.
    if (k.result != 1) continue;
    EXPECT_EQ(ref.kind, k.kind);
    EXPECT_EQ(ref.object, k.object);
    // For a contour the sub-object tells which member was hit; for a single element it is the
    // element again.
    EXPECT_EQ(ref.sub_object, k.kind == kKindContour ? static_cast<void*>(member) : k.object);
    EXPECT_NEAR(ref.y, k.y - 1, 1e-9) << "the picked point lies on the element";
  }
  ObjectRef2D ref{};
  // The full mask found the free line at this very spot; a mask with only bit 5 set leaves it out.
  EXPECT_EQ(LocateObject2D(px(70), py(101), 2, 1 << 5, &ref), -1) << "the colour mask filters";
}

TEST_F(SelectionTest, ThePickLoopCollectsClicksAndWindowsUntilTheRightButton) {
  Element2D* a = line(20, 50, 120, 50);
  Element2D* b = line(20, 100, 120, 100);
  Element2D* far = line(150, 10, 190, 10);
  // The window from (5, 140) to (130, 90) holds b at y = 100, but neither a at y = 50 nor the far
  // line at y = 10. The points are given in drawing coordinates because push_click turns y over
  // itself.
  push_click(70, 51);   // a
  push_click(5, 140);   // empty: a window ...
  push_click(130, 90);  // ... to here takes b
  push_status(0);
  ObjectList2D* list = nullptr;
  EXPECT_EQ(SelectObjects2D(0, 0xFFFF, &list), 2);
  EXPECT_EQ(count(list), 2);
  EXPECT_EQ(a->selected, 1);
  EXPECT_EQ(b->selected, 1);
  EXPECT_EQ(far->selected, 0);
  EXPECT_EQ(MemberPicking2D(), 1) << "member picking is back on";
  // Releasing the first selection clears a's state, so that the 0 expected after the cancelled run
  // comes from the cancel.
  FreeSelection2D(&list);
  push_click(70, 51);
  push_status(-1);
  EXPECT_EQ(SelectObjects2D(0, 0xFFFF, &list), -1) << "Esc cancels";
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(a->selected, 0) << "a cancelled pick is released";
}

// The pick dialog is open beside the selection: its pick type "all",
// chosen as it opens, takes everything at the next click; a change of the
// type only changes the gesture; its Enter ends the selection.
TEST_F(SelectionTest, ThePickTypeOfTheDialogChoosesTheGesture) {
  Element2D* a = line(20, 50, 120, 50);
  Element2D* b = line(20, 100, 120, 100);
  plat::ui::push_dialog({"GETOBJDLG2D", {}, 3037});
  // The click lies 45 units from the nearer line, far outside the aperture, so both lines can only
  // be taken through the pick type.
  push_click(5, 5);
  push_status(0);
  ObjectList2D* list = nullptr;
  EXPECT_EQ(SelectObjects2D(0, 0xFFFF, &list), 2);
  EXPECT_EQ(a->selected, 1);
  EXPECT_EQ(b->selected, 1);
  FreeSelection2D(&list);
  // Opened again it starts on single picks: a click takes one line, the
  // dialog's Enter (Enter in its queue: the input's -4) ends.
  push_click(70, 51);
  push_status(-4);
  EXPECT_EQ(SelectObjects2D(0, 0xFFFF, &list), 1);
  EXPECT_EQ(a->selected, 1);
  EXPECT_EQ(b->selected, 0);
  FreeSelection2D(&list);
  // Both runs must have used up their answers; one left in the queue would be read by the next
  // test that waits for input.
  EXPECT_EQ(plat::ui::pending(), 0u);
}

// ---- Window, line, all and near ----

TEST_F(SelectionTest, WindowLineAllAndNearCollectByTheirRules) {
  // The order of creation matters: the expected lists below name the newest object first.
  Element2D* long_line = line(0, 50, 200, 50);
  Element2D* circle_el = circle(100, 50, 60);
  Element2D* pt = marker(100, 120);
  Element2D* member = line(10, 140, 60, 140);
  Contour2D* c = new_contour();
  ASSERT_TRUE(add_contour_element(c, member));
  member->contour_colour = c->colour;
  Element2D* short_line = line(10, 130, 30, 130);
  struct Case {
    const char* what;
    int mode;
    int kinds;
    int members;  // the member picking switch
    double x1, y1, x2, y2;
    std::vector<void*> expected;  // in list order
  };
  // Rows with a negative mode take drawing coordinates, the others pixels through px and py.
  // Contours are collected with kinds 0x7F but not with 0x0F, where a member can appear only as an
  // element. The circle about (100, 50) has radius 60, so the first window, 90-110 by 40-60, lies
  // inside it without touching its line. Mode 4 ignores the four coordinates.
  const Case cases[] = {
      {"window over the middle of a line; the enclosing circle is not taken", 2, 0x7F, 0, px(90), py(60), px(110), py(40), {long_line}},
      {"elements-only window", -2, 0x7F, 1, 0, 125, 70, 150, {short_line}},
      {"window: members as elements", 2, 0x0F, 1, px(0), py(150), px(70), py(125), {short_line, member}},
      {"window: no members without the switch", 2, 0x0F, 0, px(0), py(150), px(70), py(125), {short_line}},
      {"window: the contour", 2, 0x7F, 1, px(0), py(150), px(70), py(125), {c, short_line}},
      {"line crossing the line and the circle", 3, 0x7F, 0, px(100), py(40), px(100), py(115), {circle_el, long_line}},
      {"line passing near a point", 3, 0x7F, 0, px(90), py(121), px(110), py(121), {pt}},
      {"line never takes members", 3, 0x0F, 1, px(40), py(135), px(40), py(145), {}},
      {"line takes the contour", 3, 0x7F, 0, px(40), py(135), px(40), py(145), {c}},
      {"all, in reverse order", 4, 0x0F, 0, 0, 0, 0, 0, {short_line, pt, circle_el, long_line}},
      {"near a point", -5, 0x0F, 0, 100, 52, 0, 0, {long_line}},
  };
  for (const Case& k : cases) {
    // The switch is global and decides whether contour members count as elements, so each row sets
    // it for itself.
    SetMemberPicking2D(k.members);
    ObjectList2D* list = nullptr;
    EXPECT_EQ(make_group_list(k.mode, k.kinds, 0xFFFF, k.x1, k.y1, k.x2, k.y2, &list), 1) << k.what;
    EXPECT_EQ(count(list), static_cast<int>(k.expected.size())) << k.what;
    for (size_t i = 0; i < k.expected.size() && i < static_cast<size_t>(count(list)); ++i)
      EXPECT_EQ(object_at(list, static_cast<int>(i)), k.expected[i]) << k.what << " item " << i;
    Undo_freeStep(&list);
  }
  // Member picking is on by default, so it is turned on again for the tests that follow.
  SetMemberPicking2D(1);
}

TEST_F(SelectionTest, HiddenObjectsAndHiddenLevelsAreNeverCollected) {
  Element2D* shown = line(0, 10, 50, 10);
  Element2D* hidden = line(0, 20, 50, 20);
  Element2D* off_level = line(0, 30, 50, 30);
  // The complement is the hidden form of a colour, so this line is invisible although its level is
  // on.
  hidden->colour = ~hidden->colour;
  off_level->level = 5;
  SetLevelState(5, 0);
  // The same two points serve as a window of no width and as a fence at x = 25, and both meet all
  // three lines. Mode 4 needs no points. Only visibility can therefore reduce the result to one
  // line.
  for (int mode : {2, 3, 4}) {
    ObjectList2D* list = nullptr;
    make_group_list(mode, 0x7F, 0xFFFF, px(25), py(0), px(25), py(40), &list);
    ASSERT_EQ(count(list), 1) << mode;
    EXPECT_EQ(object_at(list, 0), shown) << mode;
    Undo_freeStep(&list);
  }
  // Level states outlive the test, so level 5 is switched on again.
  SetLevelState(5, 1);
}

TEST_F(SelectionTest, CircleAndSegmentCrossings) {
  struct Case {
    double x1, y1, x2, y2;
    int crosses;
  };
  // What counts is the circle's line and not its area: -2 to 2 stays within the radius of 10 and
  // gives 0. The last row passes 10 units above the top.
  const Case cases[] = {
      {0, 0, 10, 0, 1},   // ends exactly on the circle
      {-2, 0, 2, 0, 0},   // both ends well inside
      {-20, 0, 20, 0, 1}, // through it
      {-20, 20, 20, 20, 0},
  };
  for (const Case& k : cases) EXPECT_EQ(CircleCrossesLine2D(k.x1, k.y1, k.x2, k.y2, 0, 0, 10), k.crosses);
}

// ---- Snapping ----

TEST_F(SelectionTest, SnapsToCentresMidpointsMarkersAndCrossings) {
  arc(40, 100, 50, 110, 60, 100, 50, 100, 10);
  circle(150, 100, 10);
  line(0, 30, 100, 30);
  line(50, 0, 50, 60);
  // The snaps share one signature and work in place: they receive a pixel position and, on
  // success, replace it with a drawing position.
  struct Case {
    int (*snap)(double*, double*, double*);
    double x, y;
    int result;
    double sx, sy;
  };
  // The cursor is placed one or two units off each target. At (50, 111) the same arc yields its
  // centre (50, 100) to one snap and the middle of its curve (50, 110) to another.
  const Case cases[] = {
      {zor_center, 50, 111, 1, 50, 100},     // a free arc gives its centre
      {zor_center, 150, 111, 0, 0, 0},      // a free circle gives nothing
      {zor_midlpoint, 20, 31, 1, 50, 30},
      {zor_midlpoint, 50, 111, 1, 50, 110},
      {zor_point_on_curve, 20, 32, 1, 20, 30},
      {zor_find_marker, 2, 32, 1, 0, 30},
      {zor_cross_point, 52, 32, 1, 50, 30},
  };
  for (const Case& k : cases) {
    // The 7 shows that a successful snap really writes z, which must come back as 0.
    double x = px(k.x), y = py(k.y), z = 7;
    EXPECT_EQ(k.snap(&x, &y, &z), k.result) << k.x << "," << k.y;
    if (k.result != 1) {
      EXPECT_EQ(x, px(k.x)) << "the position is left alone";
      continue;
    }
    EXPECT_NEAR(x, k.sx, 1e-6) << k.x << "," << k.y;
    EXPECT_NEAR(y, k.sy, 1e-6) << k.x << "," << k.y;
    EXPECT_EQ(z, 0);
  }
}

TEST_F(SelectionTest, FindMarkerPrefersEndPointsOnTiesAndLeavesAFailedSnapAlone) {
  line(100, 100, 150, 100);
  AddTempPoint2D(96, 96);  // as near as the end point (100, 100) by x + y
  // The cursor at (98, 98) is 2 + 2 = 4 from both candidates, so only the preference for end
  // points can decide.
  double x = px(98), y = py(98), z = 0;
  EXPECT_EQ(zor_find_marker(&x, &y, &z), 1);
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 100);
  x = px(10), y = py(10);
  EXPECT_EQ(zor_find_marker(&x, &y, &z), 0) << "every candidate lies outside the aperture";
  EXPECT_EQ(x, px(10));
  EXPECT_EQ(y, py(10));
  EndCommand2D();
}

TEST_F(SelectionTest, GridSnapKeepsToTheSensitivity) {
  zor_set_grid_param(10, 10, 0.2, 1);
  struct Case {
    double x, y;
    int snapped;
    double sx, sy;
  };
  // With a step of 10 and a sensitivity of 0.2 the reach is 2 units. (21, 39) is 1 off in both
  // directions and snaps; at (25, 39) x is 5 off, and then y is not moved either, though it is
  // near enough.
  for (const Case& k : {Case{21, 39, 1, 20, 40}, Case{25, 39, 0, 25, 39}}) {
    double x = k.x, y = k.y;
    EXPECT_EQ(SnapToGrid2D(&x, &y), k.snapped);
    EXPECT_DOUBLE_EQ(x, k.sx);
    EXPECT_DOUBLE_EQ(y, k.sy);
  }
  zor_set_grid_param(10, 10, 0.5, 0);
}

TEST_F(SelectionTest, RepresentativePointsOfElements) {
  struct Case {
    Element2D* e;
    double x, y;
  };
  const double xs[7] = {0, 1, 2, 3, 4, 5, 6}, ys[7] = {0, 1, 1, 0, -1, -1, 0};
  // A circle gives its point at angle 0, 10 + 2 = 12. The spline has two cubic pieces and is taken
  // at parameter 1.5, halfway along the second: x = (3 + 3*4 + 3*5 + 6) / 8 = 4.5 and y = (0 - 3 -
  // 3 + 0) / 8 = -0.75.
  const Case cases[] = {{marker(3, 4), 3, 4},
                        {line(0, 0, 10, 20), 5, 10},
                        {arc(0, 0, 5, 5, 10, 0, 5, 0, 5), 5, 5},
                        {circle(10, 10, 2), 12, 10},
                        {create_spline_nodraw(7, xs, ys), 4.5, -0.75}};
  for (const Case& k : cases) {
    // Starting from -99 shows that the parameter is written for every type, as 0 where the element
    // is not a spline.
    double x = -99, y = -99, t = -99;
    ElementMidPoint2D(k.e, &x, &y, &t);
    EXPECT_NEAR(x, k.x, 1e-9) << k.e->type;
    EXPECT_NEAR(y, k.y, 1e-9) << k.e->type;
    EXPECT_EQ(t, k.e->type == kElemSpline ? 1.5 : 0) << k.e->type;
  }
}

TEST_F(SelectionTest, TheColourBarGivesTheCommonColourForAll) {
  const int colours[7] = {1, 2, 3, 4, 5, 6, 7};
  // The seven different colours passed in do not show up in the first reading, because the common
  // colour takes their place.
  OpenEntityColourBar(colours);
  int out[7] = {};
  ReadEntityColourBar(out);
  for (int c : out) EXPECT_EQ(c, 12) << "one colour for all is set at first";
  CloseEntityColourBar(out);
  reset_base_point_bars2d();
}

// ---- Reference-point selector ----

TEST_F(SelectionTest, BasePointOfARotatedRectangle) {
  struct Case {
    int kind;
    double angle;
    double x, y;
  };
  const double half_pi = 1.5707963267948966;
  // The kinds number a 3 by 3 grid from (10, -5), with x falling first and then y rising: kind 8
  // is (-10, 5). The offset is turned with the rectangle, so kind 3, (10, 0) at angle 0, lands on
  // (0, 10) after a quarter turn. Kind 4 is the centre, which no angle moves.
  const Case cases[] = {{0, 0, 10, -5}, {4, 0.7, 0, 0}, {3, half_pi, 0, 10}, {8, 0, -10, 5}, {1, 0, 0, -5}, {7, 0, 0, 5}};
  for (const Case& k : cases) {
    int kind = k.kind;
    OpenBasePointBar2D(&kind);
    SetBaseRect2D(20, 10, 0, 0);
    SetBaseRectAngle2D(k.angle);
    double x = 99, y = 99;
    BasePointOfRect2D(&x, &y);
    EXPECT_NEAR(x, k.x, 1e-12) << k.kind;
    EXPECT_NEAR(y, k.y, 1e-12) << k.kind;
    CloseBasePointBar2D();
  }
  // The grid ends at kind 8, so 9 has no point and the coordinates passed in must survive.
  int outside = 9;
  OpenBasePointBar2D(&outside);
  double x = 3, y = 4;
  BasePointOfRect2D(&x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  CloseBasePointBar2D();
  reset_base_point_bars2d();
}

}  // namespace

namespace {

TEST_F(SelectionTest, TextsAndDimensionsByTheirBoxes) {
  Text2D block{};
  block.kind = kKindText;
  block.x = 100, block.y = 100, block.height = 5, block.width = 5, block.layout = 1, block.arc_r = -1;
  block.string = dup_text2d("ABCD", 4);
  Text2D* t = new_text(&block);
  t->laid_length = 40, t->high_extent = 10;  // the box (100, 100)-(140, 110)
  struct Case {
    const char* what;
    Window2DBox w;
    int inside;
  };
  // The box fields are the x range followed by the y range. Any overlap counts, including a window
  // wholly inside the text, where no edges cross.
  const Case cases[] = {{"window inside the box", {110, 120, 102, 104}, 1},
                        {"window over an edge", {130, 150, 90, 105}, 1},
                        {"window beside it", {150, 160, 100, 110}, 0},
                        {"window around it", {90, 150, 90, 120}, 1}};
  for (const Case& k : cases) EXPECT_EQ(TextInWindow2D(k.w, t), k.inside) << k.what;
  EXPECT_EQ(TextCrossesFence2D(90, 105, 150, 105, t), 1);
  EXPECT_EQ(TextCrossesFence2D(90, 120, 150, 120, t), 0);
  EXPECT_EQ(TextCrossesFence2D(110, 105, 111, 105, t), 1) << "an end inside the box";

  // The window covers x from -2 to 2 and y from 5 to 10, so of this figure it meets only the side
  // x = 0 from the first point to the third. The fence at y = 10 crosses the same side.
  Point2D g[5] = {{0, 0}, {40, 0}, {0, 20}, {40, 20}, {20, 20}};
  const int32_t style[3] = {};
  Dimension2D* aligned = new_dimension(kDimAligned, g, style);
  Dimension2D* other = new_dimension(5, g, style);
  const Window2DBox near_p1p3{-2, 2, 5, 10};
  EXPECT_EQ(DimensionInWindow2D(near_p1p3, aligned), 1) << "the extension line P1-P3";
  EXPECT_EQ(DimensionInWindow2D(near_p1p3, other), 0) << "kind 5 only by its text";
  EXPECT_EQ(DimensionCrossesFence2D(-5, 10, 5, 10, aligned), 1);
}

}  // namespace
