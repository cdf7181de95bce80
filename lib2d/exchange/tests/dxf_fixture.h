#pragma once
// DXF drawings written by hand for the import's tests, each first read by
// dxflib: a fixture dxflib refuses, or in which it finds fewer entities
// than the test counts on, is itself wrong.
#include <gtest/gtest.h>

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "../../model/tests/detail_fixture.h"
#include "lib2d/exchange/drawing_import.h"
#include "lib2d/exchange/dxf_reader.h"

// Code and value lines of the groups.
inline std::string dxf_groups(std::initializer_list<std::pair<int, std::string>> groups) {
  std::string s;
  for (const auto& [code, value] : groups) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

// A drawing: the header's groups, the LAYER entries' names, the BLOCKS
// section's text and the ENTITIES section's text.
inline std::string dxf_drawing(const std::string& header, std::initializer_list<std::string> layers,
                               const std::string& blocks, const std::string& entities) {
  std::string s = dxf_groups({{0, "SECTION"}, {2, "HEADER"}}) + header + dxf_groups({{0, "ENDSEC"}});
  s += dxf_groups({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}, {70, std::to_string(layers.size())}});
  for (const std::string& l : layers) s += dxf_groups({{0, "LAYER"}, {2, l}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
  s += dxf_groups({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "BLOCKS"}}) + blocks + dxf_groups({{0, "ENDSEC"}});
  s += dxf_groups({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + dxf_groups({{0, "ENDSEC"}, {0, "EOF"}});
  return s;
}

// What dxflib found in a drawing.
struct DxflibCount : DL_CreationAdapter {
  int entities = 0, blocks = 0, layers = 0;
  void addLayer(const DL_LayerData&) override { ++layers; }
  void addBlock(const DL_BlockData&) override { ++blocks; }
  void addPoint(const DL_PointData&) override { ++entities; }
  void addLine(const DL_LineData&) override { ++entities; }
  void addArc(const DL_ArcData&) override { ++entities; }
  void addCircle(const DL_CircleData&) override { ++entities; }
  void addEllipse(const DL_EllipseData&) override { ++entities; }
  void addPolyline(const DL_PolylineData&) override { ++entities; }
  void addSpline(const DL_SplineData&) override { ++entities; }
  void addInsert(const DL_InsertData&) override { ++entities; }
  void addText(const DL_TextData&) override { ++entities; }
  void addTrace(const DL_TraceData&) override { ++entities; }
};

inline DxflibCount dxflib_read(const std::string& text) {
  DxflibCount count;
  std::istringstream in(text);
  DL_Dxf dxf;
  EXPECT_TRUE(dxf.in(in, &count)) << "dxflib does not read the fixture";
  return count;
}

class DxfImportTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    zor2d::reset_dxf_layer_levels();
  }
  // Imports a drawing of the tests' data folder (read by dxflib first).
  int import_file(const std::string& name, int entities = 0) {
    std::ifstream in(std::string(DXF_DATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return import(text.str(), entities);
  }
  // Imports the drawing after dxflib has read it with at least `entities`
  // entities (blocks' contents included).
  int import(const std::string& text, int entities = 0, zor2d::DxfLimits limits = {}) {
    EXPECT_GE(dxflib_read(text).entities, entities);
    return zor2d::ImportDxfText(text, limits, "test.dxf");
  }
  int count_elements(int type = -1) const {
    int n = 0;
    for (Element2D* e = d_->first_element; e; e = e->next) n += type < 0 || e->type == type;
    return n;
  }
  int count_contours() const {
    int n = 0;
    for (Contour2D* c = d_->first_contour; c; c = c->next) ++n;
    return n;
  }
};
