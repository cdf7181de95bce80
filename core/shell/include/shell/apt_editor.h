#pragma once
// The program editor: an APT or NC program shown as text in a window beside
// the graphic window while the graphic window draws its toolpath up to the
// caret's line. The editor's command runs in its command thread; its window
// and its find and replace dialogs are made and destroyed by the main
// window on message 1288 (0 create, 1 destroy, 2 find, 3 replace).
#include <string>
#include <vector>

#include "model/obj3d.h"
#include "platform/win_types.h"
#include "toolpath/apt_editor_text.h"

extern "C" {

// Asks for a program file (kind 0 APT, 1 NC) and edits it until the editor
// is closed: 0 when the choice was cancelled or the program not loaded,
// 1 after the editor closed.
int AptEditorOpen(int kind);
// The same for a given file.
int AptEditorLoad(int kind, const char* path);
// Gives a message to the editor's dialogs: 1 when one of them took it.
int AptEditorIsDialogMessage(MSG* message);

}  // extern "C"

namespace utils {
class TextBuffer;
}

namespace zor::shell {

// Control ids of the editor window and of its find and replace dialogs.
inline constexpr int kAptEditControl = 3163;
inline constexpr int kAptStatusControl = 3277;
inline constexpr int kFindTextControl = 1152;
inline constexpr int kReplaceTextControl = 1153;

// The editor's session in three steps, as AptEditorLoad runs them: the
// window made and the program loaded and shown (false when that failed:
// the window is gone again); the command loop; the window destroyed.
bool apt_editor_begin(int kind, const char* path);
void apt_editor_end();
// The editor's menu commands (40241..40257, 40309, 40311, recent programs
// 40321..40329, 40377, exports 40519, 40520, 40552, 40553; 40554..40559
// go to the main window); 1 done. Ignored while the command thread works.
int apt_editor_menu(int id);
// The open editor's windows and state (null while it is closed).
HWND apt_editor_window();
HWND apt_editor_find_window();
const zor::toolpath::FindRecord& apt_editor_find_record();
std::string apt_editor_status();
// Line-aware replacement of the text [begin, end) in the editor: the
// program lines of the touched text lines are recognised again, added or
// removed; 0 when the editor is not open.
int apt_editor_replace(long begin, long end, const std::string& text);
// The program as the editor holds it.
const zor::toolpath::AptProgram* apt_editor_program();
// The text, the line the drawing is interpreted up to (-1 none), the
// marker of the last move and the entities of the drawn runs.
const utils::TextBuffer& apt_editor_text();
int apt_editor_shown_line();
const Obj3D* apt_editor_marker();
std::vector<Obj3D*> apt_editor_drawn_entities();
// The command loop of an open editor (AptEditorLoad runs it between begin
// and end): until the editor is closed.
void apt_editor_command_loop();

}  // namespace zor::shell
