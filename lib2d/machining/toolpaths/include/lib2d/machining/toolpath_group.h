#pragma once
// The Toolpaths menu of the 2D mode: 1 show chosen toolpaths, 2 join
// toolpaths into a new one, 3 delete, 4 edit a comment, 5 show several at
// once, 6 the machining time.

namespace zor2d {

void RunToolpathGroup2D(int sub_code);

}  // namespace zor2d

// The entry the core's command table calls with the menu row's sub-code.
extern "C" int M2D_Path(int sub_code);
