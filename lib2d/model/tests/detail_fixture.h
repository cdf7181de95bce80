/*
 * Gives tests a temporary folder, shorthands for making elements and a leak check around the 2D
 * library. The library keeps its settings, colours, current detail and block count in global
 * state, so set-up resets what an earlier test may have changed and tear-down releases what the
 * test built. The block count is taken before the detail is created and compared after it is
 * freed. A derived fixture must therefore call both base steps, and do its own work after the base
 * set-up and before the base tear-down.
 */
#pragma once
// A fresh library state and an empty current detail for each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lib2d/alloc2d.h"
#include "lib2d/core_entries2d.h"
#include "lib2d/core_link.h"
#include "lib2d/detail.h"
#include "lib2d/detail_file.h"
#include "lib2d/settings2d.h"
#include "platform/report_sink.h"
#include "platform/ui_driver.h"
#include "base/shell_state.h"
#include "shown_errors.h"
#include "platform/fault_injection.h"

class DetailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Zor2DRegisterEntries();  // what the host does after loading the library
    // The count is taken before create_detail, so the detail itself must also be gone at the end.
    baseline_ = live_blocks2d();
    settings2d() = Settings2D{};
    reset_colour_state();
    InitLevel();
    zor::shell::set_mode(2);
    set_today_for_tests(2026, 12, 13);
    detail_file_hooks() = DetailFileHooks{};
    plat::take_reports();
    plat::ui::reset();
    d_ = create_detail("part");
    new_detail(d_);
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("zor2d_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }

  void TearDown() override {
    // A failed ASSERT can leave a test with injection still on, so it is stopped before the
    // clean-up.
    plat::fault::stop(plat::fault::Point::allocation);
    while (last_chain_detail()) free_block(last_chain_detail());
    // The contents and drawing settings go first, because both calls need the Detail block that
    // free2d then releases.
    delete_detail(d_);
    release_drawing_settings(d_);
    free2d(d_);
    // The current detail still pointed at the freed block.
    set_current_detail(nullptr);
    EXPECT_EQ(live_blocks2d(), baseline_) << "blocks of the 2D model left allocated";
    std::filesystem::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void spit(const std::string& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
  }

  // A line between two new points.
  Element2D* line(double x1, double y1, double x2, double y2) {
    // A point that already exists at these coordinates is shared and not made twice, which is how
    // neighbouring elements come to touch.
    DetailPoint* a = create_point(x1, y1);
    DetailPoint* b = create_point(x2, y2);
    return new_element(kElemLine, nullptr, a, b);
  }
  Element2D* marker(double x, double y) {
    DetailPoint* a = create_point(x, y);
    // A marker has one point, passed as both start and end.
    return new_element(kElemMarker, nullptr, a, a);
  }
  Element2D* circle(double x, double y, double r) {
    DetailPoint* a = create_point(x, y);
    ElementGeometry2D g{};
    g.radius = r;
    return new_element(kElemCircle, &g, a, a);
  }
  Element2D* arc(double x1, double y1, double ix, double iy, double x2, double y2, double cx, double cy, double r) {
    DetailPoint* a = create_point(x1, y1);
    DetailPoint* b = create_point(x2, y2);
    ElementGeometry2D g{};
    // The order is a point on the arc between its ends, then the centre, then the radius.
    g.arc = {ix, iy, cx, cy, r};
    return new_element(kElemArc, &g, a, b);
  }

  int count_points() const {
    int n = 0;
    for (DetailPoint* p = d_->points; p; p = p->next) ++n;
    return n;
  }
  int count_elements() const {
    int n = 0;
    for (Element2D* e = d_->first_element; e; e = e->next) ++n;
    return n;
  }

  int64_t baseline_ = 0;
  Detail* d_ = nullptr;
  std::filesystem::path dir_;
};
