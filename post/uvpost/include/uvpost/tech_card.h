#pragma once
// The technology card of a machining program: a fixed-width text table
// beside the program file and an HTML page with a page of its sketch. The
// card switches of the settings choose the forms and the text card's
// columns. Both are written in Windows-1251.
#include <string>

#include "platform/win_types.h"
#include "uvpost/export.h"

namespace uvpost {

// The card files of a program file d/name.P<n>: d/name.T<n>,
// d/name_<n>_Card.html, d/name_<n>_Scetch.html and the source geometry
// d/name.dsw. false for a program path whose extension is no .P followed
// by a number other than 0 (its card would take the program's own name).
struct CardNames {
  int number = 0;
  std::string text, html, sketch, source;
};
UVPOST_API bool CardFileNames(const std::string& program_path, CardNames* names);

// 1 when written; 0 when its switch is off, the program path is no
// program file's or the file cannot be replaced. The NC program and the
// postprocessor are named in the header (empty: none).
UVPOST_API int WriteTextCard(const char* program_path, const char* nc_name, const char* post_name);
// The HTML card and its sketch page (a sketch page that cannot be written
// is left out).
UVPOST_API int WriteHtmlCard(const char* program_path, const char* nc_name, const char* post_name);
// The card paths of the composition's program: 1 when the text card exists;
// the HTML card's path always with 1.
UVPOST_API int TextCardPath(std::string* path);
UVPOST_API int HtmlCardPath(std::string* path);

// "TEHCARD": the card switches and texts. 0 cancelled, 1 confirmed, 2
// confirmed with the sketch of the drawing asked for.
UVPOST_API int TechCardOptionsDialog(HWND owner);

}  // namespace uvpost
