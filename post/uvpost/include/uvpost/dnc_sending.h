#pragma once
// Sending a program to a machine port: the DNC dialog with its queue of one
// file (a toolpath, an APT file or an NC program), the postprocessor and
// port choices, and the start of the transfer runner with the port and the
// NC file.
#include <functional>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "uvpost/export.h"

namespace uvpost {

enum DncKind { kDncToolpath = 0, kDncApt = 1, kDncProgram = 2, kDncEmptyRow = 3 };

struct DncQueueEntry {
  int kind = kDncEmptyRow;
  std::string name;    // the file's name with its extension
  std::string path;
  std::string status;  // "..." when queued
};

// At most one file: entry 0 holds it when the count is 2; the last entry is
// the empty row that stands for a new one.
struct UVPOST_API DncQueue {
  DncQueueEntry entries[2];
  int count = 1;
  int current = 0;

  void list();                 // marks the last entry as the empty row and makes it current
  bool select(int row);        // makes a valid row other than the current one current
  bool remove(int row);        // a valid row other than the current one, when a file is queued
  void clear();
};

struct DncState {
  DncQueue queue;
  HWND dialog = nullptr;     // the open DNC dialog
  int selected_row = 0;      // the list's remembered selection
  bool application_path_known = false;
  int x = -1, y = 0;         // the dialog's place (x -1: not yet placed)
  // Starts the transfer runner with its arguments (port, NC file); 1 when
  // it started. Tests put a recorder here.
  std::function<int(const std::vector<std::string>&)> start_runner;
};
UVPOST_API DncState& dnc_state();

// The machine port number of a port name: COM n is n, LPT n is 1000 + n
// ("COM2" gives 2, "LPT2" gives 1002); any other text -1.
UVPOST_API int DncPortNumber(const std::string& text);
// "COM%-d" / "LPT%-d" of a port number.
UVPOST_API std::string DncPortText(int port);

// Shows DNCDLG; 1 for OK or an add-file command (action 1, kind), 0 when
// cancelled.
int DncDialog(int* action, int* kind);
// Asks for a file of the kind and queues it; 1 when queued.
UVPOST_API int ChooseFileToSend(int kind);
// Converts the entry into an NC program where needed and starts the
// transfer runner with the port of the dialog's port box; 1 when started
// (or for the empty row), 0 otherwise.
int SendQueuedFile(const std::string& path, int kind);
// Sends the queued entries in order, stopping at the first that fails; 1.
int SendAllQueued();

}  // namespace uvpost

extern "C" UVPOST_API int DncSend();
