// The .det file as the writer prints it, byte for byte, and read back.
#include <cstring>

#include "detail_fixture.h"

namespace {

// The nodes stand at x = 20, 21 and 22 on y = 0 with handles 0.25 to either side, so the middle
// one has (20.75, 0.5) and (21.25, -0.5). Only the head is returned; build_fixture hands that one
// chain to two splines.
SplineNode2D* nodes3() {
  SplineNode2D* first = nullptr;
  SplineNode2D* last = nullptr;
  for (int i = 0; i < 3; ++i) {
    const double p[2] = {20.0 + i, 0.0}, in[2] = {19.75 + i, 0.5}, out[2] = {20.25 + i, -0.5};
    SplineNode2D* k = new_bezier_node(p, in, out);
    if (last) last->next = k; else first = k;
    last = k;
  }
  return first;
}

// The header line is a name field of 39 columns and two dates of 9. Points, elements and attached
// records are referred to by number, counted from 1: the line's "2 3" means (0, 0) to (10, 0).
// Blanks at line ends belong to the expected text, so an editor that strips them breaks the
// comparison.
const char kFixtureFile[] =
    "PLATE-7                                13-11-12613-11-126"
    R"(
23
    1     1    16
L   1   1

12
Colors 11 8 11 11 11 11 11
14
 1 5 5 0 1 0 0 0 0
99
30
-1.25 3.5
0 0
10 0
20 0
21 0
22 0
30 0
/
5
0
11 1
2 2
1
11 1
2 3
2
11 1
3 4
15 5 15 0 5 
3
11 1
7 7
2.5 
4
11 1
4 5
0 1 3
20 0
19.75 0.5
20.25 -0.5
21 0
20.75 0.5
21.25 -0.5
22 0
21.75 0.5
22.25 -0.5
/
4
11 1
5 6
1 2 3
5
0
11 1
1 1
20
  8 1 2.5 0
2 4
2
3
/
70
4 1 1 2
10 20 30 40
70 50 60
20
  8 1 0 0
7 7
4
/
71
1 1
40
11 1 1
GOST
Part 7
1 1 0
1.5 -2
5 3.5
0 1
0 90
-2
-1
0
1
2
3
72
200 2 5 100 
N%03d  
60
11 1 8 0 2
0 0 
10 0 
0 -5 
10 -5 
5 -5 
TTF:Arial
10
1 0
5 -4
3.5 3.5
0 0 -0.05 0.1 1
11
0.01 10 10 0.5
18
0.1 3.5 0 0
15
0 0 0 0 0 0 0
16
0 0 0 0 0 0 0 0 0 0
17
0 0 0 0 
19
0 0 0 0 
10
-100 -100 100 100
90
)";

}  // namespace

// The elements are printed in the order build_fixture makes them, so moving a call there renumbers
// them in kFixtureFile. Its ASSERT macros leave only build_fixture, not the test that called it.
class DetFile : public DetailTest {
 protected:
  // Markers, a line, an arc, a circle, two splines sharing their nodes, two
  // contours sharing a primitive record, a text with a serial record and a
  // dimension with deviations.
  void build_fixture() {
    settings2d().header_name = "PLATE-7";
    marker(0, 0);
    Element2D* l = line(0, 0, 10, 0);
    Element2D* a = arc(10, 0, 15, 5, 20, 0, 15, 0, 5);
    Element2D* c = circle(30, 0, 2.5);
    ElementGeometry2D g{};
    // One node chain goes into both splines. The first, element 5, prints the nodes; the second
    // prints just 5, the number of the element that has them.
    g.spline = {0, 1, 3, nodes3()};
    new_element(kElemSpline, &g, create_point(20, 0), create_point(21, 0));
    g.spline.first_param = 1;
    g.spline.last_param = 2;
    new_element(kElemSpline, &g, create_point(21, 0), create_point(22, 0));
    // Made last, so it is element 7, yet its point heads the point table as number 1: the table
    // runs by rising x, not by creation.
    marker(-1.25, 3.5);

    Contour2D* c1 = new_contour();
    ASSERT_EQ(add_contour_element(c1, l), 1);
    ASSERT_EQ(add_contour_element(c1, a), 1);
    c1->height = 2.5;
    Contour2D* c2 = new_contour();
    ASSERT_EQ(add_contour_element(c2, c), 1);
    // The seventh value comes first on the record's second line: the file has 70 50 60, not 50 60
    // 70.
    const double dv[7] = {10, 20, 30, 40, 50, 60, 70};
    AttachedRecord2D* r = new_primitive(4, 1, 2, dv);
    attach_record(&c1->record, r);
    // The second holder makes the writer refer back: the first contour is followed by the full
    // record 70, the second by a record 71 that names number 1.
    attach_record(&c2->record, r);

    Text2D tb{};
    tb.font = get_font("/fonts/GOST.zkf", 0);
    tb.string = dup_text2d("Part 7", 6);
    tb.layout = 1;
    tb.per_char_flag = 1;
    // One value for each of the six characters of the string, from -2 to 3; the file lists them
    // one to a line after the angle.
    tb.per_char = static_cast<signed char*>(alloc2d(6));
    for (int i = 0; i < 6; ++i) tb.per_char[i] = static_cast<signed char>(i - 2);
    tb.x = 1.5;
    tb.y = -2;
    tb.height = 5;
    tb.width = 3.5;
    tb.spacing2 = 1;
    tb.angle = 90;
    tb.arc_r = -1;
    Text2D* t = new_text(&tb);
    t->attribute = 1;
    // The blank at the end of the format matters. The file line ends in two blanks, one of them
    // added by the writer, and the reader must take off just that one.
    attach_record(&t->record, new_text_serial(5, 100, "N%03d "));

    const Point2D pts[5] = {{0, 0}, {10, 0}, {0, -5}, {10, -5}, {5, -5}};
    const int32_t style[3] = {0, 0, 0};
    Dimension2D* x = new_dimension(kDimHorizontal, pts, style);
    x->text.font = get_font("Arial", 1);
    x->text.string = dup_text2d("10", 2);
    x->text.layout = 1;
    x->text.x = 5;
    x->text.y = -4;
    x->text.height = 3.5;
    x->text.width = 3.5;
    x->text.arc_r = -1;
    // The file has the lower deviation before the upper one and then a closing 1, which makes the
    // reader take the lower value with its own sign; without the 1 a positive lower value comes
    // back negated.
    x->upper_dev = 0.1;
    x->lower_dev = -0.05;
    x->arrows = 2;
  }
};

TEST_F(DetFile, WritesTheFixtureExactly) {
  build_fixture();
  EXPECT_EQ(detail_changed(), 1);
  ASSERT_EQ(write_detail(d_, path("p.det").c_str()), 0);
  EXPECT_EQ(slurp(path("p.det")), kFixtureFile);
  EXPECT_EQ(detail_changed(), 0);
  // the write left the objects as they were
  for (Element2D* e = d_->first_element; e; e = e->next) EXPECT_EQ(e->selected, 0);
  EXPECT_EQ(d_->first_contour->record->number, 0);
}

TEST_F(DetFile, WriteReadWriteGivesTheSameFileButTheDateLine) {
  build_fixture();
  ASSERT_EQ(write_detail(d_, path("a.det").c_str()), 0);
  set_today_for_tests(2027, 1, 2);
  Detail* fresh = create_detail("");
  ASSERT_EQ(read_detail(fresh, path("a.det").c_str(), 0), fresh);
  ASSERT_EQ(write_detail(fresh, path("b.det").c_str()), 0);
  std::string a = slurp(path("a.det")), b = slurp(path("b.det"));
  const size_t ea = a.find('\n'), eb = b.find('\n');
  EXPECT_EQ(a.substr(0, 48), b.substr(0, 48));  // name and creation date kept
  // The second date starts at column 48. Its day is padded with a blank, its month counted from 0
  // and its year less 1900, so 2 January 2027 gives " 2-00-127".
  EXPECT_EQ(b.substr(48, 9), " 2-00-127");
  EXPECT_EQ(a.substr(ea), b.substr(eb));

  // what was read: shared nodes, one record shared by both contours, numbers cleared
  Element2D* s1 = fresh->first_element->next->next->next->next;
  ASSERT_EQ(s1->type, kElemSpline);
  EXPECT_EQ(s1->geom.spline.nodes, s1->next->geom.spline.nodes);
  EXPECT_EQ(s1->next->geom.spline.first_param, 1);
  ASSERT_NE(fresh->first_contour->record, nullptr);
  EXPECT_EQ(fresh->first_contour->record, fresh->last_contour->record);
  EXPECT_EQ(fresh->first_contour->record->holders, 2);
  EXPECT_EQ(fresh->first_contour->record->number, 0);
  EXPECT_STREQ(fresh->first_text->record->format, "N%03d ");
  EXPECT_EQ(fresh->first_text->per_char[0], -2);
  EXPECT_EQ(fresh->first_dimension->upper_dev, 0.1);
  EXPECT_EQ(fresh->first_dimension->lower_dev, -0.05);
  for (Element2D* e = fresh->first_element; e; e = e->next) EXPECT_EQ(e->selected, 0);
  for (DetailPoint* p = fresh->points; p; p = p->next) EXPECT_EQ(p->id, 0);
  EXPECT_EQ(fresh->points->refcount, 1);          // (-1.25, 3.5): one marker
  EXPECT_EQ(fresh->points->next->refcount, 2);    // (0, 0): marker and line
  EXPECT_EQ(detail_changed(), 0);
  set_current_detail(fresh);
  delete_detail(fresh);
  free2d(fresh);
  set_current_detail(d_);
}

// Files found by the fuzz target whose read, written and read again, did
// not write the same: points no object numbers left an empty point table;
// a stroke font's name lost the part after its last dot at every save; a
// font line as long as a line can be read (or longer, cut there) was saved
// whole, and read back its line end came as the next line.
TEST_F(DetFile, FuzzFindingsWriteWhatTheyReadAgain) {
  // The cases cut this tail to shape their long lines. substr(1) drops the first line end, so
  // "abc" runs on in the font line: 4 + 115 + 3 = 122 characters. substr(4) drops "abc" as well
  // and leaves a font line of exactly 119. Both are expected back as 118, which makes 119 with the
  // line end.
  const std::string text_tail = "\nabc\n1 0 0\n0 0\n5 3\n0 0\n0 0\n90\n";
  const struct {
    const char* what;
    std::string text;
    std::string written;  // a record the first write holds, or "" for none
    std::string left_out;  // a record it must not hold
  } cases[] = {
      {"points only", "PART\n30\n0 0\n1 1\n/\n90\n", "", "\n30\n"},
      {"a stroke font named with a dot", "PART\n40\n11 1 1\nISO.3098" + text_tail, "\nISO.3098\nabc\n", "\nISO\n"},
      {"a TrueType font line beyond a line", "PART\n40\n11 1 1\nTTF:" + std::string(115, 'G') + text_tail.substr(1),
       "\nTTF:" + std::string(114, 'G') + "\n", std::string(115, 'G')},
      {"a stroke font line as long as a line", "PART\n40\n11 1 1\n" + std::string(119, 'S') + text_tail.substr(4),
       "\n" + std::string(118, 'S') + "\n", std::string(119, 'S')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    spit(path("in.det"), c.text);
    std::string written[2];
    for (int round = 0; round < 2; ++round) {
      Detail* t = create_detail("");
      ASSERT_EQ(read_detail(t, path(round ? "first.det" : "in.det").c_str(), 0), t) << last_detail_read_error();
      ASSERT_EQ(write_detail(t, path(round ? "second.det" : "first.det").c_str()), 0);
      written[round] = slurp(path(round ? "second.det" : "first.det"));
      set_current_detail(t);
      delete_detail(t);
      free2d(t);
      set_current_detail(d_);
    }
    // The first write may differ from the input, since long font lines are cut and unused points
    // dropped; from then on the text must stay the same.
    EXPECT_EQ(written[0], written[1]);
    EXPECT_NE(written[0].find(c.written), std::string::npos) << written[0];
    EXPECT_EQ(written[0].find(c.left_out), std::string::npos) << written[0];
  }
}

// The name field has 39 columns: "unknown", which also stands in for an empty name, takes 7 and
// gets 32 blanks, and 45 letters are cut to 39. With two dates of 9 the line is 57 long.
TEST_F(DetFile, HeaderNameAndDateFields) {
  struct Case {
    std::string name, first_line;
  } cases[] = {
      {"", "unknown" + std::string(32, ' ') + "13-11-12613-11-126"},
      {"unknown", "unknown" + std::string(32, ' ') + "13-11-12613-11-126"},
      {std::string(45, 'N'), std::string(39, 'N') + "13-11-12613-11-126"},
  };
  for (const Case& c : cases) {
    settings2d().header_name = c.name;
    ASSERT_EQ(write_detail(d_, path("h.det").c_str()), 0);
    std::string f = slurp(path("h.det"));
    const std::string first = f.substr(0, f.find('\n'));
    EXPECT_EQ(first, c.first_line);
    EXPECT_EQ(first.size(), 57u);
  }
  EXPECT_EQ(date_text(2026, 12, 13), "13-11-126");
  EXPECT_EQ(date_text(2026, 1, 5), " 5-00-126");
  // the name is written in the OEM code page and read back
  settings2d().header_name = "\xc4\xe5\xf2\xe0\xeb\xfc";  // "Деталь" in Windows-1251
  ASSERT_EQ(write_detail(d_, path("h.det").c_str()), 0);
  EXPECT_EQ(slurp(path("h.det")).substr(0, 6), "\x84\xa5\xe2\xa0\xab\xec");
  // Overwrites the setting, so the check after the read passes only if the name came back from the
  // file.
  settings2d().header_name = "x";
  Detail* fresh = create_detail("");
  ASSERT_NE(read_detail(fresh, path("h.det").c_str(), 0), nullptr);
  EXPECT_EQ(settings2d().header_name, "\xc4\xe5\xf2\xe0\xeb\xfc");
  free2d(fresh);
}

// Without record 12 the colours and levels in the file are ignored: the contour's 3 5 becomes 8 1,
// and the other colours become 11. After record 12 they count, except that the line's 15 and the
// dimension's 14 come out as 11, while the marker's -3 is kept.
TEST_F(DetFile, ColoursWithoutAndAfterTheColourRecord) {
  const std::string body =
      "30\n0 0\n10 0\n/\n5\n1\n15 4\n1 2\n0\n-3 4\n1 1\n"
      "20\n  3 5 0 0\n1 2\n1\n/\n"
      "40\n5 6 1\nGOST\nT\n1 0 0\n0 0\n5 5\n0 1\n0 0\n"
      "60\n14 3 10 0 1\n0 0 \n1 1 \n2 2 \nGOST\n1\n1 0\n0 0\n3 3\n0 0 0 0 1\n90\n";
  struct Case {
    const char* name;
    std::string settings;
    int line_colour, line_level, marker_colour, contour_colour, contour_level, text_colour, text_level, dim_colour,
        dim_level;
  } cases[] = {
      {"old stream", "", 11, 1, 11, 8, 1, 11, 1, 11, 1},
      {"after record 12", "12\nColors 1 2 3 4 5 6 7\n", 11, 4, -3, 3, 5, 5, 6, 11, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spit(path("c.det"), "x\n" + c.settings + body);
    Detail* fresh = create_detail("");
    ASSERT_NE(read_detail(fresh, path("c.det").c_str(), 0), nullptr) << last_detail_read_error();
    Element2D* l = fresh->first_element;
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->colour, c.line_colour);
    EXPECT_EQ(l->level, c.line_level);
    EXPECT_EQ(l->next->colour, c.marker_colour);
    EXPECT_EQ(fresh->first_contour->colour, c.contour_colour);
    EXPECT_EQ(fresh->first_contour->level, c.contour_level);
    EXPECT_EQ(fresh->first_text->colour, c.text_colour);
    EXPECT_EQ(fresh->first_text->level, c.text_level);
    EXPECT_EQ(fresh->first_dimension->colour, c.dim_colour);
    EXPECT_EQ(fresh->first_dimension->level, c.dim_level);
    set_current_detail(fresh);
    delete_detail(fresh);
    free2d(fresh);
  }
  int32_t colours[7];
  get_colour_settings(colours);
  EXPECT_EQ(colours[6], 7);
}

TEST_F(DetFile, MergeReadSharesAnExistingPoint) {
  DetailPoint* p = marker(10, 10)->start;
  ASSERT_EQ(p->refcount, 1);
  // Point 2 of this file, (10, 10), coincides with the marker's point in d_, so the line's end and
  // the file's marker join it: 1 + 2 = 3 references, and only (5, 5) is new.
  spit(path("m.det"), "m\n12\nColors 1 2 3 4 5 6 7\n30\n5 5\n10 10\n/\n5\n1\n4 1\n1 2\n0\n2 1\n2 2\n90\n");
  ASSERT_EQ(read_detail(d_, path("m.det").c_str(), 1), d_) << last_detail_read_error();
  EXPECT_EQ(count_points(), 2);
  EXPECT_EQ(p->refcount, 3);  // the old marker, the line's end and the new marker
  EXPECT_EQ(p->id, 0);        // numbers are cleared after the read
  EXPECT_EQ(count_elements(), 3);
  Element2D* l = d_->first_element->next;
  EXPECT_EQ(l->end, p);
  // Within one stream a point coincident with one read before is moved by
  // 2^-22 so that the file's points keep their own ids.
  spit(path("n.det"), "n\n30\n1 1\n1.0000001 1\n/\n5\n1\n1 1\n1 2\n90\n");
  Detail* fresh = create_detail("");
  ASSERT_NE(read_detail(fresh, path("n.det").c_str(), 1), nullptr);
  ASSERT_NE(fresh->points, nullptr);
  ASSERT_NE(fresh->points->next, nullptr);
  EXPECT_EQ(fresh->points->refcount, 1);
  // The two points are 1e-7 apart in x and equal in y, which counts as coincident; the second is
  // shifted in both coordinates, not in x alone.
  EXPECT_EQ(fresh->points->next->x, 1.0000001 + 2.384185791015625e-07);
  EXPECT_EQ(fresh->points->next->y, 1 + 2.384185791015625e-07);
  EXPECT_EQ(fresh->first_element->end, fresh->points->next);
  set_current_detail(fresh);
  delete_detail(fresh);
  free2d(fresh);
}

TEST_F(DetFile, CrLfFilesReadAsTheirLfForm) {
  build_fixture();
  ASSERT_EQ(write_detail(d_, path("lf.det").c_str()), 0);
  std::string crlf;
  // Only the line ends change. The blanks before them stay, so the serial format must still end in
  // its own blank, with no carriage return left behind it.
  for (char c : slurp(path("lf.det"))) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  spit(path("crlf.det"), crlf);
  Detail* fresh = create_detail("");
  ASSERT_EQ(read_detail(fresh, path("crlf.det").c_str(), 0), fresh) << last_detail_read_error();
  ASSERT_EQ(write_detail(fresh, path("again.det").c_str()), 0);
  EXPECT_EQ(slurp(path("again.det")), slurp(path("lf.det")));
  EXPECT_STREQ(fresh->first_text->record->format, "N%03d ");
  set_current_detail(fresh);
  delete_detail(fresh);
  free2d(fresh);
}

// The given line replaces the name and dates, no settings records are written and no closing 90
// follows. The unmarked line's points stay out, so the table holds just (0, 0) and (1, 0),
// numbered 1 and 2.
TEST_F(DetFile, MarkedObjectsAfterAGivenFirstLine) {
  Element2D* a = line(0, 0, 1, 0);
  line(5, 5, 6, 6);
  a->selected = 1;
  ASSERT_EQ(write_marked_objects(d_, path("m.txt").c_str(), "first"), 0);
  EXPECT_EQ(slurp(path("m.txt")), "first\n30\n0 0\n1 0\n/\n5\n1\n11 1\n1 2\n");
  EXPECT_EQ(a->selected, 1);
}
