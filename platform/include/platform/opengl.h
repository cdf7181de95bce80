#pragma once
// OpenGL on a window, the WGL way, drawn off-screen: a rendering context
// renders into a pixel buffer of the window's client size (Mesa's
// off-screen renderer), and SwapBuffers copies that buffer onto the
// window's surface, where window pictures (write_window_png) find it.
// Contexts are single-buffered: GL_BACK and GL_FRONT draw into the same
// buffer, which reaches the window at SwapBuffers.
#include <string>

#include "platform/export.h"
#include "platform/gdi.h"
#include "platform/win_types.h"

struct HGLRC__;
using HGLRC = HGLRC__*;

constexpr DWORD PFD_DOUBLEBUFFER = 0x00000001;
constexpr DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
constexpr DWORD PFD_SUPPORT_OPENGL = 0x00000020;
constexpr BYTE PFD_TYPE_RGBA = 0;
constexpr BYTE PFD_MAIN_PLANE = 0;

struct PIXELFORMATDESCRIPTOR {
  WORD nSize;
  WORD nVersion;
  DWORD dwFlags;
  BYTE iPixelType;
  BYTE cColorBits;
  BYTE cRedBits, cRedShift, cGreenBits, cGreenShift, cBlueBits, cBlueShift;
  BYTE cAlphaBits, cAlphaShift;
  BYTE cAccumBits, cAccumRedBits, cAccumGreenBits, cAccumBlueBits, cAccumAlphaBits;
  BYTE cDepthBits;
  BYTE cStencilBits;
  BYTE cAuxBuffers;
  BYTE iLayerType;
  BYTE bReserved;
  DWORD dwLayerMask, dwVisibleMask, dwDamageMask;
};

// The one pixel format there is (1: 32-bit BGRA, 32-bit depth) when the
// request asks for an RGBA window format OpenGL can draw; 0 otherwise.
ZORGL_API int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* request);
// Sets the format of the DC's window once; FALSE for a format other than 1
// or a DC without a window.
ZORGL_API BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* request);
ZORGL_API int GetPixelFormat(HDC hdc);
// Fills out for the format; returns the number of formats (1), 0 for an
// unknown format.
ZORGL_API int DescribePixelFormat(HDC hdc, int format, UINT size, PIXELFORMATDESCRIPTOR* out);

// A context for a DC whose window has its pixel format set; null otherwise.
ZORGL_API HGLRC wglCreateContext(HDC hdc);
// Makes the context current in the calling thread over the DC's window
// (buffer sized to its client area); a null context releases it.
ZORGL_API BOOL wglMakeCurrent(HDC hdc, HGLRC context);
ZORGL_API BOOL wglDeleteContext(HGLRC context);
// Copies the current context's buffer onto the DC's window.
ZORGL_API BOOL SwapBuffers(HDC hdc);

// The failure of the last call above in this thread, and its text.
ZORGL_API DWORD GetLastError();
ZORGL_API std::string GetErrorText(DWORD code);
