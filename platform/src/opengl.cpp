// WGL-shaped OpenGL contexts over Mesa's off-screen renderer. Each context
// owns a BGRA pixel buffer that follows the client size of the window it
// is made current on; SwapBuffers hands the buffer to the window surface
// as a bottom-up DIB.
#include "platform/opengl.h"

#include <GL/osmesa.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/window.h"

// Width and height describe the pixels buffer and stay 0 until the context is first made current.
struct HGLRC__ {
  OSMesaContext context = nullptr;
  std::vector<unsigned char> pixels;
  int width = 0;
  int height = 0;
};

namespace {

constexpr DWORD kErrorInvalidPixelFormat = 2000;
constexpr DWORD kErrorInvalidHandle = 6;
constexpr DWORD kErrorNoSystemResources = 1450;

// The last error and the current context belong to the thread, as in WGL.
thread_local DWORD t_last_error = 0;
thread_local HGLRC t_current = nullptr;

std::mutex& formats_mutex() {
  static std::mutex m;
  return m;
}
// The pixel format set on each window.
std::map<HWND, int>& formats() {
  static std::map<HWND, int> f;
  return f;
}

// Records the error and returns FALSE, so a caller can do both in one return; as an int it is the
// 0 that means no pixel format.
BOOL fail(DWORD code) {
  t_last_error = code;
  return FALSE;
}

// The one format offered, known by the number 1.
PIXELFORMATDESCRIPTOR the_format() {
  PIXELFORMATDESCRIPTOR p{};
  p.nSize = sizeof(p);
  p.nVersion = 1;
  p.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  p.iPixelType = PFD_TYPE_RGBA;
  p.cColorBits = 24;
  p.cRedBits = p.cGreenBits = p.cBlueBits = 8;
  // Matches the OSMESA_BGRA buffer: blue is the first byte, so in a little-endian 32-bit pixel red
  // starts at bit 16.
  p.cRedShift = 16, p.cGreenShift = 8, p.cBlueShift = 0;
  p.cDepthBits = 32;
  p.iLayerType = PFD_MAIN_PLANE;
  return p;
}

}  // namespace

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* request) {
  if (!hdc || !request || !WindowFromDC(hdc)) return static_cast<int>(fail(kErrorInvalidHandle));
  // Only window drawing, OpenGL support and the RGBA type are required; requested colour and depth
  // sizes are not compared.
  const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  if ((request->dwFlags & needed) != needed || request->iPixelType != PFD_TYPE_RGBA)
    return static_cast<int>(fail(kErrorInvalidPixelFormat));
  return 1;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*) {
  HWND w = hdc ? WindowFromDC(hdc) : nullptr;
  if (!w) return fail(kErrorInvalidHandle);
  if (format != 1) return fail(kErrorInvalidPixelFormat);
  std::lock_guard lock(formats_mutex());
  // A window not seen before gets 0 here, meaning not set yet. Setting the same format again
  // succeeds.
  int& set = formats()[w];
  if (set != 0 && set != format) return fail(kErrorInvalidPixelFormat);
  set = format;
  return TRUE;
}

int GetPixelFormat(HDC hdc) {
  HWND w = hdc ? WindowFromDC(hdc) : nullptr;
  std::lock_guard lock(formats_mutex());
  // SetPixelFormat stores no null window, so a DC without one finds nothing and gives 0.
  const auto it = formats().find(w);
  return it == formats().end() ? 0 : it->second;
}

int DescribePixelFormat(HDC, int format, UINT size, PIXELFORMATDESCRIPTOR* out) {
  if (format != 1) return static_cast<int>(fail(kErrorInvalidPixelFormat));
  // The result is 1, the highest format number, even when nothing is written, so a null out can be
  // used to ask for it.
  if (out && size >= sizeof(PIXELFORMATDESCRIPTOR)) *out = the_format();
  return 1;
}

HGLRC wglCreateContext(HDC hdc) {
  // The DC serves only this check: SetPixelFormat must have been called on its window first. The
  // pixel buffer comes later, in wglMakeCurrent.
  if (GetPixelFormat(hdc) != 1) {
    fail(kErrorInvalidPixelFormat);
    return nullptr;
  }
  auto rc = std::make_unique<HGLRC__>();
  // 32 depth bits, no stencil or accumulation buffer, and no objects shared with another context.
  rc->context = OSMesaCreateContextExt(OSMESA_BGRA, 32, 0, 0, nullptr);
  if (!rc->context) {
    fail(kErrorNoSystemResources);
    return nullptr;
  }
  return rc.release();
}

namespace {

// Mesa keeps a context bound to its thread until it is told otherwise. A
// context left bound here and deleted by another thread would be flushed,
// after it was freed, by this thread's next binding: releasing unbinds it.
void release_current() {
  if (t_current) OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
  t_current = nullptr;
}

}  // namespace

BOOL wglMakeCurrent(HDC hdc, HGLRC rc) {
  if (!rc) {
    release_current();
    return TRUE;
  }
  HWND w = hdc ? WindowFromDC(hdc) : nullptr;
  RECT r{};
  if (!w || !GetClientRect(w, &r)) return fail(kErrorInvalidHandle);
  // At least 1 by 1, so an empty client area still gives Mesa a buffer, of 4 bytes.
  const int width = std::max<LONG>(1, r.right - r.left), height = std::max<LONG>(1, r.bottom - r.top);
  // The buffer is resized only in this call, so after a window changes size the context has to be
  // made current again. A new size starts with zeroed pixels: 640 by 480 takes 1,228,800 bytes.
  if (width != rc->width || height != rc->height) {
    try {
      rc->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    } catch (const std::bad_alloc&) {
      return fail(kErrorNoSystemResources);
    }
    rc->width = width;
    rc->height = height;
  }
  if (!OSMesaMakeCurrent(rc->context, rc->pixels.data(), GL_UNSIGNED_BYTE, width, height))
    return fail(kErrorNoSystemResources);
  // Set only once Mesa has accepted the binding; the failures above leave the thread's current
  // context as recorded.
  t_current = rc;
  return TRUE;
}

BOOL wglDeleteContext(HGLRC rc) {
  if (!rc) return fail(kErrorInvalidHandle);
  // Unbinds only on the calling thread, so a context current on another thread must be released
  // there first.
  if (t_current == rc) release_current();
  OSMesaDestroyContext(rc->context);
  delete rc;
  return TRUE;
}

BOOL SwapBuffers(HDC hdc) {
  HGLRC rc = t_current;
  if (!rc || !hdc) return fail(kErrorInvalidHandle);
  // Drawing must be complete before the pixels are read below.
  glFinish();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = rc->width;
  info.bmiHeader.biHeight = rc->height;  // OpenGL rows run bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const int rows = StretchDIBits(hdc, 0, 0, rc->width, rc->height, 0, 0, rc->width, rc->height, rc->pixels.data(),
                                 &info, DIB_RGB_COLORS, SRCCOPY);
  return rows > 0 ? TRUE : fail(kErrorInvalidHandle);
}

// Successful calls do not reset the value, so it is meaningful only right after a failure on the
// same thread.
DWORD GetLastError() { return t_last_error; }

std::string GetErrorText(DWORD code) {
  switch (code) {
    case 0: return "The operation completed successfully.";
    case kErrorInvalidHandle: return "The handle is invalid.";
    case kErrorInvalidPixelFormat: return "The pixel format is invalid.";
    case kErrorNoSystemResources: return "Insufficient system resources exist to complete the requested service.";
    default: return "Unknown error " + std::to_string(code) + ".";
  }
}
