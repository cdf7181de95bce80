/*
 * Checks how the engraving and contour milling parameters travel between their structs, key
 * tables, the parameter store, ini files and fixed byte blocks. A load fills a strategy struct and
 * a cutter from the store, a store call or an ini update writes them out, and pack and unpack
 * convert them to blocks whose offsets are read by hand here. The store outlives a single test, so
 * the fixture empties it before and after each one. Structs are given their defaults before a
 * load, so that a key absent from the store shows up as a default value.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_files.h"
#include "utils/param_store.h"
#include "lib2d/machining/machining_params.h"

namespace zor2d {
namespace {

// Copies byte by byte because an offset in the block need not be aligned for T. Callers name T
// explicitly, which fixes the width written: 8 bytes for a double, 4 for an int32.
template <typename T>
void PutLe(std::uint8_t* p, T v) {
  std::uint8_t raw[sizeof(T)];
  std::memcpy(raw, &v, sizeof(T));
  std::memcpy(p, raw, sizeof(T));  // the test host is little-endian, as the layout
}

class MachiningParamsTest : public ::testing::Test {
 protected:
  void SetUp() override { ZPRM_reset(); }
  void TearDown() override { ZPRM_reset(); }
};

TEST_F(MachiningParamsTest, EmptyStoreGivesTheDefaults) {
  Engraving3dParams e{};
  Freza5Record cutter{};
  e = DefaultEngraving3dParams();
  cutter = DefaultFreza5Record(CutterDefaults::Engraving3d);
  // Missing keys are no error: the load still gives 1 and the fields hold the defaults.
  ASSERT_EQ(LoadEngraving3dParams(&e, &cutter), 1);
  EXPECT_DOUBLE_EQ(cutter.Konus, 30.0);
  EXPECT_DOUBLE_EQ(cutter.Min_diametr, 0.3);
  EXPECT_EQ(cutter.Type, 3);
  EXPECT_EQ(cutter.Numteeth, 1);
  EXPECT_STREQ(cutter.Name, "default");
  EXPECT_DOUBLE_EQ(e.Hclr, 10.0);
  EXPECT_DOUBLE_EQ(e.Step, 0.5);
  EXPECT_EQ(e.Closed, 1);
  EXPECT_EQ(e.Finishing, 1);
  EXPECT_EQ(e.Hatch, 1);
  EXPECT_EQ(e.Sweep, 0);

  MillContEqwParams m = DefaultMillContEqwParams();
  Freza5Record mill = DefaultFreza5Record(CutterDefaults::Milling);
  ASSERT_EQ(LoadMillContEqwParams(&m, &mill), 1);
  EXPECT_EQ(m.Correction, 1);
  EXPECT_DOUBLE_EQ(m.OpeningArc, 30.0);
  EXPECT_EQ(m.Side, 1);
  EXPECT_EQ(m.Curse, 1);
  EXPECT_DOUBLE_EQ(mill.Diametr, 10.0);
  EXPECT_DOUBLE_EQ(mill.Length, 10.0);
  EXPECT_DOUBLE_EQ(mill.Min_diametr, 10.0);
  EXPECT_DOUBLE_EQ(mill.Length_max, 10.0);
  EXPECT_EQ(mill.Type, 0);
  EXPECT_STREQ(mill.Name, "default");
  // The module variables are read without being passed to a load here, so they must hold the same
  // defaults by themselves.
  EXPECT_EQ(Engraving3dModuleVariables().cutter.Type, 3);
  EXPECT_EQ(MillContEqwModuleVariables().strategy.Side, 1);
}

TEST_F(MachiningParamsTest, TablesHoldThePartsKeysAndCounts) {
  Engraving3dParams e{};
  MillContEqwParams m{};
  Freza5Record c{};
  // Table rows hold addresses inside the struct passed in, so a table must not be used after its
  // struct is gone.
  auto et = Engraving3dStrategyTable(&e);
  auto mt = MillContEqwStrategyTable(&m);
  auto ct = Freza5Table(kEngraving3dCutterKeys, &c);
  ASSERT_EQ(et.size(), 24u);
  ASSERT_EQ(mt.size(), 23u);
  ASSERT_EQ(ct.size(), 11u);
  EXPECT_EQ(et[0].key, "Sys/2D/Engraving3d/Hclr");
  EXPECT_EQ(et[23].key, "Sys/2D/Engraving3d/Dz");
  // Milling strategy keys have a Strateg level that the engraving keys lack. The key and the
  // address at the end of the test are checked for the same row, since a shifted row would load a
  // value into the wrong field.
  EXPECT_EQ(mt[2].key, "Sys/2D/MillContEqw/Strateg/EntryType");
  EXPECT_EQ(mt[13].key, "Sys/2D/MillContEqw/Strateg/Ep_flag");
  EXPECT_EQ(mt[13].type, kParamInt);
  EXPECT_EQ(ct[3].key, "Sys/2D/Engraving3d/Freza5/Konus");
  EXPECT_EQ(ct[10].key, "Sys/2D/Engraving3d/Freza5/Name");
  EXPECT_EQ(ct[10].type, kParamTextBuffer);
  EXPECT_EQ(ct[10].address, static_cast<void*>(c.Name));
  EXPECT_EQ(mt[2].address, static_cast<void*>(&m.EntryType));
}

TEST_F(MachiningParamsTest, StoredValuesComeBack) {
  Engraving3dParams e = DefaultEngraving3dParams();
  Freza5Record c = DefaultFreza5Record(CutterDefaults::Engraving3d);
  e.Depth = 1.25;
  e.Order = 3;
  c.Konus = 15.0;
  std::strcpy(c.Name, "V-bit 15");
  ASSERT_EQ(StoreEngraving3dParams(&e, &c), 1);
  // Fresh structs, so that 1.25, 3, 15 and the name can come from nowhere but the store.
  Engraving3dParams e2 = DefaultEngraving3dParams();
  Freza5Record c2 = DefaultFreza5Record(CutterDefaults::Engraving3d);
  ASSERT_EQ(LoadEngraving3dParams(&e2, &c2), 1);
  EXPECT_DOUBLE_EQ(e2.Depth, 1.25);
  EXPECT_EQ(e2.Order, 3);
  EXPECT_DOUBLE_EQ(c2.Konus, 15.0);
  EXPECT_STREQ(c2.Name, "V-bit 15");
  // The milling cutter lives under its own keys.
  Freza5Record mill = DefaultFreza5Record(CutterDefaults::Milling);
  MillContEqwParams m = DefaultMillContEqwParams();
  ASSERT_EQ(LoadMillContEqwParams(&m, &mill), 1);
  // Konus 15 was stored under the engraving keys; if the two cutters shared keys, this would be 15
  // instead of the milling default 0.
  EXPECT_DOUBLE_EQ(mill.Konus, 0.0);
}

TEST_F(MachiningParamsTest, CutterBlockLayoutIsExplicit) {
  Freza5Record r{};
  r.Diametr = 6;
  r.Radius = 0.5;
  r.Length = 20;
  r.Konus = 30;
  r.Min_diametr = 0.2;
  r.Length_max = 50;
  r.Numteeth = 2;
  r.Position = 1;
  r.Type = 3;
  r.Uidentificator = 77;
  // The longest name that fits: 255 characters and the terminator fill the 256 bytes from 64 to
  // 319.
  std::memset(r.Name, 'n', 255);
  r.Name[255] = '\0';
  std::uint8_t block[kFreza5RecordSize];
  PackFreza5Record(r, block);
  double d;
  // Byte 40 leaves room for five 8-byte doubles before Length_max. Byte 60 is 48 + 12, six doubles
  // and three 4-byte integers before Uidentificator.
  std::memcpy(&d, block + 40, 8);
  EXPECT_DOUBLE_EQ(d, 50.0);
  std::int32_t i;
  std::memcpy(&i, block + 60, 4);
  EXPECT_EQ(i, 77);
  EXPECT_EQ(block[64], 'n');
  EXPECT_EQ(block[64 + 254], 'n');
  EXPECT_EQ(block[319], 0);
  Freza5Record back = UnpackFreza5Record(block);
  EXPECT_EQ(std::string(back.Name), std::string(255, 'n'));
  EXPECT_EQ(back.Uidentificator, 77);

  std::memset(block + 64, 'x', 256);  // an outside program without a terminator
  back = UnpackFreza5Record(block);
  // Unpacking ends the name itself: of the 256 bytes of 'x', 255 remain and the last gives way to
  // the terminator.
  EXPECT_EQ(std::strlen(back.Name), 255u);
}

TEST_F(MachiningParamsTest, EngravingBlockKeepsHbegAndDzAfterTheFiller) {
  // Zeroed first, because the comparison at the end covers the whole block, including bytes that
  // no line here sets.
  std::uint8_t block[kStrategyBlockSize] = {};
  PutLe<double>(block + 0, 12.5);   // Hclr
  PutLe<std::int32_t>(block + 64, 1);  // Closed
  PutLe<double>(block + 88, 0.75);  // DP
  PutLe<double>(block + 120, 0.1);  // DeltaH
  PutLe<std::int32_t>(block + 128, 1);  // ArcInterp
  // ArcInterp ends at byte 132 and the next multiple of 8 is 136, which leaves these four bytes
  // between. A value other than 0 shows that they are not carried along.
  PutLe<std::int32_t>(block + 132, -1);  // filler: not a field
  PutLe<double>(block + 136, 3.5);  // Hbeg
  PutLe<double>(block + 144, -2.0);  // Dz
  Engraving3dParams p = UnpackEngraving3dParams(block);
  EXPECT_DOUBLE_EQ(p.Hclr, 12.5);
  EXPECT_EQ(p.Closed, 1);
  EXPECT_DOUBLE_EQ(p.DP, 0.75);
  EXPECT_DOUBLE_EQ(p.DeltaH, 0.1);
  EXPECT_EQ(p.ArcInterp, 1);
  EXPECT_DOUBLE_EQ(p.Hbeg, 3.5);
  EXPECT_DOUBLE_EQ(p.Dz, -2.0);

  Freza5Record c = DefaultFreza5Record(CutterDefaults::Engraving3d);
  // Going through the store as well tests the key table: a field without a row would come back as
  // its default, Hclr as 10 instead of 12.5.
  ASSERT_EQ(StoreEngraving3dParams(&p, &c), 1);
  Engraving3dParams q = DefaultEngraving3dParams();
  ASSERT_EQ(LoadEngraving3dParams(&q, &c), 1);
  std::uint8_t again[kStrategyBlockSize];
  PackEngraving3dParams(q, again);
  std::memset(block + 132, 0, 4);  // the filler is written as 0
  EXPECT_EQ(std::memcmp(block, again, kStrategyBlockSize), 0);
}

TEST_F(MachiningParamsTest, MillingBlockLayoutRoundTrips) {
  MillContEqwParams p = DefaultMillContEqwParams();
  p.EntryType = 2;
  p.Allowance = 0.2;
  p.Rp_flag = 1;
  p.Wp_y = -7.5;
  p.Curse = -1;
  std::uint8_t block[kStrategyBlockSize];
  PackMillContEqwParams(p, block);
  std::int32_t i;
  double d;
  std::memcpy(&i, block + 8, 4);
  EXPECT_EQ(i, 2);
  std::memcpy(&d, block + 40, 8);
  EXPECT_DOUBLE_EQ(d, 0.2);
  std::memcpy(&i, block + 60, 4);
  EXPECT_EQ(i, 1);
  std::memcpy(&d, block + 136, 8);
  EXPECT_DOUBLE_EQ(d, -7.5);
  std::memcpy(&i, block + 148, 4);
  EXPECT_EQ(i, -1);
  MillContEqwParams back = UnpackMillContEqwParams(block);
  std::uint8_t again[kStrategyBlockSize];
  PackMillContEqwParams(back, again);
  // This round trip would also pass if packing and unpacking shared a wrong offset, which is why
  // single fields are read at fixed offsets above.
  EXPECT_EQ(std::memcmp(block, again, kStrategyBlockSize), 0);
}

TEST_F(MachiningParamsTest, TablesGoThroughTheParameterStoreAndItsFiles) {
  ZPRM_Set("Sys/2D/MillContEqw/Strateg/Allowance", ZPRM_DOUBLE, 0.4);
  // The cutter loaded with the MillContEqw strategy comes from keys under MillContCent, so a
  // change to those keys reaches this load too.
  ZPRM_Set("Sys/2D/MillContCent/Freza5/Name", ZPRM_TEXT, std::string(300, 'z').c_str());
  MillContEqwParams m = DefaultMillContEqwParams();
  Freza5Record c = DefaultFreza5Record(CutterDefaults::Milling);
  ASSERT_EQ(LoadMillContEqwParams(&m, &c), 1);
  EXPECT_DOUBLE_EQ(m.Allowance, 0.4);
  EXPECT_EQ(std::string(c.Name), std::string(255, 'z'));  // bounded by the name field
  double stored = 0;
  // A result of 0 means the key is absent: loading must not write the defaults back into the
  // store.
  ASSERT_EQ(ZPRM_Get("Sys/2D/MillContEqw/Strateg/OpeningArc", ZPRM_DOUBLE, &stored), 0);  // only what was set

  testing::ScratchDir dir;
  std::string ini = dir.file("op.ini");
  m.EntryType = 2;
  std::strcpy(c.Name, "End mill 8");
  ASSERT_EQ(UpdateLocalIniMillContEqw(ini.c_str(), &m, &c), 1);
  // Emptied between writing and reading, so that the values checked below must come from the ini
  // file.
  ZPRM_reset();
  ASSERT_NE(ZPRM_ReadIniFile(ini.c_str()), 0);
  MillContEqwParams m2 = DefaultMillContEqwParams();
  Freza5Record c2 = DefaultFreza5Record(CutterDefaults::Milling);
  ASSERT_EQ(LoadMillContEqwParams(&m2, &c2), 1);
  EXPECT_EQ(m2.EntryType, 2);
  EXPECT_DOUBLE_EQ(m2.Allowance, 0.4);
  EXPECT_STREQ(c2.Name, "End mill 8");
}

}  // namespace
}  // namespace zor2d
