#pragma once
// The native model file: a title line, the header block (view, display and
// colour settings), the level table, the parameter store, the machining and
// stock parameters, then one ":ENTITY" record per entity with the records
// of surface curves, shell surfaces and plane details nested inside. Files
// without the header block (the old form) are read by the same loader.
#include <cstdio>
#include <string>
#include <vector>

#include "base/export.h"
#include "model/obj3d.h"

struct EntListNode;

extern "C" {

// Mode 0 opens a model (the header replaces settings, levels and parameter
// store); mode 1 merges the file's entities and levels into the open model.
// 1 when the file was read, 0 when it could not be opened or was no model.
ZOR3D_API int LoadModel3D(const char* path, int mode);
// Writes the whole model through a temporary file that replaces path only
// after a complete, checked write: 1 done, 0 failed (path untouched).
ZOR3D_API int SaveModel3D(const char* path);
// Header sections and then each listed entity into an open file (closing is
// the caller's). 1 done; 0 on a write error or when an entity could not be
// copied for writing.
int WriteEntityList(FILE* file, EntListNode* list);

// On the file that the operations above hold open.
int WriteModel3D();
int ReadModel3D();
int WriteEntity(Obj3D* entity);
Obj3D* ReadEntity();
// Reads the next line and converts one field per format letter ('d' real,
// 'i'/'l' integer, 's' rest of the line): the number converted, 0 for an
// empty line, -1 at the end of the file.
int ReadFields(const char* format, ...);

}  // extern "C"

namespace zor::model {

// The document's header values that the views, the machining dialogs and
// the stock block read and the model file keeps.
struct ModelHeader {
  int view = 0;                     // 0 XY, 1 XZ, 2 YZ, 3 arbitrary
  double windows[4][4] = {};        // x1, x2, y1, y2 of each view
  double scale = 1.0;
  int base_plane = 0;               // 0..3
  double tool[4] = {};              // D, R, allowance, L
  int modes[4] = {};                // 5D, 4D, feed between passes, kept word
  double strategy[7] = {};          // jump, slow-down, slope, 0, ext, rough, accuracy
  double iso[3][3] = {};            // rotation of the arbitrary view
  double stock_reals[6] = {};
  int stock_ints[8] = {};
  // The current allowance (what the toolpath writer puts in record 1006):
  // the stock block's allowance when the block was last stored or read.
  double allowance = 0;
  int stock_mode = 0;
  double stock_box[6] = {};
};
ModelHeader& model_header();
// The header of a new model.
void reset_model_header();

// The model title (its comment, in the program's code page).
const char* model_title();
void set_model_title(const char* title);

// Reading from memory for tests of the reader: the text is read as a model
// file would be. Returns LoadModel3D's result.
int load_model_text(const char* text, std::size_t size, int mode);

// Opening a model (LoadModel3D mode 0) that dropped records of its file
// (damaged or cut records, values that are not finite, curves too short to
// keep) marks the model as read with losses from that file: saving over
// that file must be asked for. Records of kinds the reader does not know
// are no loss: they are kept as they stood and written back after the
// entities.
bool model_read_with_losses();
const std::string& model_lossy_path();
const std::vector<std::string>& kept_model_records();
// A new model, or the lossy file replaced knowingly.
void forget_model_read_losses();
// Only the loss mark (the file now holds what the model holds).
void forget_model_losses_mark();

}  // namespace zor::model
