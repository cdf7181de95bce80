#pragma once
// The toolpath commands of the 3D mode: the toolpath panel (show, merge,
// delete, comment, play back, simulate), the 3D strategy panel, the
// 5-axis commands and the postprocessor tools of the APT panels.
//
// The strategies belong to the milling libraries and are reached through
// the core's entry table under their names (the variants without a name of
// their own as "MillCntOnSrf1", "MillBetween2B2", "MillBetween2B3" and
// "MillCont3D2"); an unregistered strategy makes the command say it is not
// available and leaves no toolpath behind.

extern "C" {

// Item 2 of the toolpath panel: several toolpaths joined into a new one at
// a common transfer height. 1 when a merged toolpath was made or a chosen
// toolpath was not in text form, else 0.
int MergeToolpaths();
// Dynamic playback of chosen toolpaths until the choice is cancelled.
void PlayToolpathsMenu();
// Dynamic playback of one toolpath under the playback panel: the result of
// its confirmation with prompt.
int PlayToolpath(const char* path, int prompt);
// The tool-axis output switch of the 3D writer (the dialogs' Cor3D).
void SetToolAxisOutput(int flag);
int GetToolAxisOutput();

}  // extern "C"
