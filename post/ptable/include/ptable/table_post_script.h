#pragma once
// Table postprocessor scripts: the writer that generates a postprocessor
// script (".pss", Windows-1251, CR LF) from the settings record, the reader
// that takes a generated script back into the record, and the check that
// keeps hand-written scripts from being overwritten.
//
// Scripts lie in the POST folder beside the program folder; the shared
// file "defdim" and the templates in its LIB folder. The script file is
// replaced only after the whole new text is written, so a failed save
// leaves the user's script as it was.
#include <string>
#include <string_view>

#include "ptable/table_post_settings.h"
#include "ptable/export.h"

namespace ptable {

// "<program parent folder>/POST/" (with the final separator).
std::string post_folder();
// The script of that name in the POST folder, a template or the shared file
// of its LIB folder ("<name>.pss").
std::string script_path(const std::string& name);
std::string library_path(const std::string& name);

// Result of IsTablePostScript.
enum ScriptKind { kNotOpened = -1, kOtherScript = 0, kTablePostScript = 1 };
ScriptKind classify_script(std::string_view text);

// The script text for the settings, in Windows-1251 with CR LF line ends.
// shared and templ are the bytes of the shared file and the template (null
// when not opened: the shared file's text is then left out, and the
// template's whenever either is missing).
PTABLE_API std::string generate_script(const TablePostSettings& s, const std::string* shared, const std::string* templ);

// A real as the script and the pages write it: C's "%lg" when that reads
// back as the same value, else with the digits it needs.
std::string script_real(double v);

// Takes a script's text (Windows-1251, CR LF or LF) into s; values the
// script does not mention keep theirs.
PTABLE_API void read_script_text(std::string_view text, TablePostSettings& s);

// The first text of s that the script cannot hold (a double quote in a
// quoted value, '<', '>' or '"' in the cycle library name), or empty.
PTABLE_API std::string unwritable_text(const TablePostSettings& s);

}  // namespace ptable

extern "C" {

// 1 when the file is a table postprocessor, 0 when it exists but is not
// one, -1 when it cannot be opened.
PTABLE_API int IsTablePostScript(const char* path);
// Writes the script of the POST folder from the settings: 1 written, 0
// refused (error 1607 for a script that is not a table postprocessor,
// 1608 for a text the script cannot hold) or not written.
PTABLE_API int TablePostWriter(const char* script_name, const char* template_name);
// Reads the named script of the POST folder into the settings: 1 read, 0
// refused (error 1607) or not opened (no message).
PTABLE_API int TablePostReader(const char* script_name);

}
