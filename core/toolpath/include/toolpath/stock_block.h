#pragma once
// The 3D milling settings kept with the model, and the stored stock box.
#include <cstdio>

extern "C" {

struct StockBlock {
  double step = 1.0;            // Step
  double accuracy = 0.5;        // Accur
  double hatch_angle = 90.0;    // TrixAngle
  double allowance = 0.0;       // Drad
  double fifth_value = 0.5;
  int block_type = 0;           // BlockType: 0 box, 1 outlines, 2 picked object
  int eleventh_word = 0;        // 1 once the 3D contour strategy stored the record
  int hatch_type = 1;           // TrixType
  int jump_height_rule = 0;     // ClrJmpMin
  int between_boundaries_move = 0;  // BBMove
  int rotation_type = 0;        // RotType
  int link_type = 0;            // JumpType
  int jump_path = 0;            // JumpPath
  double polygon_accuracy = 1.0;  // PolygAccur
};

struct StockBox {
  double min[3] = {0.0, 0.0, 0.0};
  double max[3] = {0.0, 0.0, 0.0};
  int auto_size = 1;            // BLK_AutoSize
};

// Stores the record; the current allowance becomes its allowance.
void SetStockBlock(StockBlock block);
void GetStockBlock(StockBlock* block);
// The allowance the toolpath writer puts in record 1006.
double GetCurrentAllowance();
void SetCurrentAllowance(double allowance);

void SetStoredStockBox(const StockBox* box);
void GetStoredStockBox(StockBox* box);
// A new model: the record and the box at their initial values.
void ResetStockBlock();

// The model file's lines: the six doubles "%14.5e" each, then the eight
// ints "%2d" each; and the box line "%2d" and six "%14.5e" (flag, minimum,
// maximum). Writers: 1 written, 0 failed. Readers: 1 read, 0 when the line
// is missing or short (nothing is changed then).
int WriteStockBlockLine(std::FILE* file);
int ReadStockBlockLine(std::FILE* file);
int WriteStockBoxLine(std::FILE* file);
int ReadStockBoxLine(std::FILE* file);

}  // extern "C"
