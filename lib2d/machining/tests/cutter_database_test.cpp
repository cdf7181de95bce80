#include <gtest/gtest.h>

#include <cstring>

#include "shown_errors.h"
#include "cutter_fixture.h"

namespace {

using namespace cutter_test;
using namespace zor2d;

const char* const kLong21 = "ConeCutterForLetters";  // 20 characters
const std::string kName21 = std::string(kLong21) + "X";

TEST(CutterKeys, KindAndNameCutToNineteen) {
  const struct {
    int kind;
    std::string name;
    std::string key;
  } cases[] = {
      {2, kName21, "02" + kName21.substr(0, 17)},
      {1, "D6", "01D6"},
      {10, "Lathe", "10Lathe"},
      {3, "", "03"},
  };
  for (const auto& c : cases) EXPECT_EQ(CutterRecordKey(c.kind, c.name.c_str()), c.key) << c.name;
}

using CutterDatabaseTest = CutterFolders;

TEST_F(CutterDatabaseTest, ANameThatAgreesInSeventeenCharactersAsksBeforeReplacing) {
  ASSERT_EQ(store(2, kName21.c_str(), "2\n1\n4\n"), 1);
  EXPECT_TRUE(std::filesystem::exists(dbase() / "cutter.dbc"));
  // Listed and chosen under its 17 characters.
  choose_row(0);
  char chosen[20] = {};
  OpenCutterDatabase(2);
  EXPECT_EQ(ChooseCutterName(nullptr, chosen), 1);
  EXPECT_EQ(std::string(chosen), kName21.substr(0, 17));
  // A second name with the same first 17 characters: no keeps the first tool.
  const std::string other = kName21.substr(0, 17) + "YY";
  confirm(false);
  EXPECT_EQ(store(2, other.c_str(), "2\n1\n5\n"), -1);
  EXPECT_TRUE(plat::ui::was_shown("Заменить"));
  EXPECT_EQ(stored(2, kName21.c_str()), "2\n1\n4\n");
  confirm(true);
  EXPECT_EQ(store(2, other.c_str(), "2\n1\n5\n"), 1);
  EXPECT_EQ(stored(2, kName21.c_str()), "2\n1\n5\n");
}

TEST_F(CutterDatabaseTest, ListLinesOfEachKind) {
  const struct {
    int kind;
    const char* record;
    const char* line;
  } cases[] = {
      {3, "3\n1\n8\n31\n40\n", "t \r 8 \r 118 \r 40 "},               // the drill dialog's four lines
      {3, "3\n1\n8\n118\n40\n5\n6\n", "t \r 8 \r 118 \r 40 "},        // five values: the angle as it is
      {4, "4\n1\n6.0004\n12\n2\n20\n", "t \r 6 \r 3.0002 \r 12"},
      {1, "1\n1\n6.0006\n0.5\n10\n2\n", "t \r 6.001 \r 0.5 \r 10"},
      {2, "2\n1\n4\n0.1\n0.2\n30\n3.3775\n20\n2\n", "t \r 4 \r 30 \r 0.2 \r 0.1 \r 3.3775"},
      {6, "6\n1\n5\n3\n", "t \r 5 \r 3 \r 0"},
      {7, "7\n1\nSTAR 5\n", "t \r STAR 5"},
      {10, "10\n1\n1.23456\n2.5\n3\n4\n5\n6\n", "t \r 1.235 \r 2.5 \r 3 \r 4"},
      {22, "22\n1\n3\n9\n", "t \r 3 \r 9 "},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteCutterHandoverBytes(c.record));
    CutterRecordValues v;
    v.v[2] = 99;  // a value left from the record before
    ParseCutterRecord(&v);
    EXPECT_EQ(CutterListLine(c.kind, "t", v), c.line) << c.record;
  }
  // The same line reaches the list dialog: the driver picks it by its text.
  ASSERT_EQ(store(4, "sphere", "4\n1\n6.0004\n12\n2\n20\n"), 1);
  answer("GETLIST", 1, {select(3200, std::string("sphere \r 6 \r 3.0002 \r 12"))});
  char chosen[20] = {};
  EXPECT_EQ(ChooseCutterName(nullptr, chosen), 1);
  EXPECT_STREQ(chosen, "sphere");
}

// A database found damaged by the fuzz target: a tool record whose
// directory entry claims nearly 4 GB is neither loaded nor allocated, and
// the list still shows the tool.
TEST_F(CutterDatabaseTest, ARecordLongerThanItsDatabaseIsNotLoaded) {
  ASSERT_EQ(store(1, "mill", "1\n1\n6\n0.5\n10\n2\n"), 1);
  const std::filesystem::path file = dbase() / "cutter.dbc";
  std::string bytes = read_file(file);
  const size_t directory = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
  bytes.replace(directory + 8, 4, "\xF0\xFF\xFF\xFF");  // the entry's length
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  OpenCutterDatabase(1);
  EXPECT_EQ(LoadCutterFromDatabase("mill"), kLibSeekError);
  cancel_list();
  char chosen[20] = {};
  EXPECT_EQ(ChooseCutterName(nullptr, chosen), -1);
  EXPECT_TRUE(plat::ui::was_shown("mill"));
}

TEST_F(CutterDatabaseTest, ChoosingListsOnlyTheKindInStoredOrder) {
  ASSERT_EQ(store(1, "mill", "1\n1\n6\n0\n10\n2\n"), 1);
  ASSERT_EQ(store(2, "coneA", "2\n1\n4\n"), 1);
  ASSERT_EQ(store(2, "coneB", "2\n1\n5\n"), 1);
  OpenCutterDatabase(2);
  char chosen[20] = "keep";
  choose_row(1);
  EXPECT_EQ(ChooseCutterName(nullptr, chosen), 1);
  EXPECT_STREQ(chosen, "coneB");
  // Cancelled: -1 and the buffer as it was.
  std::strcpy(chosen, "keep");
  cancel_list();
  EXPECT_EQ(ChooseCutterName(nullptr, chosen), -1);
  EXPECT_STREQ(chosen, "keep");
  // No tool of the kind: 0 and no list shown.
  plat::ui::reset();
  OpenCutterDatabase(3);
  EXPECT_EQ(ChooseCutterName(nullptr, chosen), 0);
  EXPECT_FALSE(plat::ui::last_shown(plat::ui::ShownKind::Dialog));
  EXPECT_EQ(ChooseCutterName(nullptr, nullptr), 0);
}

TEST_F(CutterDatabaseTest, TheHandOverFileLiesInTheRunsWorkFolder) {
  ASSERT_EQ(store(1, "mill", "1\n1\n6\n0\n10\n2\n"), 1);
  OpenCutterDatabase(1);
  ASSERT_EQ(LoadCutterFromDatabase("mill"), 1);
  EXPECT_EQ(CutterHandoverPath(), root_ / "work" / "cutter.tmp");
  EXPECT_EQ(read_file(CutterHandoverPath()), "1\n1\n6\n0\n10\n2\n");
  EXPECT_FALSE(std::filesystem::exists("cutter.tmp"));
  // Only the file itself: no temporary is left beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(root_ / "work")) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
  EXPECT_EQ(LoadCutterFromDatabase("none"), kLibNotFound);
  // The run's own folder, when no test sets one, is made for the process.
  SetMachiningWorkFolder({});
  const auto own = MachiningWorkFolder();
  EXPECT_TRUE(std::filesystem::is_directory(own));
  EXPECT_NE(own, std::filesystem::current_path());
  SetMachiningWorkFolder(root_ / "work");
}

class DatabaseDialog : public CutterFolders {
 protected:
  void SetUp() override {
    CutterFolders::SetUp();
    for (const char* n : {"ALPHA", "BETA"}) {
      CreateCutterDatabase(n);
      ASSERT_EQ(StoreLibraryRecordFromMemory(CutterDatabasePath().c_str(), n, 5, "01tool"), 1);
    }
    CreateCutterDatabase("CUTTER");
  }
  std::string db(const char* name) { return read_file(dbase() / (std::string(name) + ".dbc")); }
};

TEST_F(DatabaseDialog, DeletingTwoDatabasesKeepsOnlyTheSecondAsDeleted) {
  const std::string beta = db("BETA");
  answer("DATABASE", 1178, {select(1439, std::string("ALPHA"))});
  confirm(true);
  answer("DATABASE", 1178, {select(1439, std::string("BETA"))});
  confirm(true);
  answer("DATABASE", 2);
  EXPECT_EQ(ChooseCutterDatabase(), 0);
  EXPECT_FALSE(std::filesystem::exists(dbase() / "ALPHA.dbc"));
  EXPECT_FALSE(std::filesystem::exists(dbase() / "BETA.dbc"));
  EXPECT_EQ(read_file(dbase() / "deleted.dbk"), beta);
  EXPECT_EQ(CutterDatabaseName(), "cutter");
}

TEST_F(DatabaseDialog, CopyingAsksBeforeReplacingAndNeverOntoItself) {
  const std::string alpha = db("ALPHA"), beta = db("BETA");
  // Onto an existing name: no leaves it.
  answer("DATABASE", 1177, {select(1439, std::string("ALPHA"))});
  answer("EDITSTR_BOX", 1, {text(1003, "BETA")});
  confirm(false);
  // A new name: no question.
  answer("DATABASE", 1177, {select(1439, std::string("ALPHA"))});
  answer("EDITSTR_BOX", 1, {text(1003, "GAMMA")});
  // Onto itself: refused, the database keeps its tools.
  answer("DATABASE", 1177, {select(1439, std::string("ALPHA"))});
  answer("EDITSTR_BOX", 1, {text(1003, "alpha")});
  // Onto an existing name: yes replaces it.
  answer("DATABASE", 1177, {select(1439, std::string("ALPHA"))});
  answer("EDITSTR_BOX", 1, {text(1003, "BETA")});
  confirm(true);
  answer("DATABASE", 1, {select(1439, std::string("GAMMA"))});
  EXPECT_EQ(ChooseCutterDatabase(), 1);
  EXPECT_EQ(CutterDatabaseName(), "GAMMA");
  EXPECT_EQ(db("GAMMA"), alpha);
  EXPECT_EQ(db("ALPHA"), alpha);
  EXPECT_EQ(db("BETA"), alpha);
  EXPECT_NE(alpha, beta);
  EXPECT_TRUE(error_was_shown(kCopyOntoItself));
}

TEST_F(DatabaseDialog, ARemovedCurrentDatabaseFallsBackToCutterAndNewMakesOne) {
  SetCutterDatabaseName("GONE");
  answer("DATABASE", 1176);
  answer("EDITSTR_BOX", 1, {text(1003, "FRESH")});
  answer("DATABASE", 1);
  EXPECT_EQ(ChooseCutterDatabase(), 1);
  EXPECT_EQ(CutterDatabaseName(), "CUTTER");
  EXPECT_NE(dialog_fields_shown("DATABASE", 0).find("1439=sel=2"), std::string::npos) << dialog_fields_shown("DATABASE", 0);
  EXPECT_EQ(db("FRESH").size(), 8u);
  // The record operations work on the new database until the next open.
  EXPECT_EQ(CutterDatabasePath(), (dbase() / "FRESH.dbc").string());
}

}  // namespace
