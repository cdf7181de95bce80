#pragma once
// The UI driver: the person at the keyboard, headless. Every place where a
// person would act (a message-box answer, a dialog's fields and the button
// pressed, a file dialog's path, a picked point, a key, Esc, a popup-menu
// choice, a typed text) takes the next answer of one queue that tests fill
// or that the host reads from a script file. A request with no answer, or
// whose next answer is of another kind, fails at once with a DriverError
// (and is recorded); it never waits for a person.
//
// The driver also records what was shown (message boxes, dialogs, status
// texts, beeps, errors) so that tests can assert on it.
#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ui {

// ---- Answers -------------------------------------------------------------

// A value the driver puts into one control of a dialog before pressing.
struct FieldValue {
  enum class Kind {
    Text,        // edit or static text: the text
    Check,       // check box or radio button: number 0, 1 or 2
    Select,      // list, combo box or list view: item index in number (-1 none)
    SelectText,  // the same: the item whose text equals text
    Tab,         // tab control: page index in number
    Pos,         // up-down, trackbar or progress bar: position in number
    Activate,    // list view: double-click the row in number (or named by text)
    CheckRow,    // check-box list view: row `row` gets check state number (0 or 1)
    Click,       // list view: a single click on row number, in column `column`
  };
  int id = 0;
  Kind kind = Kind::Text;
  std::string text;
  int number = 0;
  int row = 0;
  int column = 0;  // Activate and Click: the column clicked (0 the first)
};

struct DialogAnswer {
  std::string name;  // dialog template name the answer is for
  std::vector<FieldValue> fields;
  int button = 0;    // control id pressed (IDOK 1, IDCANCEL 2, ...)
};

// Input to a command that waits for it, with the statuses of the system:
// 1 point or Enter, 0 right button, -1 Esc, -2 cancelled, -3 option
// changed, -4 coordinates typed, -5 take back the last input.
struct InputAnswer {
  int status = 1;
  bool has_point = false;
  int x = 0;
  int y = 0;
  int key = 0;  // character code for a key answer, else 0
};

// Picture: not an answer to a request but a picture of the graphic window
// (a PNG file named by text) taken when a command next waits for input,
// before the answers that follow give it that input.
// Open: a document handed to the desktop's program for it is taken as
// opened; text names it (its file name, or its whole path).
enum class AnswerKind { MessageBox, Dialog, File, Input, Menu, Text, Picture, Open };

struct Answer {
  AnswerKind kind = AnswerKind::MessageBox;
  int number = 0;     // message-box button id; chosen menu id (0 none)
  std::string text;   // file path, typed text, the text of a chosen menu item
  bool cancel = false;  // file dialog or text prompt cancelled
  DialogAnswer dialog;
  InputAnswer input;
  std::string origin;  // "script.zui:12" when read from a script
};

std::string describe(const Answer& a);

void push(Answer a);
void push_message_box(int button);
void push_dialog(DialogAnswer d);
void push_file(std::string path);
void push_file_cancel();
void push_input(InputAnswer in);
void push_menu(int id);  // 0: the menu is dismissed without a choice
void push_text(std::string text);
void push_picture(std::string path);
void push_open(std::string document);

// Who writes the pictures of picture answers (the host, which owns the
// windows): true when the file was written, else false with the reason.
// Without one a picture answer fails the request it stands before.
using PictureTaker = std::function<bool(const std::string& path, std::string* why)>;
void set_picture_taker(PictureTaker taker);

size_t pending();
std::vector<Answer> pending_answers();
// Forgets queued answers, the record of what was shown and the errors.
void reset();

// A message box whose type offers only one button, with nothing queued for
// it, takes that button by itself. Set a default answer for boxes that
// offer several (0 removes it): e.g. IDYES for a run that accepts all.
void set_default_message_box_answer(int button);

// ---- Failures ------------------------------------------------------------

class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Nothing queued for a request that needs an answer.
class UnansweredPrompt : public DriverError {
 public:
  using DriverError::DriverError;
};
// The next answer does not fit the request (other kind, other dialog,
// a button the box does not offer, a control the dialog lacks).
class AnswerMismatch : public DriverError {
 public:
  using DriverError::DriverError;
};

// Records a failure and throws it: for requests the driver cannot serve
// that are found outside the queue (a dialog without the answered control).
[[noreturn]] void fail_mismatch(const std::string& message);
[[noreturn]] void fail_unanswered(const std::string& message);

// ---- A person at the screen ----------------------------------------------
// With a person present (a screen is open and no script answers for
// them), a request the queue holds nothing for is the person's: the
// window is shown and waits for them, instead of failing. A run with a
// script and a screen keeps the script's answers; after its last step a
// person may take over.
void set_person_present(bool present);
bool person_present();
// True when the next request goes to the person: one is present and the
// queue is empty.
bool person_answers();

// ---- Takers: the platform and the core call these --------------------------

// The buttons a message box of an MB_ type word offers, in their order.
std::vector<int> offered_buttons(unsigned type);
// type is the message box's MB_ type word. Returns the button id.
int take_message_box(std::string_view text, std::string_view caption, unsigned type);
// The next dialog answer, which must be for template name. When none is
// queued and auto_button is nonzero, an answer pressing that button.
DialogAnswer take_dialog(std::string_view name, int auto_button = 0);
// nullopt when the answer cancels the file dialog.
std::optional<std::string> take_file(std::string_view title, bool save);
// What a command waiting for a point, a pick or a key gets (the wait for
// input of the command threads calls this headless, with its prompt).
// Picture answers before the input are taken first, while the command
// waits; one that cannot be written throws a DriverError.
InputAnswer take_input(std::string_view prompt);
// A popup menu's choice (0: dismissed); TrackPopupMenu calls this with the
// menu's items (id, text), of which an answer may name one by its text.
int take_menu(std::string_view what, const std::vector<std::pair<int, std::string>>& items = {});
// A typed text (the macro interpreter's string prompt, say); nullopt when
// the answer cancels the prompt. With the person answering, a prompt
// window asks them.
std::optional<std::string> take_text(std::string_view prompt);
// The prompt window of a person's typed text (set by the screen).
using TextPromptFn = std::optional<std::string> (*)(std::string_view prompt);
void set_text_prompt(TextPromptFn fn);
// A document to open with the desktop's program (ShellExecute): the next
// answer must be an open answer naming it (by file name or whole path).
void take_open(std::string_view path);

// ---- What was shown ------------------------------------------------------

enum class ShownKind { MessageBox, Dialog, FileDialog, Input, Menu, Text, Status, Beep, Help, Error, Open };

struct Shown {
  ShownKind kind = ShownKind::MessageBox;
  std::string title;   // caption, dialog name, file dialog title, status pane
  std::string text;    // message, prompt, status text, error text
  std::string answer;  // what the driver answered, in words
};

void record(Shown s);
std::vector<Shown> shown();
// The last entry of a kind, if any.
std::optional<Shown> last_shown(ShownKind kind);
// True when a shown message box, dialog, status text or prompt contains fragment.
bool was_shown(std::string_view fragment);
// Failures of the driver (unanswered or mismatched requests), oldest first.
std::vector<std::string> errors();
std::string_view kind_name(ShownKind kind);

// ---- Scripts ----------------------------------------------------------------

// A script line that is not an answer: a step for the program that runs the
// script (the host) to carry out, in order.
struct Step {
  std::string verb;
  std::vector<std::string> args;
  std::vector<bool> quoted;  // per argument
  std::string origin;        // "file:line"
};

// The whole decimal or 0x-hex integer a step's argument spells, read as a
// script's numbers are; false when the argument is none.
bool step_number(std::string_view word, long long& value);

struct Script {
  std::vector<Answer> answers;
  std::vector<Step> steps;
  int default_message_box = 0;  // from a "default msgbox ..." line; 0 none
};

// Reads a UI-driver script (format in CONTRIBUTING.md). Lines whose verb is
// in step_verbs become steps; every other verb must be an answer. Throws
// DriverError naming the file and line on a malformed script.
Script parse_script(std::string_view text, std::string_view origin, const std::vector<std::string>& step_verbs = {});
Script load_script(const std::string& path, const std::vector<std::string>& step_verbs = {});
// Queues every answer of the script and sets its default; returns its steps.
std::vector<Step> queue_script(const Script& script);

}  // namespace plat::ui
