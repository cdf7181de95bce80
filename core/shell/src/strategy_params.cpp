// The key groups of the 3D strategy dialogs.
#include "strategy_params.h"

namespace zor::shell {
namespace {

// Builds the table that ties each stored key of a strategy group to a variable of StrategyValues.
// MakeStrategyTable picks the rows by group; Rows appends a key, a type and an address per call,
// and the chained calls fix the row order. The cutter's rows come last, and only then are the rows
// pointed at their key texts. A table holds addresses and no values, so the StrategyValues it was
// made over must outlive it and stay in place.
class Rows {
 public:
  Rows(StrategyTable& t, StrategyGroup g) : t_(t), prefix_(std::string("Sys/Mill3D/") + StrategyGroupName(g) + "/") {}
  // The overload follows the variable's type, so the row type cannot disagree with the address. In
  // the Trix group, "Step" becomes "Sys/Mill3D/Trix/Step".
  Rows& operator()(const char* name, int& v) { return add(prefix_ + name, ZDP_INT, &v); }
  Rows& operator()(const char* name, double& v) { return add(prefix_ + name, ZDP_DOUBLE, &v); }
  // Keys outside the group.
  Rows& outside(const char* key, int& v) { return add(key, ZDP_INT, &v); }
  Rows& outside(const char* key, double& v) { return add(key, ZDP_DOUBLE, &v); }
  Rows& tool(CutterRecord& c) {
    (*this)("Tool/D", c.D)("Tool/R", c.R)("Tool/L", c.L)("Tool/Con", c.taper);
    (*this)("Tool/Pos", c.position)("Tool/Type", c.type);
    // The row points at the character buffer itself, not at a pointer to it.
    return add(prefix_ + "Tool/Name", ZDP_TEXT_BUF, c.name);
  }

 private:
  Rows& add(std::string key, int type, void* address) {
    t_.keys.push_back(std::move(key));
    // The key stays null for now: a later push_back may move the strings, and a pointer taken here
    // would then dangle.
    t_.rows.push_back({nullptr, type, address});
    return *this;
  }
  StrategyTable& t_;
  std::string prefix_;
};

// The jump lengths of the surface dialogs, kept in the SrfUV group by both.
void jump_rows(Rows& r, StrategyValues& v) {
  // The full key is spelled out, so a length changed in the CntOnSrf dialog also shows up in the
  // SrfUV dialog.
  r.outside("Sys/Mill3D/SrfUV/AxisJmpIn", v.AxisJmpIn)
      .outside("Sys/Mill3D/SrfUV/NormJmpIn", v.NormJmpIn)
      .outside("Sys/Mill3D/SrfUV/AxisJmpOut", v.AxisJmpOut)
      .outside("Sys/Mill3D/SrfUV/NormJmpOut", v.NormJmpOut);
}

void surface_rows(Rows& r, StrategyValues& v) {
  r("MillType", v.MillType)("ToolOrient", v.ToolOrient)("Slope5D", v.Slope5D)("Angle4D", v.Angle4D);
  r("Clearance", v.Clearance)("Drad", v.Drad)("SlowLen", v.SlowLen)("Mode4D", v.Mode4D);
}

// The rows the mesh groups share, after their own first ones.
void mesh_rows(Rows& r, StrategyValues& v) {
  r("Accur", v.Accur)("Drad", v.Drad)("SlowLen", v.SlowLen)("BBMove", v.BBMove)("RotType", v.RotType);
  r("Round", v.Round)("Clearance", v.Clearance)("ClrJmpMin", v.ClrJmpMin)("JumpType", v.JumpType);
  r("JumpPath", v.JumpPath)("PolygAccur", v.PolygAccur)("BlockType", v.BlockType)("BLK_AutoSize", v.BLK_AutoSize);
}

// Z-level shares some names with the mesh groups but keeps its own rows. Variables without a row
// here, such as SlowLen and Clearance, stay at their defaults.
void zlevel_rows(Rows& r, StrategyValues& v) {
  r("RoughType", v.RoughType)("Strip", v.Strip)("EntryType", v.EntryType)("PntType", v.PntType);
  r("PntNear", v.PntNear)("RotType", v.RotType)("TrixAngle", v.TrixAngle)("Accur", v.Accur)("Drad", v.Drad);
  r("TrixType", v.TrixType)("RadCor", v.RadCor)("CloseEps", v.CloseEps)("CorLen", v.CorLen)("IOnorm", v.IOnorm);
  r("IOnormLen", v.IOnormLen)("IOarc", v.IOarc)("IOarcR", v.IOarcR)("IOarcA", v.IOarcA)("SlpLen", v.SlpLen);
  r("BlockType", v.BlockType)("Zclr", v.Zclr)("ClrJmpMin", v.ClrJmpMin)("InversTrix", v.InversTrix);
  r("MillByLayers", v.MillByLayers)("CntPath", v.CntPath)("CntThenTrix", v.CntThenTrix)("DoJump", v.DoJump);
}

}  // namespace

// The names are part of the stored keys; renaming one would cut that strategy off from the values
// saved before.
const char* StrategyGroupName(StrategyGroup group) {
  switch (group) {
    case StrategyGroup::SrfUV: return "SrfUV";
    case StrategyGroup::CntOnSrf: return "CntOnSrf";
    case StrategyGroup::Cont: return "Cont";
    case StrategyGroup::Mill2B: return "Mill2B";
    case StrategyGroup::Equid: return "Equid";
    case StrategyGroup::Trix: return "Trix";
    case StrategyGroup::ZLevel: return "ZLevel";
  }
  return "";
}

StrategyValues StrategyDefaults(StrategyGroup group) {
  // The member initializers give the common defaults; only what differs in a group is set below.
  StrategyValues v;
  if (group == StrategyGroup::SrfUV || group == StrategyGroup::CntOnSrf) v.Clearance = 10.0;
  if (group == StrategyGroup::Trix) v.CntPath = 1;
  return v;
}

StrategyTable MakeStrategyTable(StrategyGroup group, StrategyValues& v) {
  StrategyTable t;
  Rows r(t, group);
  switch (group) {
    case StrategyGroup::SrfUV:
      r("Rough", v.Rough)("JumpHeight", v.JumpHeight)("ExtEnd", v.ExtEnd)("InterStrFeed", v.InterStrFeed);
      r("PathTactic", v.PathTactic)("Accur", v.Accur);
      // Called between the group's own rows to keep the fixed order, so these calls should not be
      // regrouped.
      jump_rows(r, v);
      r("EqLoopShift", v.EqLoopShift);
      surface_rows(r, v);
      break;
    case StrategyGroup::CntOnSrf:
      r("Accur", v.Accur);
      jump_rows(r, v);
      surface_rows(r, v);
      break;
    case StrategyGroup::Cont: mesh_rows(r, v); break;
    case StrategyGroup::Mill2B:
      r("Step", v.Step)("TrixType", v.TrixType)("AuxLines", v.AuxLines)("TrixXY", v.TrixXY);
      mesh_rows(r, v);
      break;
    case StrategyGroup::Equid:
      r("Step", v.Step);
      mesh_rows(r, v);
      r("Cor3D", v.Cor3D);
      break;
    case StrategyGroup::Trix:
      r("Step", v.Step)("TrixType", v.TrixType)("TrixAngle", v.TrixAngle)("CntPath", v.CntPath);
      r("CntThenTrix", v.CntThenTrix);
      mesh_rows(r, v);
      // The previous cutter and its switch are stored directly below "Sys/Mill3D/", outside the
      // Trix group.
      r("Cor3D", v.Cor3D).outside("Sys/Mill3D/bRework", v.bRework);
      r.outside("Sys/Mill3D/ReworkCutter/D", v.ReworkD).outside("Sys/Mill3D/ReworkCutter/R", v.ReworkR);
      r.outside("Sys/Mill3D/ReworkCutter/L", v.ReworkL).outside("Sys/Mill3D/ReworkCutter/a", v.ReworkA);
      break;
    case StrategyGroup::ZLevel: zlevel_rows(r, v); break;
  }
  r.tool(v.tool);
  // No more keys are added from here on, so the texts stay put. Returning the table moves the
  // vectors without moving their elements, which keeps the pointers valid; a copy would point into
  // the first table's keys, hence the deleted copy constructor.
  for (size_t n = 0; n < t.rows.size(); ++n) t.rows[n].key = t.keys[n].c_str();
  return t;
}

}  // namespace zor::shell
