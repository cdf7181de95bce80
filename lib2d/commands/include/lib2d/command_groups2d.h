#pragma once
// The command groups of the 2D mode: the core's command table calls one
// M2D_ entry per menu group with the row's sub-code, and the group runs the
// command of that sub-code. Each command is reached by its name in the
// core's entry table as an int (int argument) entry, registered by the part
// of the system that builds it; a listed sub-code whose command nobody has
// registered shows error 996 naming it, and an unlisted sub-code runs no
// command. The groups with logic of their own (the machining groups, the
// renaming of the detail, the font editor) build on the same rows.
#include <cstddef>
#include <vector>

// One sub-code of a group: the command's entry name and its argument.
struct GroupRow2D {
  int sub_code;
  const char* command;
  int argument;
};

struct CommandGroup2D {
  const char* entry;                  // the M2D_ export
  std::vector<GroupRow2D> rows;
  bool end_command;                   // EndCommand2D after every sub-code
};

// Every table-driven group (tests walk them).
const std::vector<CommandGroup2D>& command_groups2d();
// The group of an entry name, or null.
const CommandGroup2D* FindCommandGroup2D(const char* entry);
// The row of a sub-code, or null when the sub-code is not listed.
const GroupRow2D* FindGroupRow2D(const CommandGroup2D& group, int sub_code);
// Calls the row's command with its argument: its result, or 0 after error
// 996 when the command is not registered.
int RunGroupRow2D(const GroupRow2D& row);
// The whole dispatch of a table-driven group: the command of the sub-code
// (none when unlisted), then EndCommand2D when the group asks for it.
int RunCommandGroup2D(const char* entry, int sub_code);

// The commands the groups reach that live with them.
extern "C" {
// Renames the detail through the core's edit dialog (68); 1 renamed.
int RenameDetail2D(int);
// Starts the stroke-font editor over the fonts folder; 1 started.
int StartFontEditor2D(int);
// The lead-in and lead-out elements of the approach dialog ("PDOTH"), built
// by the entry LeadElementCommand (kind 0..6, the four values, the check).
int M2D_InOut(int);
}

// Registers the group entries and the commands that live with them.
void Zor2DRegisterCommandGroups();
