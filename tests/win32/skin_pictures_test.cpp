// The skin's pictures as the installer decodes them itself: pixel for pixel what the system's own
// decoder gives through GDI+, for every picture that the installer carries.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/ui/png.h"
#include "platform/win32/gdiplus_api.h"
#include "platform/win32/syslib.h"

namespace {

using platform::Bytes;
using namespace platform::win32::gdip;

// Adds a raw data resource's name to the list at `names` when it names a PNG file (PAGE_PNG), and
// goes on to the next resource.
BOOL CALLBACK addPictureName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR names) {
  if (!IS_INTRESOURCE(name)) {
    const std::wstring n(name);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, L"_PNG") == 0) {
      reinterpret_cast<std::vector<std::wstring>*>(names)->push_back(n);
    }
  }
  return TRUE;
}

// The names of the carried PNG files: raw data resources named like PAGE_PNG.
std::vector<std::wstring> pictureResources() {
  std::vector<std::wstring> names;
  EnumResourceNamesW(nullptr, MAKEINTRESOURCEW(10) /* RT_RCDATA */, addPictureName, reinterpret_cast<LONG_PTR>(&names));
  return names;
}

Bytes resource(const std::wstring& name) {
  HRSRC found = FindResourceW(nullptr, name.c_str(), MAKEINTRESOURCEW(10));
  if (!found) return {};
  const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, found)));
  return data ? Bytes(data, data + SizeofResource(nullptr, found)) : Bytes{};
}

template <typename Fn>
Fn gdiplusFunction(const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(platform::win32::systemLibrary(L"gdiplus.dll"), name)));
}

// The picture as GDI+ decodes it from the file, top-down rows of 0xAARRGGBB: straight, or
// premultiplied as GDI+ makes it when it draws the picture into a premultiplied bitmap.
bool systemDecoded(const Bytes& png, int& width, int& height, std::vector<std::uint32_t>& argb,
                   bool premultiplied = false) {
  const Api* g = api();
  const auto lockBits = gdiplusFunction<decltype(&DllExports::GdipBitmapLockBits)>("GdipBitmapLockBits");
  const auto unlockBits = gdiplusFunction<decltype(&DllExports::GdipBitmapUnlockBits)>("GdipBitmapUnlockBits");
  if (!g || !lockBits || !unlockBits) return false;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, png.size());
  std::copy(png.begin(), png.end(), static_cast<std::uint8_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) return false;
  GpBitmap* bitmap = nullptr;
  bool read = false;
  if (g->GdipCreateBitmapFromStream(stream, &bitmap) == Ok) {
    UINT w = 0, h = 0;
    g->GdipGetImageWidth(bitmap, &w);
    g->GdipGetImageHeight(bitmap, &h);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    const GpRect all{0, 0, width, height};
    if (premultiplied) {
      GpBitmap* drawn = nullptr;
      GpGraphics* graphics = nullptr;
      if (g->GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &drawn) == Ok &&
          g->GdipGetImageGraphicsContext(drawn, &graphics) == Ok) {
        g->GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
        g->GdipDrawImageRectI(graphics, bitmap, 0, 0, width, height);
        g->GdipDeleteGraphics(graphics);
      }
      g->GdipDisposeImage(bitmap);
      bitmap = drawn;
    }
    BitmapData data{};
    if (bitmap && lockBits(bitmap, &all, ImageLockModeRead, premultiplied ? PixelFormat32bppPARGB : PixelFormat32bppARGB,
                           &data) == Ok) {
      argb.resize(static_cast<std::size_t>(width) * height);
      for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(data.Scan0) +
                                                                  static_cast<std::ptrdiff_t>(y) * data.Stride);
        std::copy(row, row + width, argb.begin() + static_cast<std::ptrdiff_t>(y) * width);
      }
      unlockBits(bitmap, &data);
      read = true;
    }
    if (bitmap) g->GdipDisposeImage(bitmap);
  }
  stream->Release();
  return read;
}

TEST(SkinPictures, DecodedHereAsTheSystemDecodesThem) {
  const std::vector<std::wstring> names = pictureResources();
  ASSERT_GE(names.size(), 30u) << "the skin's pictures are not carried";
  for (const std::wstring& name : names) {
    const std::string shown(name.begin(), name.end());
    const Bytes png = resource(name);
    platform::ui::DecodedImage ours;
    ASSERT_TRUE(platform::ui::decodePlainPng(png, ours)) << shown << " is left to the system's decoder";
    int width = 0, height = 0;
    std::vector<std::uint32_t> system;
    ASSERT_TRUE(systemDecoded(png, width, height, system)) << shown;
    ASSERT_EQ(ours.width, width) << shown;
    ASSERT_EQ(ours.height, height) << shown;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < system.size(); ++i) differing += ours.argb[i] != system[i];
    EXPECT_EQ(differing, 0u) << shown << ": pixels that differ from the system's decoding";
  }
}

// The window draws the pictures from pixels premultiplied here: they must be the ones GDI+ itself
// draws of the file, or every translucent edge would come out a shade off.
TEST(SkinPictures, PremultipliedHereAsGdiplusPremultipliesThem) {
  for (const std::wstring& name : pictureResources()) {
    const std::string shown(name.begin(), name.end());
    const Bytes png = resource(name);
    platform::ui::DecodedImage ours;
    ASSERT_TRUE(platform::ui::decodePlainPng(png, ours)) << shown;
    platform::ui::premultiplyAlpha(ours.argb);
    int width = 0, height = 0;
    std::vector<std::uint32_t> system;
    ASSERT_TRUE(systemDecoded(png, width, height, system, true)) << shown;
    ASSERT_EQ(ours.argb.size(), system.size()) << shown;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < system.size(); ++i) differing += ours.argb[i] != system[i];
    EXPECT_EQ(differing, 0u) << shown << ": pixels premultiplied otherwise than GDI+ does";
  }
}

}  // namespace
