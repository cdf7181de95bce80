#pragma once
// Strategy pages of the tabbed operation dialogs: centre-line contour
// milling ("OBRCON1"), 2D engraving ("GR2_STR"), marking ("MRK_STR"),
// drilling ("DRILL_STR"), spider engraving feeds ("SP_FEED") and heights
// ("SP_PARAM"), and the 3D engraving finishing ("GR3_REV"). Each page keeps
// a copy of its record: loaded before the dialog, read when its tab is left
// or on OK (0 at a refused field: the page must stay), stored after OK.
#include <vector>

#include "lib2d/machining/param_store_access.h"
#include "platform/win_types.h"

namespace zor2d {

struct CentreContourStrategy {  // "Sys/2D/MillContCent/Strateg/"
  int EntryType = 0, Correction = 1, Approach = 1, Retreat = 1, CheckCor = 1;
};
struct Engraving2dStrategy {  // "Sys/2D/Engraving2d/"
  int AddType = 0, PointType = 1, Color = 0;
};
struct MarkingStrategy {  // "Sys/2D/Marking/Strateg/"
  int AddType = 0, Progr = 0, Color = 0, Num = 1;
};
struct DrillStrategy {  // "Sys/2D/Drill/Strateg/"
  int AddType = 0, Color = 0, HandPoint = 0, MarkerPoint = 1, CirclePoint = 0, PointCircType = 0;
  double Rmin = 0, Rmax = 10, R = 10;
  int Drill = 0;
};
struct SpiderFeeds {  // "Sys/2D/SpiderFeedrats/"
  double F_Safe = 200, F_Cut = 100, F_Work = 200, F_Slow = 100;
  int OptFdr = 0, OptPath = 0;
};
struct SpiderHeights {  // "Sys/2D/SpiderParams/"
  double Hclr = 10, Hbeg = 0, Intool = 0, Depth = 0, Sloy = 0, Dz = 0;
  int S3D = 1;
};
struct EngravingFinish {  // of "Sys/2D/Engraving3d/"
  int Inclin = 0, Finishing = 1, UsePrevGeom = 0;
  double DP = 0, PP = 0;
};

std::vector<ParamRow> CentreContourTable(CentreContourStrategy* p);
std::vector<ParamRow> Engraving2dTable(Engraving2dStrategy* p);
std::vector<ParamRow> MarkingTable(MarkingStrategy* p);
std::vector<ParamRow> DrillStrategyTable(DrillStrategy* p);
std::vector<ParamRow> SpiderTable(SpiderHeights* h, SpiderFeeds* f);

// Pictures the pages show for their values.
const char* Obrcon1EntryPicture(const CentreContourStrategy& v);
const char* Obrcon1ApproachPicture(const CentreContourStrategy& v);
const char* Gr2StrPicture(int add_type, int color);
const char* DrillStrPicture(const DrillStrategy& v);

#define ZOR2D_PAGE(P, R)                \
  HWND CreateDlg##P(HWND parent);       \
  int TabSaveDlg##P(HWND page);         \
  void SetTabParams##P(const R& record); \
  void GetTabParams##P(R* record);
ZOR2D_PAGE(Obrcon1, CentreContourStrategy)
ZOR2D_PAGE(Gr2Str, Engraving2dStrategy)
ZOR2D_PAGE(MrkStr, MarkingStrategy)
ZOR2D_PAGE(DrillStr, DrillStrategy)
ZOR2D_PAGE(SpFeed, SpiderFeeds)
ZOR2D_PAGE(SpParam, SpiderHeights)
ZOR2D_PAGE(Gr3Rev, EngravingFinish)
#undef ZOR2D_PAGE

}  // namespace zor2d
