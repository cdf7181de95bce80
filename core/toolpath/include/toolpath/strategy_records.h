#pragma once
// What the 3D strategy dialogs hand to the strategies besides the stock
// block: the values of the surface dialogs and of the Z-level dialog.
#include "toolpath/cutter_record.h"

extern "C" {

// The surface-UV and path-on-surface dialogs (the latter leaves the
// values marked SrfUV alone).
struct SurfaceDialogValues {
  double accuracy, allowance, slow_length, slope5d, angle4d;
  double jump[4];  // AxisJmpIn, NormJmpIn, AxisJmpOut, NormJmpOut
  int orientation_mode;  // 0 three axes, else ToolOrient + 1
  int rotary_mode;       // Mode4D + 1 with four axes, else 0
  double clearance;
  // SrfUV only.
  double scallop, jump_height, end_extension;
  int inter_pass_feed, pattern;
  double loop_shift;
};

// The Z-level dialog's run state.
struct ZLevelDialogValues {
  int rough_type;
  double strip;
  int entry_type, point_type, point_near, rot_type;
  double trix_angle;
  int trix_type, rad_cor;
  double close_eps;
  int block_type;
  double clearance;  // Zclr
  int clr_jump_min, invers_trix, mill_by_layers, cnt_path, cnt_then_trix, do_jump;
  double accuracy, allowance, cor_len;
  int io_norm;
  double io_norm_len;
  int io_arc;
  double io_arc_r, io_arc_a, slope_len;
};

}  // extern "C"
