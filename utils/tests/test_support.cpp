/*
 * Replaces the window layer by one record in memory and gives each test a scratch folder. Fields,
 * window texts and answers are put into the record by a test and read by the hooks, which in turn
 * note there what the library shows or changes. SetUp begins with an empty record, folder and
 * parameter store; TearDown undoes this in reverse.
 */
#include "test_support.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

#include "utils/param_store.h"

namespace utils_test {

FakeUi& fake_ui() {
  static FakeUi ui;
  return ui;
}

namespace {

// Copies at most size - 1 characters and adds the zero: "hello" with a size of 4 gives "hel" and
// the result 3. The size must be at least 1. A field not yet set reads as empty.
int fake_get_text(utils::WindowRef dlg, int id, char* buffer, int size) {
  const std::string& t = fake_ui().fields[{dlg, id}];
  int n = static_cast<int>(std::min<size_t>(t.size(), static_cast<size_t>(size - 1)));
  t.copy(buffer, n);
  buffer[n] = 0;
  return n;
}

utils::UiHooks fake_hooks() {
  utils::UiHooks h;
  h.error_message = [](utils::WindowRef, int id, const char* arg) {
    fake_ui().messages.push_back({id, arg ? arg : ""});
  };
  h.get_item_text = fake_get_text;
  h.set_item_text = [](utils::WindowRef dlg, int id, const char* text) {
    fake_ui().fields[{dlg, id}] = text;
    return 1;
  };
  h.set_focus = [](utils::WindowRef dlg, int id) { fake_ui().focus.push_back({dlg, id}); };
  h.check_button = [](utils::WindowRef dlg, int id, int on) { fake_ui().checks[{dlg, id}] = on; };
  h.get_window_text = [](utils::WindowRef w) { return fake_ui().windows[w]; };
  h.set_window_text = [](utils::WindowRef w, const std::string& t) {
    fake_ui().windows[w] = t;
    return 1;
  };
  h.get_message = [](int id) {
    auto it = fake_ui().message_table.find(id);
    return it == fake_ui().message_table.end() ? std::string() : it->second;
  };
  h.message_box = [](utils::WindowRef, const char* text, const char*, unsigned flags) {
    auto& ui = fake_ui();
    ui.boxes.push_back(text);
    // The low four bits of the flags select the buttons, with 0 for OK alone, and 1 is IDOK.
    if ((flags & 0xF) == 0) return 1;  // a box with one button answers itself
    // A question the test did not prepare for throws instead of getting a made-up answer.
    if (ui.box_answers.empty()) throw std::logic_error(std::string("unanswered message box: ") + text);
    int a = ui.box_answers.front();
    ui.box_answers.erase(ui.box_answers.begin());
    return a;
  };
  return h;
}

}  // namespace

void UtilsTest::SetUp() {
  fake_ui() = FakeUi{};
  old_ = utils::set_ui_hooks(fake_hooks());
  std::string tmpl = (std::filesystem::temp_directory_path() / "utils_test_XXXXXX").string();
  // mkdtemp replaces the six X in the string itself, so afterwards tmpl holds the name of the
  // folder made.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  ZPRM_reset();
}

void UtilsTest::TearDown() {
  ZPRM_reset();
  utils::set_ui_hooks(old_);
  // With an error code the removal does not throw on a file system error, and its result is
  // ignored.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::vector<int> UtilsTest::message_ids() const {
  std::vector<int> ids;
  for (const auto& m : fake_ui().messages) ids.push_back(m.id);
  return ids;
}

std::string UtilsTest::read_file(const std::string& path) {
  // Binary mode keeps line ends as they are, for comparison byte by byte. A missing file reads as
  // an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void UtilsTest::write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace utils_test
