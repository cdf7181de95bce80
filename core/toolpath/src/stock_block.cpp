/*
 * Lets C callers get, set, reset, write and read one set of stock settings. Nothing is cached: the
 * record is unpacked from the header or packed into it on each call, so a getter returns what the
 * last setter or a loaded model left there. The text readers parse into a local value and pass it
 * to the same setters only once the whole of it was found. The text functions return 1 for success
 * and 0 for failure.
 */
#include "toolpath/stock_block.h"

#include <cstdio>

#include "model/model_file.h"

namespace {

// The record, the box and the current allowance live in the model's
// header, so that the model file writes and reads what the strategies and
// the stock definition stored.

constexpr int kLineSize = 512;

// The braces fill StockBlock in member order, so r[5] comes last although it is the sixth real.
// The indices must match those in to_header, or a record would come back with its values
// exchanged.
StockBlock from_header() {
  const zor::model::ModelHeader& h = zor::model::model_header();
  const double* r = h.stock_reals;
  const int* k = h.stock_ints;
  return StockBlock{r[0], r[1], r[2], r[3], r[4], k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], r[5]};
}

void to_header(const StockBlock& b) {
  zor::model::ModelHeader& h = zor::model::model_header();
  const double reals[6] = {b.step, b.accuracy, b.hatch_angle, b.allowance, b.fifth_value, b.polygon_accuracy};
  const int ints[8] = {b.block_type,  b.eleventh_word,           b.hatch_type,    b.jump_height_rule,
                       b.between_boundaries_move, b.rotation_type, b.link_type, b.jump_path};
  for (int i = 0; i < 6; ++i) h.stock_reals[i] = reals[i];
  for (int i = 0; i < 8; ++i) h.stock_ints[i] = ints[i];
}

}  // namespace

extern "C" {

// The allowance is held twice, in the record and as the current value. SetCurrentAllowance changes
// only the latter, so storing a block overrides an allowance set on its own.
void SetStockBlock(StockBlock block) {
  to_header(block);
  zor::model::model_header().allowance = block.allowance;
}

void GetStockBlock(StockBlock* block) { *block = from_header(); }

double GetCurrentAllowance() { return zor::model::model_header().allowance; }
void SetCurrentAllowance(double allowance) { zor::model::model_header().allowance = allowance; }

void SetStoredStockBox(const StockBox* box) {
  zor::model::ModelHeader& h = zor::model::model_header();
  h.stock_mode = box->auto_size;
  // The six header values are the minimum in 0 to 2 and the maximum in 3 to 5; GetStoredStockBox
  // relies on the same layout.
  for (int i = 0; i < 3; ++i) h.stock_box[i] = box->min[i], h.stock_box[i + 3] = box->max[i];
}

void GetStoredStockBox(StockBox* box) {
  const zor::model::ModelHeader& h = zor::model::model_header();
  box->auto_size = h.stock_mode;
  for (int i = 0; i < 3; ++i) box->min[i] = h.stock_box[i], box->max[i] = h.stock_box[i + 3];
}

void ResetStockBlock() {
  to_header(StockBlock{});
  // The box goes back to the defaults of its type, while the current allowance is set to zero
  // explicitly.
  const StockBox box;
  SetStoredStockBox(&box);
  zor::model::model_header().allowance = 0.0;
}

int WriteStockBlockLine(std::FILE* file) {
  const StockBlock b = from_header();
  // Five decimals keep six significant digits, so 0.1234567 is read back as 0.123457.
  return std::fprintf(file, "%14.5e%14.5e%14.5e%14.5e%14.5e%14.5e\n%2d%2d%2d%2d%2d%2d%2d%2d\n", b.step, b.accuracy,
                      b.hatch_angle, b.allowance, b.fifth_value, b.polygon_accuracy, b.block_type, b.eleventh_word,
                      b.hatch_type, b.jump_height_rule, b.between_boundaries_move, b.rotation_type, b.link_type,
                      b.jump_path) >= 0
             ? 1
             : 0;
}

int ReadStockBlockLine(std::FILE* file) {
  char doubles[kLineSize], ints[kLineSize];
  // Both lines are taken from the file before either is parsed, so an unreadable first line still
  // uses up the second.
  if (std::fgets(doubles, sizeof doubles, file) == nullptr || std::fgets(ints, sizeof ints, file) == nullptr)
    return 0;
  StockBlock b;
  if (std::sscanf(doubles, "%lg %lg %lg %lg %lg %lg", &b.step, &b.accuracy, &b.hatch_angle, &b.allowance,
                  &b.fifth_value, &b.polygon_accuracy) != 6 ||
      std::sscanf(ints, "%d %d %d %d %d %d %d %d", &b.block_type, &b.eleventh_word, &b.hatch_type,
                  &b.jump_height_rule, &b.between_boundaries_move, &b.rotation_type, &b.link_type,
                  &b.jump_path) != 8)
    return 0;
  // Reached only with six reals and eight integers parsed; any earlier return leaves the header as
  // it was.
  SetStockBlock(b);
  return 1;
}

int WriteStockBoxLine(std::FILE* file) {
  StockBox x;
  GetStoredStockBox(&x);
  return std::fprintf(file, "%2d %14.5e %14.5e %14.5e %14.5e %14.5e %14.5e\n", x.auto_size, x.min[0], x.min[1],
                      x.min[2], x.max[0], x.max[1], x.max[2]) >= 0
             ? 1
             : 0;
}

int ReadStockBoxLine(std::FILE* file) {
  char line[kLineSize];
  if (std::fgets(line, sizeof line, file) == nullptr) return 0;
  StockBox x;
  // A line with fewer than seven values leaves the stored box unchanged.
  if (std::sscanf(line, "%d %lg %lg %lg %lg %lg %lg", &x.auto_size, &x.min[0], &x.min[1], &x.min[2], &x.max[0],
                  &x.max[1], &x.max[2]) != 7)
    return 0;
  SetStoredStockBox(&x);
  return 1;
}

}  // extern "C"
