#pragma once
// The common file dialogs with their filters taken from numbered messages
// (each a description and a pattern separated by a carriage return; 750
// all files), and the main window's caption. Each dialog returns nonzero
// when the user confirmed a file, which is then in the 260-byte buffer.
#include <string>
#include <vector>

#include "base/export.h"
#include "platform/win_types.h"

extern "C" {

ZOR3D_API int ZorFileOpenDlg(char* file, char* title, int must_exist, int filters, ...);
ZOR3D_API int ZorFileOpenDlg_pw(HWND owner, char* file, char* title, int must_exist, int filters, int filter1, int filter2);
ZOR3D_API int ZorFileSaveDlg(char* file, char* title, int filters, ...);
ZOR3D_API int ZorFileSaveDlg_pw(HWND owner, char* file, char* title, int filters, int filter1, int filter2);
ZOR3D_API int FileOpenDlg_DET(char* file, char* title, int must_exist);
int FileOpenDlg_TXT(char* file);
ZOR3D_API int FileOpenDlg_ZSL3D(char* file, const char* pattern);
ZOR3D_API int FileSaveDlg_ZSL3D(char* file, const char* pattern);
int ModelOpenDialog(char* file, char* title, int must_exist);
int ModelSaveAsDialog(char* file, char* title);
int IgesOpenDialog(HWND owner, char* file, char* title);

// The main window's caption: message 243 with the path ("(UNTITLED)" when
// empty) and the text.
ZOR3D_API void DoZorvaCaption(const char* path, const char* text);

}  // extern "C"

namespace zor::shell {

// The common dialog's filter list from filter texts: every carriage return
// (and one more at the end of each text and of the list) becomes a zero byte.
std::string file_filter(const std::vector<std::string>& texts);
int file_dialog(HWND owner, char* file, char* title, bool save, bool must_exist, const std::vector<std::string>& filters);

}  // namespace zor::shell
