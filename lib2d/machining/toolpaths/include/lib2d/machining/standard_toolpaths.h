#pragma once
// Standard toolpaths: a toolpath stored in a record library under the
// string of a drawing text (at most 19 characters), its coordinates
// relative to the text's position; placed again at picked texts of that
// string, turned by the text's angle and mirrored with a mirrored text.
// No command reaches them: they work once a library path is set.
#include <string>

namespace zor2d {

// The record library of the standard toolpaths; empty (no library) until
// a caller sets it.
std::string& StandardToolpathLibraryPath();

}  // namespace zor2d

extern "C" {
// Stores chosen toolpaths (their path into the 260-byte buffer), each at a
// picked text, until no toolpath is chosen; 0. Error 523 without library.
int StoreStandardToolpaths(char* name);
// Places the stored toolpaths at the texts picked, list after list, into
// "path.tmp" (not confirmed here); 1 when it was created and written, 0
// otherwise. Error 523 without library, 120 for a text whose string names
// no stored toolpath (nothing placed there).
int PlaceStandardToolpaths();
}
