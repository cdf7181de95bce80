#pragma once
// The drawing export of the 2D view: picked objects written as IGES (1),
// DXF (2), coordinate text (3), a metafile sketch (4), an HPGL plot (5) or
// PostScript (6). The objects are picked first (nothing picked ends it),
// the file is asked next with the format's extension, the metafile and the
// plot ask their line widths, orientation and colour mode, and the three
// picture formats are written over the picked objects' extents.
namespace zor2d {

// The writer's result (1 written), 0 when nothing was picked or a dialog
// was cancelled.
int ExportDrawing2D(int format);

// Registers the export entries (ExportDrawing2D, Form_eskiz2d,
// WritePickedToTextFile2D and the six writers under their names).
void Zor2DRegisterExportEntries();

}  // namespace zor2d

extern "C" {
// The sketch metafile of the detail for the APT front end: picked objects,
// the sketch values asked in their own kept block, the file named after
// the detail with the extension ".wmf". The written file's name, or null
// when nothing was picked, a dialog was cancelled or nothing was written.
const char* Form_eskiz2d();

// Picked objects to a coordinate text file named after the detail (no
// folder) in the save dialog: round after round of picking until a round
// picks nothing, each round's contours and elements added to the file.
// The save dialog's result when it was not confirmed; 0 when the file
// cannot be made; -1 when a round was cancelled (what was picked before is
// written); else 1 when the file was written.
int WritePickedToTextFile2D();
}
