// The WGL-shaped contexts: a context released by every thread that used
// it can be deleted from any of them, and a new one made current after.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <thread>

#include "platform/opengl.h"
#include "platform/window.h"

namespace {

struct GlWindow {
  HWND hwnd = nullptr;
  HDC dc = nullptr;
  GlWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "GlTestWindow";
    RegisterClassA(&wc);
    hwnd = CreateWindowExA(0, "GlTestWindow", "", 0, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    dc = GetDC(hwnd);
    PIXELFORMATDESCRIPTOR pfd{};
    pfd.nSize = sizeof pfd;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
  }
  ~GlWindow() {
    ReleaseDC(hwnd, dc);
    DestroyWindow(hwnd);
  }
};

// The colour a context clears its buffer to, read back.
unsigned cleared_red(HDC dc, HGLRC rc, float red) {
  EXPECT_TRUE(wglMakeCurrent(dc, rc));
  glClearColor(red, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  return pixel[0];
}

// The shading is switched on by the window thread and off by a command's
// thread: the context one thread made and released, another used and
// deleted; the next context works on the first thread.
TEST(OpenGL, AContextDeletedByAnotherThreadLeavesTheNextOneWorking) {
  GlWindow w;
  ASSERT_EQ(GetPixelFormat(w.dc), 1);
  HGLRC first = wglCreateContext(w.dc);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cleared_red(w.dc, first, 1.0f), 255u);
  std::thread([&] {
    EXPECT_EQ(cleared_red(w.dc, first, 0.0f), 0u);
    EXPECT_TRUE(wglDeleteContext(first));
  }).join();
  HGLRC second = wglCreateContext(w.dc);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(cleared_red(w.dc, second, 1.0f), 255u);
  // Deleting the context current in the calling thread releases it first.
  ASSERT_TRUE(wglMakeCurrent(w.dc, second));
  EXPECT_TRUE(wglDeleteContext(second));
  HGLRC third = wglCreateContext(w.dc);
  EXPECT_EQ(cleared_red(w.dc, third, 1.0f), 255u);
  EXPECT_TRUE(wglDeleteContext(third));
}

}  // namespace
