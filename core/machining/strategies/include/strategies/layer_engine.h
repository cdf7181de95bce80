#pragma once
// The layer machining engine: planar contours at one or more heights become
// machining passes. The command gives it its parameters, the machining area
// (stock outline and boundary curves) and one layer per height with the
// part's sections there (already grown by the cutter: the lines the cutter
// tip must not cross); the engine keeps per layer the regions to machine
// (area minus part) and hands them, one column or one layer at a time, to
// the zigzag or offset pass module, writing each result as "path.tmp".
//
// Every operation returns 0 on success, 1 out of memory or failure, 10 Esc.
#include <cstddef>
#include <vector>

#include "contour/records.h"

namespace zor::strategies {

inline constexpr int kLayerOk = 0;
inline constexpr int kLayerFailed = 1;
inline constexpr int kLayerEsc = 10;

// Flags.
inline constexpr int kLayerByRegions = 1;   // columns through the layers, not layer by layer
inline constexpr int kLayerStockModel = 8;  // the stock comes as sections of a stock model
// Modes.
inline constexpr int kLayerZigzag = 0;
inline constexpr int kLayerOffset = 1;
inline constexpr int kLayerContour = 2;

struct LayerMillParams {
  double combine_tolerance = 0.0;
  double accuracy = 0.0;  // the model tolerance when the parameters were set
  int flags = 0;
  int mode = 0;
  int options = 0;
  int direction = 0;
  double step = 0.0;
  double boundary_allowance = 0.0;
  double hatch_angle = 0.0;
  int entry_flags = 0;
  double start[2] = {0.0, 0.0};
  double second[2] = {0.0, 0.0};
  double corner_length = 0.0;
  int corner_flag = 0;
  double normal_lead = 0.0;
  int entry_kinds = 1;
  double arc_radius = 0.0, arc_angle = 0.0;
  double slope_length = 0.0;
};

// One height of the run.
struct LayerRecord {
  BCnt* part = nullptr;   // part sections, role 1
  BCnt* stock = nullptr;  // stock sections, role 3 (stock model only)
  BCnt* extra = nullptr;  // further limits, role 1
  BCnt* pieces = nullptr;  // contour mode: the part sections inside the area
  double z = 0.0;
  int number = 0;
  BCntRegion* regions = nullptr;  // still to machine: area minus part
  BCntRegion* area = nullptr;     // the layer's area
  LayerRecord* next = nullptr;
};

// Arguments of LayerMillSetParams beyond the block itself.
struct LayerMillSetup {
  double combine_tolerance = 0.0;
  int flags = 0, mode = 0, options = 0, direction = 0;
  double step = 0.0, boundary_allowance = 0.0, hatch_angle = 0.0;
  int entry_flags = 0;
  double start[3] = {0.0, 0.0, 0.0}, second[3] = {0.0, 0.0, 0.0};
  double corner_length = 0.0;
  int io_norm = 0;
  double normal_lead = 0.0;
  int io_arc = 0;
  double arc_radius = 0.0, arc_angle = 0.0, slope_length = 0.0;
};

// The engine's state of one run; its owner frees it with LayerMillFree.
struct LayerMillState {
  LayerMillParams params;
  LayerRecord* layers = nullptr;
  BCnt* stock_outline = nullptr;  // role 3
  BCnt* boundaries = nullptr;     // role 1
  BCntRegion* area = nullptr;
  int layer_count = 0;
  bool first_call = true;
  int current_order = 0;
  // Order numbers of the regions, by layer and region position (0: done
  // or not numbered), filled on the first driver call.
  std::vector<std::vector<int>> order;
  // By the same positions: the region of the layer above that holds each
  // region (-1 none), and the regions the start point chose (1).
  std::vector<std::vector<int>> parent;
  std::vector<std::vector<char>> start;
  // Contour mode, by layer and piece position: the region each piece runs
  // along (-1 none) and its order number (0 done or without entry).
  std::vector<std::vector<int>> piece_region;
  std::vector<std::vector<BCnt*>> piece_along;  // that region's contour
  std::vector<std::vector<int>> piece_order;
  int current_piece = 0;
};

LayerMillState& layer_mill_state();

// Arcs flatter than accuracy / 2 become lines; long flat arcs become equal
// chords. Every contour of the list that changed is updated.
void FlattenFlatArcs(BCnt* list, double accuracy);
// The radius from which an arc is cut into chords: the arc whose chord 50
// rises accuracy / 2.
double FlatArcRadius(double accuracy);

int LayerMillSetParams(const LayerMillSetup& setup);
// Takes both lists.
int LayerMillSetArea(BCnt* boundaries, BCnt* stock_outline);
// Takes the three lists. *exhausted is set when the layer has nothing left
// to machine.
int LayerMillAddLayer(double z, BCnt* part, BCnt* stock, BCnt* extra, int* exhausted);
// One piece of work into "path.tmp": *status 0 written, 1 nothing left (or
// failed); *z the layer's height.
int ZLevelLayerDriver(int* status, double* z);
void LayerMillFree();
// The offset mode's loops of one region as the driver machines them (its
// contours oriented, at the boundary allowance and one step apart inside),
// under the cutter of the path writer's settings; empty where the offset
// leaves nothing. 0, 1 failed, 10 Esc.
int OffsetModeRegionLoops(const BCntRegion* region, BCnt** loops);

// Contour mode. The code of a piece for the contour module (its head id),
// the piece reversed where the milling direction asks: closed
// counter-clockwise 9 or 15, clockwise 5 or 3, open 1 or 7.
int ContourPieceCode(BCnt* piece, int direction);
// The layer's part sections inside its area, open ends kept clear of the
// boundary and extra contours, each linked to the region contour it runs
// along. 0, 1 out of memory, 10 Esc.
int ClipLayerPieces(LayerRecord* layer);
// First driver call: column numbers through the layers, then the entry and
// exit of every piece. 0, 1, 10.
int PrepareContourPieces();
// The next piece (by regions) or the next layer's pieces into *path.
int EmitContourPieces(double* z, BCnt** path);
// Frees the entry and exit chains a piece holds in its two link words.
void FreePieceLeads(BCnt* piece);
// One piece's cut between its entry and exit chains into *path (*added set
// when it added moves); an open piece whose exit lies before its entry
// plus the accuracy adds nothing. 0, 1, 10.
int EmitContourPiece(const BCnt* piece, int* first, BCnt** path, bool* added);

// Whether two position ranges along a contour of the given length overlap;
// on a closed contour a range may run past the end and wraps around.
bool PieceRangesOverlap(double a0, double a1, double b0, double b1, double length, bool closed);
// The pieces of layer k that run along one region contour (`group`, in the
// order of their positions) continue the columns of the pieces of layer
// k - 1 along its parent contour (`above`): each takes the highest number
// of the pieces above it overlaps (overlaps[g][a]); later pieces of one
// number take the numbers after it, every greater number of the layers so
// far moving up. A single closed piece above hands its number to the first
// piece and the others follow. A piece that overlaps nothing (all of them
// when nothing lies above) is marked for a new column instead.
void RenumberPieceRuns(std::vector<std::vector<int>>& order, std::size_t k, const std::vector<int>& group,
                       const std::vector<int>& above, const std::vector<std::vector<char>>& overlaps,
                       bool single_closed_above, std::vector<char>& marked);
// The marked pieces of layer k take the numbers after the layer's highest,
// every greater number of the layers above moving up by their count.
void InsertMarkedPieces(std::vector<std::vector<int>>& order, std::size_t k, const std::vector<char>& marked);
// A number that first appears below a layer holding greater numbers starts
// a new column: it moves, in its own and the deeper layers, past the
// highest number.
void MoveLateColumns(std::vector<std::vector<int>>& order);

}  // namespace zor::strategies
