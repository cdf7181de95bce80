#pragma once
// The common file dialogs, answered by the UI driver with a path (or a
// cancel). A path the dialog could not have given (a missing file where
// the file must exist, a buffer too small) is a plat::ui::AnswerMismatch.
#include "platform/window.h"

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  const char* lpstrFilter;  // pairs of description and pattern, each ended by a zero byte
  char* lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  char* lpstrFile;  // in: initial name; out: the chosen path
  DWORD nMaxFile;
  char* lpstrFileTitle;  // out: the name without folder (may be null)
  DWORD nMaxFileTitle;
  const char* lpstrInitialDir;
  const char* lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  const char* lpstrDefExt;
  LPARAM lCustData;
  void* lpfnHook;
  const char* lpTemplateName;
};

// TRUE with the path in lpstrFile; FALSE when the answer cancels.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
inline BOOL GetOpenFileName(OPENFILENAMEA* ofn) { return GetOpenFileNameA(ofn); }
inline BOOL GetSaveFileName(OPENFILENAMEA* ofn) { return GetSaveFileNameA(ofn); }

// The system's folder browser, titled, starting at initial; the UI driver
// answers with a folder (a path that is no folder is a mismatch) or a
// cancel. TRUE with the folder in folder (size bytes).
BOOL BrowseForFolderA(HWND owner, const char* title, const char* initial, char* folder, DWORD size);
