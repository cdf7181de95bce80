// The IGES translator over files of the model's own IGES writer: what it
// writes merges into the model as entities through the written geometry;
// bad input is reported and leaves no output.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/iges_writer.h"
#include "model/surface_eval.h"
#include "reader_process.h"
#include "trans_fixture.h"

namespace zor::model::test {
namespace {

class TransIgesTest : public TranslatorTest {
 protected:
  void TearDown() override {
    EntList_Free(&list_);
    TranslatorTest::TearDown();
  }
  // The entities written as IGES by the model's writer, then removed from
  // the model.
  void write_iges(std::vector<Obj3D*> entities) {
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) EntList_Prepend(&list_, *it);
    std::FILE* f = std::fopen(path("in.igs").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(IgesWriteEntities(f, list_), 1);
    std::fclose(f);
    EntList_Free(&list_);
    reset_model();
  }
  int translate(const std::string& in, const std::string& out) { return TranslatorTest::translate(TransIGES, in, out); }
  std::vector<Obj3D*> imported() {
    std::vector<Obj3D*> got = TranslatorTest::imported(TransIGES, path("in.igs"));
    EXPECT_FALSE(got.empty());
    return got;
  }
  EntListNode* list_ = nullptr;
};

TEST_F(TransIgesTest, PointsLinesPolylinesAndSplinesComeBackThroughTheirPoints) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 5, 0};
  Obj3D* spline = make_polyline({{0, 0, 1}, {1, 2, 1}, {2, 2, 1}, {3, 0, 1}, {4, -2, 1}, {5, -2, 1}, {6, 0, 1}});
  spline->type = (spline->type & ~kTypeBits) | kTypeSpline;
  write_iges({Obj3D_CreatePoint(1, 2, 3), Obj3D_CreateLine(a, b), make_polyline({{0, 0, 0}, {1, 0, 0.5}, {1, 1, 0.25}}),
              spline});
  const std::vector<Obj3D*> got = imported();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(g_errors, std::vector<int>{});
  EXPECT_EQ(g_progress_ops, 0b111);  // opened, stepped and closed
  struct Want {
    uint32_t type;
    std::vector<Point3d> points;
  };
  const Want want[] = {{kTypePoint, {{1, 2, 3}}},
                       {kTypeLine, {{0, 0, 0}, {10, 5, 0}}},
                       {kTypePolyline, {{0, 0, 0}, {1, 0, 0.5}, {1, 1, 0.25}}},
                       {kTypeSpline, {{0, 0, 1}, {1, 2, 1}, {2, 2, 1}, {3, 0, 1}, {4, -2, 1}, {5, -2, 1}, {6, 0, 1}}}};
  for (size_t i = 0; i < 4; ++i) {
    Obj3D* e = got[i];
    EXPECT_EQ(e->type & kTypeBits, want[i].type) << i;
    EXPECT_EQ(e->level, GetWorkingLevel()) << i;
    if (PointNode* p = PointOf(e)) {
      EXPECT_LT(gap(p->point, want[i].points[0]), 1e-9);
      continue;
    }
    CurveRecord* c = CurveOf(e);
    ASSERT_NE(c, nullptr) << i;
    ASSERT_EQ(c->count, static_cast<int>(want[i].points.size())) << i;
    for (int k = 0; k < c->count; ++k) EXPECT_LT(gap(c->points[k], want[i].points[k]), 1e-6) << i << " " << k;
  }
}

TEST_F(TransIgesTest, SurfacesComeBackAsSplineSurfacesThroughTheirCorners) {
  Obj3D* bezier = make_surface(kSurfBezierGrid);
  SurfaceData* s = SurfaceOf(bezier);
  s->offset = 0;
  for (int i = 0; i < 16; ++i) s->h.bezier.points[i] = Point3d{double(i / 4), double(i % 4), (i / 4) * (i % 4) * 0.1};
  write_iges({bezier});
  const std::vector<Obj3D*> got = imported();
  ASSERT_EQ(got.size(), 1u);
  SurfaceData* t = SurfaceOf(got[0]);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->kind, kSurfSpline);
  EXPECT_NE(t->display, nullptr);  // display lines computed by the loader
  // Every corner of the patch lies on the imported surface at a corner of
  // its parameters; the middle of the patch as well.
  std::vector<Point3d> corners;
  for (double u : {0.0, 1.0})
    for (double v : {0.0, 1.0}) {
      double P[3];
      GeomQuery(t, u, v, P, nullptr, nullptr, nullptr, nullptr, nullptr);
      corners.push_back({P[0], P[1], P[2]});
    }
  for (const Point3d& want : {Point3d{0, 0, 0}, Point3d{3, 0, 0}, Point3d{0, 3, 0}, Point3d{3, 3, 0.9}}) {
    double best = 1e300;
    for (const Point3d& c : corners) best = std::min(best, gap(c, want));
    EXPECT_LT(best, 1e-6) << want.x << " " << want.y;
  }
  // The natural boundary as a loop: it closes on itself.
  ASSERT_TRUE(got[0]->type & kTypeTrimmed);
  ASSERT_NE(t->curves, nullptr);
  CurveRecord* loop = CurveOf(t->curves->entity);
  ASSERT_NE(loop, nullptr);
  EXPECT_LT(gap(loop->points[0], loop->points[loop->count - 1]), 1e-9);
}

// A straight cubic span from a to b.
CurveRecord* straight_span(Point3d a, Point3d b) {
  CurveRecord* c = new_curve_record(4);
  for (int i = 0; i < 4; ++i)
    c->points[i] = {a.x + (b.x - a.x) * i / 3, a.y + (b.y - a.y) * i / 3, a.z + (b.z - a.z) * i / 3};
  return c;
}

TEST_F(TransIgesTest, TrimmingLoopsComeBackOnTheSurface) {
  // The square 10..60 at z 0 between two straight spans, trimmed to the
  // triangle (0.05, 0.05), (0.95, 0.05), (0.5, 0.95) of its parameters: in
  // the model (12.5, 12.5), (12.5, 57.5) and (57.5, 35).
  Obj3D* ruled = make_surface(kSurfRuled);
  SurfaceData* s = SurfaceOf(ruled);
  free_curve_record(s->h.ruled.first);
  free_curve_record(s->h.ruled.second);
  s->h.ruled.first = straight_span({10, 10, 0}, {10, 60, 0});
  s->h.ruled.second = straight_span({60, 10, 0}, {60, 60, 0});
  s->offset = 0;
  s->u_range = s->v_range = 1;
  ruled->type |= kTypeTrimmed;
  Obj3D* triangle = make_polyline({{0.05, 0.05, 0}, {0.95, 0.05, 0}, {0.5, 0.95, 0}, {0.05, 0.05, 0}});
  Obj3D_AttachToSurface(triangle, ruled);
  Obj3D_Unlink(triangle);
  write_iges({ruled});
  const std::vector<Obj3D*> got = imported();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_TRUE(got[0]->type & kTypeTrimmed);
  SurfaceData* t = SurfaceOf(got[0]);
  ASSERT_NE(t->curves, nullptr);
  EXPECT_EQ(t->curves->next, nullptr);  // one loop
  CurveRecord* loop = CurveOf(t->curves->entity);
  ASSERT_NE(loop, nullptr);
  std::vector<Point3d> model;
  for (int i = 0; i < loop->count; ++i) {
    double P[3];
    GeomQuery(t, loop->points[i].x, loop->points[i].y, P, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(P[2], 0, 1e-9);
    model.push_back({P[0], P[1], P[2]});
  }
  for (const Point3d& corner : {Point3d{12.5, 12.5, 0}, Point3d{12.5, 57.5, 0}, Point3d{57.5, 35, 0}}) {
    double best = 1e300;
    for (const Point3d& p : model) best = std::min(best, gap(p, corner));
    EXPECT_LT(best, 1e-6) << corner.x << " " << corner.y;
  }
}

// The drawing of the 2D mode (option "-2"), seen from above: the point a
// marker, the line a line, the polyline a contour of its lines (its points
// shared with the line where they meet), the spline one spline element of
// its Bezier nodes; no settings records.
TEST_F(TransIgesTest, TheDrawingOptionWritesTheCurvesAsADrawing) {
  const double a[3] = {0, 0, 0}, b[3] = {10, 5, 0};
  Obj3D* spline = make_polyline({{0, 0, 1}, {1, 2, 1}, {2, 2, 1}, {3, 0, 1}, {4, -2, 1}, {5, -2, 1}, {6, 0, 1}});
  spline->type = (spline->type & ~kTypeBits) | kTypeSpline;
  write_iges({Obj3D_CreatePoint(1, 2, 3), Obj3D_CreateLine(a, b),
              make_polyline({{10, 5, 0}, {1, 0, 0.5}, {1, 1, 0.25}}), spline});
  std::string in = path("in.igs"), out = path("out.det");
  char empty[1] = {0}, drawing[] = "-2";
  char* vector[] = {empty, in.data(), out.data(), drawing};
  ASSERT_EQ(TransIGES(4, vector), 1);
  EXPECT_EQ(g_errors, std::vector<int>{});
  std::ifstream file(out);
  std::string header, line, text;
  std::getline(file, header);
  EXPECT_EQ(header.size(), 57u);
  EXPECT_EQ(header.substr(0, 39), "in" + std::string(37, ' '));
  while (std::getline(file, line)) text += line + "\n";
  EXPECT_EQ(text,
            "30\n1 2\n0 0\n10 5\n1 0\n1 1\n6 0\n/\n5\n"
            "0\n11 1\n1 1\n"
            "1\n11 1\n2 3\n"
            "1\n11 1\n3 4\n"
            "1\n11 1\n4 5\n"
            "4\n11 1\n2 6\n0 2 3\n0 0\n0 0\n1 2\n3 0\n2 2\n4 -2\n6 0\n5 -2\n0 0\n/\n"
            "20\n  8 1 0 0\n3 5\n3\n4\n/\n90\n");
}

// A file of surfaces alone holds nothing a drawing can take.
TEST_F(TransIgesTest, ADrawingOfSurfacesAloneIsRefused) {
  write_iges({make_surface(kSurfBezierGrid)});
  std::string in = path("in.igs"), out = path("out.det");
  char empty[1] = {0}, drawing[] = "-2";
  char* vector[] = {empty, in.data(), out.data(), drawing};
  EXPECT_EQ(TransIGES(4, vector), 0);
  EXPECT_EQ(g_errors, std::vector<int>{212});
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Bad input is reported with its message; no output is written and the
// model stays as it was.
TEST_F(TransIgesTest, BadInputIsReportedAndWritesNothing) {
  // Records of the fixed form: text in columns 1-72, the section letter,
  // the sequence number in 74-80.
  auto record = [](std::string text, char section, int number) {
    text.resize(72, ' ');
    char tail[16];
    std::snprintf(tail, sizeof tail, "%c%7d\r\n", section, number);
    return text + tail;
  };
  const std::string start = record("A start line", 'S', 1), global = record("1H,,1H;;", 'G', 1);
  const std::string terminate = record("S      1G      1D      0P      0", 'T', 1);
  {
    std::ofstream(path("text.igs")) << "this is no IGES file\n";
    std::ofstream(path("empty.igs"));
    // OpenCASCADE's parser overran its buffers on such records.
    std::ofstream(path("long.igs"), std::ios::binary) << start << std::string(90, '1') << "G      1\r\n" << terminate;
    std::ofstream(path("control.igs"), std::ios::binary) << start << record("1H,,1H;\x19;", 'G', 1) << terminate;
    std::ofstream(path("order.igs"), std::ios::binary) << global << start << terminate;
    std::ofstream(path("half.igs"), std::ios::binary) << start << global << record("     116       1", 'D', 1) << terminate;
  }
  struct Case {
    const char* name;
    std::string in;
    int message;
  };
  const Case cases[] = {{"not IGES", path("text.igs"), 211},
                        {"empty", path("empty.igs"), 211},
                        {"no output named", path("text.igs"), 213},
                        {"missing", path("missing.igs"), 211},
                        {"a record over 80 columns", path("long.igs"), 211},
                        {"a control character", path("control.igs"), 211},
                        {"sections out of order", path("order.igs"), 211},
                        {"half a directory entry", path("half.igs"), 211},
                        {"no input named", "", 213}};
  for (const Case& c : cases) {
    g_errors.clear();
    std::filesystem::remove(path("out.dsw"));
    const std::string out = std::string(c.name) == "no output named" ? "" : path("out.dsw");
    EXPECT_EQ(translate(c.in, out), 0) << c.name;
    EXPECT_EQ(g_errors, std::vector<int>{c.message}) << c.name;
    EXPECT_FALSE(std::filesystem::exists(path("out.dsw"))) << c.name;
  }
}

// A reader that does not end (a file that sends it round for ever, a lock
// it waits on) is stopped at its deadline with a message, and by the break
// test: either way the translation writes nothing, returns at once and
// leaves no process behind. A reader program that cannot be started is
// said so.
TEST_F(TransIgesTest, AReaderThatDoesNotEndIsStoppedAndLeavesNoProcess) {
  write_iges({Obj3D_CreatePoint(1, 2, 3)});
  // A stand-in reader that notes its process and waits for ever.
  const std::string reader = path("hanging_reader.sh"), pid_file = path("reader.pid");
  {
    std::ofstream out(reader);
    out << "#!/bin/sh\necho $$ > '" << pid_file << "'\nexec sleep 600\n";
  }
  std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
  static std::chrono::steady_clock::time_point stop_at;
  const struct {
    const char* name;
    std::chrono::milliseconds deadline;
    TransBreakHandler stop;
    std::vector<int> messages;
  } cases[] = {
      {"deadline", std::chrono::milliseconds(3000), nullptr, {230}},
      {"break", std::chrono::minutes(10),
       []() -> int { return std::chrono::steady_clock::now() >= stop_at ? 1 : 0; }, {}},
  };
  trans::set_iges_reader_program(reader);
  for (const auto& c : cases) {
    std::filesystem::remove(pid_file);
    g_errors.clear();
    trans::set_iges_reader_deadline(c.deadline);
    stop_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    IGES_SetBrkHandler(c.stop);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(translate(path("in.igs"), path("out.dsw")), 0) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60)) << c.name;
    EXPECT_EQ(g_errors, c.messages) << c.name;
    EXPECT_FALSE(std::filesystem::exists(path("out.dsw"))) << c.name;
    // The reader was killed and reaped: no such process, no child left.
    std::ifstream in(pid_file);
    pid_t pid = 0;
    ASSERT_TRUE(in >> pid) << c.name;
    EXPECT_NE(::kill(pid, 0), 0) << c.name;
    EXPECT_EQ(errno, ESRCH) << c.name;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << c.name;
    EXPECT_EQ(errno, ECHILD) << c.name;
  }
  IGES_SetBrkHandler(nullptr);
  trans::set_iges_reader_deadline(std::chrono::milliseconds(0));
  g_errors.clear();
  trans::set_iges_reader_program(path("no_such_reader"));
  EXPECT_EQ(translate(path("in.igs"), path("out.dsw")), 0);
  EXPECT_EQ(g_errors, std::vector<int>{231});
  trans::set_iges_reader_program("");
  // The real reader reads the same file.
  g_errors.clear();
  EXPECT_EQ(translate(path("in.igs"), path("out.dsw")), 1);
  EXPECT_TRUE(g_errors.empty());
}

}  // namespace
}  // namespace zor::model::test
