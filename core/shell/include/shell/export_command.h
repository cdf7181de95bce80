#pragma once
// Exporting picked entities of the 3D model: the user picks a group, confirms
// the file name, and the format's writer writes the file (through a
// temporary that takes the file's name only when the whole file was
// written).

extern "C" {

// The export kinds of the File menu; a kind without a writer gives error
// 720. The default name is the one the file dialog offers. 1 when a file
// was written, 0 otherwise.
int ExportEntities(int kind, const char* default_name);
// The picked surfaces and shells triangulated and written as ASCII STL;
// the file name chosen is offered again by the next STL export. 1 when
// the file was written.
int ExportStl(const char* default_name);
// The picked entities drawn in the current view as a metafile sketch; the
// file name chosen is offered again by the next sketch export. 1 when the
// metafile was completed.
int ExportSketchWmf(const char* default_name);
// The same into the given file, without a file dialog.
int Scetch3D_WMF(const char* path);

}  // extern "C"
