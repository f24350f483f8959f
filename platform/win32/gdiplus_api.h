// GDI+ through its flat interface, taken from the system folder at run time rather than imported,
// so that no gdiplus.dll beside the installer can ever be loaded in its place.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

namespace platform::win32::gdip {

using namespace Gdiplus;

#define TALLOWIN_GDIP_FUNCTIONS(X)  \
  X(GdipCreateBitmapFromStream)     \
  X(GdipCreateBitmapFromScan0)      \
  X(GdipGetImageGraphicsContext)    \
  X(GdipCreateFromHDC)              \
  X(GdipDeleteGraphics)             \
  X(GdipDisposeImage)               \
  X(GdipGetImageWidth)              \
  X(GdipGetImageHeight)             \
  X(GdipGraphicsClear)              \
  X(GdipSetInterpolationMode)       \
  X(GdipSetPixelOffsetMode)         \
  X(GdipSetSmoothingMode)           \
  X(GdipSetTextRenderingHint)       \
  X(GdipSetCompositingMode)         \
  X(GdipDrawImageRectI)             \
  X(GdipDrawImageRectRectI)         \
  X(GdipSetClipRectI)               \
  X(GdipResetClip)                  \
  X(GdipCreateSolidFill)            \
  X(GdipDeleteBrush)                \
  X(GdipCreatePen1)                 \
  X(GdipDeletePen)                  \
  X(GdipFillRectangleI)             \
  X(GdipDrawRectangleI)             \
  X(GdipFillEllipseI)               \
  X(GdipDrawEllipseI)               \
  X(GdipCreateFontFamilyFromName)   \
  X(GdipGetGenericFontFamilySansSerif) \
  X(GdipDeleteFontFamily)           \
  X(GdipCreateFont)                 \
  X(GdipDeleteFont)                 \
  X(GdipCreateStringFormat)         \
  X(GdipDeleteStringFormat)         \
  X(GdipSetStringFormatAlign)       \
  X(GdipSetStringFormatLineAlign)   \
  X(GdipSetStringFormatFlags)       \
  X(GdipSetStringFormatTrimming)    \
  X(GdipDrawString)                 \
  X(GdipGetFontHeight)

// Functions that only writing pictures to files needs; the kit draws without them.
#define TALLOWIN_GDIP_OPTIONAL_FUNCTIONS(X) \
  X(GdipGetImageEncodersSize)       \
  X(GdipGetImageEncoders)           \
  X(GdipSaveImageToFile)

struct Api {
  decltype(&Gdiplus::GdiplusStartup) GdiplusStartup = nullptr;
  decltype(&Gdiplus::GdiplusShutdown) GdiplusShutdown = nullptr;
#define TALLOWIN_GDIP_MEMBER(name) decltype(&DllExports::name) name = nullptr;
  TALLOWIN_GDIP_FUNCTIONS(TALLOWIN_GDIP_MEMBER)
  TALLOWIN_GDIP_OPTIONAL_FUNCTIONS(TALLOWIN_GDIP_MEMBER)
#undef TALLOWIN_GDIP_MEMBER
};

// GDI+ started on first use, from whichever thread comes first; nullptr when the system lacks it.
const Api* api();

// Shuts GDI+ down for good. The runtime calls it at the very end, once every window, bitmap and
// font drawn with it has gone: GDI+ objects released after its shutdown are released into nothing.
void shutDown();

}  // namespace platform::win32::gdip
