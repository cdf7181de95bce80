#pragma once
// The level dialogs: the level table ("LEVELS") and the level choice
// ("LEVELGET"). Both work on copies of the table's states and comments and
// list levels 1..N, one row per level, in five columns: the number, "<P>"
// on the working level, "X" on levels that are on, the entity count and the
// comment. The person's clicks and buttons arrive as the calls below.
#include <optional>
#include <string>
#include <vector>

namespace zor::model {

class LevelDialog {
 public:
  enum Kind { kTable, kChoice };
  // Controls of the two templates.
  static constexpr int kList = 3100;
  static constexpr int kMakeWorking = 3101;
  static constexpr int kSwitch = 3102;
  static constexpr int kComment = 3103;
  static constexpr int kUsedOnly = 3104;
  static constexpr int kAllOn = 3105;
  static constexpr int kAllOff = 3106;
  static constexpr int kAllToggle = 3107;
  static constexpr int kLevelField = 3175;
  static constexpr int kOk = 1;
  static constexpr int kCancel = 2;

  struct Row {
    int level;
    std::string cells[5];
  };

  // Copies of the level table (the current level and the used-only flag
  // are remembered between dialogs).
  explicit LevelDialog(Kind kind);

  Kind kind() const { return kind_; }
  // Five column titles from message 400 (separated by carriage returns).
  const std::vector<Row>& rows() const { return rows_; }
  // The level of the selected row (none when no row is selected).
  std::optional<int> selected() const { return selected_; }
  bool used_only() const;
  int working() const { return working_; }
  int state(int level) const;
  const std::string* comment(int level) const;
  // The choice dialog's edit field: the current level.
  int field() const { return field_; }
  // Open: false once the dialog has closed; result is what it closed with.
  bool open() const { return open_; }
  int result() const { return result_; }

  // The person's actions.
  void select(int level);
  void click(int level, int column);
  void double_click(int level, int column);
  void press(int control);

  // The person's actions from the UI driver, answer after answer until the
  // dialog closes (an unanswered dialog throws the driver's error). In an
  // answer for "LEVELS" or "LEVELGET": list 3100 Select (row index, or the
  // level number as text) selects a row, Activate double-clicks it (the
  // comment column in the table), CheckRow switches a row's level on (1) or
  // off (0); check box 3104 sets the used-only flag; then the button is
  // pressed (1 OK, 2 Cancel, 3101 to 3107 the table's buttons).
  void answer_from_driver();

  // Writes the working level, states and comments back into the table.
  void write_back() const;

  // The current level and the used-only flag back to their start values.
  static void reset_remembered();

 private:
  void fill();
  void set_row_cells(Row& row) const;
  Row* row_of(int level);
  void make_working();
  void switch_selected();
  void edit_comment();
  void switch_all(int how);
  void toggle_used_only();
  void close(int result);

  Kind kind_;
  int max_ = 0;
  int working_ = 1;
  std::vector<int> states_;
  std::vector<std::optional<std::string>> comments_;
  std::vector<int> counts_;
  std::vector<Row> rows_;
  std::optional<int> selected_;
  int field_ = 0;
  bool open_ = true;
  int result_ = 0;
};

}  // namespace zor::model
