#pragma once
// Composing a machining program in the MAKEPROG dialog, turning it into APT
// through the APT generator, and postprocessing it; converting a single
// toolpath into APT; the current postprocessor.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "uvpost/export.h"

namespace uvpost {

// The composition's state for the process.
struct Composition {
  std::string program_path;                // the program file (detail path, extension pNN)
  std::string program_name = "(UNTITLED)";  // shown in the caption
  int code = 0;                            // what the dialog asks the loop to do
  int selected_row = 0;
  HWND dialog = nullptr;
  int x = -1, y = 0;  // the dialog's place (x -1: not yet placed)
  // The rotation or origin just added, whose point the loop picks next
  // (-1 none), and the operation whose toolpath the loop shows.
  int command_operation = -1;
  int shown_operation = -1;
};
UVPOST_API Composition& composition();

// The first of the detail's program numbers 1..99 whose file (extension
// prefix + "%02d") does not exist, with its path; -1 after error 605.
UVPOST_API int NextFreeProgramNumber(const std::string& detail, const char* prefix, std::string* path);
// The user's choice among the detail's saved programs: its number, 1 when
// there is none (message 558), -1 when cancelled.
int ChooseProgramNumber(const std::string& detail, int current);
// The program path of number n of the detail.
UVPOST_API std::string ProgramPath(const std::string& detail, int n);

// The current postprocessor's name (read from the registry on first need).
UVPOST_API std::string& current_post();
// Stores the current name in the registry ("\MakeProg" "CurrentPost").
void store_current_post();
// The script of a postprocessor: the folder POST beside the program folder,
// the name, the extension "PSS". 1 when the script exists.
UVPOST_API int PostScriptPath(std::string* path, const std::string& name);
// The postprocessor scripts (extension "PSS") of the POST folder, by name.
std::vector<std::filesystem::path> ListPostScripts();
// The list of scripts; 1 with name set to the choice.
UVPOST_API int ChoosePostprocessor(HWND owner, std::string* name);

// The NC file suggested for an APT file: the extension's first character
// becomes "m" (d.A05 gives d.m05).
UVPOST_API std::string SuggestedNcPath(const std::string& apt);

// Writes the program and settings files, has the APT generator write the
// APT file and, for milling, rewrites it as the options say. 1 when the
// APT file was made; 0 for an empty list or a failure (reported).
UVPOST_API int MakeAptForProgram(HWND owner);
// The APT program, then the NC program through the current postprocessor.
UVPOST_API void MakeAptAndPostprocess(HWND owner);

}  // namespace uvpost

extern "C" {

// mode 0: a new program; 1: a saved program. 0 when the composition could
// not start, else 1.
UVPOST_API int MakeProgAPT(int mode);
// One toolpath file into an APT file. apt (size bytes) names the APT file
// wanted; an empty one is filled with the toolpath's folder and name and
// the extension "A" and the toolpath number ("part.7" gives "part.A07").
// 1 when a fresh APT file was made; 0 otherwise, the caller's APT file
// then being as it was.
UVPOST_API int MakeProgAPT_by_toolpath(const char* toolpath, char* apt, size_t size);
// The path of the current postprocessor's script (valid until the next call).
UVPOST_API const char* GetCurrentPost();

}  // extern "C"
