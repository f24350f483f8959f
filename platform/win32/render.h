// Draws the window and its controls with GDI+ into a 32-bit premultiplied-alpha surface, which a
// layered window shows as it is, with the skin's shape and translucency.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/ui/form_model.h"

namespace platform::win32 {

// A top-down 32-bit DIB section with a memory DC, the surface that UpdateLayeredWindow takes.
class Surface {
 public:
  Surface() = default;
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  bool resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  HDC dc() const { return dc_; }
  std::uint32_t* pixels() const { return bits_; }  // premultiplied 0xAARRGGBB
  std::uint32_t pixel(int x, int y) const;

 private:
  void release();

  int width_ = 0, height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  std::uint32_t* bits_ = nullptr;
};

class Renderer {
 public:
  // `picture` answers the bytes of a skin picture by file name.
  explicit Renderer(std::function<Bytes(const std::string&)> picture);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Starts getting the window's first drawing ready on a worker thread while the window is being
  // made: the template's pictures decoded, GDI+ started, the fonts looked up and the pictures that
  // drawing shows made at the sizes the template gives them. Drawing first takes GDI+ back from the
  // worker, which hands it over as soon as it has finished the step it is on; what it left undone
  // is done as it is drawn, and pictures it decodes after that are waited for only when drawn.
  // Without a thread, everything is done as it is first drawn, as it would be anyway. Call at most
  // once, before the first drawing.
  void prepare(const ui::FormTemplate& t);

  // Tells the worker that the window's class is registered: only then does it start GDI+ and look
  // fonts up, which under Wine take the same locks as the process's first window call and would
  // hold the window's own start back. The first drawing tells it as well.
  void windowClassReady();

  // Draws the window as the model holds it into the surface: all of it, or only the `damage`
  // rectangle (window coordinates), leaving the rest of the surface as the last drawing left it.
  // The pixels are the same either way. False when GDI+ is not available or the
  // surface has no pixels.
  bool compose(const ui::FormModel& form, Surface& surface, const ui::Rect* damage = nullptr);

  // The rectangle of the window that drawing the control may touch.
  static ui::Rect extent(const ui::FormModel& form, int index);

  // Draws a skin picture into a rectangle of a device context as an edit box's frame, the way the
  // window draws it: its border keeps its size, the rest stretches. False when there is no such
  // picture.
  bool drawFrame(HDC dc, const std::string& picture, const RECT& r);

  // Writes the surface as a PNG file. False on failure.
  static bool savePng(const Surface& surface, const std::wstring& path);

  struct Cache;  // pictures, decoded images and fonts, kept for the window's life

 private:
  std::unique_ptr<Cache> cache_;
  // The threads that prepare started, joined before the cache goes.
  HANDLE worker_ = nullptr;
  HANDLE decoder_ = nullptr;
};

}  // namespace platform::win32
