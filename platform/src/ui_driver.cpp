/*
 * Stands in for the person at the screen: prepared answers wait in one process-wide queue, and the
 * program's message boxes, dialogs, menus and prompts take them from the front instead of waiting
 * for input. The push functions append, the take functions remove, and a request that meets an
 * empty queue or an answer of another kind normally throws, so a run that drifts from its script
 * stops at the first difference. What was asked and answered is kept in a bounded log, and
 * failures also go to an error list, both for later inspection. Helpers whose names end in _locked
 * expect the caller to hold the driver's mutex, which is not recursive.
 */
#include "platform/ui_driver.h"

#include <cctype>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/message_box.h"

namespace plat::ui {
namespace {

constexpr size_t kKeepShown = 10000;  // bounded: a long run cannot eat memory

// The mutex guards all the other fields. Functions that call out to a picture taker or a text
// prompt copy the callback under the lock and call it after releasing.
struct Driver {
  std::mutex mutex;
  std::deque<Answer> queue;
  std::vector<Shown> shown;
  std::vector<std::string> errors;
  // 0 means that no default is set. It is consulted when no message-box answer is at the front and
  // the box offers more than one button.
  int default_box_answer = 0;
  PictureTaker picture_taker;
  bool person = false;
  TextPromptFn text_prompt = nullptr;
};

Driver& driver() {
  static Driver* d = new Driver;  // never destroyed: threads may still ask while the process exits
  return *d;
}

// The log is trimmed a tenth at a time: at 10000 entries the oldest 1000 go, leaving 9000, so the
// costly shift of the vector happens once per 1000 records and not on each one.
void record_locked(Driver& d, Shown s) {
  if (d.shown.size() >= kKeepShown) d.shown.erase(d.shown.begin(), d.shown.begin() + kKeepShown / 10);
  d.shown.push_back(std::move(s));
}

// Records the failure and throws it; the lock is held by the caller.
template <class E>
[[noreturn]] void fail_locked(Driver& d, std::string message) {
  // Both lists are written before the throw, so the failure can still be found when a caller
  // swallows the exception. The caller's lock guard releases the mutex during unwinding.
  d.errors.push_back(message);
  record_locked(d, Shown{ShownKind::Error, "UI driver", message, {}});
  throw E(message);
}

const char* answer_kind_word(AnswerKind k) {
  switch (k) {
    case AnswerKind::MessageBox: return "message-box answer";
    case AnswerKind::Dialog: return "dialog answer";
    case AnswerKind::File: return "file-dialog answer";
    case AnswerKind::Input: return "input";
    case AnswerKind::Menu: return "menu choice";
    case AnswerKind::Text: return "text answer";
    case AnswerKind::Picture: return "picture";
    case AnswerKind::Open: return "document open";
  }
  return "answer";
}

// Ids outside the seven standard buttons come back as digits, so a custom button 42 reads "42" in
// messages and in the log.
std::string button_word(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
  }
  return std::to_string(id);
}

// Joins the words with slashes: {IDYES, IDNO} gives "Yes/No".
std::string offered_words(const std::vector<int>& ids) {
  std::string s;
  for (int id : ids) s += (s.empty() ? "" : "/") + button_word(id);
  return s;
}

std::string with_origin(const Answer& a) { return describe(a) + (a.origin.empty() ? "" : " (" + a.origin + ")"); }

// Takes the next answer, which must be of kind; what names the request.
Answer take_locked(Driver& d, AnswerKind kind, const std::string& what) {
  // The empty test has to come first, because front() on an empty deque is undefined.
  if (d.queue.empty())
    fail_locked<UnansweredPrompt>(d, std::string("no answer for ") + what + ": the UI driver's queue is empty (a " +
                                         answer_kind_word(kind) + " is needed)");
  // The throw happens before the pop, so an answer of the wrong kind stays at the front of the
  // queue.
  if (d.queue.front().kind != kind)
    fail_locked<AnswerMismatch>(d, std::string("no answer for ") + what + ": the next answer is " + with_origin(d.queue.front()) +
                                       ", not a " + answer_kind_word(kind));
  Answer a = std::move(d.queue.front());
  d.queue.pop_front();
  return a;
}

// Template names compare without regard to case, as resource names do.
bool same_name(std::string_view a, std::string_view b) {
  // The loop below indexes b by a's length, so unequal lengths must be ruled out here.
  if (a.size() != b.size()) return false;
  // The casts matter: tolower is undefined for negative values, which a plain char above 127 can
  // be.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

// The order of the ids counts, because take_message_box falls back to the last one when the
// default answer is not offered. An unknown button set is treated as a plain OK box.
std::vector<int> offered_buttons(unsigned type) {
  // The low four bits of a message-box type hold the button set; icon and default-button flags sit
  // above them. MB_YESNO | MB_ICONQUESTION is 0x24, and 0x24 & 0xF is 4, which is MB_YESNO.
  switch (type & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

std::string describe(const Answer& a) {
  switch (a.kind) {
    case AnswerKind::MessageBox: return "message-box answer " + button_word(a.number);
    case AnswerKind::Dialog: return "answer for dialog " + a.dialog.name + " pressing " + std::to_string(a.dialog.button);
    case AnswerKind::File: return a.cancel ? "file-dialog cancel" : "file-dialog path " + in_quotes(a.text);
    case AnswerKind::Input:
      return "input status " + std::to_string(a.input.status) +
             (a.input.has_point ? " at " + std::to_string(a.input.x) + "," + std::to_string(a.input.y) : "");
    // An empty text means the item was chosen by id, the same test that take_menu makes.
    case AnswerKind::Menu: return a.text.empty() ? "menu choice " + std::to_string(a.number) : "menu choice \"" + a.text + "\"";
    case AnswerKind::Text: return a.cancel ? "text cancel" : "text answer " + in_quotes(a.text);
    case AnswerKind::Picture: return "picture " + in_quotes(a.text);
    case AnswerKind::Open: return "open " + in_quotes(a.text);
  }
  return "answer";
}

// For callers that do not hold the lock. Calling it with the driver's mutex held would deadlock,
// which is why take_menu unlocks first.
void fail_mismatch(const std::string& message) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  fail_locked<AnswerMismatch>(d, message);
}

void fail_unanswered(const std::string& message) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  fail_locked<UnansweredPrompt>(d, message);
}

// Answers leave in the order they were pushed. The other push functions fill in one kind of Answer
// and end here.
void push(Answer a) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  d.queue.push_back(std::move(a));
}

void push_message_box(int button) {
  Answer a;
  a.kind = AnswerKind::MessageBox;
  a.number = button;
  push(std::move(a));
}

void push_dialog(DialogAnswer dlg) {
  Answer a;
  a.kind = AnswerKind::Dialog;
  a.dialog = std::move(dlg);
  push(std::move(a));
}

void push_file(std::string path) {
  Answer a;
  a.kind = AnswerKind::File;
  a.text = std::move(path);
  push(std::move(a));
}

void push_file_cancel() {
  Answer a;
  a.kind = AnswerKind::File;
  a.cancel = true;
  push(std::move(a));
}

void push_input(InputAnswer in) {
  Answer a;
  a.kind = AnswerKind::Input;
  a.input = in;
  push(std::move(a));
}

void push_menu(int id) {
  Answer a;
  a.kind = AnswerKind::Menu;
  a.number = id;
  push(std::move(a));
}

void push_text(std::string text) {
  Answer a;
  a.kind = AnswerKind::Text;
  a.text = std::move(text);
  push(std::move(a));
}

void push_picture(std::string path) {
  Answer a;
  a.kind = AnswerKind::Picture;
  a.text = std::move(path);
  push(std::move(a));
}

void push_open(std::string document) {
  Answer a;
  a.kind = AnswerKind::Open;
  a.text = std::move(document);
  push(std::move(a));
}

void set_picture_taker(PictureTaker taker) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  d.picture_taker = std::move(taker);
}

size_t pending() {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  return d.queue.size();
}

// Returns a copy, so looking at the waiting answers uses none of them up.
std::vector<Answer> pending_answers() {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  return {d.queue.begin(), d.queue.end()};
}

// Clears the queue, the logs and the default answer. The picture taker, the text prompt and the
// person flag describe the surroundings of the run and stay as set.
void reset() {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  d.queue.clear();
  d.shown.clear();
  d.errors.clear();
  d.default_box_answer = 0;
}

void set_person_present(bool present) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  d.person = present;
}

bool person_present() {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  return d.person;
}

// Queued answers go before the person: this is true only once the queue has run dry. Another
// thread may push right after the lock is released, so the result is a snapshot.
bool person_answers() {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  return d.person && d.queue.empty();
}

void set_text_prompt(TextPromptFn fn) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  d.text_prompt = fn;
}

void set_default_message_box_answer(int button) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  d.default_box_answer = button;
}

// The button is found in this order: a message-box answer at the front of the queue, the sole
// button of a one-button box, then the default answer. If none applies, take_locked is called for
// its exception; it must throw there, since the queue is empty or its front is of another kind.
int take_message_box(std::string_view text, std::string_view caption, unsigned type) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  const auto offered = offered_buttons(type);
  const std::string what = "message box " + in_quotes(caption) + " " + in_quotes(text) + " (" + offered_words(offered) + ")";
  int button = 0;
  // An answer of another kind at the front is not an error yet. A plain OK box may come up between
  // two scripted steps, and it is answered below without touching the queue.
  if (!d.queue.empty() && d.queue.front().kind == AnswerKind::MessageBox) {
    Answer a = std::move(d.queue.front());
    d.queue.pop_front();
    bool ok = false;
    for (int id : offered) ok = ok || id == a.number;
    if (!ok)
      fail_locked<AnswerMismatch>(d, "answer " + button_word(a.number) + (a.origin.empty() ? "" : " (" + a.origin + ")") +
                                         " is not offered by " + what);
    button = a.number;
  } else if (offered.size() == 1) {
    button = offered.front();
  } else if (d.default_box_answer != 0) {
    // button stays 0 unless the default is among the offered ids. With a default of IDYES and an
    // OK/Cancel box nothing matches, and the next line picks Cancel.
    for (int id : offered) button = id == d.default_box_answer ? id : button;
    if (button == 0) button = offered.back();  // the default is not offered: take the safe last button
  } else {
    (void)take_locked(d, AnswerKind::MessageBox, what);  // throws with the right message
  }
  record_locked(d, Shown{ShownKind::MessageBox, std::string(caption), std::string(text), button_word(button)});
  return button;
}

// A non-zero auto_button lets a dialog close without a scripted answer. A zero makes the scripted
// answer compulsory.
DialogAnswer take_dialog(std::string_view name, int auto_button) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  const std::string what = "dialog " + std::string(name);
  // The automatic button applies unless the front answer is meant for this very dialog. The queue
  // is left alone, so an answer for a later dialog keeps its place.
  if (auto_button != 0 && (d.queue.empty() || d.queue.front().kind != AnswerKind::Dialog ||
                           !same_name(d.queue.front().dialog.name, name))) {
    DialogAnswer a;
    a.name = std::string(name);
    a.button = auto_button;
    return a;
  }
  Answer a = take_locked(d, AnswerKind::Dialog, what);
  if (!same_name(a.dialog.name, name)) {
    // The answer goes back to the front before the throw, leaving the queue as it was. It is
    // copied and not moved because the message below still reads it.
    d.queue.push_front(a);
    fail_locked<AnswerMismatch>(d, "no answer for " + what + ": the next answer is " + with_origin(a));
  }
  return a.dialog;
}

// An empty optional means the file dialog was cancelled. The record is written before that test,
// so cancelled dialogs appear in the log too.
std::optional<std::string> take_file(std::string_view title, bool save) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  Answer a = take_locked(d, AnswerKind::File, std::string(save ? "save" : "open") + " file dialog " + in_quotes(title));
  record_locked(d, Shown{ShownKind::FileDialog, std::string(title), {}, a.cancel ? "cancel" : a.text});
  if (a.cancel) return std::nullopt;
  return a.text;
}

InputAnswer take_input(std::string_view prompt) {
  Driver& d = driver();
  // A unique_lock and not a lock_guard, because the loop has to let go of the mutex while a
  // picture is taken.
  std::unique_lock lock(d.mutex);
  // The pictures are taken while the command waits, outside the lock: the
  // window's painting may show what the driver records.
  while (!d.queue.empty() && d.queue.front().kind == AnswerKind::Picture) {
    Answer p = std::move(d.queue.front());
    d.queue.pop_front();
    // Copied under the lock, so that set_picture_taker may replace the stored one while this copy
    // runs.
    PictureTaker taker = d.picture_taker;
    lock.unlock();
    std::string why = "no picture can be taken in this run";
    // Without a taker the prepared reason stands; a taker that fails can replace it through the
    // pointer.
    const bool written = taker && taker(p.text, &why);
    // The lock must be back before the log and the queue are touched. The loop condition then
    // reads the queue afresh, since other threads may have changed it meanwhile.
    lock.lock();
    if (!written) fail_locked<DriverError>(d, with_origin(p) + " was not written: " + why);
    record_locked(d, Shown{ShownKind::Input, "picture", std::string(prompt), p.text});
  }
  Answer a = take_locked(d, AnswerKind::Input, "input request " + in_quotes(prompt));
  record_locked(d, Shown{ShownKind::Input, {}, std::string(prompt), describe(a)});
  return a.input;
}

int take_menu(std::string_view what, const std::vector<std::pair<int, std::string>>& items) {
  Driver& d = driver();
  std::unique_lock lock(d.mutex);
  Answer a = take_locked(d, AnswerKind::Menu, "popup menu " + in_quotes(what));
  // Used as it is when the answer carries no text.
  int id = a.number;
  if (!a.text.empty()) {
    // An item named by its text: the one that reads so (a key hint after a
    // tab aside) answers with its id.
    id = -1;
    // The comparison stops at the tab: "Open\tCtrl+O" matches "Open". Without a tab, find gives
    // npos and the whole text is compared. The loop runs on after a match, so of two items with
    // the same text the last one wins.
    for (const auto& [item, text] : items)
      if (text.substr(0, text.find('\t')) == a.text) id = item;
    if (id < 0) {
      record_locked(d, Shown{ShownKind::Menu, {}, std::string(what), describe(a)});
      // fail_mismatch takes the same mutex, so it has to be free by then.
      lock.unlock();
      fail_mismatch("popup menu " + in_quotes(what) + " has no item \"" + a.text + "\" (" + a.origin + ")");
    }
  }
  record_locked(d, Shown{ShownKind::Menu, {}, std::string(what), std::to_string(id)});
  return id;
}

std::optional<std::string> take_text(std::string_view prompt) {
  Driver& d = driver();
  TextPromptFn ask = nullptr;
  {
    std::lock_guard lock(d.mutex);
    // Stays null when no person is present, when answers are still queued or when no prompt is
    // set. The request then goes to the queue, which throws if it is empty.
    if (d.person && d.queue.empty()) ask = d.text_prompt;
  }
  if (ask) {
    // Runs without the lock, because a person may take long and other threads must be able to use
    // the driver meanwhile. For the same reason the result is logged through record, which locks
    // for itself.
    auto typed = ask(prompt);
    record(Shown{ShownKind::Text, {}, std::string(prompt), typed ? "person: " + *typed : "person: cancel"});
    return typed;
  }
  std::lock_guard lock(d.mutex);
  Answer a = take_locked(d, AnswerKind::Text, "text prompt " + in_quotes(prompt));
  record_locked(d, Shown{ShownKind::Text, {}, std::string(prompt), a.cancel ? "cancel" : a.text});
  if (a.cancel) return std::nullopt;
  return a.text;
}

void take_open(std::string_view path) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  const std::string what = "document open " + in_quotes(path);
  Answer a = take_locked(d, AnswerKind::Open, what);
  // Both kinds of slash count, so "C:\plans\a.dwg" can be answered by its full path or by "a.dwg".
  // The comparison is exact, including case.
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (a.text != path && a.text != name)
    fail_locked<AnswerMismatch>(d, "no answer for " + what + ": the next answer is " + with_origin(a));
  record_locked(d, Shown{ShownKind::Open, {}, std::string(path), "opened"});
}

// The locking form of record_locked, for code that does not hold the mutex.
void record(Shown s) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  record_locked(d, std::move(s));
}

std::vector<Shown> shown() {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  return d.shown;
}

// Searches from the newest entry back. Entries that record_locked has trimmed away can no longer
// be found.
std::optional<Shown> last_shown(ShownKind kind) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  for (auto it = d.shown.rbegin(); it != d.shown.rend(); ++it)
    if (it->kind == kind) return *it;
  return std::nullopt;
}

// Looks for the fragment, case included, in titles and texts; the recorded reply is not searched.
bool was_shown(std::string_view fragment) {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  for (const auto& s : d.shown) {
    // An error entry quotes the prompt it failed on, so counting it would report a box as shown
    // that was never answered.
    if (s.kind == ShownKind::Error || s.kind == ShownKind::Beep || s.kind == ShownKind::Help) continue;
    if (s.text.find(fragment) != std::string::npos || s.title.find(fragment) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> errors() {
  Driver& d = driver();
  std::lock_guard lock(d.mutex);
  return d.errors;
}

// The views point to string literals, so they stay valid for the whole run.
std::string_view kind_name(ShownKind kind) {
  switch (kind) {
    case ShownKind::MessageBox: return "message box";
    case ShownKind::Dialog: return "dialog";
    case ShownKind::FileDialog: return "file dialog";
    case ShownKind::Input: return "input";
    case ShownKind::Menu: return "menu";
    case ShownKind::Text: return "text prompt";
    case ShownKind::Status: return "status";
    case ShownKind::Beep: return "beep";
    case ShownKind::Help: return "help";
    case ShownKind::Error: return "error";
    case ShownKind::Open: return "open";
  }
  return "?";
}

}  // namespace plat::ui
