#include "toolpath/stock_block.h"

#include <cstdio>

namespace {

StockBlock g_block;
StockBox g_box;
double g_allowance = 0.0;

constexpr int kLineSize = 512;

}  // namespace

extern "C" {

void SetStockBlock(StockBlock block) {
  g_block = block;
  g_allowance = block.allowance;
}

void GetStockBlock(StockBlock* block) { *block = g_block; }

double GetCurrentAllowance() { return g_allowance; }
void SetCurrentAllowance(double allowance) { g_allowance = allowance; }

void SetStoredStockBox(const StockBox* box) { g_box = *box; }
void GetStoredStockBox(StockBox* box) { *box = g_box; }

void ResetStockBlock() {
  g_block = StockBlock{};
  g_box = StockBox{};
  g_allowance = 0.0;
}

int WriteStockBlockLine(std::FILE* file) {
  const StockBlock& b = g_block;
  return std::fprintf(file, "%14.5e%14.5e%14.5e%14.5e%14.5e%14.5e\n%2d%2d%2d%2d%2d%2d%2d%2d\n", b.step, b.accuracy,
                      b.hatch_angle, b.allowance, b.fifth_value, b.polygon_accuracy, b.block_type, b.eleventh_word,
                      b.hatch_type, b.jump_height_rule, b.between_boundaries_move, b.rotation_type, b.link_type,
                      b.jump_path) >= 0
             ? 1
             : 0;
}

int ReadStockBlockLine(std::FILE* file) {
  char doubles[kLineSize], ints[kLineSize];
  if (std::fgets(doubles, sizeof doubles, file) == nullptr || std::fgets(ints, sizeof ints, file) == nullptr)
    return 0;
  StockBlock b;
  if (std::sscanf(doubles, "%lg %lg %lg %lg %lg %lg", &b.step, &b.accuracy, &b.hatch_angle, &b.allowance,
                  &b.fifth_value, &b.polygon_accuracy) != 6 ||
      std::sscanf(ints, "%d %d %d %d %d %d %d %d", &b.block_type, &b.eleventh_word, &b.hatch_type,
                  &b.jump_height_rule, &b.between_boundaries_move, &b.rotation_type, &b.link_type,
                  &b.jump_path) != 8)
    return 0;
  SetStockBlock(b);
  return 1;
}

int WriteStockBoxLine(std::FILE* file) {
  const StockBox& x = g_box;
  return std::fprintf(file, "%2d %14.5e %14.5e %14.5e %14.5e %14.5e %14.5e\n", x.auto_size, x.min[0], x.min[1],
                      x.min[2], x.max[0], x.max[1], x.max[2]) >= 0
             ? 1
             : 0;
}

int ReadStockBoxLine(std::FILE* file) {
  char line[kLineSize];
  if (std::fgets(line, sizeof line, file) == nullptr) return 0;
  StockBox x;
  if (std::sscanf(line, "%d %lg %lg %lg %lg %lg %lg", &x.auto_size, &x.min[0], &x.min[1], &x.min[2], &x.max[0],
                  &x.max[1], &x.max[2]) != 7)
    return 0;
  g_box = x;
  return 1;
}

}  // extern "C"
