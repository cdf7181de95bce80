/*
 * Runs a table of ShellExecuteA calls, each with at most one queued answer, and compares the
 * result, the rest of the queue and the recorded errors. A missing file, a folder or the print
 * verb is turned down by return code and leaves the answer queued. An existing document needs an
 * answer that names it, or the driver throws.
 */
#include "platform/shell_open.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/ui_driver.h"
#include "platform/window.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

// The result is a status number dressed as a handle.
int code(HINSTANCE h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }

TEST(ShellOpen, DocumentsAreOpenedOnlyWhenTheyExistAndTheDriverAnswers) {
  const fs::path dir = plat::make_temp_folder("zor_shell_open");
  const std::string card = (dir / "part_1_Card.html").string();
  std::ofstream(card) << "<html></html>\n";
  struct Case {
    const char* what;
    std::string file;
    const char* verb;
    const char* answer;  // queued open answer, or none
    int expected;        // result, or -1 for a driver failure
    // An answer for another document is used up although the call fails.
    size_t left;         // answers left in the queue
  } cases[] = {
      {"missing file", (dir / "none.html").string(), "open", "none.html", SE_ERR_FNF, 1},
      {"a folder is no document", dir.string(), "open", "x", SE_ERR_FNF, 1},
      {"other verb", card, "print", "part_1_Card.html", SE_ERR_NOASSOC, 1},
      {"answered by name", card, "open", "part_1_Card.html", SE_OPENED, 0},
      {"answered by path, no verb", card, nullptr, card.c_str(), SE_OPENED, 0},
      {"unanswered", card, "open", nullptr, -1, 0},
      {"answer for another document", card, "open", "part_2_Card.html", -1, 0},
  };
  for (const auto& c : cases) {
    // Some cases leave their answer queued, and it must not serve the next one.
    ui::reset();
    if (c.answer) ui::push_open(c.answer);
    int got = 0;
    try {
      got = code(ShellExecuteA(nullptr, c.verb, c.file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    } catch (const ui::DriverError&) {
      got = -1;
    }
    EXPECT_EQ(got, c.expected) << c.what;
    EXPECT_EQ(ui::pending(), c.left) << c.what;
    // Only a driver failure is recorded as an error; a refusal by return code is not.
    EXPECT_EQ(ui::errors().size(), c.expected == -1 ? 1u : 0u) << c.what;
    if (c.expected == SE_OPENED) {
      auto shown = ui::last_shown(ui::ShownKind::Open);
      ASSERT_TRUE(shown) << c.what;
      EXPECT_EQ(fs::path(shown->text), fs::absolute(card)) << c.what;
    }
  }
  ui::reset();
  fs::remove_all(dir);
}

}  // namespace
