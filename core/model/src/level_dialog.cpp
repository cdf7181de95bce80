// The level table and level choice dialogs over copies of the level table.
#include "model/level_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "model/levels.h"
#include "model/model_services.h"
#include "model/session.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/ui_driver.h"

namespace zor::model {
namespace {

constexpr int kCommentTemplate = 68;
constexpr int kWorkingOffTitle = 733;
constexpr int kCommentSize = 256;
constexpr int kErrNotInCodePage = 930;

// Remembered between the dialogs of a run.
struct Remembered {
  int current_level = 1;
  bool used_only = false;
};
Remembered& remembered() { return session().state<Remembered>(); }

}  // namespace

// Copies levels 0..max_ into vectors indexed directly by level number, hence their max_ + 1
// entries. Edits of states, comments and the working level change only these copies until
// write_back() stores them.
LevelDialog::LevelDialog(Kind kind) : kind_(kind) {
  max_ = GetMaxLevel();
  working_ = GetWorkingLevel();
  states_.resize(max_ + 1);
  comments_.resize(max_ + 1);
  counts_.resize(max_ + 1);
  for (int level = 0; level <= max_; ++level) {
    states_[level] = GetLevelState(level);
    // A level without a comment keeps an empty optional, which stays distinct from a comment that
    // is an empty string; write_back() compares the two cases separately.
    if (const char* c = GetLevelComment(level)) comments_[level] = c;
    counts_[level] = GetLevelEntityNumber(level);
  }
  // The remembered level may come from a longer table: 20 remembered with max_ at 16 falls back to
  // 1.
  if (remembered().current_level < 1 || remembered().current_level > max_) remembered().current_level = 1;
  field_ = remembered().current_level;
  fill();
}

void LevelDialog::reset_remembered() {
  remembered().current_level = 1;
  remembered().used_only = false;
}

bool LevelDialog::used_only() const { return remembered().used_only; }
int LevelDialog::state(int level) const { return level >= 0 && level <= max_ ? states_[level] : 0; }
// The pointer leads into the dialog's own copy, so it must not outlive the dialog. Null means no
// comment or a level outside the table.
const std::string* LevelDialog::comment(int level) const {
  return level >= 0 && level <= max_ && comments_[level] ? &*comments_[level] : nullptr;
}

// Cells hold finished text, not a view of the data, so each change of a state, comment or the
// working level has to call this again for its row. The cell positions are the column numbers that
// click() and double_click() test.
void LevelDialog::set_row_cells(Row& row) const {
  char text[32];
  std::snprintf(text, sizeof text, " %5d", row.level);
  row.cells[0] = text;
  row.cells[1] = row.level == working_ ? "<P>" : "";
  row.cells[2] = states_[row.level] ? "X" : "";
  std::snprintf(text, sizeof text, "%-d", counts_[row.level]);
  row.cells[3] = text;
  row.cells[4] = comments_[row.level] ? plat::cp1251_to_utf8(*comments_[row.level]) : "";
}

// One row per level 1..N; with the used-only flag empty levels are left out
// unless working. The current level's row is selected.
void LevelDialog::fill() {
  rows_.clear();
  // Stays unset if the remembered level is filtered out. With level 5 remembered, empty and not
  // working, the used-only list has no selection; switching the filter off again selects 5, since
  // the remembered number was kept.
  selected_.reset();
  for (int level = 1; level <= max_; ++level) {
    if (remembered().used_only && counts_[level] == 0 && level != working_) continue;
    Row row{level, {}};
    set_row_cells(row);
    rows_.push_back(row);
    if (level == remembered().current_level) selected_ = level;
  }
}

LevelDialog::Row* LevelDialog::row_of(int level) {
  for (Row& r : rows_)
    if (r.level == level) return &r;
  return nullptr;
}

// In the choice dialog a selection also fills field_, the number that OK returns.
void LevelDialog::select(int level) {
  if (!open_ || !row_of(level)) return;
  selected_ = level;
  if (kind_ == kChoice) field_ = level;
}

void LevelDialog::make_working() {
  if (!selected_) return beep();
  int old = working_;
  // Set before the rows are redrawn, because set_row_cells() compares each row with working_ to
  // place the mark.
  working_ = *selected_;
  if (Row* r = row_of(old)) set_row_cells(*r);
  // A level that becomes working is switched on as well. It can still be switched off afterwards,
  // which is why OK checks it again.
  if (!states_[working_]) states_[working_] = 1;
  set_row_cells(*row_of(working_));
}

void LevelDialog::switch_selected() {
  if (!selected_) return beep();
  states_[*selected_] = !states_[*selected_];
  set_row_cells(*row_of(*selected_));
}

// The table keeps comments in the program's code page, as the model file
// holds them; the person sees and types UTF-8. A text with a character the
// code pages lack is refused, the old comment kept.
void LevelDialog::edit_comment() {
  if (!selected_) return beep();
  std::string typed = comments_[*selected_] ? plat::cp1251_to_utf8(*comments_[*selected_]) : "";
  if (person().edit_text) {
    char buffer[kCommentSize] = {};
    std::snprintf(buffer, sizeof buffer, "%s", typed.c_str());
    // Any answer but 1 leaves the old comment untouched.
    if (person().edit_text(kCommentTemplate, buffer, kCommentSize) != 1) return;
    // Ends the text inside the buffer even if the editor filled it to the last byte.
    buffer[kCommentSize - 1] = 0;
    typed = buffer;
  } else {
    std::optional<std::string> text = plat::ui::take_text("level comment");
    if (!text) return;
    typed = std::move(*text);
  }
  std::optional<std::string> comment = plat::typed_to_cp1251(typed);
  if (!comment) return error_message(kErrNotInCodePage);
  // Cut after the conversion, so the limit counts code-page bytes and not the longer UTF-8 form.
  if (comment->size() > static_cast<size_t>(kLevelCommentLength)) comment->resize(kLevelCommentLength);
  comments_[*selected_] = std::move(*comment);
  set_row_cells(*row_of(*selected_));
}

// how: 1 on, 0 off, -1 the other state; listed levels only.
void LevelDialog::switch_all(int how) {
  // Levels hidden by the used-only filter keep their states, as does level 0, which fill() never
  // lists.
  for (Row& r : rows_) {
    states_[r.level] = how < 0 ? !states_[r.level] : how;
    set_row_cells(r);
  }
}

void LevelDialog::toggle_used_only() {
  // Saved first because fill() drops the selection and restores it from the remembered level.
  if (selected_) remembered().current_level = *selected_;
  remembered().used_only = !remembered().used_only;
  fill();
}

// Remembers the selection on cancel as well as on OK. With the rows gone and open_ false, later
// clicks and presses return at once.
void LevelDialog::close(int result) {
  remembered().current_level = selected_ ? *selected_ : 1;
  rows_.clear();
  open_ = false;
  result_ = result;
}

void LevelDialog::click(int level, int column) {
  if (!open_ || !row_of(level)) return;
  // Selection comes first: make_working() and switch_selected() act on the selected level, not on
  // an argument.
  select(level);
  if (kind_ != kTable) return;
  if (column == 1) make_working();
  if (column == 2) switch_selected();
}

void LevelDialog::double_click(int level, int column) {
  if (!open_ || !row_of(level)) return;
  select(level);
  if (kind_ == kChoice) {
    // The level number itself is the result of the choice dialog, so 0 is free to mean cancelled.
    close(level);
    return;
  }
  if (column == 4) edit_comment();
}

void LevelDialog::press(int control) {
  if (!open_) return;
  if (control == kUsedOnly) return toggle_used_only();
  if (control == kCancel) return close(0);
  if (kind_ == kChoice) {
    // field_ starts as the remembered level, so OK gives a level even if no row was clicked.
    if (control == kOk) close(field_);
    return;
  }
  switch (control) {
    case kMakeWorking: return make_working();
    case kSwitch: return switch_selected();
    case kComment: return edit_comment();
    case kAllOn: return switch_all(1);
    case kAllOff: return switch_all(0);
    case kAllToggle: return switch_all(-1);
    case kOk:
      // The working level may have been switched off in the list. Answer 1 switches it on, 0
      // accepts it as off, and a negative one returns to the dialog with nothing changed.
      if (!states_[working_]) {
        int answer = -1;
        if (person().confirm) {
          answer = person().confirm(kWorkingOffTitle);
        } else {
          int button = MessageBoxA(nullptr, plat::get_message(kWorkingOffTitle).c_str(), "",
                                   MB_YESNOCANCEL | MB_ICONQUESTION);
          answer = button == IDYES ? 1 : button == IDNO ? 0 : -1;
        }
        if (answer < 0) return;  // the dialog stays open
        if (answer == 1) states_[working_] = 1;
      }
      // Only reports acceptance; the table itself changes in write_back().
      return close(1);
    default:
      return;
  }
}

void LevelDialog::answer_from_driver() {
  using plat::ui::FieldValue;
  const char* name = kind_ == kTable ? "LEVELS" : "LEVELGET";
  // Each answer fills its fields in order and then presses one button. A button that leaves the
  // dialog open leads to another answer.
  while (open_) {
    plat::ui::DialogAnswer a = plat::ui::take_dialog(name);
    for (const FieldValue& f : a.fields) {
      if (f.id == kUsedOnly && f.kind == FieldValue::Kind::Check) {
        // Toggles only on a difference. The toggle rebuilds the rows, so row indexes in later
        // fields of the same answer refer to the new list.
        if ((f.number != 0) != remembered().used_only) toggle_used_only();
        continue;
      }
      if (f.id != kList) plat::ui::fail_mismatch(std::string(name) + " has no control " + std::to_string(f.id) + " to fill");
      const int index = f.kind == FieldValue::Kind::CheckRow ? f.row : f.number;
      // The index is a position among the listed rows, not a level: unfiltered, index 4 is level
      // 5. An index out of range becomes -1, which matches no row.
      int level = index >= 0 && index < static_cast<int>(rows_.size()) ? rows_[index].level : -1;
      if (f.kind == FieldValue::Kind::SelectText || (f.kind == FieldValue::Kind::Activate && !f.text.empty()))
        level = std::atoi(f.text.c_str());
      if (!row_of(level)) plat::ui::fail_mismatch(std::string(name) + ": no such row in the level list");
      switch (f.kind) {
        case FieldValue::Kind::Select:
        case FieldValue::Kind::SelectText:
          select(level);
          break;
        case FieldValue::Kind::Activate:
          // Acts as a double click on the comment column: the table edits the comment, while the
          // choice dialog closes and the press() below then does nothing.
          double_click(level, 4);
          break;
        case FieldValue::Kind::CheckRow:
          select(level);
          // A click flips the state, so it is sent only when the wanted state differs from the
          // present one.
          if ((f.number != 0) != (states_[level] != 0)) click(level, 2);
          break;
        default:
          plat::ui::fail_mismatch(std::string(name) + ": the level list takes a row choice");
      }
    }
    press(a.button);
  }
}

void LevelDialog::write_back() const {
  SetWorkingLevel(working_);
  for (int level = 0; level <= max_; ++level) {
    SetLevelState(level, states_[level]);
    const char* now = GetLevelComment(level);
    // Equal comments are skipped, which spares a new allocation. A missing comment equals only a
    // missing one, not an empty string.
    const bool same = comments_[level] ? now && *comments_[level] == now : now == nullptr;
    if (!same && !SetLevelComment(level, comments_[level] ? comments_[level]->c_str() : nullptr))
      error_message(201);
  }
}

}  // namespace zor::model
