/*
 * Answers the Win32 open, save and folder dialogs, either with a person's choice on screen or with
 * an answer taken from plat::ui. Both sources lead into the same checks on existence and buffer
 * size before anything is copied to the caller. A missing answer returns FALSE and leaves the
 * caller's structure untouched, as a cancelled dialog would.
 */
#include "platform/file_dialog.h"

#include <filesystem>
#include <string>

#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/ui_driver.h"
#include "screen_dialogs.h"

namespace {

BOOL run(OPENFILENAMEA* ofn, bool save) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  const std::string title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Сохранить как" : "Открыть");
  auto answer = plat::ui::person_answers() ? plat::screen::person_file_dialog(*ofn, save, false) : plat::ui::take_file(title, save);
  if (!answer) return FALSE;
  std::string path = *answer;
  std::string name = std::filesystem::path(plat::to_posix_separators(path)).filename().string();
  // The extension is added to path and name alike, because the offsets below are computed from the
  // difference of their lengths.
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt && name.find('.') == std::string::npos) {
    path += std::string(".") + ofn->lpstrDefExt;
    name += std::string(".") + ofn->lpstrDefExt;
  }
  // Tested after the default extension is added, so the file looked for is the one returned.
  if ((ofn->Flags & OFN_FILEMUSTEXIST) && !std::filesystem::exists(plat::resolve_path(path)))
    plat::ui::fail_mismatch("file dialog \"" + title + "\" needs an existing file; " + path + " does not exist");
  if (path.size() + 1 > ofn->nMaxFile)
    plat::ui::fail_mismatch("file dialog \"" + title + "\": the path " + path + " does not fit the caller's buffer");
  plat::copy_bounded(path, ofn->lpstrFile, static_cast<int>(ofn->nMaxFile));
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) plat::copy_bounded(name, ofn->lpstrFileTitle, static_cast<int>(ofn->nMaxFileTitle));
  // For C:\a\plan.txt the path has 13 characters and the name 8, so the name starts at 5 and the
  // extension at 5 + 4 + 1 = 10. Without a dot the extension offset points at the terminator.
  ofn->nFileOffset = static_cast<WORD>(path.size() - name.size());
  size_t dot = name.rfind('.');
  ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? path.size() : ofn->nFileOffset + dot + 1);
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return run(ofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return run(ofn, true); }

BOOL BrowseForFolderA(HWND owner, const char* title, const char* initial, char* folder, DWORD size) {
  if (!folder || size == 0) return FALSE;
  const std::string shown = title ? title : "";
  // This structure only carries the owner, title and start folder to the on-screen dialog.
  OPENFILENAMEA ofn{};
  ofn.hwndOwner = owner;
  ofn.lpstrTitle = title;
  ofn.lpstrInitialDir = initial;
  auto answer = plat::ui::person_answers() ? plat::screen::person_file_dialog(ofn, false, true) : plat::ui::take_file(shown, false);
  if (!answer) return FALSE;
  if (!std::filesystem::is_directory(plat::resolve_path(*answer)))
    plat::ui::fail_mismatch("folder browser \"" + shown + "\" needs an existing folder; " + *answer + " is none");
  if (answer->size() + 1 > size)
    plat::ui::fail_mismatch("folder browser \"" + shown + "\": the folder " + *answer + " does not fit the caller's buffer");
  plat::copy_bounded(*answer, folder, static_cast<int>(size));
  return TRUE;
}
