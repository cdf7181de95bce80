#include "utils/text_editor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "file_io.h"
#include "utils/file_utils.h"

namespace utils {
namespace {

constexpr const char* kCaption = "Editor";
constexpr unsigned kYesNoCancel = 0x3, kIconQuestion = 0x20, kIconExclamation = 0x30, kIconStop = 0x10;
constexpr int kYes = 6, kCancel = 2;

std::string file_title(const std::string& path) {
  std::string name, ext;
  SplitPath(path.c_str(), nullptr, nullptr, &name, &ext);
  return name + ext;
}

}  // namespace

TextEditor::TextEditor(WindowRef owner, ChooseFile choose) : owner_(owner), choose_(std::move(choose)) {}

std::string TextEditor::caption() const {
  return std::string(kCaption) + " - " + (title_.empty() ? "(untitled)" : title_);
}

void TextEditor::message(const char* format, unsigned flags) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, format, title_.empty() ? "(untitled)" : title_.c_str());
  ask_message_box(owner_, buf, kCaption, flags);
}

void TextEditor::clear_file() {
  path_.clear();
  title_.clear();
  incomplete_ = false;
}

bool TextEditor::load(const std::string& path) {
  std::string data;
  incomplete_ = false;
  if (!read_text_file(path.c_str(), data)) {
    // Whatever the text shows now is not the file: saving over it would lose it.
    incomplete_ = true;
    return false;
  }
  if (data.size() > kTextLimit) {
    // The editor holds at most its limit; the rest of the file must not be
    // lost by a save over it.
    data.resize(kTextLimit);
    incomplete_ = true;
    ask_message_box(owner_, "Edit control out of space.", kCaption, kIconStop);
  }
  text_.swap(data);
  sel_begin_ = sel_end_ = 0;
  return true;
}

bool TextEditor::write_to(const std::string& path) {
  if (incomplete_ && path == path_) {
    message("File %s was not read whole and is not overwritten", kIconExclamation);
    return false;
  }
  return write_text_file(path.c_str(), text_);
}

int TextEditor::open(const std::string& path) {
  text_.clear();
  clear_file();
  changed_ = false;
  sel_begin_ = sel_end_ = 0;
  if (!path.empty()) {
    path_ = path;
    title_ = file_title(path);
    // A file that does not exist yet is a new, empty text: it is made by
    // the first save, never by opening (opening must not leave files behind).
    std::error_code ec;
    if (!std::filesystem::exists(path, ec) && !ec) return 1;
    if (!load(path)) message("File %s cannot be read!", kIconExclamation);
  }
  return 1;
}

bool TextEditor::ask_to_save() {
  if (!changed_) return true;
  char buf[1024];
  std::snprintf(buf, sizeof buf, "Save current changes in %s?", title_.empty() ? "(untitled)" : title_.c_str());
  const int answer = ask_message_box(owner_, buf, kCaption, kYesNoCancel | kIconQuestion);
  if (answer == kCancel) return false;
  if (answer != kYes) return true;
  // Yes must not lose the text: an untitled text is saved under a name
  // the user chooses, and a save that fails (or is cancelled) keeps the
  // editor as it is.
  if (path_.empty()) cmd_save_as();
  else cmd_save();
  return !changed_;
}

bool TextEditor::cmd_new() {
  if (!ask_to_save()) return false;
  text_.clear();
  clear_file();
  changed_ = false;
  sel_begin_ = sel_end_ = 0;
  return true;
}

bool TextEditor::cmd_open() {
  if (!ask_to_save()) return false;
  if (!choose_) throw std::logic_error("utils: no file dialog answers the editor's Open");
  if (auto chosen = choose_(false)) {
    path_ = *chosen;
    title_ = file_title(*chosen);
    if (!load(*chosen)) {
      message("Could not read file %s!", kIconExclamation);
      clear_file();
    }
  }
  changed_ = false;
  return true;
}

bool TextEditor::cmd_save() {
  if (path_.empty()) return true;  // an untitled text needs Save as
  if (write_to(path_)) changed_ = false;
  else if (!incomplete_) message("Could not write file %s", kIconExclamation);
  return true;
}

bool TextEditor::cmd_save_as() {
  if (!choose_) throw std::logic_error("utils: no file dialog answers the editor's Save as");
  auto chosen = choose_(true);
  if (!chosen) return false;
  if (write_to(*chosen)) {
    // Written whole under the new name: that file is the text now.
    path_ = *chosen;
    title_ = file_title(*chosen);
    incomplete_ = false;
    changed_ = false;
  } else if (!(incomplete_ && *chosen == path_)) {
    path_ = *chosen;
    title_ = file_title(*chosen);
    message("Could not write file %s", kIconExclamation);
  }
  return true;
}

bool TextEditor::exit() { return ask_to_save(); }

void TextEditor::help() { ask_message_box(owner_, "Help not yet implemented!", kCaption, kIconExclamation); }

void TextEditor::set_text(std::string text) {
  if (text.size() > kTextLimit) {
    ask_message_box(owner_, "Edit control out of space.", kCaption, kIconStop);
    text.resize(kTextLimit);
  }
  text_ = std::move(text);
  changed_ = true;
  sel_begin_ = std::min(sel_begin_, text_.size());
  sel_end_ = std::min(sel_end_, text_.size());
}

void TextEditor::select(size_t begin, size_t end) {
  sel_begin_ = std::min(begin, text_.size());
  sel_end_ = std::min(std::max(begin, end), text_.size());
}

bool TextEditor::find_next(const std::string& what) {
  const size_t at = what.empty() ? std::string::npos : text_.find(what, sel_end_);
  if (at == std::string::npos) {
    ask_message_box(owner_, "Text not found!", kCaption, kIconExclamation);
    return false;
  }
  sel_begin_ = at;
  sel_end_ = at + what.size();
  return true;
}

bool TextEditor::replace(const std::string& what, const std::string& with) {
  if (!find_next(what)) return false;
  text_.replace(sel_begin_, what.size(), with);
  sel_end_ = sel_begin_ + with.size();
  changed_ = true;
  return true;
}

int TextEditor::replace_all(const std::string& what, const std::string& with) {
  if (!replace(what, with)) return 0;
  int n = 1;
  size_t at;
  while (!what.empty() && (at = text_.find(what, sel_end_)) != std::string::npos) {
    text_.replace(at, what.size(), with);
    sel_begin_ = at;
    sel_end_ = at + with.size();
    ++n;
  }
  return n;
}

}  // namespace utils
