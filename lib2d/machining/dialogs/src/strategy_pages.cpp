// Strategy pages of the tabbed operation dialogs (see strategy_pages.h).
#include "lib2d/machining/strategy_pages.h"

#include <cstdio>
#include <string>

#include "base/dialog_framework.h"
#include "base/resources.h"
#include "dialog_field_table.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "utils/dialog_fields.h"
#include "lib2d/context2d.h"

namespace zor2d {
namespace {

void enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }
int checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) ? 1 : 0; }
HWND create(const char* name, DLGPROC proc, HWND parent) { return ZorCreateDialog(GetResInstance2D(), name, parent, proc); }

// Gives the one T held by the detail context, created per type and not per window. The page
// procedure, its rules and the save, set and get functions of a page all meet in this record, so
// two pages using the same T would overwrite each other.
template <class T>
T& copy_of() {
  return detail_context2d().parts.get<T>();
}

// ---- OBRCON1 ----
constexpr int kEntry[2] = {1245, 1244}, kCorrection[2] = {1235, 1234}, kApproach[2] = {1233, 1246},
              kRetreat[2] = {1237, 1236};
constexpr int kCheckCor = 1361;

// The box kCheckCor is open only while Correction, Approach and Retreat are all 1; setting Retreat
// to 0 greys it. Greying does not clear the tick, and TabSaveDlgObrcon1 reads the box either way.
// The two pictures are chosen from the copy, so the copy must be updated before this runs.
void obrcon1_rules(HWND dlg) {
  const auto& v = copy_of<CentreContourStrategy>();
  enable(dlg, kCheckCor, v.Correction == 1 && v.Approach == 1 && v.Retreat == 1);
  SetDlgItemTextA(dlg, 1388, Obrcon1EntryPicture(v));
  SetDlgItemTextA(dlg, 1387, Obrcon1ApproachPicture(v));
}

INT_PTR obrcon1_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  auto& v = copy_of<CentreContourStrategy>();
  if (msg == WM_INITDIALOG) {
    CheckRadioGroup(dlg, kEntry, 2, v.EntryType);
    CheckRadioGroup(dlg, kCorrection, 2, v.Correction);
    CheckRadioGroup(dlg, kApproach, 2, v.Approach);
    CheckRadioGroup(dlg, kRetreat, 2, v.Retreat);
    CheckDlgButton(dlg, kCheckCor, v.CheckCor ? 1 : 0);
    // Runs last, after the controls show the copy, and sets what the template cannot know: the
    // enabled state and the pictures.
    obrcon1_rules(dlg);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    // The chain ends at the group that takes the id, and only then are the rules applied. A click
    // on kCheckCor belongs to none of the groups; its state is picked up when the page is saved.
    if (SetRadioGroupValue(dlg, id, kEntry, 2, &v.EntryType) || SetRadioGroupValue(dlg, id, kCorrection, 2, &v.Correction) ||
        SetRadioGroupValue(dlg, id, kApproach, 2, &v.Approach) || SetRadioGroupValue(dlg, id, kRetreat, 2, &v.Retreat))
      obrcon1_rules(dlg);
    return TRUE;
  }
  return FALSE;
}

// ---- GR2_STR and MRK_STR ----
constexpr int kAddType[3] = {1229, 1230, 1232}, kPointType[2] = {1231, 1233};
// Ids have a meaning only within their own page: 1233 belongs to kPointType here and to kApproach
// on OBRCON1. Test an id only in the procedure of its page.
constexpr int kColor = 1327, kProgr = 1328, kNum = 1380;

// With PointType 0 the three AddType buttons and the colour box are greyed, but their values stay
// in the copy and still choose the picture.
void gr2_rules(HWND dlg) {
  const auto& v = copy_of<Engraving2dStrategy>();
  for (int id : kAddType) enable(dlg, id, v.PointType != 0);
  enable(dlg, kColor, v.PointType != 0);
  SetDlgItemTextA(dlg, 1360, Gr2StrPicture(v.AddType, v.Color));
}

INT_PTR gr2_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  auto& v = copy_of<Engraving2dStrategy>();
  if (msg == WM_INITDIALOG) {
    CheckRadioGroup(dlg, kAddType, 3, v.AddType);
    CheckRadioGroup(dlg, kPointType, 2, v.PointType);
    CheckDlgButton(dlg, kColor, v.Color ? 1 : 0);
    gr2_rules(dlg);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    // Stored at the click and not left for the save, because gr2_rules picks the picture from
    // v.Color.
    if (id == kColor) v.Color = checked(dlg, kColor);
    // The || serves as "otherwise": the second group is tried only when the first did not take the
    // id.
    SetRadioGroupValue(dlg, id, kAddType, 3, &v.AddType) || SetRadioGroupValue(dlg, id, kPointType, 2, &v.PointType);
    gr2_rules(dlg);
    return TRUE;
  }
  return FALSE;
}

// AddType and Color follow each click because the picture depends on them. Progr and Num affect
// nothing on the page, so they are read only by TabSaveDlgMrkStr.
INT_PTR mrk_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  auto& v = copy_of<MarkingStrategy>();
  if (msg == WM_INITDIALOG) {
    CheckRadioGroup(dlg, kAddType, 3, v.AddType);
    CheckDlgButton(dlg, kProgr, v.Progr ? 1 : 0);
    CheckDlgButton(dlg, kColor, v.Color ? 1 : 0);
    SetDlgItemIntText(dlg, kNum, v.Num);
    SetDlgItemTextA(dlg, 1360, Gr2StrPicture(v.AddType, v.Color));
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    if (id == kColor) v.Color = checked(dlg, kColor);
    SetRadioGroupValue(dlg, id, kAddType, 3, &v.AddType);
    SetDlgItemTextA(dlg, 1360, Gr2StrPicture(v.AddType, v.Color));
    return TRUE;
  }
  return FALSE;
}

// ---- DRILL_STR ----
constexpr int kDrillAdd[2] = {1229, 1230}, kCircType[2] = {1394, 1395};
constexpr int kHand = 1391, kMarker = 1392, kCircle = 1393, kDrill = 1396;

// HandPoint and Drill shut each other out: ticking one greys the other's box and, through free,
// all the remaining controls. Otherwise the circle controls need CirclePoint, and PointCircType
// decides which radii are open. With both modes off, CirclePoint 1 and PointCircType 1, field 1316
// (R) is open while 1314 and 1315 (Rmin, Rmax) are greyed.
void drill_rules(HWND dlg) {
  const auto& v = copy_of<DrillStrategy>();
  const bool free = !v.HandPoint && !v.Drill;
  for (int id : {1229, 1230, kColor, kMarker, kCircle}) enable(dlg, id, free);
  enable(dlg, kHand, !v.Drill);
  enable(dlg, kDrill, !v.HandPoint);
  for (int id : kCircType) enable(dlg, id, free && v.CirclePoint);
  enable(dlg, 1314, free && v.CirclePoint && v.PointCircType == 0);
  enable(dlg, 1315, free && v.CirclePoint && v.PointCircType == 0);
  enable(dlg, 1316, free && v.CirclePoint && v.PointCircType == 1);
  SetDlgItemTextA(dlg, 1360, DrillStrPicture(v));
}

// Each branch brings the copy up to date first, because drill_rules reads the copy and not the
// controls.
void drill_click(HWND dlg, int id) {
  auto& v = copy_of<DrillStrategy>();
  // At least one of marker and circle points stays on.
  if (id == kMarker) {
    v.MarkerPoint = checked(dlg, kMarker);
    // CheckDlgButton sends no BN_CLICKED, so the partner's value has to be set in the copy
    // together with its tick.
    if (!v.MarkerPoint) v.CirclePoint = 1, CheckDlgButton(dlg, kCircle, 1);
  } else if (id == kCircle) {
    v.CirclePoint = checked(dlg, kCircle);
    if (!v.CirclePoint) v.MarkerPoint = 1, CheckDlgButton(dlg, kMarker, 1);
  } else if (id == kHand) {
    v.HandPoint = checked(dlg, kHand);
  } else if (id == kDrill) {
    v.Drill = checked(dlg, kDrill);
  } else if (id == kColor) {
    v.Color = checked(dlg, kColor);
  } else if (!SetRadioGroupValue(dlg, id, kDrillAdd, 2, &v.AddType)) {
    // Reached for ids that no branch above has taken; an id outside this group as well changes no
    // value, and the rules are simply applied again.
    SetRadioGroupValue(dlg, id, kCircType, 2, &v.PointCircType);
  }
  drill_rules(dlg);
}

INT_PTR drill_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  auto& v = copy_of<DrillStrategy>();
  if (msg == WM_INITDIALOG) {
    CheckRadioGroup(dlg, kDrillAdd, 2, v.AddType);
    CheckRadioGroup(dlg, kCircType, 2, v.PointCircType);
    for (auto [id, value] : {std::pair{kColor, v.Color}, {kHand, v.HandPoint}, {kMarker, v.MarkerPoint},
                             {kCircle, v.CirclePoint}, {kDrill, v.Drill}})
      CheckDlgButton(dlg, id, value ? 1 : 0);
    // The specs point into the shared copy. TabSaveDlgDrillStr builds the same list for reading,
    // so an id or limit changed here must be changed there too.
    const FieldSpec f[] = {RealField(1314, &v.Rmin, 0, kFloatMax), RealField(1315, &v.Rmax, 0, kFloatMax),
                           RealField(1316, &v.R, 0, kFloatMax)};
    ShowFields(dlg, f);
    drill_rules(dlg);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    drill_click(dlg, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

// ---- SP_FEED and SP_PARAM ----
INT_PTR sp_feed_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  // The page has no reaction to clicks: it is filled once, and its fields are read by
  // TabSaveDlgSpFeed.
  if (msg != WM_INITDIALOG) return FALSE;
  const auto& v = copy_of<SpiderFeeds>();
  // F_Safe goes through the feed helper and not the plain number one; the save reads it with the
  // matching GetDlgItemFeed.
  SetDlgItemFeed(dlg, 3144, v.F_Safe);
  SetDlgItemDoubleText(dlg, 3145, v.F_Cut);
  SetDlgItemDoubleText(dlg, 3146, v.F_Work);
  SetDlgItemDoubleText(dlg, 3147, v.F_Slow);
  return TRUE;
}

INT_PTR sp_param_proc(HWND dlg, UINT msg, WPARAM, LPARAM) {
  if (msg != WM_INITDIALOG) return FALSE;
  auto& v = copy_of<SpiderHeights>();
  // These specs are used only to show the values, so their limits are left at 0. The ranges that
  // apply to input are in TabSaveDlgSpParam.
  const FieldSpec f[] = {RealField(1073, &v.Hclr, 0, 0), RealField(1075, &v.Hbeg, 0, 0), RealField(1369, &v.Intool, 0, 0),
                         RealField(1063, &v.Depth, 0, 0), RealField(1069, &v.Sloy, 0, 0), RealField(1072, &v.Dz, 0, 0)};
  ShowFields(dlg, f);
  CheckDlgButton(dlg, 1368, v.S3D ? 1 : 0);
  return TRUE;
}

// ---- GR3_REV ----
struct FinishCopy {
  EngravingFinish record;
  // Boxes 1076 and 1079 together stand for record.Inclin. SetTabParamsGr3Rev splits it into these
  // two and GetTabParamsGr3Rev joins them again; in between, record.Inclin is not kept up to date.
  int c1076 = 0, c1079 = 0;
};

// Reads the ticks from the controls, unlike the rules of the other pages, so the boxes must be set
// before the call. Fields 1067 and 1068 (DP and PP) are open only while 1077 is ticked, and a tick
// in 1079 greys 1076 without clearing it.
void rev_rules(HWND dlg) {
  enable(dlg, 1067, checked(dlg, 1077));
  enable(dlg, 1068, checked(dlg, 1077));
  enable(dlg, 1076, !checked(dlg, 1079));
}

// UsePrevGeom (1078) has no branch for clicks because no other control depends on it; the save
// reads it.
INT_PTR rev_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  auto& c = copy_of<FinishCopy>();
  if (msg == WM_INITDIALOG) {
    CheckDlgButton(dlg, 1076, c.c1076);
    CheckDlgButton(dlg, 1079, c.c1079);
    CheckDlgButton(dlg, 1077, c.record.Finishing ? 1 : 0);
    CheckDlgButton(dlg, 1078, c.record.UsePrevGeom ? 1 : 0);
    SetDlgItemDoubleText(dlg, 1067, c.record.DP);
    SetDlgItemDoubleText(dlg, 1068, c.record.PP);
    rev_rules(dlg);
    return TRUE;
  }
  if (msg == WM_COMMAND && HIWORD(wp) == BN_CLICKED) {
    const int id = LOWORD(wp);
    if (id == 1077) c.record.Finishing = checked(dlg, 1077);
    if (id == 1079) c.c1079 = checked(dlg, 1079);
    if (id == 1076) c.c1076 = checked(dlg, 1076);
    rev_rules(dlg);
    return TRUE;
  }
  return FALSE;
}

// Builds the rows of a parameter table, each key being prefix plus name, as in
// "Sys/2D/Marking/Strateg/Num". The rows hold pointers into the caller's record, so that record
// must outlive them and must not move. Integers come before doubles, each group in the order
// given, and an empty list adds nothing.
std::vector<ParamRow> ints_then_doubles(const std::string& prefix, std::initializer_list<std::pair<const char*, int*>> ints,
                                        std::initializer_list<std::pair<const char*, double*>> doubles) {
  std::vector<ParamRow> rows;
  for (auto [name, p] : ints) rows.push_back({prefix + name, kParamInt, p});
  for (auto [name, p] : doubles) rows.push_back({prefix + name, kParamDouble, p});
  return rows;
}

}  // namespace

// ---- Pictures ----
const char* Obrcon1EntryPicture(const CentreContourStrategy& v) { return v.EntryType == 1 ? "NAKL" : "WERT"; }
// The first sign stands for Approach and the second for Retreat: Approach 1 with Retreat 0 gives
// "+P-O". Any value other than 1 counts as minus.
const char* Obrcon1ApproachPicture(const CentreContourStrategy& v) {
  if (v.Approach == 1) return v.Retreat == 1 ? "+P+O" : "+P-O";
  return v.Retreat == 1 ? "-P+O" : "-P-O";
}
// Three pictures for each colour setting: color 1 with add_type 2 gives 3 * 1 + 2 = 5, which is
// "Gr2_6". A result outside 0 to 5 falls back to the first name, so odd stored values cannot index
// past the table.
const char* Gr2StrPicture(int add_type, int color) {
  static const char* const kNames[6] = {"Gr2_1", "Gr2_2", "Gr2_3", "Gr2_4", "Gr2_5", "Gr2_6"};
  const int i = 3 * color + add_type;
  return kNames[i >= 0 && i < 6 ? i : 0];
}
// Later tests override earlier ones. AddType and the two point flags choose among the first six
// names: AddType 1 with both flags set gives 4, "DR_STR_P_MC". Drill then replaces that choice,
// HandPoint replaces Drill, and Color counts only when neither of them is on. With both point
// flags off, or an AddType other than 0 or 1, the index stays 0.
const char* DrillStrPicture(const DrillStrategy& v) {
  static const char* const kNames[9] = {"DR_STR_EL_C", "DR_STR_EL_MC", "DR_STR_EL_MRK", "DR_STR_P_C", "DR_STR_P_MC",
                                        "DR_STR_P_MRK", "DR_STR_DRILL", "DR_STR_HAND", "DR_STR_CLR"};
  int i = 0;
  if (v.AddType == 0) i = v.CirclePoint ? (v.MarkerPoint ? 1 : 0) : (v.MarkerPoint ? 2 : 0);
  if (v.AddType == 1) i = v.CirclePoint ? (v.MarkerPoint ? 4 : 3) : (v.MarkerPoint ? 5 : 0);
  if (v.Drill == 1) i = 6;
  if (v.HandPoint == 1) i = 7;
  if (v.Color == 1 && !v.Drill && !v.HandPoint) i = 8;
  return kNames[i];
}

// ---- Page operations ----
HWND CreateDlgObrcon1(HWND parent) { return create("OBRCON1", obrcon1_proc, parent); }
// The radio groups are already in the copy from their clicks, so only the box is left to read, and
// the save cannot be refused.
int TabSaveDlgObrcon1(HWND dlg) {
  copy_of<CentreContourStrategy>().CheckCor = checked(dlg, kCheckCor);
  return 1;
}
void SetTabParamsObrcon1(const CentreContourStrategy& r) { copy_of<CentreContourStrategy>() = r; }
void GetTabParamsObrcon1(CentreContourStrategy* r) { *r = copy_of<CentreContourStrategy>(); }

HWND CreateDlgGr2Str(HWND parent) { return create("GR2_STR", gr2_proc, parent); }
int TabSaveDlgGr2Str(HWND dlg) {
  copy_of<Engraving2dStrategy>().Color = checked(dlg, kColor);
  return 1;
}
void SetTabParamsGr2Str(const Engraving2dStrategy& r) { copy_of<Engraving2dStrategy>() = r; }
void GetTabParamsGr2Str(Engraving2dStrategy* r) { *r = copy_of<Engraving2dStrategy>(); }

HWND CreateDlgMrkStr(HWND parent) { return create("MRK_STR", mrk_proc, parent); }
// The boxes are stored before Num is checked, so they are up to date in the copy even when Num is
// refused. Num must lie between 0 and 1000.
int TabSaveDlgMrkStr(HWND dlg) {
  auto& v = copy_of<MarkingStrategy>();
  v.Progr = checked(dlg, kProgr);
  v.Color = checked(dlg, kColor);
  return ReadField(dlg, IntField(kNum, &v.Num, 0, 1000)) ? 1 : 0;
}
void SetTabParamsMrkStr(const MarkingStrategy& r) { copy_of<MarkingStrategy>() = r; }
void GetTabParamsMrkStr(MarkingStrategy* r) { *r = copy_of<MarkingStrategy>(); }

HWND CreateDlgDrillStr(HWND parent) { return create("DRILL_STR", drill_proc, parent); }
// All three radii are handed to ReadFields, whichever of them drill_rules has open. AddType and
// PointCircType are not read here because drill_click has stored them.
int TabSaveDlgDrillStr(HWND dlg) {
  auto& v = copy_of<DrillStrategy>();
  v.Color = checked(dlg, kColor), v.HandPoint = checked(dlg, kHand), v.MarkerPoint = checked(dlg, kMarker);
  v.CirclePoint = checked(dlg, kCircle), v.Drill = checked(dlg, kDrill);
  const FieldSpec f[] = {RealField(1314, &v.Rmin, 0, kFloatMax), RealField(1315, &v.Rmax, 0, kFloatMax),
                         RealField(1316, &v.R, 0, kFloatMax)};
  return ReadFields(dlg, f) ? 1 : 0;
}
void SetTabParamsDrillStr(const DrillStrategy& r) { copy_of<DrillStrategy>() = r; }
void GetTabParamsDrillStr(DrillStrategy* r) { *r = copy_of<DrillStrategy>(); }

HWND CreateDlgSpFeed(HWND parent) { return create("SP_FEED", sp_feed_proc, parent); }
int TabSaveDlgSpFeed(HWND dlg) {
  auto& v = copy_of<SpiderFeeds>();
  const FieldSpec f[] = {RealField(3145, &v.F_Cut, 0, kFloatMax), RealField(3146, &v.F_Work, 0, kFloatMax),
                         RealField(3147, &v.F_Slow, 0, kFloatMax)};
  // && binds tighter than ?:, so the result is 1 only when both reads succeed; a refused F_Safe
  // leaves the other three unread.
  return GetDlgItemFeed(dlg, 3144, &v.F_Safe) && ReadFields(dlg, f) ? 1 : 0;
}
void SetTabParamsSpFeed(const SpiderFeeds& r) { copy_of<SpiderFeeds>() = r; }
void GetTabParamsSpFeed(SpiderFeeds* r) {
  *r = copy_of<SpiderFeeds>();
  // These two have no control on the page. They leave as 1 whatever was loaded, while the copy
  // keeps the loaded values.
  r->OptFdr = r->OptPath = 1;
}

HWND CreateDlgSpParam(HWND parent) { return create("SP_PARAM", sp_param_proc, parent); }
// The order of the reads matters: || works from left to right, so v.Depth already holds the new
// value when it becomes the limit for Sloy. If the depth goes from 20 to 5, a layer of 8 is
// checked against 5. Hbeg and Dz may be negative, and Intool may go down to -10. S3D is stored
// only after every field has passed.
int TabSaveDlgSpParam(HWND dlg) {
  auto& v = copy_of<SpiderHeights>();
  // A refused field takes the limit it shows; the layer may not be deeper
  // than the depth read just before it.
  if (!GetDlgItemDoubleRange(dlg, 1073, &v.Hclr, 0, kFloatMax) ||
      !GetDlgItemDoubleRange(dlg, 1075, &v.Hbeg, -kFloatMax, kFloatMax) ||
      !GetDlgItemDoubleRange(dlg, 1369, &v.Intool, -10, kFloatMax) ||
      !GetDlgItemDoubleRange(dlg, 1063, &v.Depth, 0, kFloatMax) || !GetDlgItemDoubleRange(dlg, 1069, &v.Sloy, 0, v.Depth) ||
      !GetDlgItemDoubleRange(dlg, 1072, &v.Dz, -kFloatMax, kFloatMax))
    return 0;
  v.S3D = checked(dlg, 1368);
  return 1;
}
void SetTabParamsSpParam(const SpiderHeights& r) { copy_of<SpiderHeights>() = r; }
void GetTabParamsSpParam(SpiderHeights* r) { *r = copy_of<SpiderHeights>(); }

HWND CreateDlgGr3Rev(HWND parent) { return create("GR3_REV", rev_proc, parent); }
// The fields are read first, so a refusal leaves the four box values in the copy as the clicks
// last set them.
int TabSaveDlgGr3Rev(HWND dlg) {
  auto& c = copy_of<FinishCopy>();
  const FieldSpec f[] = {RealField(1067, &c.record.DP, 0, kFloatMax), RealField(1068, &c.record.PP, 0, kFloatMax)};
  if (!ReadFields(dlg, f)) return 0;
  c.c1076 = checked(dlg, 1076), c.c1079 = checked(dlg, 1079);
  c.record.Finishing = checked(dlg, 1077), c.record.UsePrevGeom = checked(dlg, 1078);
  return 1;
}
void SetTabParamsGr3Rev(const EngravingFinish& r) {
  auto& c = copy_of<FinishCopy>();
  c.record = r;
  // Inclin 2 ticks 1079 and Inclin 1 ticks 1076; any other value leaves both clear.
  c.c1079 = r.Inclin == 2 ? 1 : 0;
  c.c1076 = r.Inclin == 1 ? 1 : 0;
}
void GetTabParamsGr3Rev(EngravingFinish* r) {
  const auto& c = copy_of<FinishCopy>();
  *r = c.record;
  // Only a single tick counts: 1079 alone gives 2, 1076 alone gives 1, and both or neither give 0.
  r->Inclin = c.c1079 && !c.c1076 ? 2 : c.c1076 && !c.c1079 ? 1 : 0;
  // Finishing is dropped when both amounts are below 0.01: DP 0.005 with PP 0 clears it, DP 0.5
  // with PP 0 does not. Only the caller's record changes, so the box on the page keeps its state.
  if (c.record.DP < 0.01 && c.record.PP < 0.01) r->Finishing = 0;
}

// ---- Tables ----
std::vector<ParamRow> CentreContourTable(CentreContourStrategy* p) {
  return ints_then_doubles("Sys/2D/MillContCent/Strateg/",
                           {{"EntryType", &p->EntryType}, {"Correction", &p->Correction}, {"Approach", &p->Approach},
                            {"Retreat", &p->Retreat}, {"CheckCor", &p->CheckCor}},
                           {});
}
std::vector<ParamRow> Engraving2dTable(Engraving2dStrategy* p) {
  return ints_then_doubles("Sys/2D/Engraving2d/", {{"AddType", &p->AddType}, {"PointType", &p->PointType}, {"Color", &p->Color}},
                           {});
}
std::vector<ParamRow> MarkingTable(MarkingStrategy* p) {
  return ints_then_doubles("Sys/2D/Marking/Strateg/",
                           {{"AddType", &p->AddType}, {"Progr", &p->Progr}, {"Color", &p->Color}, {"Num", &p->Num}}, {});
}
std::vector<ParamRow> DrillStrategyTable(DrillStrategy* p) {
  return ints_then_doubles("Sys/2D/Drill/Strateg/",
                           {{"AddType", &p->AddType}, {"Color", &p->Color}, {"HandPoint", &p->HandPoint},
                            {"MarkerPoint", &p->MarkerPoint}, {"CirclePoint", &p->CirclePoint},
                            {"PointCircType", &p->PointCircType}, {"Drill", &p->Drill}},
                           {{"Rmin", &p->Rmin}, {"Rmax", &p->Rmax}, {"R", &p->R}});
}
// Joins the rows of two records into one list, heights first and then feeds, each under its own
// prefix. The rows point into both records, so both must outlive the list.
std::vector<ParamRow> SpiderTable(SpiderHeights* h, SpiderFeeds* f) {
  std::vector<ParamRow> rows = ints_then_doubles(
      "Sys/2D/SpiderParams/", {{"S3D", &h->S3D}},
      {{"Hclr", &h->Hclr}, {"Hbeg", &h->Hbeg}, {"Intool", &h->Intool}, {"Depth", &h->Depth}, {"Sloy", &h->Sloy}, {"Dz", &h->Dz}});
  for (const ParamRow& r : ints_then_doubles("Sys/2D/SpiderFeedrats/", {{"OptFdr", &f->OptFdr}, {"OptPath", &f->OptPath}},
                                             {{"F_Safe", &f->F_Safe}, {"F_Cut", &f->F_Cut}, {"F_Work", &f->F_Work},
                                              {"F_Slow", &f->F_Slow}}))
    rows.push_back(r);
  return rows;
}

}  // namespace zor2d
