#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "model/ent_list.h"
#include "model/level_dialog.h"
#include "model/levels.h"
#include "model/entity_extent.h"
#include "model/model_document.h"
#include "model/model_file.h"
#include "model/spline_surface.h"
#include "model/views.h"
#include "model_fixture.h"
#include "platform/codepage.h"
#include "base/shell_state.h"
#include "platform/fault_injection.h"
#include "platform/ui_driver.h"

namespace zor::model::test {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Everything of a file but the extent lines, which loading recomputes.
std::string without_extents(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.find(" dim") == std::string::npos) out += line + "\n";
  return out;
}

class ModelFileTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    reset_model_header();
    set_model_title("");
    ZorSetTolerance(0.01);
    dir_ = fs::temp_directory_path() / ("zor_model_file_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ModelTest::TearDown();
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  // Empties the model as the open command does, without base planes.
  void empty() {
    ClearPendingList();
    ClearModel();
    InitLevel();
  }
  int load_text(const std::string& text, int mode = 0) { return load_model_text(text.data(), text.size(), mode); }
  fs::path dir_;
};

int count_type(uint32_t bit) {
  int n = 0;
  for (Obj3D* e = model_list().head; e; e = e->next) n += (e->type & bit) ? 1 : 0;
  return n;
}

// ---- Golden file ----

TEST_F(ModelFileTest, FreshModelWithBasePlanesMatchesGoldenFile) {
  CreateBasePlanes();
  const std::string out = path("fresh.dsw");
  ASSERT_EQ(SaveModel3D(out.c_str()), 1);
  if (std::getenv("ZOR_UPDATE_GOLDEN"))
    fs::copy_file(out, fs::path(ZOR_MODEL_TEST_DATA) / "fresh_model.dsw", fs::copy_options::overwrite_existing);
  const std::string golden = read_all(fs::path(ZOR_MODEL_TEST_DATA) / "fresh_model.dsw");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(read_all(out), golden);
  // The fixed comments are Windows-1251 text.
  EXPECT_NE(golden.find(plat::utf8_to_cp1251("текущие масштаб, глубина, допуск")), std::string::npos);
}

// ---- Round trip ----

Obj3D* committed(Obj3D* e, int level, int colour) {
  Obj3D_UpdateExtent(e);
  Obj3D_Commit(e);
  e->level = level;
  e->colour = colour;
  return e;
}

Obj3D* curve_on(Obj3D* surface, std::initializer_list<Point3d> uv) {
  Obj3D* c = make_polyline(uv);
  EXPECT_EQ(Obj3D_AttachToSurface(c, surface), 1);
  Obj3D_Unlink(c);
  return c;
}

void build_every_kind() {
  AddLevel(7, 1, plat::utf8_to_cp1251("Контур детали").c_str());
  committed(Obj3D_CreatePoint(0.1, -2.5e-7, 1e300), 2, 3);
  const double a[3] = {0, 0, 0}, b[3] = {1.0 / 3.0, 2, 3};
  committed(Obj3D_CreateLine(a, b), 3, 4);
  committed(make_polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0.7}}), 4, 5);
  Obj3D* spline = make_polyline({{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, -1, 0}, {5, 0, 1}, {6, 0, 0}});
  Obj3D_SetType(spline, kTypeSpline);
  committed(spline, 5, 6);
  Obj3D* chain = Obj3D_CreateChain();
  for (int i = 0; i < 4; ++i) Obj3D_ChainAddPoint(chain, i, i * i, 0.5);
  committed(chain, 6, 7);
  for (int kind = kSurfRuled; kind <= kSurfSpline; ++kind) {
    Obj3D* s = make_surface(kind);
    if (kind == kSurfPatchGrid) {
      // Boundaries by grid position: v-running first, then u-running.
      PatchRecord* p = SurfaceOf(s)->h.grid.patches;
      p[0] = PatchRecord{{0, 1, 3, 5}, {{1, 2, 3}, {0, 0, 0}, {0, 0, 0}, {4, 5, 6}}};
      p[1] = PatchRecord{{1, 2, 4, 6}, {}};
    }
    committed(s, 7, kind + 1);
  }
  Obj3D* trimmed = make_surface(kSurfRuled);
  SurfaceData* sd = SurfaceOf(trimmed);
  trimmed->type |= kTypeTrimmed;
  sd->trim_count = 2;
  sd->trim_starts = static_cast<int32_t*>(std::malloc(3 * sizeof(int32_t)));
  sd->trim_starts[0] = 0, sd->trim_starts[1] = 5, sd->trim_starts[2] = 12;
  curve_on(trimmed, {{0.1, 0.1, 0}, {1.5, 0.1, 0}, {1.5, 0.9, 0}, {0.1, 0.1, 0}});
  curve_on(trimmed, {{0.5, 0.5, 0}, {0.6, 0.5, 0}, {0.6, 0.6, 0}, {0.5, 0.5, 0}});
  committed(trimmed, 1, 2);
  Obj3D* shell = Obj3D_CreateShell();
  Obj3D_ShellAddSurface(shell, make_surface(kSurfRuled), 1);
  Obj3D_ShellAddSurface(shell, make_surface(kSurfSpline), 0);
  committed(shell, 1, 8);
  Obj3D* plane = Obj3D_CreatePlane();
  const double o[3] = {1, 2, 3}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
  Obj3D_SetPlaneFrame(plane, o, x, y);
  std::strcpy(PlaneOf(plane)->name, "Side");
  committed(plane, 2, 0);
  Obj3D* hidden = committed(Obj3D_CreatePoint(5, 5, 5), 1, 9);
  Obj3D_SetFlags(hidden, kStateVisible | kStateClearBits);
  SetWorkingLevel(4);
}

TEST_F(ModelFileTest, EveryEntityKindRoundTripsWithLevelsAndColours) {
  build_every_kind();
  const std::string first = path("all.dsw"), second = path("again.dsw");
  ASSERT_EQ(SaveModel3D(first.c_str()), 1);
  const int entities = list_size(model_list());
  empty();
  ASSERT_EQ(LoadModel3D(first.c_str(), 0), 1);
  EXPECT_EQ(list_size(model_list()), entities);
  EXPECT_EQ(list_size(pending_list()), 0);
  EXPECT_EQ(count_type(kTypeChain), 0);  // a chain comes back as a polygon
  EXPECT_EQ(count_type(kTypePolyline), 2);
  EXPECT_EQ(GetWorkingLevel(), 4);
  EXPECT_EQ(std::string(GetLevelComment(7)), plat::utf8_to_cp1251("Контур детали"));
  ASSERT_EQ(SaveModel3D(second.c_str()), 1);
  EXPECT_EQ(without_extents(read_all(second)), without_extents(read_all(first)));

  // Geometry is exact, not rounded to the header's five decimals.
  Obj3D* p = model_list().head;
  EXPECT_EQ(PointOf(p)->point.y, -2.5e-7);
  EXPECT_EQ(PointOf(p)->point.z, 1e300);
  EXPECT_EQ(CurveOf(p->next)->points[1].x, 1.0 / 3.0);
  Obj3D* trimmed = nullptr;
  for (Obj3D* e = model_list().head; e; e = e->next)
    if (e->type & kTypeTrimmed) trimmed = e;
  ASSERT_NE(trimmed, nullptr);
  EXPECT_EQ(EntList_Count(SurfaceOf(trimmed)->curves), 2);
  Obj3D* last = model_list().tail;
  EXPECT_FALSE(Obj3D_IsShown(last));
  EXPECT_EQ(last->colour, 9);
}

TEST_F(ModelFileTest, NurbsKnotsWeightsAndPointsKeepFullPrecision) {
  Obj3D* s = Obj3D_CreateSurface();
  SurfaceData* sd = SurfaceOf(s);
  sd->kind = kSurfSpline;
  sd->u_range = sd->v_range = 1;
  const double knots[] = {0, 0, 0.1 + 0.2, 1, 1};
  double points[18], weights[6] = {1, 0.7071067811865476, 1, 1, 1.0 / 3.0, 1};
  for (int i = 0; i < 18; ++i) points[i] = i / 7.0;
  const double vk[] = {0, 0, 1, 1};
  sd->h.spline.surface = make_spline_surface(points, weights, knots, 1, 3, vk, 1, 2);
  sd->h.spline.u_interval[1] = sd->h.spline.v_interval[1] = 1;
  committed(s, 1, 1);
  const std::string file = path("nurbs.dsw");
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  empty();
  ASSERT_EQ(LoadModel3D(file.c_str(), 0), 1);
  Obj3D* back = model_list().head;
  ASSERT_TRUE(back && SurfaceOf(back) && SurfaceOf(back)->h.spline.surface);
  const double *uk, *vk2;
  int ud, nu, vd, nv;
  spline_surface_info(SurfaceOf(back)->h.spline.surface, &uk, &ud, &nu, &vk2, &vd, &nv);
  ASSERT_EQ(nu, 3);
  EXPECT_EQ(uk[2], 0.1 + 0.2);
  double w = 0, pt[3];
  spline_surface_weight(SurfaceOf(back)->h.spline.surface, &w, 2, 0);
  EXPECT_EQ(w, 1.0 / 3.0);
  spline_surface_point(SurfaceOf(back)->h.spline.surface, pt, 1, 1);
  EXPECT_EQ(pt[0], 9 / 7.0);
}

TEST_F(ModelFileTest, SavingOverAFileKeepsItsModeAndANewFileGetsTheUsualOne) {
  build_every_kind();
  const mode_t old_mask = ::umask(022);
  const std::string file = path("shared.dsw");
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0644));
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0644));
  std::filesystem::permissions(file, std::filesystem::perms(0664));
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0664));
  ::umask(old_mask);
}

TEST_F(ModelFileTest, CrlfFileReadsAsTheLfFile) {
  build_every_kind();
  const std::string file = path("lf.dsw");
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  const int entities = list_size(model_list());
  std::string crlf;
  for (char c : read_all(file)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  empty();
  ASSERT_EQ(load_text(crlf), 1);
  EXPECT_EQ(list_size(model_list()), entities);
  EXPECT_EQ(std::string(PlaneOf(model_list().tail->prev)->name), "Side");
  EXPECT_EQ(std::string(GetLevelComment(7)), plat::utf8_to_cp1251("Контур детали"));
}

// ---- Repairs on reading ----

std::string header(const char* tolerance_line, const char* window = "0 100 0 100", const char* colours = "12 12 12 12 12") {
  std::string t = "Title\n:HEADER\n   0 1 Current view\n";
  for (int i = 0; i < 4; ++i) t += std::string(window) + "\n";
  t += std::string(tolerance_line) + "\n   5    5   16   16   16\n" + colours + " Colors\n   0 0 0\n";
  t += ":LEVELS\n    1     1    16\n    1     1 \n";
  return t;
}

TEST_F(ModelFileTest, HeaderRepairsToleranceWindowAndColours) {
  ASSERT_EQ(load_text(header("1 0 0", "5 5 0 10", "20 3 3 3 3")), 1);
  double t = 0;
  ZorGetTolerance(&t);
  EXPECT_EQ(t, 1e-05);
  EXPECT_EQ(model_header().windows[0][0], 0);
  EXPECT_EQ(model_header().windows[0][1], 10);
  EXPECT_EQ(model_header().windows[0][3], 10);
  EXPECT_EQ(last_error(), 103);
  EXPECT_EQ(GetCategoryColorSetting(kCatSurface), 12);
}

TEST_F(ModelFileTest, EntityRepairsColourLevelAndDropsInvalidSplines) {
  std::string t = header("1 0 0.001");
  t += ":ENTITY\n   1   99 POINT\n   1   15    0\n0 0 0 0 0 0 dim\n 1 2 3\n";
  t += ":ENTITY\n   2    1 SPLINE\n   1    2    0\n0 0 0 0 0 0 dim\n    3 0 0\n 0 0 0\n 1 0 0\n 2 0 0\n";
  t += ":ENTITY\n   2    1 SPLINE\n   1    2    0\n0 0 0 0 0 0 dim\n    5 0 0\n 0 0 0\n 1 0 0\n 2 0 0\n 3 0 0\n 4 0 0\n";
  t += ":ENTITY\n   8    1 LINE\n   1    2    0\n0 0 0 0 0 0 dim\n    1 0 0\n 0 0 0\n";
  t += ":ENTITY\n   8    1 LINE\n   1   -4    0\n0 0 0 0 0 0 dim\n    2 0 0\n 0 0 0\n 1 1 1\n";
  ASSERT_EQ(load_text(t), 1);
  ASSERT_EQ(list_size(model_list()), 2);
  Obj3D* point = model_list().head;
  EXPECT_EQ(point->colour, 0);
  EXPECT_EQ(point->level, GetWorkingLevel());
  EXPECT_EQ(model_list().tail->colour, 4);
  EXPECT_EQ(list_size(pending_list()), 0);
}

TEST_F(ModelFileTest, OldFormLoadsWithoutHeaderSections) {
  std::string t = "Old part\n   0 1\n";
  for (int i = 0; i < 4; ++i) t += "0 100 0 100\n";
  t += "1 0 0.001\n5 5 16 16 16\nskipped line\n1 0 0\n";
  t += "1 0 1\n1 0 0\n0 0 0 0 0 0\n1.5 2.5 3.5\n";
  t += "2 3\n1 0 0\n0 0 0 0 0 0\n3 0\n0 0 0 1 1\n1 1 0\n2 0 0 7\n";
  t += "3 99 1\n";  // a type outside 1..16 ends the reading
  ASSERT_EQ(load_text(t), 1);
  EXPECT_EQ(std::string(model_title()), "Old part");
  ASSERT_EQ(list_size(model_list()), 2);
  EXPECT_EQ(PointOf(model_list().head)->point.z, 3.5);
  EXPECT_TRUE(model_list().tail->type & kTypeLine);
  EXPECT_EQ(CurveOf(model_list().tail)->count, 3);
  EXPECT_EQ(last_error(), 103);
}

TEST_F(ModelFileTest, MergeAddsEntitiesAndLevelsOnly) {
  build_every_kind();
  const std::string file = path("merge.dsw");
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  const int before = list_size(model_list());
  model_header().scale = 42;
  ASSERT_EQ(LoadModel3D(file.c_str(), 1), 1);
  // The plane of the same name and frame takes the detail; no new plane.
  EXPECT_EQ(list_size(model_list()), 2 * before - 1);
  EXPECT_EQ(model_header().scale, 42);
}

// ---- Failures ----

TEST_F(ModelFileTest, FailedSaveKeepsThePreviousFileAndLeavesNoTemporary) {
  build_every_kind();
  const std::string file = path("keep.dsw");
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  const std::string before = read_all(file);
  Lib2DEntries e;
  e.write_detail = [](void*) { return 0; };
  e.create_empty_detail = []() -> void* { return reinterpret_cast<void*>(1); };
  e.delete_detail = [](void*) {};
  set_lib2d_entries(e);
  Obj3D* plane = Obj3D_CreatePlane();
  committed(plane, 1, 0);
  EXPECT_EQ(SaveModel3D(file.c_str()), 0);
  EXPECT_EQ(read_all(file), before);
  int files = 0;
  for (auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  Obj3D_Unlink(plane);
  Obj3D_Delete(plane);
  set_lib2d_entries(Lib2DEntries{});
}

TEST_F(ModelFileTest, MissingOrEmptyFileIsAFailedRead) {
  EXPECT_EQ(LoadModel3D(path("none.dsw").c_str(), 0), 0);
  EXPECT_EQ(load_text(""), 0);
  EXPECT_EQ(load_text("title only\n"), 0);
}

TEST_F(ModelFileTest, WriteEntityListFailsWhenACopyFails) {
  Obj3D* p = committed(Obj3D_CreatePoint(1, 2, 3), 1, 1);
  p->type |= kTypeHasTwin;
  EntListNode* list = nullptr;
  EntList_Prepend(&list, p);
  FILE* f = std::tmpfile();
  ASSERT_EQ(WriteEntityList(f, list), 1);
  plat::fault::fail_after(plat::fault::Point::allocation, 1);  // the level count takes the first allocation
  EXPECT_EQ(WriteEntityList(f, list), 0);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  std::fclose(f);
  p->type &= ~kTypeHasTwin;
  EntList_Free(&list);
}

TEST_F(ModelFileTest, DamagedCountsAndIndexesDropOnlyTheirRecord) {
  std::string t = header("1 0 0.001");
  const char* bad[] = {
      ":ENTITY\n  16    1\n   1    2    0\n0 0 0 0 0 0\n 2000000000 0 0\n 0 0 0\n",
      ":ENTITY\n   4    1\n   1    2    0\n0 0 0 0 0 0\n 1 1 5 0 0\n 0 0\n",
      ":ENTITY\n   4    1\n   1    2    0\n0 0 0 0 0 0\n 1 1 6 0 0\n 99999 99999 99999 99999\n",
      ":ENTITY\n   4    1\n   1    2    0\n0 0 0 0 0 0\n 1e9 1 3 0 0\n",
      ":ENTITY\n   4    1\n   1    2    0\n0 0 0 0 0 0\n 1 1 9 0 0\n",
      ":ENTITY\n 128    1\n   1    2    0\n0 0 0 0 0 0\n-5\n",
      ":ENTITY\n   1    1\n   1    2    0\n0 0 0 0 0 0\n nan 0 0\n",
      ":ENTITY\n 512    1\n   1    2    0\n0 0 0 0 0 0\n",
  };
  for (const char* b : bad) t += b;
  t += ":ENTITY\n   1    1\n   1    2    0\n0 0 0 0 0 0\n 7 8 9\n";
  ASSERT_EQ(load_text(t), 1);
  ASSERT_EQ(list_size(model_list()), 1);
  EXPECT_EQ(PointOf(model_list().head)->point.x, 7);
  EXPECT_EQ(list_size(pending_list()), 0);
}

// Models found by the fuzz target whose save, read again and saved again,
// differed. A trimming curve with a point beyond its surface's parameter
// range is kept inside it, and its extent is the box of the parameter
// points kept; an old-form spline of too few points is dropped on reading
// as a new-form one is, rather than saved to be dropped by the next read;
// a record without the six numbers of its extent is damaged (an unknown
// one was kept only while another record followed it); a surface whose
// trimmed record brings no trimming curve is an untrimmed one (it kept the
// trimmed kind and was saved as a trimmed record without trimming data);
// a surface whose display lines, computed on reading, overflow (a control
// point at 1e308) is damaged (its extent was saved as not-a-number, which
// the next read refused).
TEST_F(ModelFileTest, FuzzFindingsSaveWhatTheyRead) {
  std::string old_form = "Old part\n   0 1\n";
  for (int i = 0; i < 4; ++i) old_form += "0 100 0 100\n";
  old_form += "1 0 0.001\n5 5 16 16 16\nskipped line\n1 0 0\n";
  old_form += "2 1 2\n1 0 0\n0 0 0 0 0 0\n2 0\n10 10 0\n60 60 0\n";      // a spline of two points
  old_form += "3 3 8\n1 0 0\n0 0 0 0 0 0\n2 0\n0 0 0\n5 5 0\n";          // a line
  // A record of a kind this reader does not know, without its extent line:
  // damaged, whether a record follows it or the file ends after it.
  const std::string line = ":ENTITY\n   8    1\n   1    2    0\n0 5 0 5 0 0\n 2 0\n 0 0 0\n 5 5 0\n";
  const std::string unknown = ":ENTITY\n 257    1\n   0   10    1\n";
  // A ruled surface between two empty curves, marked trimmed, with no
  // display lines and no trimming curve.
  const std::string trimmed = ":ENTITY\n131076    1\n   1    2    0\n0 0 0 0 0 0\n 1 1 0 0 1\n"
                              " 0\n 0 0 0\n 0\n 0 0 0\n 0 0 0 0 0\n 0\n";
  // The same with display points laid out along one trimming curve that
  // does not come: they are no display lines of the untrimmed surface.
  const std::string trimmed_display = ":ENTITY\n131076    1\n   1    2    0\n0 0 0 0 0 0\n 1 1 0 0 1\n"
                                      " 0\n 0 0 0\n 0\n 0 0 0\n 2 2 3 3 1\n 0\n 1\n 0 0 0\n 0\n";
  // A trimmed surface whose display has a grid but not one trimming line:
  // drawn as a grid, it walked points that were not there.
  const std::string beyond = read_all(fs::path(ZOR_MODEL_TEST_DATA) / "trim_beyond_range.dsw");
  std::string no_trim_lines = beyond;
  const std::string no_display = "    0    0    0    0    0\n";
  ASSERT_NE(no_trim_lines.find(no_display), std::string::npos);
  no_trim_lines.replace(no_trim_lines.find(no_display), no_display.size(), "    2    2    3    3    0\n    0\n");
  const struct {
    const char* what;
    std::string text;
    int trim_curves, splines, lines;
  } cases[] = {
      {"trimming curve beyond its range", beyond, 2, 0, 0},
      {"trimmed display of no trimming line", no_trim_lines, 2, 0, 0},
      {"old-form spline of two points", old_form, 0, 0, 1},
      {"unknown record without its extent before a line", header("1 0 0.001") + unknown + line, 0, 0, 1},
      {"unknown record without its extent at the end", header("1 0 0.001") + line + unknown, 0, 0, 1},
      {"trimmed surface without trimming curves", header("1 0 0.001") + trimmed + line, 0, 0, 1},
      {"trimmed display without trimming curves", header("1 0 0.001") + trimmed_display + line, 0, 0, 1},
      {"surface overflowing its evaluation",
       header("1 0 0.001") + read_all(fs::path(ZOR_MODEL_TEST_DATA) / "overflowing_surface_record.txt") + line, 0, 0,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    empty();
    std::ofstream(path("in.dsw"), std::ios::binary) << c.text;
    ASSERT_EQ(LoadModel3D(path("in.dsw").c_str(), 0), 1);
    int curves = 0;
    for (Obj3D* e = model_list().head; e; e = e->next) {
      SurfaceData* s = SurfaceOf(e);
      if (s && !(e->type & kTypeTrimmed)) {
        // Every display line of an untrimmed surface is there to be drawn.
        EXPECT_EQ(s->trim_starts, nullptr);
        const long lines = static_cast<long>(s->vline_count) * s->pts_per_vline +
                           static_cast<long>(s->uline_count) * s->pts_per_uline;
        EXPECT_EQ(SurfaceDisplayCount(e), lines);
        for (long i = 0; i < lines; ++i) EXPECT_TRUE(std::isfinite(s->display[i].x)) << i;
      }
      if (s && (e->type & kTypeTrimmed) && s->display) {
        // A trimmed surface's lines run along its loops: at least one.
        ASSERT_NE(s->trim_starts, nullptr);
        EXPECT_GE(s->trim_count, 1);
      }
      if (s) {
        EXPECT_EQ(DrawSurfaceIsoLines(s), 1);
      }
      for (EntListNode* n = s ? s->curves : nullptr; n; n = n->next, ++curves) {
        const CurveRecord* r = CurveOf(n->entity);
        ASSERT_NE(r, nullptr);
        double hi[3] = {r->points[0].x, r->points[0].y, r->points[0].z};
        for (int i = 0; i < r->count; ++i) {
          EXPECT_LE(r->points[i].y, 1.0) << i;
          hi[0] = std::max(hi[0], r->points[i].x), hi[1] = std::max(hi[1], r->points[i].y);
          hi[2] = std::max(hi[2], r->points[i].z);
        }
        // In the parameter plane, as a trimming curve made in a session has it.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(n->entity->ext_max[k], hi[k]) << k;
      }
    }
    EXPECT_EQ(curves, c.trim_curves);
    EXPECT_EQ(count_type(kTypeSpline), c.splines);
    EXPECT_EQ(count_type(kTypeLine), c.lines);
    ASSERT_EQ(SaveModel3D(path("first.dsw").c_str()), 1);
    empty();
    ASSERT_EQ(LoadModel3D(path("first.dsw").c_str(), 0), 1);
    ASSERT_EQ(SaveModel3D(path("second.dsw").c_str()), 1);
    EXPECT_EQ(read_all(path("first.dsw")), read_all(path("second.dsw")));
  }
}

// A record of a kind the reader does not know (a newer one) is no loss: it
// is kept as it stands, long lines and NUL bytes and all (its ":ENTITY"
// line too), and written back after the entities; the model is not marked
// as read with losses.
TEST_F(ModelFileTest, RecordsOfUnknownKindsAreKeptAndWrittenBack) {
  const std::string body = " 512    1 SOLID\n   1    3    0\n0 1 0 1 0 1 dim\n" + std::string(300, 'x') +
                           "\n 0 0 0 1 1 1 name" + std::string(1, '\0') + "tail\n";
  for (const std::string& entity_line : {std::string(":ENTITY\n"), ":ENTITY" + std::string(300, '\0') + "\n",
                                         ":ENTITY" + std::string(3, '\0') + "\n"}) {
    SCOPED_TRACE(entity_line.size());
    const std::string newer = entity_line + body;
    std::string t = header("1 0 0.001");
    t += ":ENTITY\n   1    1 POINT\n   1    2    0\n0 0 0 0 0 0\n 1 2 3\n" + newer;
    t += ":ENTITY\n   1    1 POINT\n   1    2    0\n0 0 0 0 0 0\n 4 5 6\n";
    clear_errors();
    ASSERT_EQ(load_text(t), 1);
    EXPECT_EQ(error_count(), 0);
    EXPECT_FALSE(model_read_with_losses());
    ASSERT_EQ(kept_model_records().size(), 1u);
    EXPECT_EQ(kept_model_records()[0], newer);
    EXPECT_EQ(list_size(model_list()), 2);
    const std::string file = path("kept.dsw");
    ASSERT_EQ(SaveModel3D(file.c_str()), 1);
    const std::string saved = read_all(file);
    EXPECT_NE(saved.find(newer), std::string::npos);
    empty();
    ASSERT_EQ(LoadModel3D(file.c_str(), 0), 1);
    EXPECT_EQ(kept_model_records(), std::vector<std::string>{newer});
    // A new model forgets them.
    forget_model_read_losses();
    EXPECT_TRUE(kept_model_records().empty());
    empty();
  }
}

// Records the reader drops mark the model as read with losses from its
// file, reported once with message 103: a file cut inside a record, a
// coordinate or value that is not finite, a damaged record, a record of an
// unknown kind inside a shell, a spline too short to keep.
TEST_F(ModelFileTest, DroppedRecordsMarkTheModelAsReadWithLosses) {
  const std::string good = ":ENTITY\n   1    1 POINT\n   1    2    0\n0 0 0 0 0 0\n 7 8 9\n";
  const struct {
    const char* what;
    std::string records;
  } cases[] = {
      {"cut inside a record", good + ":ENTITY\n   8    1 LINE\n   1    2    0\n0 0 0 0 0 0\n    3 0 0\n 0 0 0\n"},
      {"cut after the type line", good + ":ENTITY\n   8    1 LINE\n"},
      {"not a number", good + ":ENTITY\n   1    1\n   1    2    0\n0 0 0 0 0 0\n nan 0 0\n"},
      {"infinite", ":ENTITY\n   1    1\n   1    2    0\n0 0 0 0 0 0\n 1 1e999 0\n" + good},
      {"surface offset not finite",
       ":ENTITY\n   4    1\n   1    2    0\n0 0 0 0 0 0\n 1 1 5 nan 0\n 2 2\n 0 0 0\n 1 0 0\n 0 1 0\n 1 1 0\n"
       " 0 0 0 0 0\n" + good},
      {"damaged head", ":ENTITY\n   x\n" + good},
      {"unknown kind in a shell",
       ":ENTITY\n 128    1\n   1    2    0\n0 0 0 0 0 0\n   1\n    0\n:ENTITY\n 512    1\n   1 2 0\n0 0 0 0 0 0\n" + good},
      {"spline of three points",
       good + ":ENTITY\n   2    1\n   1    2    0\n0 0 0 0 0 0\n    3 0 0\n 0 0 0\n 1 0 0\n 2 0 0\n"},
  };
  for (const auto& c : cases) {
    empty();
    clear_errors();
    const std::string file = path("lossy.dsw");
    {
      std::ofstream out(file, std::ios::binary);
      out << header("1 0 0.001") << c.records;
    }
    ASSERT_EQ(LoadModel3D(file.c_str(), 0), 1) << c.what;
    EXPECT_TRUE(model_read_with_losses()) << c.what;
    EXPECT_EQ(model_lossy_path(), file) << c.what;
    EXPECT_EQ(last_error(), 103) << c.what;
    EXPECT_EQ(error_count(), 1) << c.what;
    EXPECT_GE(list_size(model_list()), 1) << c.what;
    // A clean file clears the mark; merging a lossy one does not set it.
    empty();
    ASSERT_EQ(load_text(header("1 0 0.001") + good), 1);
    EXPECT_FALSE(model_read_with_losses()) << c.what;
    ASSERT_EQ(LoadModel3D(file.c_str(), 1), 1);
    EXPECT_FALSE(model_read_with_losses()) << c.what;
  }
}

// A file that holds no model, or a model header that is no header, is a
// lossy read said once: random bytes (the four view windows of the header
// are no windows), a header whose windows are damaged, an old-form file
// with text after its records that no record reads from. Blank lines at
// the end of an old-form file are no loss.
TEST_F(ModelFileTest, FilesThatHoldNoModelAreLossyReadsSaidOnce) {
  std::string random(1 << 20, '\0');
  std::mt19937 rng(20260129);
  for (char& c : random) c = static_cast<char>(rng());
  std::string old_form = "Old part\n   0 1\n";
  for (int i = 0; i < 4; ++i) old_form += "0 100 0 100\n";
  old_form += "1 0 0.001\n5 5 16 16 16\nskipped line\n1 0 0\n1 0 1\n1 0 0\n0 0 0 0 0 0\n1.5 2.5 3.5\n";
  const struct {
    const char* what;
    std::string text;
    bool lossy;
  } cases[] = {
      {"random bytes", random, true},
      {"damaged windows", header("1 0 0.001", "x"), true},
      {"text after the old records", old_form + "this is no record\n1 0 1\n", true},
      {"bytes after the old records", old_form + std::string("\x01\xff\n", 3), true},
      {"blank lines after the old records", old_form + "\n  \n\t\n", false},
  };
  for (const auto& c : cases) {
    empty();
    clear_errors();
    const std::string file = path("no_model.dsw");
    {
      std::ofstream out(file, std::ios::binary);
      out << c.text;
    }
    const int ok = LoadModel3D(file.c_str(), 0);
    EXPECT_EQ(ok == 0 || model_read_with_losses(), c.lossy) << c.what;
    EXPECT_EQ(error_count(), c.lossy ? 1 : 0) << c.what;
    if (c.lossy) { EXPECT_EQ(last_error(), 103) << c.what; }
  }
  forget_model_read_losses();
}

// Values of the header that are not finite are refused, never saved as 0
// or as the largest number.
TEST_F(ModelFileTest, HeaderValuesThatAreNotFiniteAreRefused) {
  std::string t = header("1 0 0.001");
  t += ":PARAMETERS\n9\n 10 nan 0.5 100 0 0 0\n 0 0 0 0\n 1 1 1 0 1 1 1e999\n";
  t += "1 0 0\n0 1 0\n0 0 1\n1 0.5 90 0.25 0.5 1\n 0 0 1 0 0 0 0 0\n 1 0 0 0 inf 1 1\n";
  const ModelHeader before = model_header();
  clear_errors();
  ASSERT_EQ(load_text(t), 1);
  EXPECT_TRUE(model_read_with_losses());
  EXPECT_EQ(model_header().tool[0], before.tool[0]);
  EXPECT_EQ(model_header().tool[1], before.tool[1]);
  EXPECT_EQ(model_header().strategy[6], before.strategy[6]);
  EXPECT_EQ(model_header().stock_reals[3], 0.25);
  EXPECT_EQ(model_header().stock_box[3], before.stock_box[3]);
  const std::string file = path("header.dsw");
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  const std::string saved = read_all(file);
  EXPECT_EQ(saved.find("nan"), std::string::npos);
  EXPECT_EQ(saved.find("inf"), std::string::npos);
  EXPECT_EQ(saved.find("e+308"), std::string::npos);
}

// ---- Robustness ----

// Mutated model files: the reader never crashes or hangs, and every entity
// it makes ends on the model list (none is lost off the lists).
TEST_F(ModelFileTest, FuzzedModelFilesAreReadSafely) {
  build_every_kind();
  const std::string file = path("seed.dsw");
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  const std::string seed = read_all(file);
  std::mt19937 rng(20261214);
  const char* tokens[] = {"0", "-1", "1", "2147483647", "-2147483648", "99999999", "1e308", "nan", "0x7fffffff",
                          ":ENTITY", ":LEVELS", ":PARAMTABLE", ":PARAMETERS", "\n", " ", "\xff\xfe"};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int runs = 0;
  while (std::chrono::steady_clock::now() < until) {
    std::string t = seed;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < edits && !t.empty(); ++i) {
      const std::size_t at = rng() % t.size();
      switch (rng() % 5) {
        case 0: t[at] = static_cast<char>(rng()); break;
        case 1: t.erase(at, 1 + rng() % 40); break;
        case 2: t.insert(at, tokens[rng() % std::size(tokens)]); break;
        case 3: {
          const std::size_t n = std::min<std::size_t>(1 + rng() % 200, t.size() - at);
          t.insert(rng() % t.size(), t.substr(at, n));
          break;
        }
        case 4: t.resize(at); break;
      }
    }
    empty();
    load_text(t, static_cast<int>(rng() % 2));
    EXPECT_EQ(list_size(pending_list()), 0);
    ++runs;
  }
  empty();
  // Only the ids of living entities are held: nothing was lost.
  EXPECT_EQ(Obj3D_LiveIdCount(), 0);
  EXPECT_GT(runs, 50);
}

// A level comment typed in the level table (UTF-8) is kept in the program's
// code page, written to the file in its OEM code page and shown the same
// after reading; a character either code page lacks refuses the text and
// keeps the old comment rather than saving a '?'.
TEST_F(ModelFileTest, TypedLevelCommentsRoundTripInTheCodePage) {
  using plat::ui::DialogAnswer;
  using plat::ui::FieldValue;
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += "ж";
  const struct {
    std::string typed, kept;
    int error;
  } cases[] = {
      {"Контур детали", "Контур детали", 0},
      {"Чертёж №5 Ёж", "Чертёж №5 Ёж", 0},
      // In Windows-1251 but not in the file's OEM code page.
      {"Чертёж «Ёж»", "Старый", 930},
      {"plain ASCII ?", "plain ASCII ?", 0},
      // Cut to what a level line of the file holds (one byte a letter there).
      {long_text, long_text.substr(0, kLevelCommentLength * 2), 0},
      {"Деталь 中", "Старый", 930},
      {"Слой \xF0\x9F\x98\x80", "Старый", 930},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    empty();
    clear_errors();
    SetLevelComment(3, plat::utf8_to_cp1251("Старый").c_str());
    FieldValue activate;
    activate.id = LevelDialog::kList;
    activate.kind = FieldValue::Kind::Activate;
    activate.number = 2;  // the row of level 3
    plat::ui::push_dialog(DialogAnswer{"LEVELS", {activate}, 0});
    plat::ui::push_text(c.typed);
    plat::ui::push_dialog(DialogAnswer{"LEVELS", {}, LevelDialog::kOk});
    EXPECT_EQ(LevelTable(), 1);
    EXPECT_EQ(plat::ui::pending(), 0u);
    EXPECT_EQ(last_error(), c.error);
    ASSERT_NE(GetLevelComment(3), nullptr);
    EXPECT_EQ(plat::cp1251_to_utf8(GetLevelComment(3)), c.kept);

    const std::string file = path("levels.dsw");
    ASSERT_EQ(SaveModel3D(file.c_str()), 1);
    EXPECT_NE(read_all(file).find("    3     0 " + plat::utf8_to_cp866(c.kept) + "\n"), std::string::npos);
    empty();
    ASSERT_EQ(LoadModel3D(file.c_str(), 0), 1);
    ASSERT_NE(GetLevelComment(3), nullptr);
    EXPECT_EQ(plat::cp1251_to_utf8(GetLevelComment(3)), c.kept);
  }
  // A longer comment set another way is cut on writing; the next level's
  // line stays its own.
  empty();
  SetLevelComment(5, std::string(255, 'x').c_str());
  SetLevelComment(6, "next");
  const std::string file = path("long.dsw");
  ASSERT_EQ(SaveModel3D(file.c_str()), 1);
  empty();
  ASSERT_EQ(LoadModel3D(file.c_str(), 0), 1);
  EXPECT_EQ(std::string(GetLevelComment(5)), std::string(kLevelCommentLength, 'x'));
  EXPECT_STREQ(GetLevelComment(6), "next");
}

}  // namespace
}  // namespace zor::model::test
