#pragma once
// The parameters of the 3D strategy dialogs: one group of keys below
// "Sys/Mill3D/" per strategy, each a table over the dialog's variables in
// a fixed order, with the defaults of a store that holds none of them.
#include <string>
#include <vector>

#include "toolpath/cutter_record.h"
#include "utils/dialog_params.h"

namespace zor::shell {

enum class StrategyGroup { SrfUV, CntOnSrf, Cont, Mill2B, Equid, Trix, ZLevel };

// Every variable of every group; a group uses its own part. The
// defaults are those of a store that holds none of the keys.
struct StrategyValues {
  CutterRecord tool;
  double Accur = 0.1, Drad = 0.0, SlowLen = 1.0, Clearance = 0.0;
  int MillType = 0, ToolOrient = 0, Mode4D = 0;
  double Slope5D = 0.0, Angle4D = 90.0;
  double Rough = 0.1, JumpHeight = 0.0, ExtEnd = 1.0;
  int InterStrFeed = 0, PathTactic = 0;
  double EqLoopShift = 10.0;
  double AxisJmpIn = 0.0, NormJmpIn = 0.0, AxisJmpOut = 0.0, NormJmpOut = 0.0;
  int BBMove = 0, RotType = 0, Round = 1, ClrJmpMin = 0, JumpType = 0, JumpPath = 0;
  double PolygAccur = 1.0;
  int BlockType = 0, BLK_AutoSize = 1;
  double Step = 10.0;
  int TrixType = 0, AuxLines = 10, TrixXY = 0, Cor3D = 0;
  double TrixAngle = 0.0;
  int CntPath = 0, CntThenTrix = 0;
  int bRework = 0;
  double ReworkD = 40.0, ReworkR = 20.0, ReworkL = 80.0, ReworkA = 0.0;
  int RoughType = 0, EntryType = 0, PntType = 0, PntNear = 0, RadCor = 0, InversTrix = 0, MillByLayers = 0,
      DoJump = 0;
  double Strip = 0.5, CloseEps = 0.01, CorLen = 1.0;
  int IOnorm = 1, IOarc = 1;
  double IOnormLen = 1.0, IOarcR = 1.0, IOarcA = 45.0, SlpLen = 10.0, Zclr = 10.0;
};

// The defaults of one group (Clearance 10 in SrfUV and CntOnSrf, CntPath 1
// in Trix).
StrategyValues StrategyDefaults(StrategyGroup group);

// The rows of one group over the variables of values, in the order of the
// store's table; the keys live as long as the table.
struct StrategyTable {
  StrategyTable() = default;
  StrategyTable(StrategyTable&&) = default;
  StrategyTable(const StrategyTable&) = delete;
  std::vector<std::string> keys;
  std::vector<ZdpParam> rows;
  int count() const { return static_cast<int>(rows.size()); }
};
StrategyTable MakeStrategyTable(StrategyGroup group, StrategyValues& values);

// The group's name below "Sys/Mill3D/".
const char* StrategyGroupName(StrategyGroup group);

}  // namespace zor::shell
