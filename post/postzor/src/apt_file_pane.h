#pragma once
// The APT file list of the postprocessor manager: the APT files of a
// folder, each with the NC program the conversion writes into the program
// folder, their dates and colours, the folder choices, the naming rule,
// the list's popup menus and renaming a program in place.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "list_views.h"
#include "platform/menu.h"

namespace postzor {

struct AptFileEntry {
  std::string apt_name;      // without folder
  std::string program_name;  // without folder
  std::filesystem::file_time_type apt_time{};
  bool checked = false;
};

// Colours of the program cell.
inline constexpr COLORREF kMissingProgram = 0xA9A9A9;
inline constexpr COLORREF kOlderProgram = 0x0000FF;

// Control ids of the manager window the pane works with.
inline constexpr int kRunButton = 1038;
inline constexpr int kStopButton = 1036;

// Results of opening a listed file in the editor.
enum class EditResult { kStarted, kNotFound, kCannotEdit };

class AptFilePane : public CheckListView {
 public:
  AptFilePane() = default;
  ~AptFilePane() override;

  void SetUp(HWND dialog, int list_id, int rule_id, int apt_field, int program_field);
  bool LoadPaneSettings();
  bool SavePaneSettings() const;

  bool SetAptFolder(HWND dialog, int field, const std::string& folder);
  bool SetProgramFolder(HWND dialog, int field, const std::string& folder);
  void ChooseAptFolder(HWND dialog, int apt_field, int program_field);
  void ChooseProgramFolder(HWND dialog, int program_field, int apt_field);
  void ToggleSameFolder(HWND dialog, int check_id, int apt_field, int program_field);
  void ChangeRule(HWND dialog, int rule_id);

  // Check marks of every row; each ends with UpdateRunButton.
  void CheckAll();
  void UncheckAll();
  void InvertChecks();
  void UpdateRunButton();
  void SetBusy(bool busy, int run_id = 0, int stop_id = 0);
  bool busy() const { return busy_.load(); }

  int ScanAptFolder();
  COLORREF ProgramCellColour(const AptFileEntry& entry) const;
  void RecolourProgramCell(int row);
  // Folder + "/" + name of a row's files; empty for an empty folder.
  std::string AptPath(int row) const;
  std::string ProgramPath(int row) const;

  // The list's popup menu for a click at client coordinates, and its commands.
  void ShowListMenu(int x, int y);
  void OnMenuCommand(int id);
  // Renaming a program in place: the edit field over the cell.
  void StartRename(int row, int column);
  HWND rename_field() const { return rename_field_; }
  EditResult EditListedFile(int row, int column);
  void ReportEditResult(EditResult result) const;
  // Files dropped onto the window: their folder becomes the APT folder
  // and they are checked.
  void DropFiles(const std::vector<std::string>& paths);

  std::vector<AptFileEntry>& entries() { return entries_; }
  const std::string& apt_folder() const { return apt_folder_; }
  const std::string& program_folder() const { return program_folder_; }
  int rule() const { return rule_; }
  bool same_folder() const { return same_folder_; }

 private:
  friend LRESULT ListViewProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT RenameEditProc(HWND, UINT, WPARAM, LPARAM);

  void Fill(bool apply_rule);
  void FillRow(int row);
  void KeepChecks();
  void ShowFolder(HWND dialog, int field, const std::string& folder) const;
  void EndRename(bool keep);

  HWND dialog_ = nullptr;
  int apt_field_ = 0;
  int program_field_ = 0;
  std::vector<AptFileEntry> entries_;
  std::string apt_folder_;
  std::string program_folder_;
  int rule_ = 1;
  std::atomic<std::uint8_t> busy_{0};
  bool same_folder_ = false;
  HMENU menu_ = nullptr;
  WNDPROC list_proc_ = nullptr;
  HWND rename_field_ = nullptr;
  WNDPROC rename_proc_ = nullptr;
  int rename_row_ = -1;
  bool discard_rename_ = false;
};

// The time of a file as the list shows it: local time, "%02d.%02d.%d  %02d:%02d".
std::string FormatFileTime(std::filesystem::file_time_type time);

}  // namespace postzor
