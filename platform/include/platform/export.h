#pragma once
// Marks what the platform's shared libraries export. Each builds with hidden
// visibility (zor_exports in platform/CMakeLists.txt), so nothing without
// the mark leaves it; platform/exported_symbols_<library>.txt lists what
// does.
//
// libzorplatform.so: its face is its public headers whole (those of zorgl
// and zorfonts aside). Its own sources see all of them first, between a
// push and a pop of default visibility (platform_face.h, made by
// platform/CMakeLists.txt from the folder and included before each
// source), so whatever they declare is exported and a header added there
// is exported with no mark. The headers carry no mark themselves: a mark
// would give every library that includes them a default-visibility copy of
// the layer's inline functions, vtables and typeinfo, which that library
// would then export too. What src/ declares stays inside unless it carries
// ZORPLATFORM_API (the calls of the media library and of the screen's
// tests into the layer).
#define ZORPLATFORM_API __attribute__((visibility("default")))
// libzorgl.so: the WGL-shaped contexts of opengl.h.
#define ZORGL_API __attribute__((visibility("default")))
// libzorfonts.so: the font families of font_families.h.
#define ZORFONTS_API __attribute__((visibility("default")))
// libzormedia.so: its registration function, which the layer looks up when
// it loads the library, and what the screen's tests call.
#define ZORMEDIA_API __attribute__((visibility("default")))
