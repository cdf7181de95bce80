#pragma once
#include "utils/export.h"
// The small plain-text editor: one text with its file, the file commands
// (New, Open, Save, Save as, Exit) with their questions and messages, and
// the forward, case-sensitive search and replace. The window layer shows it
// as the dialog "Editor" (edit control 200) and feeds it the user's edits
// and commands; message boxes go through the library's message-box hook,
// the open and save dialogs through choose_file.
#include <functional>
#include <optional>
#include <string>

#include "utils/ui_hooks.h"

namespace utils {

class UTILS_API TextEditor {
 public:
  static constexpr int kEditControlId = 200;
  static constexpr size_t kTextLimit = 32000;
  enum Command { New = 10, Open = 11, Save = 12, SaveAs = 13, Exit = 15, Find = 30, FindNext = 31, Replace = 32, Help = 50 };

  // The file dialog: save = false to open, true to save as. The chosen
  // path, or nullopt when cancelled. Unset: every request fails fast.
  using ChooseFile = std::function<std::optional<std::string>(bool save)>;

  explicit TextEditor(WindowRef owner = nullptr, ChooseFile choose = {});

  // Opening on a path (empty: an untitled text). A path that does not exist
  // gives an empty text of that name (the file is made by the first save,
  // not by opening); a file that cannot be read shows "File %s cannot be
  // read!". A file not read whole (unreadable, or longer than the limit) is
  // never overwritten by Save: it keeps what the editor could not show.
  // Returns 1.
  int open(const std::string& path);

  // The commands. Each returns false when the user cancelled it; exit()
  // returns true when the editor is to close.
  bool cmd_new();
  bool cmd_open();
  bool cmd_save();
  bool cmd_save_as();
  bool exit();
  void help();

  // The user's edits; the text is marked changed.
  void set_text(std::string text);
  void select(size_t begin, size_t end);

  // Searches forward from the end of the selection, comparing exactly; a
  // match is selected and true returned, otherwise "Text not found!".
  bool find_next(const std::string& what);
  // Replaces the next match (from the end of the selection) by with.
  bool replace(const std::string& what, const std::string& with);
  // Replaces every match from the selection to the end of the text; the
  // number replaced ("Text not found!" when none).
  int replace_all(const std::string& what, const std::string& with);

  const std::string& text() const { return text_; }
  const std::string& path() const { return path_; }
  const std::string& title() const { return title_; }
  bool changed() const { return changed_; }
  // The file was not read whole: Save refuses to write over it.
  bool incomplete() const { return incomplete_; }
  size_t selection_begin() const { return sel_begin_; }
  size_t selection_end() const { return sel_end_; }
  // "Editor - <title>" or "Editor - (untitled)".
  std::string caption() const;

 private:
  // The save question; false when the user cancelled or the text could
  // not be saved.
  bool ask_to_save();
  bool load(const std::string& path);
  bool write_to(const std::string& path);
  void message(const char* format, unsigned flags);
  void clear_file();

  WindowRef owner_;
  ChooseFile choose_;
  std::string text_;
  std::string path_;
  std::string title_;
  bool changed_ = false;
  bool incomplete_ = false;
  size_t sel_begin_ = 0;
  size_t sel_end_ = 0;
};

}  // namespace utils
