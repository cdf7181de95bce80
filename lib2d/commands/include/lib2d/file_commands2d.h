#pragma once
// The file commands of the detail: new, open, insert, save, save as, save
// of picked objects, the imports into the current detail, and the two
// exports with which the core asks to save a changed detail and opens a
// file of its recent-file menu. 1 done, 0 or less cancelled or failed.
// The detail path (DetailPath2D) names the current .det file; a detail
// whose name part is "unknown" is untitled.

extern "C" {
int FileNew2D();
int FileOpen2D();
int FileInsert2D();
int FileSave2D();
int FileSaveAs2D();
int FileSavePicked2D();
// The outline, MIL and DXF imports: the file chosen in the open dialog
// (starting from the kind's remembered path) is read into the current
// detail by the importer of its format.
int ImportEps2D();
int ImportMil2D();
int ImportDxf2D();
// The IGES import: the translator, asked through its options dialog,
// writes the IGES file as a drawing that is added to the current detail.
int ImportIges2D();
// The translator's progress handler: 0 opens the progress bar with the
// message value, 1 shows the fraction value (1 after Cancel), 2 closes it.
int IgesProgress2D(int kind, double value);
// The picked objects of each round as path text on the clipboard, until
// the picking ends; 1 when something was copied.
int CopyPickedToClipboard2D();
// 1 go on (the detail was saved or may be dropped; it is freed), 0 cancelled.
int ConfirmSave2D();
// 1 opened, 0 not (error 110 naming a file that is gone).
int LoadLastFile2D(const char* path);
}

// Registers the file commands and the two exports in the entry table.
void Zor2DRegisterFileCommands();
// Forgets the remembered import paths (tests).
void reset_file_commands2d();
