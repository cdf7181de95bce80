// The file commands of the detail: the save question, the dialogs, what an
// open, a new detail and a save leave behind, and the saving of picks.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../../view/tests/selection_fixture.h"
#include "base/entry_table.h"
#include "lib2d/detail_file.h"
#include "lib2d/file_commands2d.h"
#include "lib2d/settings2d.h"
#include "lib2d/view2d.h"
#include "platform/ui_driver.h"
#include "shown_errors.h"

namespace {

// Runs the file commands without a user: each test queues the dialog answers, file names and
// clicks first, then calls the command, which takes them as it asks. What counts afterwards is the
// element list, the detail's path, the changed flag and the undo journal. The translator and
// clipboard functions are found by name in the entry table, where tests register probes that
// record their calls. In the GETCONFIRM save question this constant is the button for No, beside 1
// for Yes and 2 for Cancel.
constexpr int kNo = 3182;
// Two lines from (0, 0) to (10, 0) and on to (10, 10).
const char* kTwoLines = "two lines\n12\nColors 1 2 3 4 5 6 7\n30\n0 0\n10 0\n10 10\n/\n5\n1\n1 1\n1 2\n5\n1\n1 1\n2 3\n90\n";

class FileCommands : public SelectionTest {
 protected:
  void SetUp() override {
    SelectionTest::SetUp();
    reset_file_commands2d();
    // A detail with this file name counts as untitled, which makes a save ask for a file first.
    SetDetailPath2D(path("unknown.det").c_str());
  }
  void TearDown() override {
    Undo_freeJournal();
    SetDetailPath2D(nullptr);
    SelectionTest::TearDown();
  }
  // Walks the current detail, which a command may have replaced, and counts elements whatever
  // their level.
  static int elements() {
    int n = 0;
    for (const Element2D* e = current_detail()->first_element; e; e = e->next) ++n;
    return n;
  }
  // Leaves a recorded step and the changed flag behind, so that a journal end of 0 later proves
  // the command freed it.
  void journal_one_step() {
    Undo_beginStep();
    Undo_createE(line(0, 20, 5, 20));
    Undo_closeStep();
    set_detail_changed(1);
  }
};

TEST_F(FileCommands, NewWhileChangedCancelNoAndYes) {
  line(0, 0, 1, 1);
  set_detail_changed(1);
  // Button 2 is Cancel: the command must stop before it touches the detail.
  plat::ui::push_dialog({"GETCONFIRM", {}, 2});
  EXPECT_EQ(FileNew2D(), 0);
  EXPECT_EQ(elements(), 1) << "Cancel keeps everything";
  EXPECT_EQ(detail_changed(), 1);

  plat::ui::push_dialog({"GETCONFIRM", {}, kNo});
  EXPECT_EQ(FileNew2D(), 1);
  EXPECT_EQ(elements(), 0) << "No drops the changes";
  EXPECT_EQ(detail_changed(), 0);

  journal_one_step();
  // The answers are queued in the order they are asked for: Yes to saving, then the file, because
  // the detail is still untitled.
  plat::ui::push_dialog({"GETCONFIRM", {}, 1});
  plat::ui::push_file(path("d.det"));
  EXPECT_EQ(FileNew2D(), 1);
  EXPECT_TRUE(std::filesystem::exists(path("d.det"))) << "Yes on an untitled detail asks where first";
  EXPECT_EQ(undo_journal2d().end, 0) << "the journal is freed";
  EXPECT_EQ(settings2d().header_name, "unknown");
  EXPECT_EQ(detail_changed(), 0);
}

TEST_F(FileCommands, SavingAnUntitledDetailAsksWhere) {
  line(0, 0, 1, 1);
  journal_one_step();
  // Cancelling the file dialog must count as not saved, so the changed flag stays set and a later
  // save question still comes.
  plat::ui::push_file_cancel();
  EXPECT_EQ(FileSave2D(), 0);
  EXPECT_EQ(detail_changed(), 1);
  // The name is given without an extension; the command adds ".det".
  plat::ui::push_file(path("e"));
  EXPECT_EQ(FileSave2D(), 1);
  EXPECT_EQ(DetailPath2D(), path("e.det"));
  EXPECT_EQ(detail_changed(), 0);
  EXPECT_EQ(undo_journal2d().end, 0);
  set_detail_changed(1);
  EXPECT_EQ(FileSave2D(), 1) << "a titled detail is saved without a dialog";
}

TEST_F(FileCommands, AFailedOpenKeepsTheDetailAndItsName) {
  // The file stops after its first point, while kTwoLines carries on through "/" to its closing
  // record.
  spit(path("bad.det"), "broken\n30\n0 0\n");
  line(0, 0, 1, 1);
  SetDetailPath2D(path("mine.det").c_str());
  // With the flag cleared no save question comes up, so only a file name is queued.
  set_detail_changed(0);
  plat::ui::push_file(path("bad.det"));
  EXPECT_EQ(FileOpen2D(), 0);
  EXPECT_TRUE(error_was_shown(101));
  EXPECT_EQ(elements(), 1);
  EXPECT_EQ(DetailPath2D(), path("mine.det"));

  spit(path("good.det"), kTwoLines);
  journal_one_step();
  plat::ui::push_dialog({"GETCONFIRM", {}, kNo});
  plat::ui::push_file(path("good.det"));
  EXPECT_EQ(FileOpen2D(), 1);
  EXPECT_EQ(elements(), 2);
  EXPECT_EQ(DetailPath2D(), path("good.det"));
  EXPECT_EQ(detail_changed(), 0);
  EXPECT_EQ(undo_journal2d().end, 0);
}

// An opened drawing is shown whole, wherever the view was: the two lines
// (0, 0)-(10, 0)-(10, 10) lie inside the view and fill most of it.
TEST_F(FileCommands, AnOpenedDrawingIsShownWhole) {
  spit(path("two.det"), kTwoLines);
  // Moves the view far from the drawing, so that the checks below can pass only if opening sets a
  // new one.
  SetWorldWindow2D(500, 500, 50, 50);
  set_detail_changed(0);
  plat::ui::push_file(path("two.det"));
  ASSERT_EQ(FileOpen2D(), 1);
  const View2D& v = view2d();
  // The view must contain 0 to 10 on both axes. A width under 20 also means the drawing takes up
  // more than half of it.
  EXPECT_LE(v.xmin, 0);
  EXPECT_LE(v.ymin, 0);
  EXPECT_GE(v.xmin + v.width, 10);
  EXPECT_GE(v.ymin + v.height, 10);
  EXPECT_LT(v.width, 20);
}

TEST_F(FileCommands, EveryRoundOfPickedSavingWritesAllRoundsSoFar) {
  line(10, 100, 60, 100);
  line(10, 20, 60, 20);
  plat::ui::push_file(path("picked.det"));
  // A click picks a line, status 0 ends the round, and status -1 ends the command.
  push_click(30, 100);
  push_status(0);
  push_click(30, 20);
  push_status(0);
  push_status(-1);
  EXPECT_EQ(FileSavePicked2D(), 1);
  Detail* back = create_detail("");
  ASSERT_EQ(read_detail(back, path("picked.det").c_str(), 0), back);
  int n = 0;
  for (const Element2D* e = back->first_element; e; e = e->next) ++n;
  // The second round picked only the line at y = 20, so two elements in the file show that the
  // last save also included the first round.
  EXPECT_EQ(n, 2) << "both rounds' lines";
  set_current_detail(back);
  delete_detail(back);
  free2d(back);
  // The fixture's detail must be current again before the check below, which looks at whether the
  // command cleared the selection marks.
  set_current_detail(d_);
  for (const Element2D* e = current_detail()->first_element; e; e = e->next) EXPECT_EQ(e->selected, 0);
}

TEST_F(FileCommands, ARecentFileThatIsGoneIsNamed) {
  EXPECT_EQ(LoadLastFile2D(path("gone.det").c_str()), 0);
  EXPECT_TRUE(error_was_shown(110));
  EXPECT_TRUE(plat::ui::was_shown("gone.det"));
  spit(path("two.det"), kTwoLines);
  set_detail_changed(0);
  EXPECT_EQ(LoadLastFile2D(path("two.det").c_str()), 1);
  EXPECT_EQ(elements(), 2);
}

TEST_F(FileCommands, InsertAddsTheFileAndKeepsTheName) {
  spit(path("two.det"), kTwoLines);
  SetDetailPath2D(path("mine.det").c_str());
  line(0, 50, 5, 50);
  plat::ui::push_file(path("two.det"));
  EXPECT_EQ(FileInsert2D(), 1);
  // One line drawn here plus two from the file. An insert adds to the detail instead of replacing
  // it.
  EXPECT_EQ(elements(), 3);
  EXPECT_EQ(DetailPath2D(), path("mine.det"));
}

// A stand-in of the IGES translator: what it was handed, and the drawing
// it writes (the two lines) over the output named.
struct TranslatorProbe {
  // Holds copies of the arguments, so they can be checked after the call has returned.
  std::vector<std::string> vector;
  int (*progress)(int, double) = nullptr;
  int result = 1;
};
// The entry table takes plain function pointers, which cannot carry an object, so the probes share
// this static one.
TranslatorProbe& probe() {
  static TranslatorProbe p;
  return p;
}
int probe_translate(int count, char** vector) {
  probe().vector.assign(vector, vector + count);
  // The arguments are recorded before this return, so a failed run can still be checked for the
  // output name. It writes no drawing.
  if (probe().result != 1) return probe().result;
  std::FILE* f = std::fopen(vector[2], "w");
  if (!f) return 0;
  std::fputs(kTwoLines, f);
  std::fclose(f);
  return 1;
}
void probe_on_error(int (*)(int, ...)) {}
void probe_on_break(int (*)()) {}
void probe_on_progress(int (*progress)(int, double)) { probe().progress = progress; }

// The translator is asked for a drawing ("-2") of the chosen file into a
// temporary file, whose objects join the detail, which keeps its name;
// the temporary file is gone afterwards. Without the translator the
// command names it; a failed translation adds nothing.
TEST_F(FileCommands, TheIgesImportAddsTheTranslatorsDrawing) {
  EXPECT_EQ(ImportIges2D(), 0);
  EXPECT_TRUE(plat::ui::was_shown("TransIGES"));

  probe() = TranslatorProbe{};
  // The table stores untyped pointers, so the compiler cannot check that a probe's signature
  // matches the one the command calls it with.
  ZorRegisterEntry("TransIGES", reinterpret_cast<void*>(&probe_translate));
  ZorRegisterEntry("IGES_SetErrMesHandler", reinterpret_cast<void*>(&probe_on_error));
  ZorRegisterEntry("IGES_SetBrkHandler", reinterpret_cast<void*>(&probe_on_break));
  ZorRegisterEntry("IGES_SetProgressHandler", reinterpret_cast<void*>(&probe_on_progress));
  SetDetailPath2D(path("mine.det").c_str());
  line(0, 50, 5, 50);
  // An empty file is enough, since the probe never reads its input.
  spit(path("part.igs"), "");
  plat::ui::DialogAnswer ok;
  ok.name = "IMPORT_IGES";
  ok.button = 1;
  plat::ui::DialogAnswer cancel = ok;
  cancel.button = 2;

  plat::ui::push_file(path("part.igs"));
  plat::ui::push_dialog(cancel);
  EXPECT_EQ(ImportIges2D(), 0);
  // The file was chosen but the options dialog was cancelled, and that must be settled before the
  // translator is called.
  EXPECT_TRUE(probe().vector.empty());

  plat::ui::push_file(path("part.igs"));
  plat::ui::push_dialog(ok);
  EXPECT_EQ(ImportIges2D(), 1);
  // Stops the test here if arguments are missing, because the lines below index up to 3.
  ASSERT_GE(probe().vector.size(), 4u);
  EXPECT_EQ(probe().vector[1], path("part.igs"));
  EXPECT_EQ(probe().vector[3], "-2");
  EXPECT_FALSE(std::filesystem::exists(probe().vector[2]));
  EXPECT_EQ(probe().progress, &IgesProgress2D);
  EXPECT_EQ(elements(), 3);
  EXPECT_EQ(DetailPath2D(), path("mine.det"));

  probe().result = 0;
  plat::ui::push_file(path("part.igs"));
  plat::ui::push_dialog(ok);
  EXPECT_EQ(ImportIges2D(), 0);
  // Still the one drawn line and the two from the earlier import.
  EXPECT_EQ(elements(), 3);
  EXPECT_FALSE(std::filesystem::exists(probe().vector[2]));
  // The table outlives the test, so the entries are cleared to keep later lookups from finding
  // these probes.
  for (const char* name : {"TransIGES", "IGES_SetErrMesHandler", "IGES_SetBrkHandler", "IGES_SetProgressHandler"})
    ZorRegisterEntry(name, nullptr);
}

}  // namespace

namespace {

struct ClipboardProbe {
  std::vector<int> picked;  // objects per round
  std::vector<std::string> copied;
  int freed = 0;
};
ClipboardProbe& clip() {
  static ClipboardProbe c;
  return c;
}
// Counts the objects of the round and hands out a static buffer. Nothing is allocated, so the
// matching free function only counts its calls.
char* probe_path_text(ObjectList2D* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  clip().picked.push_back(n);
  static char text[] = "zorva\r\nm 0 0\r\n";
  return text;
}
void probe_free_text() { ++clip().freed; }
int probe_clipboard(const char* text) {
  // The text is copied because it belongs to the caller, who may free it once this returns.
  clip().copied.emplace_back(text);
  return 1;
}

// Each round's picks go to the clipboard as their path text; without the
// clipboard nothing is picked and the missing part is named.
TEST_F(FileCommands, PickedObjectsGoToTheClipboardRoundByRound) {
  clip() = ClipboardProbe{};
  ZorRegisterEntry("SelectionToPathText", reinterpret_cast<void*>(&probe_path_text));
  ZorRegisterEntry("FreePathText", reinterpret_cast<void*>(&probe_free_text));
  ZorRegisterEntry("CopyTextToClipboard2D", nullptr);  // the library's own entry taken away
  EXPECT_EQ(CopyPickedToClipboard2D(), 0);
  EXPECT_TRUE(plat::ui::was_shown("CopyTextToClipboard2D"));
  // The missing entry is noticed before any picking, so no path text was made.
  EXPECT_TRUE(clip().picked.empty());

  ZorRegisterEntry("CopyTextToClipboard2D", reinterpret_cast<void*>(&probe_clipboard));
  line(10, 100, 60, 100);
  line(10, 20, 60, 20);
  push_click(30, 100);
  push_status(0);
  push_click(30, 20);
  push_status(0);
  push_status(-1);
  EXPECT_EQ(CopyPickedToClipboard2D(), 1);
  // One object per round: unlike the saving of picks, a round here does not include the earlier
  // ones.
  EXPECT_EQ(clip().picked, (std::vector<int>{1, 1}));
  ASSERT_EQ(clip().copied.size(), 2u);
  EXPECT_EQ(clip().copied[0].rfind("zorva", 0), 0u);
  // Two texts were made and two freed, one for each round.
  EXPECT_EQ(clip().freed, 2);
  for (const char* name : {"SelectionToPathText", "FreePathText", "CopyTextToClipboard2D"})
    ZorRegisterEntry(name, nullptr);
}

}  // namespace
