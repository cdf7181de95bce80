/*
 * Exercises a table of named values, each an integer, a double or a text, and the text files it is
 * written to and read from. One group of tests sets and reads the store directly and through table
 * files; another edits such files as a buffer of lines and moves dialog variables into store and
 * file. The store is shared by the whole process, so the fixture empties it around each of its
 * tests, and the last test, which has no fixture, does so itself. Refusals are checked through
 * recorded message numbers, and injected allocation failures show that entries survive a growth
 * that fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "test_support.h"
#include "utils/dialog_params.h"
#include "utils/param_store.h"
#include "platform/fault_injection.h"

using utils_test::fake_ui;
using utils_test::ShownMessage;
using ::testing::ElementsAre;

namespace {

class ParamStoreTest : public utils_test::UtilsTest {
 protected:
  // The table text of the store as the writer gives it.
  std::string table_text() {
    std::string p = path("table.txt");
    EXPECT_EQ(ZPRM_WriteIniFile(p.c_str()), 1);
    return read_file(p);
  }
  // Hands back the reader's own result, since some tests feed text it has to refuse. The store is
  // not emptied first, so the entries read join those already there.
  int read_table(const std::string& text) {
    std::string p = path("in.txt");
    write_file(p, text);
    return ZPRM_ReadIniFile(p.c_str());
  }
};

TEST_F(ParamStoreTest, ValuesComeBackByTypeAndTextsStayOwnedByTheStore) {
  EXPECT_EQ(ZPRM_Set("Sys/Main/Count", ZPRM_INT, 42), 1);
  EXPECT_EQ(ZPRM_Set("Sys/Main/Tolerance", ZPRM_DOUBLE, 0.01), 1);
  EXPECT_EQ(ZPRM_Set("Sys/Main/Name", ZPRM_TEXT, "a b"), 1);
  int i = 0;
  double d = 0;
  const char* s = nullptr;
  EXPECT_EQ(ZPRM_Get("Sys/Main/Count", ZPRM_INT, &i), 1);
  EXPECT_EQ(ZPRM_Get("Sys/Main/Tolerance", ZPRM_DOUBLE, &d), 1);
  EXPECT_EQ(ZPRM_Get("Sys/Main/Name", ZPRM_TEXT, &s), 1);
  EXPECT_EQ(i, 42);
  EXPECT_EQ(d, 0.01);
  EXPECT_STREQ(s, "a b");
  // The text pointer survives growth of the array.
  for (int k = 0; k < 2000; ++k) ZPRM_Set(("Grow/" + std::to_string(k)).c_str(), ZPRM_INT, k);
  // With the three names above, 2003 entries are held. That is past the first block of 1024, so
  // the array has grown while s was kept.
  EXPECT_STREQ(s, "a b");
  // Absent names leave the output alone; names are case-sensitive.
  i = -7;
  EXPECT_EQ(ZPRM_Get("sys/main/count", ZPRM_INT, &i), 0);
  EXPECT_EQ(i, -7);
  // A lookup that finds nothing is silent, unlike the type clash tested below.
  EXPECT_TRUE(fake_ui().messages.empty());
}

TEST_F(ParamStoreTest, RefusesBadNamesTextsTypeClashesAndUnknownTypes) {
  // Blanks separate name, type and value in the table text, so a name holding one could not be
  // read back.
  EXPECT_EQ(ZPRM_Set("has blank", ZPRM_INT, 1), 0);
  EXPECT_EQ(ZPRM_Set("has\ttab", ZPRM_INT, 1), 0);
  EXPECT_EQ(ZPRM_Set("", ZPRM_INT, 1), 0);
  EXPECT_EQ(ZPRM_Count(), 0);
  EXPECT_THAT(message_ids(), ElementsAre(912, 912, 912));
  fake_ui().messages.clear();

  ASSERT_EQ(ZPRM_Set("A", ZPRM_INT, 5), 1);
  // The first set fixes the type of a name. A later set or get with another type fails with 914,
  // and both the stored 5 and the caller's variable keep their values.
  EXPECT_EQ(ZPRM_Set("A", ZPRM_DOUBLE, 2.5), 0);
  double d = -1;
  EXPECT_EQ(ZPRM_Get("A", ZPRM_DOUBLE, &d), 0);
  EXPECT_EQ(d, -1);
  int i = 0;
  EXPECT_EQ(ZPRM_Get("A", ZPRM_INT, &i), 1);
  EXPECT_EQ(i, 5);
  EXPECT_THAT(fake_ui().messages, ElementsAre(ShownMessage{914, "A"}, ShownMessage{914, "A"}));
  fake_ui().messages.clear();

  ASSERT_EQ(ZPRM_Set("T", ZPRM_TEXT, "old"), 1);
  EXPECT_EQ(ZPRM_Set("T", ZPRM_TEXT, "two\nlines"), 0);
  // The cast gives the null the type of a text, so the value is refused for being null and not for
  // its C++ type.
  EXPECT_EQ(ZPRM_Set("T", ZPRM_TEXT, static_cast<const char*>(nullptr)), 0);
  const char* s = nullptr;
  ASSERT_EQ(ZPRM_Get("T", ZPRM_TEXT, &s), 1);
  EXPECT_STREQ(s, "old");
  // Two refusals stand against a single 1312, so one of them goes without a message.
  EXPECT_THAT(message_ids(), ElementsAre(1312));

  // An unknown type code, or a value of another C++ type than the code
  // names, is refused without adding anything.
  const int before = ZPRM_Count();
  EXPECT_EQ(ZPRM_Set("U", 3, 1), 0);
  EXPECT_EQ(ZPRM_Set("U", -1, 1.0), 0);
  EXPECT_EQ(ZPRM_Set("U", ZPRM_INT, "text"), 0);
  EXPECT_EQ(ZPRM_Set("U", ZPRM_TEXT, 7), 0);
  EXPECT_EQ(ZPRM_Count(), before);
}

TEST_F(ParamStoreTest, TableIsSortedByNameAndRoundTripsByteForByte) {
  // The names are set out of order on purpose, so that the sorted output cannot come from the
  // order of insertion.
  ZPRM_Set("b/real", ZPRM_DOUBLE, 0.123456789);
  ZPRM_Set("B/int", ZPRM_INT, -3);
  ZPRM_Set("a", ZPRM_TEXT, "in side blanks");
  ZPRM_Set("b/half", ZPRM_DOUBLE, 0.5);
  ZPRM_Set("b/big", ZPRM_DOUBLE, 1e300);
  ZPRM_Set("b/third", ZPRM_DOUBLE, 1.0 / 3.0);
  const std::string first = table_text();
  // The count comes first, then one line per entry with name, type code and value. Sorting goes by
  // character code: 'B' is 66, 'a' is 97 and 'b' is 98. A text runs to the end of its line and so
  // may hold blanks. Doubles take just the digits needed to read back the same value: 0.5 needs
  // one, a third needs sixteen.
  EXPECT_EQ(first,
            "6\n"
            "B/int 0 -3\n"
            "a 2 in side blanks\n"
            "b/big 1 1e+300\n"
            "b/half 1 0.5\n"
            "b/real 1 0.123456789\n"
            "b/third 1 0.3333333333333333\n");
  // Without this the checks below could pass on values still in memory rather than read from the
  // file.
  ZPRM_reset();
  ASSERT_EQ(read_table(first), 1);
  double third = 0;
  ASSERT_EQ(ZPRM_Get("b/third", ZPRM_DOUBLE, &third), 1);
  EXPECT_EQ(third, 1.0 / 3.0);  // full precision in the project's own file
  EXPECT_EQ(table_text(), first);
}

TEST_F(ParamStoreTest, EmptyStoreWritesZeroAndZeroCountReadsNothing) {
  EXPECT_EQ(table_text(), "0\n");
  EXPECT_EQ(read_table("0\n"), 1);
  // A negative count is taken like zero and succeeds, while a file without a count line fails.
  EXPECT_EQ(read_table("-5\n"), 1);
  EXPECT_EQ(ZPRM_Count(), 0);
  EXPECT_EQ(read_table(""), 0);
}

TEST_F(ParamStoreTest, ReaderSkipsMalformedLinesAndCountsThem) {
  // CRLF line ends; leading blanks; a line without separator; an unknown
  // type; a type without the blank behind it; leading blanks of a text lost.
  EXPECT_EQ(read_table("7\r\n  x 0 12\r\nnoseparator\r\ny 5 1\r\nz 0\r\nw 1   2.5\r\nt 2    padded text\r\nv 2 \r\n"), 1);
  int x = 0;
  double w = 0;
  const char* t = nullptr;
  const char* v = nullptr;
  EXPECT_EQ(ZPRM_Get("x", ZPRM_INT, &x), 1);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(ZPRM_Get("w", ZPRM_DOUBLE, &w), 1);
  EXPECT_EQ(w, 2.5);
  EXPECT_EQ(ZPRM_Get("t", ZPRM_TEXT, &t), 1);
  EXPECT_STREQ(t, "padded text");
  EXPECT_EQ(ZPRM_Get("v", ZPRM_TEXT, &v), 1);
  // The line of v has the blank behind its type, so its empty text is a valid value. The line of z
  // ends at the type and is skipped.
  EXPECT_STREQ(v, "");
  // Seven lines were announced and seven are used up, because skipped lines count too. Those of
  // noseparator, y and z give no entry; x, w, t and v remain.
  EXPECT_EQ(ZPRM_Count(), 4);
  // More lines promised than present: what is there is read, result 0.
  EXPECT_EQ(read_table("3\nq 0 1\n"), 0);
  EXPECT_EQ(ZPRM_Get("q", ZPRM_INT, &x), 1);
  // An entry of another type than stored keeps the stored value (914).
  fake_ui().messages.clear();
  EXPECT_EQ(read_table("1\nx 1 3.5\n"), 1);
  // Here x still holds the 1 read from q, so the 12 must come from the store. The clash costs only
  // that entry, and the read as a whole still gives 1.
  EXPECT_EQ(ZPRM_Get("x", ZPRM_INT, &x), 1);
  EXPECT_EQ(x, 12);
  EXPECT_THAT(fake_ui().messages, ElementsAre(ShownMessage{914, "x"}));
}

TEST_F(ParamStoreTest, StoreGrowsInBlocksAndAFailedGrowthKeepsEveryEntry) {
  // Fills the first block exactly, so the next new name cannot be added without an allocation.
  for (int k = 0; k < 1024; ++k) ASSERT_EQ(ZPRM_Set(("n" + std::to_string(k)).c_str(), ZPRM_INT, k), 1);
  EXPECT_EQ(ZPRM_Capacity(), 1024);
  plat::fault::fail_after(plat::fault::Point::allocation, 0);
  EXPECT_EQ(ZPRM_Set("n1024", ZPRM_INT, 1024), 0);
  // One injected failure shows that the set really asked for memory, which makes it the cause of
  // the 0 above.
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_THAT(message_ids(), ElementsAre(201));
  EXPECT_EQ(ZPRM_Count(), 1024);  // nothing was emptied
  int v = -1;
  EXPECT_EQ(ZPRM_Get("n77", ZPRM_INT, &v), 1);
  EXPECT_EQ(v, 77);
  // The same call succeeds once memory is to be had, and the capacity rises by a second block of
  // 1024.
  EXPECT_EQ(ZPRM_Set("n1024", ZPRM_INT, 1024), 1);
  EXPECT_EQ(ZPRM_Capacity(), 2048);
  EXPECT_EQ(ZPRM_Count(), 1025);
  ZPRM_reset();
  // A reset gives up the array too, not just its entries.
  EXPECT_EQ(ZPRM_Capacity(), 0);
  EXPECT_EQ(ZPRM_Count(), 0);
}

class ParamFileTest : public ParamStoreTest {};

TEST_F(ParamFileTest, UpdateReplacesByNameAndBlankAppendsOthersAndSortsLines) {
  std::string p = path("zorparam.ini");
  write_file(p, "2\nAB 0 1\nC 2 text\n");
  IniLineBuffer buf;
  ASSERT_EQ(ZPRM_LoadIni(p.c_str(), &buf), 1);
  EXPECT_EQ(buf.count, 2);
  EXPECT_EQ(ZPRM_UpdateIniPar(&buf, "A", ZPRM_INT, 9), 1);  // does not touch AB
  EXPECT_EQ(ZPRM_UpdateIniPar(&buf, "C", ZPRM_TEXT, "new"), 1);
  EXPECT_EQ(ZPRM_UpdateIniPar(&buf, "D", ZPRM_DOUBLE, 0.1), 1);  // shortest exact form
  // An unknown type, a name with a blank and a text with a line break are each refused. No E
  // appears in the saved file.
  EXPECT_EQ(ZPRM_UpdateIniPar(&buf, "E", 7, 1), 0);
  EXPECT_EQ(ZPRM_UpdateIniPar(&buf, "E F", ZPRM_INT, 1), 0);
  EXPECT_EQ(ZPRM_UpdateIniPar(&buf, "E", ZPRM_TEXT, "a\nb"), 0);
  EXPECT_EQ(ZPRM_SaveIni(p.c_str(), &buf, 1), 1);
  // Saving empties the buffer, so a further edit of the file has to start with another load.
  EXPECT_EQ(buf.count, 0);
  // A was added behind the loaded lines and is still written first. The 4 counts the lines held,
  // two loaded and two added, and replaces the old 2.
  EXPECT_EQ(read_file(p), "4\nA 0 9\nAB 0 1\nC 2 new\nD 1 0.1\n");
}

TEST_F(ParamFileTest, ExtraLinesBeyondTheCountAreDroppedAndMissingFileFails) {
  std::string p = path("p.ini");
  write_file(p, "1\nA 0 1\nB 0 2\n");
  IniLineBuffer buf;
  ASSERT_EQ(ZPRM_LoadIni(p.c_str(), &buf), 1);
  ZPRM_UpdateIniPar(&buf, "C", ZPRM_INT, 3);
  ASSERT_EQ(ZPRM_SaveIni(p.c_str(), &buf, 1), 1);
  // One line was kept under the old count and one added, which gives 2. B was never loaded and so
  // is gone from the file.
  EXPECT_EQ(read_file(p), "2\nA 0 1\nC 0 3\n");
  EXPECT_EQ(ZPRM_LoadIni(path("absent.ini").c_str(), &buf), 0);
  // Missing folders are not created on the way; the save reports 0.
  EXPECT_EQ(ZPRM_SaveIni(path("no/such/folder/x.ini").c_str(), &buf, 1), 0);
}

TEST_F(ParamFileTest, FailedGrowthOfTheLineBufferNeverWipesTheFile) {
  std::string p = path("p.ini");
  write_file(p, "2\nA 0 1\nB 0 2\n");
  IniLineBuffer buf;
  ASSERT_EQ(ZPRM_LoadIni(p.c_str(), &buf), 1);
  plat::fault::fail_after(plat::fault::Point::allocation, 0);
  EXPECT_EQ(ZPRM_UpdateIniPar(&buf, "C", ZPRM_INT, 3), 0);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_THAT(message_ids(), ElementsAre(201));
  // The save below writes whatever the buffer holds, so a buffer emptied by the failed growth
  // would cost the file both entries.
  EXPECT_EQ(buf.count, 2);
  ASSERT_EQ(ZPRM_SaveIni(p.c_str(), &buf, 1), 1);
  EXPECT_EQ(read_file(p), "2\nA 0 1\nB 0 2\n");
}

TEST_F(ParamFileTest, DialogValuesGoThroughStoreAndFile) {
  int count = 4;
  double step = 0.25;
  const char* name = "cutter";
  char buf[ZDP_TEXT_BUF_SIZE] = "post";
  // Each row gives a name, a type code and the address of a variable. A text pointer is handed
  // over by its own address and later points at the store's text; a text buffer receives a copy.
  // The code 9 is no known type: that row is passed over and the result stays 1.
  ZdpParam params[] = {{"Dlg/Count", ZDP_INT, &count},
                       {"Dlg/Step", ZDP_DOUBLE, &step},
                       {"Dlg/Name", ZDP_TEXT_PTR, &name},
                       {"Dlg/Post", ZDP_TEXT_BUF, buf},
                       {"Dlg/Odd", 9, &count}};
  EXPECT_EQ(ZDP_Set(params, 5), 1);
  // Cleared so that the values checked below can only have come from the store.
  count = 0;
  step = 0;
  name = nullptr;
  buf[0] = 0;
  EXPECT_EQ(ZDP_Get(params, 5), 1);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(step, 0.25);
  EXPECT_STREQ(name, "cutter");
  EXPECT_STREQ(buf, "post");

  // Absent keys leave variables alone; a long text is cut to 255.
  ZPRM_reset();
  ZPRM_Set("Dlg/Post", ZPRM_TEXT, std::string(300, 'x').c_str());
  count = 11;
  ZDP_Get(params, 4);
  EXPECT_EQ(count, 11);
  EXPECT_EQ(std::strlen(buf), 255u);

  // Writing into a file keeps its other entries; a missing file is made.
  std::string p = path("local.ini");
  write_file(p, "1\nOther 0 5\n");
  std::strcpy(buf, "post");
  name = "cutter";  // the store's text it pointed to went with the reset
  // The values come from the variables and not from the store, which after the reset has no
  // Dlg/Count and a Dlg/Post of 300 characters. Three of the five lines in the file are texts or
  // numbers from rows the store no longer knows.
  EXPECT_EQ(ZDP_UpdateLocalIni(p.c_str(), params, 5), 1);
  EXPECT_EQ(read_file(p), "5\nDlg/Count 0 11\nDlg/Name 2 cutter\nDlg/Post 2 post\nDlg/Step 1 0.25\nOther 0 5\n");
  std::string fresh = path("fresh.ini");
  EXPECT_EQ(ZDP_UpdateLocalIni(fresh.c_str(), params, 1), 1);
  EXPECT_EQ(read_file(fresh), "1\nDlg/Count 0 11\n");
}

TEST_F(ParamFileTest, DialogFileUpdateLeavesTheFileWhenItCannotBeHeld) {
  std::string p = path("local.ini");
  write_file(p, "2\nA 0 1\nB 0 2\n");
  int v = 3;
  ZdpParam params[] = {{"C", ZDP_INT, &v}};
  plat::fault::fail_after(plat::fault::Point::allocation, 0);
  // With the two old lines not held in memory, going on to save would write a file without A and
  // B. The update has to stop before that.
  EXPECT_EQ(ZDP_UpdateLocalIni(p.c_str(), params, 1), 0);
  EXPECT_EQ(plat::fault::injected(plat::fault::Point::allocation), 1);
  plat::fault::stop(plat::fault::Point::allocation);
  EXPECT_EQ(read_file(p), "2\nA 0 1\nB 0 2\n");
}

}  // namespace

TEST(ParamTable, ACountLargerThanTheTableStopsAtTheNextSection) {
  ZPRM_reset();
  char text[] = "5\nA 0 1\nB 0 2\n:LEVELS\n1\n";
  // The stream reads straight from the array, so text must outlive f. The length leaves out the
  // terminating zero, which is not part of the table.
  FILE* f = fmemopen(text, sizeof text - 1, "r");
  ASSERT_NE(f, nullptr);
  // A section line ends the table early and still counts as success, whereas the file that simply
  // ran out above gave 0.
  EXPECT_EQ(ZPRM_ReadTable(f), 1);
  int b = 0;
  EXPECT_EQ(ZPRM_Get("B", ZPRM_INT, &b), 1);
  EXPECT_EQ(b, 2);
  char line[32] = {};
  // The reader must leave the section line unread, because whoever reads the next section starts
  // from this position in the stream.
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, ":LEVELS\n");
  std::fclose(f);
  ZPRM_reset();
}
