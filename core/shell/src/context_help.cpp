/*
 * Answers a help request for a dialog control by turning it into a topic number. The control's
 * parent window gives the dialog's template name, the name selects a pair list in a fixed table,
 * and the control id selects a topic in that list. The outcome is recorded through the UI driver
 * as a status line; no help window is opened here. A dialog that the table does not list is passed
 * on to the registered ShowHelpPic2d entry, if there is one.
 */
#include "shell/context_help.h"

#include <cstring>
#include <string>

#include "platform/dialog.h"
#include "platform/ui_driver.h"
#include "platform/window.h"
#include "shell/command_handlers.h"
#include "base/shell_state.h"

namespace zor::shell {
namespace {

// The list is flat and read two numbers at a time, so it needs an even count of values and the
// double zero at its end.
struct HelpTopic {
  const unsigned* pairs;  // control id, context id, ... ended by 0, 0
  const char* name;
};

// Pair lists of the dialogs whose controls have topics; the context ids
// run through the table in its order.
constexpr unsigned kNone[] = {0, 0};
// Read as pairs: control 1003 has topic 10001, OK (1) has 10002 and Cancel (2) has 10003.
constexpr unsigned kEditStr[] = {1003, 10001, 1, 10002, 2, 10003, 0, 0};
constexpr unsigned kGetAlt4[] = {2, 10081, 3079, 10082, 3080, 10083, 3081, 10084, 3082, 10085, 0, 0};
constexpr unsigned kProgressBar[] = {2, 10097, 0, 0};
// The control ids are not in ascending order (3103 stands before 3102), so the list must be
// searched from end to end.
constexpr unsigned kLevels[] = {2,    10104, 3101, 10105, 3103, 10106, 3102, 10107, 3105,
                                10108, 3106, 10109, 3107, 10110, 3104, 10111, 0,    0};
constexpr unsigned kGetConfirm[] = {3182, 10178, 2, 10179, 0, 0};
constexpr unsigned kSetBndrr[] = {3402, 10560, 3403, 10561, 3404, 10562, 2, 10563, 3406, 10564, 0, 0};

// A row with kNone still marks its dialog as known. The row count must match kHelpTopicRows: extra
// rows do not compile, and missing ones would leave null names that help_pairs cannot compare.
const HelpTopic kTopics[kHelpTopicRows] = {
    {kEditStr, "EDITSTR_BOX"},       {kNone, "PARAMDLG"},         {kNone, "DLGSRFRR"},        {kNone, "DLGMILUV"},
    {kNone, "DLGMILENTR"},           {kNone, "GETOBJDLG"},        {kNone, "GETPNTDLG"},       {kNone, "FUNCTPARAMDLG"},
    {kGetAlt4, "GET_ALT4"},          {kNone, "SHADEPARAMS"},      {kProgressBar, "ZORPBAR"},  {kNone, "EDITOR"},
    {kNone, "UV_COOR"},              {kNone, "ABOUT"},            {kLevels, "LEVELS"},        {kNone, "IMPORT_IGES"},
    {kNone, "PRIPASPRM"},            {kNone, "GETOBJDLG2D"},      {kNone, "APTEDITOR"},       {kNone, "LEVELGET"},
    {kNone, "GETLIST"},              {kNone, "IMPORT_IGES_SET"},  {kGetConfirm, "GETCONFIRM"}, {kNone, "ERRMES"},
    {kNone, "SHOWMES"},              {kNone, "POSTZOR"},          {kNone, "SURFPARAM"},       {kNone, "MSHPARAMS"},
    {kNone, "MSHDIV"},               {kNone, "DNCSTANOK"},        {kNone, "EPROPERTY"},       {kNone, "EPROPERTY1"},
    {kNone, "EDITBLOCK"},            {kNone, "BMPDLG"},           {kNone, "EMPTYMENU"},       {kNone, "GETPNTDLG1"},
    {kNone, "EMPTYBOX"},             {kNone, "EDITDLG"},          {kNone, "TABTEST"},         {kNone, "TAB1"},
    {kNone, "TAB2"},                 {kNone, "MIL_2B"},           {kNone, "TAB_TOOL"},        {kNone, "TAB_STRATEGY"},
    {kNone, "TAB_PATHPAR"},          {kNone, "TAB_CLRJUMP"},      {kNone, "TAB_BLOCK"},       {kNone, "TAB_STRAT_TRIX"},
    {kNone, "TAB_STRAT_EQUID"},      {kNone, "EPROPERTY2"},       {kNone, "BND_TYPE"},        {kNone, "TAB_SET_DIRS"},
    {kNone, "TAB_SET_SCTL"},         {kNone, "SETTINGS"},         {kNone, "TAB_SET_VIEW"},    {kNone, "TAB_RM_LAYER"},
    {kNone, "TAB_RM_CUTIN"},         {kNone, "RM_HEIGHTS"},       {kNone, "TAB_RM_CLRJUMP"},  {kNone, "TAB_3DCOR"},
    {kNone, "GETLISTN"},             {kNone, "OBRIS"},            {kNone, "DINPATH"},         {kNone, "SETCOLOR"},
    {kNone, "SETUV"},                {kNone, "EDITCUTTER"},       {kNone, "NEWPATHNUM"},      {kNone, "SETCOMMENT"},
    {kNone, "SETSHADETOL"},          {kNone, "SET_SRFR"},         {kNone, "SET_SRFRR"},       {kNone, "TAB_PATHPARSRF"},
    {kNone, "TAB_JMPTYPE"},          {kNone, "TAB_PATHPARSRFUV"}, {kNone, "SHADEPARAMS1"},    {kNone, "TAB_SET_MODULS"},
    {kNone, "DNCDLG"},               {kNone, "APTEDITPAR"},       {kNone, "SET_BNDR"},        {kSetBndrr, "SET_BNDRR"},
};

std::string help_file() {
  // The cut keeps the separator: "C:\zor\a.exe" gives "C:\zor\zor.hlp". A path without a separator
  // gives the bare file name.
  std::string exe = ZorGetExePath();
  size_t sep = exe.find_last_of("\\/:");
  return (sep == std::string::npos ? std::string{} : exe.substr(0, sep + 1)) + "zor.hlp";
}

// The template name of the dialog that holds the requested control.
std::string dialog_name(const HELPINFO* request) {
  // For a menu request hItemHandle is a menu handle, which GetParent cannot take.
  if (!request || request->iContextType != HELPINFO_WINDOW) return {};
  HWND control = static_cast<HWND>(request->hItemHandle);
  HWND dialog = control ? GetParent(control) : nullptr;
  return dialog ? plat::dialog_template_name(dialog) : std::string{};
}

}  // namespace

// Null means the dialog is not listed; a listed dialog without topics gives a list that ends at
// once. ShowHelpPic_3D depends on this difference.
const unsigned* help_pairs(const std::string& template_name) {
  for (const auto& t : kTopics)
    if (template_name == t.name) return t.pairs;  // exact, case-sensitive
  return nullptr;
}

}  // namespace zor::shell

using namespace zor::shell;

extern "C" {

int ShowHelpPic_3D(const HELPINFO* request) {
  const std::string name = dialog_name(request);
  // A null request has an empty name and so leaves at the next line, before request is read below.
  const unsigned* pairs = name.empty() ? nullptr : help_pairs(name);
  if (!pairs) return 0;
  // Pop-up help for the control from the help file.
  std::string ids;
  // The loop stops only when both numbers are 0. For control 3080 of GET_ALT4 it finds 10083; a
  // control without a pair leaves ids empty.
  for (const unsigned* p = pairs; p[0] || p[1]; p += 2)
    if (static_cast<int>(p[0]) == request->iCtrlId) ids = std::to_string(p[1]);
  plat::ui::record({plat::ui::ShownKind::Status, "help", help_file() + " " + name + " " + std::to_string(request->iCtrlId) +
                                                              (ids.empty() ? "" : " topic " + ids),
                    {}});
  // The request counts as answered even when the control has no topic.
  return 1;
}

// The fallback runs only when no table row matched, so adding a row here, even with kNone, keeps
// that dialog's requests from ShowHelpPic2d.
int ShowDialogHelpCore(const HELPINFO* request) {
  if (ShowHelpPic_3D(request)) return 1;
  if (auto fn = reinterpret_cast<int (*)(const HELPINFO*)>(find_entry("ShowHelpPic2d"))) return fn(request);
  return 0;
}

}  // extern "C"
