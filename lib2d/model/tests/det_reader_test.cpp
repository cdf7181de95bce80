// Reading the record stream: the cases the records leave to the reader.
#include <cstring>

#include "detail_fixture.h"
#include "lib2d/engine_tolerance.h"

class DetReader : public DetailTest {
 protected:
  // Reads a stream (header line added) into a fresh detail that the test owns.
  Detail* read(const std::string& body, int merge = 0) {
    spit(path("r.det"), "reader test\n" + body);
    Detail* fresh = create_detail("");
    owned_.push_back(fresh);
    Detail* r = read_detail(fresh, path("r.det").c_str(), merge);
    EXPECT_EQ(r, fresh) << last_detail_read_error();
    return fresh;
  }
  void TearDown() override {
    for (Detail* d : owned_) {
      set_current_detail(d);
      delete_detail(d);
      release_drawing_settings(d);
      free2d(d);
    }
    set_current_detail(d_);
    DetailTest::TearDown();
  }
  std::vector<Detail*> owned_;
};

TEST_F(DetReader, ArcWithOnlyItsInnerPointPassesThroughThreePoints) {
  Detail* d = read("12\nColors 1 2 3 4 5 6 7\n30\n0 0\n10 0\n/\n5\n2\n1 1\n1 2\n5 5\n90\n");
  ASSERT_NE(d->first_element, nullptr);
  const ArcData2D& a = d->first_element->geom.arc;
  EXPECT_NEAR(a.cx, 5, 1e-12);
  EXPECT_NEAR(a.cy, 0, 1e-12);
  EXPECT_NEAR(a.r, 5, 1e-12);
  EXPECT_EQ(a.inner_x, 5);
}

// A contour whose end names a point only a second point table held: the
// table lets go of its points when the read ends, and the contour was
// left holding a freed point that the writer read (found by fuzzing). Its
// ends are the points of its end members, in both the replacing and the
// merging read.
TEST_F(DetReader, AContourEndsOnPointsItsMembersKeep) {
  const std::string stream =
      "12\nColors 1 2 3 4 5 6 7\n30\n0 0\n10 0\n/\n5\n1\n11 1\n1 2\n"
      "30\n0 0\n10 0\n20 0\n/\n5\n1\n11 1\n1 2\n20\n  8 1 0 0\n1 3\n1\n/\n90\n";
  for (int merge : {0, 1}) {
    Detail* d = read(stream, merge);
    ASSERT_NE(d->first_contour, nullptr) << merge;
    const Contour2D* c = d->first_contour;
    bool start_held = false, end_held = false;
    for (const DetailPoint* p = d->points; p; p = p->next) {
      start_held = start_held || p == c->start;
      end_held = end_held || p == c->end;
    }
    EXPECT_TRUE(start_held) << merge;
    EXPECT_TRUE(end_held) << merge;
    EXPECT_EQ(c->end->x, 10) << merge;
    ASSERT_EQ(write_detail(d, path("w.det").c_str()), 0);
  }
}

TEST_F(DetReader, TextWidthZeroAndUnknownLayout) {
  Detail* d = read("40\n1 1 1\nGOST\nabc\n5 0 2\n1 2\n4 0\n0 1\n0 30\n90\n");
  Text2D* t = d->first_text;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, 4);
  EXPECT_EQ(t->layout, 1);
  EXPECT_EQ(t->alignment, 2);
  EXPECT_EQ(t->arc_r, -1);
  EXPECT_EQ(t->angle, 30);
  EXPECT_STREQ(t->string, "abc");
  EXPECT_STREQ(t->font->name, "GOST");
  EXPECT_EQ(settings2d().font_name, "GOST");
}

TEST_F(DetReader, DimensionDeviationsByTheNumbersOnTheLastLine) {
  struct Case {
    const char* last;
    double lower, upper;
  } cases[] = {{"0 45 0.1 0.2", -0.1, 0.2}, {"0 45 0.1 0.2 1", 0.1, 0.2}, {"0 45", 0, 0}};
  for (const Case& c : cases) {
    Detail* d = read(std::string("99\n60\n1 1 10 0 1\n0 0 \n1 1 \n2 2 \nGOST\nR5\n1 0\n3 3\n2.5 0\n") + c.last +
                     "\n90\n");
    Dimension2D* x = d->first_dimension;
    ASSERT_NE(x, nullptr) << c.last;
    EXPECT_EQ(x->lower_dev, c.lower) << c.last;
    EXPECT_EQ(x->upper_dev, c.upper) << c.last;
    EXPECT_EQ(x->text.width, 2.5);  // width 0: the height
  }
}

TEST_F(DetReader, OldStreamDimensionMarksAndOemText) {
  // no record 99: OEM texts; in a dimension the OEM codes 199 and 197 become
  // the stroke fonts' symbols 130 and 128 at their first places
  Detail* d = read("60\n1 1 11 0 1\n0 0 \n1 1 \n2 2 \nGOST\n\xc7\xa0\xc5\xc7\n1 0\n3 3\n2.5 2.5\n0 0 0 0 1\n"
                   "40\n1 1 1\nGOST\n\xa0\xc7\n1 0 0\n0 0\n1 1\n0 1\n0 0\n90\n");
  ASSERT_NE(d->first_dimension, nullptr);
  const char* s = d->first_dimension->text.string;
  ASSERT_EQ(std::strlen(s), 4u);
  EXPECT_EQ(static_cast<unsigned char>(s[0]), 130);
  EXPECT_EQ(static_cast<unsigned char>(s[1]), 0xe0);  // OEM 0xa0 is Windows-1251 0xe0
  EXPECT_EQ(static_cast<unsigned char>(s[2]), 128);
  EXPECT_NE(static_cast<unsigned char>(s[3]), 130);   // only the first place
  const char* t = d->first_text->string;
  EXPECT_EQ(static_cast<unsigned char>(t[0]), 0xe0);
  EXPECT_NE(static_cast<unsigned char>(t[1]), 130);
}

TEST_F(DetReader, SmallToleranceBecomesTheDefaultAndTheGridGoesOff) {
  settings2d().grid_on = 1;
  read("11\n0.00001 5 6 0.25\n90\n");
  EXPECT_EQ(settings2d().tolerance, 0.01);
  EXPECT_EQ(settings2d().grid_x, 5);
  EXPECT_EQ(settings2d().grid_y, 6);
  EXPECT_EQ(settings2d().grid_snap, 0.25);
  EXPECT_EQ(settings2d().grid_on, 0);
  EXPECT_EQ(engine_tolerances_2d().tolerance, 0.01);
  EXPECT_EQ(engine_tolerances_2d().far, 0.05);
  read("11\n0.002\n90\n");  // missing values keep theirs
  EXPECT_EQ(settings2d().tolerance, 0.002);
  EXPECT_EQ(settings2d().grid_x, 5);
}

TEST_F(DetReader, SerialFormatSurvivesWriteReadCycles) {
  Text2D tb{};
  tb.string = dup_text2d("S", 1);
  Text2D* t = new_text(&tb);
  attach_record(&t->record, new_text_serial(1, 2, " A%d  b "));
  Detail* cur = d_;
  for (int cycle = 0; cycle < 3; ++cycle) {
    ASSERT_EQ(write_detail(cur, path("s.det").c_str()), 0);
    Detail* next = create_detail("");
    owned_.push_back(next);
    ASSERT_NE(read_detail(next, path("s.det").c_str(), 0), nullptr);
    ASSERT_NE(next->first_text->record, nullptr);
    EXPECT_STREQ(next->first_text->record->format, " A%d  b ");
    EXPECT_EQ(next->first_text->record->p2, 2);
    cur = next;
  }
}

TEST_F(DetReader, DiscardedTextBlockAndRecordReferences) {
  Detail* d = read(
      "100\n20\nthis is no record\n/\n"
      "30\n0 0\n1 0\n2 0\n/\n5\n1\n1 1\n1 2\n1\n1 1\n2 3\n"
      "20\n  1 1 0 0\n1 2\n1\n/\n70\n7 3 1 2\n1 2 3 4\n7 5 6\n"
      "20\n  1 1 0 0\n2 3\n2\n/\n71\n1 3\n"
      "20\n  1 1 0 0\n9 3\n2\n/\n71\n1 3\n"  // start point 9 missing: dropped with its reference
      "90\n");
  ASSERT_NE(d->first_contour, nullptr);
  ASSERT_NE(d->first_contour->next, nullptr);
  EXPECT_EQ(d->first_contour->next->next, nullptr);
  AttachedRecord2D* r = d->first_contour->record;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(d->last_contour->record, r);
  EXPECT_EQ(r->holders, 2);
  EXPECT_EQ(r->type, 7);
  EXPECT_EQ(r->d[4], 5);
  EXPECT_EQ(r->d[6], 7);
  EXPECT_EQ(r->number, 0);
}

TEST_F(DetReader, SplineNodeCountIsCorrectedAndEmptySplinesDropped) {
  Detail* d = read(
      "30\n0 0\n2 0\n/\n5\n"
      "4\n1 1\n1 2\n0 5 4\n0 0\n0 0\n0.5 0\n2 0\n1.5 0\n2 0\n/\n"
      "4\n1 1\n1 2\n0 1 2\n/\n"  // no nodes: dropped
      "4\n1 1\n1 2\n0 1 2\n1\n"  // shares the first spline's nodes
      "90\n");
  ASSERT_NE(d->first_element, nullptr);
  const SplineData2D& s = d->first_element->geom.spline;
  EXPECT_EQ(s.node_count, 2);
  EXPECT_EQ(s.first_param, 0);
  EXPECT_EQ(s.last_param, 1);
  ASSERT_NE(d->first_element->next, nullptr);
  EXPECT_EQ(d->first_element->next->geom.spline.nodes, s.nodes);
  EXPECT_EQ(d->first_element->next->next, nullptr);
  EXPECT_TRUE(error_was_shown(765));
}

// Streams found by the fuzz target: a spline's reference to the nodes of
// another is a whole element number; any other number shares nothing (and
// the spline without nodes is dropped).
TEST_F(DetReader, FuzzFindingsSplineReferencesBeyondTheInts) {
  const char* references[] = {"1e308", "-1e308", "4294967297", "1.5", "0"};
  for (const char* ref : references) {
    SCOPED_TRACE(ref);
    Detail* d = read("30\n0 0\n2 0\n/\n5\n"
                     "4\n1 1\n1 2\n0 1 2\n0 0\n0 0\n0.5 0\n2 0\n1.5 0\n2 0\n/\n"
                     "4\n1 1\n1 2\n0 1 2\n" + std::string(ref) + "\n90\n");
    ASSERT_NE(d->first_element, nullptr);
    EXPECT_EQ(d->first_element->next, nullptr);
  }
}

// Found by the fuzz target: a contour naming a point that no end member
// ends at held that point, which nothing else kept (freed under it on a
// merge). Its ends are its end members' ends.
TEST_F(DetReader, FuzzFindingsContourEndsAreEndsOfItsMembers) {
  const struct {
    const char* what;
    const char* stream;
  } cases[] = {
      {"one member, both ends at a point of its own", "30\n0 0\n10 0\n5 5\n/\n5\n1\n11 1\n1 2\n20\n  8 1 0 0\n3 3\n1\n/\n90\n"},
      {"two members, the start at the far end of the last",
       "30\n0 0\n10 0\n10 10\n/\n5\n1\n11 1\n1 2\n1\n11 1\n2 3\n20\n  8 1 0 0\n3 3\n1\n2\n/\n90\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Detail* d = read(c.stream);
    const Contour2D* k = d->first_contour;
    ASSERT_NE(k, nullptr);
    const Element2D* first = k->first->element;
    const Element2D* last = k->last->element;
    EXPECT_TRUE(k->start == first->start || k->start == first->end);
    EXPECT_TRUE(k->end == last->start || k->end == last->end);
    ASSERT_EQ(write_detail(d, path("w.det").c_str()), 0);
  }
}

TEST_F(DetReader, ElementNumbersAreNotLimitedToSixteenBits) {
  const int n = 40000;
  std::string s = "30\n";
  for (int i = 0; i <= n; ++i) s += std::to_string(i) + " 0\n";
  s += "/\n5\n";
  for (int i = 1; i <= n; ++i) s += "1\n1 1\n" + std::to_string(i) + " " + std::to_string(i + 1) + "\n";
  s += "20\n  1 1 0 0\n" + std::to_string(n) + " " + std::to_string(n + 1) + "\n" + std::to_string(n) + "\n/\n90\n";
  Detail* d = read(s);
  int count = 0;
  for (Element2D* e = d->first_element; e; e = e->next) ++count;
  EXPECT_EQ(count, n);
  ASSERT_NE(d->first_contour, nullptr);
  EXPECT_EQ(d->first_contour->first->element, d->last_element);
  EXPECT_EQ(d->last_element->start->x, n - 1);
}

TEST_F(DetReader, LevelTableAppliesOnlyInThePure2DModeAndWithoutKeepLevels) {
  const std::string levels = "23\n    2     2    20\nL   1   0\n\nL   2   1\nholes\x09tail\n90\n";
  zor::shell::set_mode(0);
  read(levels);
  EXPECT_EQ(GetMaxLevel(), 16);
  zor::shell::set_mode(2);
  set_keep_levels(1);
  read(levels);
  EXPECT_EQ(GetMaxLevel(), 16);
  read(levels);  // the flag was cleared by the read before
  EXPECT_EQ(GetMaxLevel(), 20);
  EXPECT_STREQ(GetLevelComment(2), "holes");
  EXPECT_EQ(GetLevelState(2), 1);
  EXPECT_EQ(GetWorkingLevel(), 2);
}

TEST_F(DetReader, BlocksGetTheRecordsAfterThem) {
  Detail* d = read(
      "30\n0 0\n1 1\n/\n5\n1\n1 1\n1 2\n"
      "50\nblock one" + std::string(30, ' ') + "\n1 2 3\n4 5 6\n30\n0 0\n5 5\n/\n5\n1\n1 1\n1 2\n90\n");
  Detail* b = last_chain_detail();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(current_detail(), b);
  EXPECT_EQ(std::string(b->name), "block one" + std::string(30, ' '));
  EXPECT_EQ(b->plane[5], 6);
  ASSERT_NE(b->first_element, nullptr);
  EXPECT_EQ(b->first_element->end->x, 5);
  EXPECT_EQ(d->first_element->next, nullptr);
  for (Element2D* e = d->first_element; e; e = e->next) EXPECT_EQ(e->selected, 0);
  for (Element2D* e = b->first_element; e; e = e->next) EXPECT_EQ(e->selected, 0);
  free_block(b);
}

TEST_F(DetReader, EmbeddedFormThroughTheModelFile) {
  line(0, 0, 3, 4);
  Text2D tb{};
  tb.string = dup_text2d("100%d", 5);
  new_text(&tb);
  settings2d().show3d = 1;
  std::FILE* f = std::tmpfile();
  SetModelFile(f);
  EXPECT_EQ(write_detail_embedded(d_), 1);
  std::rewind(f);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  EXPECT_EQ(text.substr(0, 8), "9\n 1 \n12");
  EXPECT_NE(text.find("\n100%d\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 3), "90\n");
  std::rewind(f);
  settings2d().show3d = 0;
  SetModelFile(f);
  Detail* fresh = create_detail("");
  owned_.push_back(fresh);
  EXPECT_EQ(read_detail_embedded(fresh), 1);
  SetModelFile(nullptr);
  std::fclose(f);
  EXPECT_EQ(settings2d().show3d, 1);
  ASSERT_NE(fresh->first_element, nullptr);
  EXPECT_EQ(fresh->first_element->end->y, 4);
  EXPECT_STREQ(fresh->first_text->string, "100%d");
  // a model file that cannot be written: 0
  SetModelFile(nullptr);
  EXPECT_EQ(write_detail_embedded(d_), 0);
  EXPECT_TRUE(error_was_shown(801));
}

TEST_F(DetReader, SelectionWriterWritesTheMarkedObjectsAndBlocks) {
  Element2D* a = line(0, 0, 1, 0);
  line(5, 5, 6, 6);
  a->selected = 1;
  const double placement[6] = {1, 2, 3, 0, 0, 1};
  Detail* b = new_block("B", placement);
  d_->next = b;  // the block is chained after the detail
  b->prev = d_;
  line(7, 7, 8, 8);
  set_current_detail(d_);
  ASSERT_EQ(write_detail_selection(d_, path("sel.det").c_str()), 0);
  d_->next = nullptr;
  b->prev = nullptr;
  EXPECT_EQ(a->selected, 1);  // the marks stay
  Detail* fresh = create_detail("");
  owned_.push_back(fresh);
  ASSERT_NE(read_detail(fresh, path("sel.det").c_str(), 0), nullptr) << last_detail_read_error();
  ASSERT_NE(fresh->first_element, nullptr);
  EXPECT_EQ(fresh->first_element->next, nullptr);
  EXPECT_EQ(fresh->first_element->end->x, 1);
  Detail* rb = last_chain_detail();
  ASSERT_NE(rb, b);
  ASSERT_NE(rb->first_element, nullptr);
  EXPECT_EQ(rb->first_element->end->x, 8);
  EXPECT_EQ(rb->plane[2], 3);
  free_block(rb);
  free_block(b);
}
