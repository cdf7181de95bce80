// The media library (screen, text faces, PNG) is loaded on first use: a
// program that draws lines and keeps windows headless loads none of SDL2,
// fontconfig, FreeType or libpng. (CTest runs each case in a process of its own.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gdi_canvas.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace {

// Whether a shared object whose file name holds `name` is mapped into this
// process.
bool mapped(const std::string& name) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(name) != std::string::npos) return true;
  return false;
}

TEST(MediaLibrary, LoadedByTheFirstTextNotByLinesOrWindows) {
  // Run with the other cases in one process, an earlier one may have loaded it.
  if (mapped("libzormedia.so")) GTEST_SKIP() << "an earlier case of this process loaded the media library";
  gditest::Canvas c(40, 20);
  MoveToEx(c.dc, 1, 1, nullptr);
  LineTo(c.dc, 30, 15);
  HWND w = CreateWindowExA(0, "STATIC", "label", WS_OVERLAPPEDWINDOW, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(w);
  for (const char* library : {"libzormedia.so", "libSDL2", "libfreetype", "libfontconfig", "libpng"})
    EXPECT_FALSE(mapped(library)) << library;
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "Text", 4, &size));
  EXPECT_GT(size.cx, 0);
  EXPECT_GT(size.cy, 0);
  EXPECT_TRUE(mapped("libzormedia.so"));
  EXPECT_TRUE(mapped("libfreetype"));
}

TEST(MediaLibrary, APictureWrittenAndReadBackThroughIt) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zor_media_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  plat::gdi::Image image{3, 2, {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), 0, RGB(1, 2, 3), RGB(255, 255, 255)}};
  std::string why;
  ASSERT_TRUE(plat::gdi::write_png(image, dir / "p.png", &why)) << why;
  EXPECT_TRUE(mapped("libpng"));
  plat::gdi::Image back;
  ASSERT_TRUE(plat::gdi::read_png(dir / "p.png", back, &why)) << why;
  EXPECT_EQ(back, image);
  // Not a PNG: the coder's reason, the picture untouched.
  std::ofstream(dir / "not.png") << "plain text";
  plat::gdi::Image kept = image;
  EXPECT_FALSE(plat::gdi::read_png(dir / "not.png", kept, &why));
  EXPECT_NE(why.find("not a PNG file"), std::string::npos) << why;
  EXPECT_EQ(kept, image);
  std::filesystem::remove_all(dir);
}

}  // namespace
