/*
 * Shows the Windows open and save dialogs for the shell and sets the main window's caption. The
 * entry points turn message numbers or a bare pattern into filter texts, file_filter packs them
 * into one block, and file_dialog runs the dialog with it. The caller's file buffer goes in as the
 * starting name and comes back as the chosen path. The dialog functions return 1 for a choice and
 * 0 for a cancel or a failure.
 */
#include "shell/file_dialogs.h"

#include <cstdarg>
#include <cstdio>

#include "platform/file_dialog.h"
#include "shell/dialog_framework.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace zor::shell {
namespace {

constexpr int kAllFiles = 750;
constexpr int kModels = 752;
constexpr int kIges = 754;
constexpr int kTexts = 756;
constexpr int kDetails = 757;
constexpr int kCaption = 243;
constexpr size_t kFilterLimit = 1024;
constexpr int kTitleSize = 512;

// n must match the count of int arguments passed, since va_arg cannot tell where they end. The
// caller starts and ends args.
std::vector<std::string> filter_texts(int n, va_list args) {
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.emplace_back(get_message(va_arg(args, int)));
  return texts;
}

std::vector<std::string> two_filters(int n, int a, int b) {
  std::vector<std::string> texts;
  if (n > 0) texts.emplace_back(get_message(a));
  if (n > 1) texts.emplace_back(get_message(b));
  return texts;
}

}  // namespace

// Each text holds a label and its pattern split by '\r', which stands in for the NUL that a C
// string cannot carry. One text of A, '\r', *.a becomes A, NUL, *.a, NUL, NUL; the extra NUL ends
// the list.
std::string file_filter(const std::vector<std::string>& texts) {
  std::string all;
  for (const auto& t : texts) all += t + '\r';
  all += '\r';
  if (all.size() > kFilterLimit - 1) all.resize(kFilterLimit - 1);
  for (char& c : all)
    if (c == '\r') c = '\0';
  return all;
}

// On entry file must be a terminated string in a buffer of kPathSize characters, and a title that
// is not null needs room for kTitleSize. must_exist has no effect on a save.
int file_dialog(HWND owner, char* file, char* title, bool save, bool must_exist, const std::vector<std::string>& filters) {
  if (!file) return 0;
  // Kept in a local because ofn only points to its characters, which must live until the dialog
  // returns.
  const std::string filter = file_filter(filters);
  char local_title[kTitleSize] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = kPathSize;
  ofn.lpstrFileTitle = title ? title : local_title;
  ofn.nMaxFileTitle = kTitleSize;
  ofn.lpstrDefExt = "";
  // Saving asks before it replaces a file. Opening without must_exist offers to create a missing
  // file, so the returned path may name no file yet.
  if (save)
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  else
    ofn.Flags = (must_exist ? OFN_FILEMUSTEXIST : OFN_CREATEPROMPT) | OFN_HIDEREADONLY;
  // Clicks on the main window must not answer a dialog beneath the file dialog.
  const int answers = SetMouseAnswersDialogs(0);
  const BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  SetMouseAnswersDialogs(answers);
  return ok ? 1 : 0;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int ZorFileOpenDlg(char* file, char* title, int must_exist, int filters, ...) {
  va_list args;
  va_start(args, filters);
  auto texts = filter_texts(filters, args);
  va_end(args);
  return file_dialog(GethWndGW(), file, title, false, must_exist != 0, texts);
}

// Takes the owner window and at most two filters: a count above 2 still gives two.
int ZorFileOpenDlg_pw(HWND owner, char* file, char* title, int must_exist, int filters, int filter1, int filter2) {
  return file_dialog(owner, file, title, false, must_exist != 0, two_filters(filters, filter1, filter2));
}

int ZorFileSaveDlg(char* file, char* title, int filters, ...) {
  va_list args;
  va_start(args, filters);
  auto texts = filter_texts(filters, args);
  va_end(args);
  return file_dialog(GethWndGW(), file, title, true, false, texts);
}

int ZorFileSaveDlg_pw(HWND owner, char* file, char* title, int filters, int filter1, int filter2) {
  return file_dialog(owner, file, title, true, false, two_filters(filters, filter1, filter2));
}

int FileOpenDlg_DET(char* file, char* title, int must_exist) {
  return ZorFileOpenDlg(file, title, must_exist, 2, kDetails, kAllFiles);
}

int FileOpenDlg_TXT(char* file) {
  return file_dialog(GethWnd(), file, nullptr, false, true, {get_message(kTexts), get_message(kAllFiles)});
}

// The pattern serves as its own label, so *.x is both shown and matched.
int FileOpenDlg_ZSL3D(char* file, const char* pattern) {
  std::string p = pattern ? pattern : "";
  return file_dialog(GethWndGW(), file, nullptr, false, false, {p + '\r' + p, get_message(kAllFiles)});
}

int FileSaveDlg_ZSL3D(char* file, const char* pattern) {
  std::string p = pattern ? pattern : "";
  return file_dialog(GethWndGW(), file, nullptr, true, false, {p + '\r' + p, get_message(kAllFiles)});
}

int ModelOpenDialog(char* file, char* title, int must_exist) {
  return ZorFileOpenDlg(file, title, must_exist, 2, kModels, kAllFiles);
}

int ModelSaveAsDialog(char* file, char* title) { return ZorFileSaveDlg(file, title, 2, kModels, kAllFiles); }

int IgesOpenDialog(HWND owner, char* file, char* title) {
  return ZorFileOpenDlg_pw(owner, file, title, 1, 2, kIges, kAllFiles);
}

void DoZorvaCaption(const char* path, const char* text) {
  char caption[kMessageSize];
  // The message is the format, so it must take two strings, path first. A caption that is too long
  // is cut to fit.
  std::snprintf(caption, sizeof caption, get_message(kCaption), path && *path ? path : "(UNTITLED)", text ? text : "");
  if (HWND main = GethWnd()) SetWindowTextA(main, caption);
}

}  // extern "C"
