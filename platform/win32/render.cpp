#include "platform/win32/render.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/form.h"
#include "platform/ui/icon.h"
#include "platform/ui/png.h"
#include "platform/win32/encoding.h"
#include "platform/win32/gdiplus_api.h"
#include "platform/win32/com_shell.h"

namespace platform::win32 {

using namespace gdip;
using ui::Kind;

// ---- Surface -------------------------------------------------------------------------------------

Surface::~Surface() { release(); }

void Surface::release() {
  if (dc_) {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  if (bitmap_) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  old_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
}

bool Surface::resize(int width, int height) {
  if (width == width_ && height == height_ && bits_) return true;
  release();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap_) return false;
  dc_ = CreateCompatibleDC(nullptr);
  old_ = SelectObject(dc_, bitmap_);
  bits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
  return true;
}

std::uint32_t Surface::pixel(int x, int y) const {
  if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return bits_[static_cast<std::size_t>(y) * width_ + x];
}

// ---- Cache ---------------------------------------------------------------------------------------

namespace {

struct Image {
  GpBitmap* bitmap = nullptr;
  int width = 0, height = 0;
  // The premultiplied pixels that `bitmap` draws from when they were decoded here, top-down rows
  // of 0xAARRGGBB; the bitmap goes before they do.
  std::vector<std::uint32_t> pixels;
};

// Pixels decoded and premultiplied here, handed to the image with a bitmap that draws from them.
// False, with the image left empty, when GDI+ cannot make the bitmap.
bool adoptPixels(const Api& g, std::vector<std::uint32_t> pixels, int width, int height, Image& image) {
  image.pixels = std::move(pixels);
  if (g.GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppPARGB,
                                  reinterpret_cast<BYTE*>(image.pixels.data()), &image.bitmap) != Ok) {
    image = Image{};
    return false;
  }
  image.width = width;
  image.height = height;
  return true;
}

// A fully decoded, premultiplied copy of an image, so that no stream must outlive it and drawing
// needs no conversion.
GpBitmap* decodedCopy(const Api& g, GpBitmap* source) {
  UINT w = 0, h = 0;
  g.GdipGetImageWidth(source, &w);
  g.GdipGetImageHeight(source, &h);
  GpBitmap* copy = nullptr;
  if (w == 0 || h == 0 ||
      g.GdipCreateBitmapFromScan0(static_cast<INT>(w), static_cast<INT>(h), 0, PixelFormat32bppPARGB, nullptr,
                                  &copy) != Ok) {
    return nullptr;
  }
  GpGraphics* graphics = nullptr;
  if (g.GdipGetImageGraphicsContext(copy, &graphics) == Ok) {
    g.GdipSetCompositingMode(graphics, CompositingModeSourceCopy);
    g.GdipDrawImageRectI(graphics, source, 0, 0, static_cast<INT>(w), static_cast<INT>(h));
    g.GdipDeleteGraphics(graphics);
  }
  return copy;
}

// A decoded copy of a file that only the system decodes.
GpBitmap* bitmapFromSystemDecoder(const Api& g, const Bytes& bytes) {
  if (bytes.empty()) return nullptr;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!memory) return nullptr;
  if (void* p = GlobalLock(memory)) {
    std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(p));
    GlobalUnlock(memory);
  }
  IStream* stream = nullptr;
  if (FAILED(sys::CreateStreamOnHGlobal(memory, TRUE, &stream))) {
    GlobalFree(memory);
    return nullptr;
  }
  GpBitmap* source = nullptr;
  GpBitmap* copy = nullptr;
  if (g.GdipCreateBitmapFromStream(stream, &source) == Ok) {
    copy = decodedCopy(g, source);
    g.GdipDisposeImage(source);
  }
  stream->Release();
  return copy;
}

// A PNG file decoded here into premultiplied pixels: the skin's plain files, whose decoding by the
// system's codecs would cost the window's start their own start-up. False for any other file.
// Touches no GDI+, so that any thread may decode.
bool decodeHere(const Bytes& bytes, ui::DecodedImage& decoded) {
  if (!ui::decodePlainPng(bytes, decoded)) return false;
  ui::premultiplyAlpha(decoded.argb);
  return true;
}

// Any picture file: decoded here where it can be, else by the system.
void loadFile(const Api& g, const Bytes& bytes, Image& image) {
  ui::DecodedImage decoded;
  if (decodeHere(bytes, decoded)) {
    adoptPixels(g, std::move(decoded.argb), decoded.width, decoded.height, image);
    return;
  }
  image.bitmap = bitmapFromSystemDecoder(g, bytes);
  if (image.bitmap) {
    UINT w = 0, h = 0;
    g.GdipGetImageWidth(image.bitmap, &w);
    g.GdipGetImageHeight(image.bitmap, &h);
    image.width = static_cast<int>(w);
    image.height = static_cast<int>(h);
  }
}

void loadImage(const Api& g, const Bytes& bytes, int want, Image& image) {
  ui::DecodedImage decoded;
  if (ui::looksLikeIcon(bytes) && ui::decodeIcon(bytes, want, decoded)) {
    if (!decoded.png.empty()) {
      loadFile(g, decoded.png, image);
    } else {
      ui::premultiplyAlpha(decoded.argb);
      adoptPixels(g, std::move(decoded.argb), decoded.width, decoded.height, image);
    }
  } else {
    loadFile(g, bytes, image);
  }
}

// How deep the edit boxes' frame pictures keep their border.
constexpr int kFrameMargin = 4;

// A text as GDI+ draws it: UTF-16, its line breaks as lone LFs (a CR would draw as a box).
std::wstring drawable(const Text& t) {
  std::wstring wide = wideFrom936(t);
  wide.erase(std::remove(wide.begin(), wide.end(), L'\r'), wide.end());
  return wide;
}

// Draws the image over the rectangle keeping a `margin`-pixel border at its own size: corners
// unscaled, edges stretched one way, the middle both ways. Frames stay crisp at any size.
void drawSliced(const Api& g, GpGraphics* graphics, const Image& img, const ui::Rect& r, int margin) {
  const int m = std::max(0, std::min({margin, img.width / 2, img.height / 2, r.width / 2, r.height / 2}));
  const int sx[4] = {0, m, img.width - m, img.width};
  const int sy[4] = {0, m, img.height - m, img.height};
  const int dx[4] = {r.left, r.left + m, r.left + r.width - m, r.left + r.width};
  const int dy[4] = {r.top, r.top + m, r.top + r.height - m, r.top + r.height};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int dw = dx[col + 1] - dx[col], dh = dy[row + 1] - dy[row];
      const int sw = sx[col + 1] - sx[col], sh = sy[row + 1] - sy[row];
      if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) continue;
      g.GdipDrawImageRectRectI(graphics, img.bitmap, dx[col], dy[row], dw, dh, sx[col], sy[row], sw, sh, UnitPixel,
                               nullptr, nullptr, nullptr);
    }
  }
}

ARGB argbOf(const ui::Rgb& c, std::uint8_t alpha = 255) {
  return static_cast<ARGB>(alpha) << 24 | static_cast<ARGB>(c.r) << 16 | static_cast<ARGB>(c.g) << 8 | c.b;
}

}  // namespace

struct Renderer::Cache {
  std::function<Bytes(const std::string&)> source;
  // While the window is being made, a worker thread may get its first drawing ready
  // (Renderer::prepare): it decodes pictures, then uses GDI+ until the drawing thread asks for it
  // and it hands GDI+ over, at the latest once its work with GDI+ is done; decoding goes on after. So
  // GDI+ and everything made with it (bitmaps, fonts, the sized copies) belong to one thread at a
  // time. The lock guards the slots' states and the hand-over; a picture is decoded once, by
  // whichever thread comes to it first, and the other waits for it.
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  bool handedOver = true;  // false while the worker may use GDI+
  bool handOverWanted = false;  // the drawing thread is waiting for GDI+
  bool gdiplusAllowed = true;  // false until the worker may start GDI+
  struct Slot {
    Image image;
    enum State {
      Waiting,  // nothing done yet
      Busy,     // a thread is decoding it or making its bitmap
      Decoded,  // its premultiplied pixels are in image.pixels, without a bitmap yet
      Done,     // image is what the picture is (no bitmap: no such picture); it changes no more
    } state = Waiting;
  };
  std::map<std::string, Slot> pictures;  // a slot once made stays where it is
  struct UserImage {
    Bytes bytes;
    Image image;
  };
  std::map<int, UserImage> userImages;
  std::map<std::wstring, GpFontFamily*> families;
  std::map<Text, GpFont*> fonts;  // by face, size and weight
  // Pictures as drawn at one size, so that every draw into the window is a one-to-one copy and a
  // small part of the window can be redrawn at the cost of a small copy: (picture, width, height,
  // sliced frame) -> the picture at that size.
  std::map<std::tuple<GpBitmap*, int, int, bool>, GpBitmap*> sized;

  ~Cache() {
    const Api* g = api();
    if (!g) return;
    for (auto& [key, bitmap] : sized) g->GdipDisposeImage(bitmap);
    for (auto& [name, slot] : pictures) {
      if (slot.image.bitmap) g->GdipDisposeImage(slot.image.bitmap);
    }
    for (auto& [index, user] : userImages) {
      if (user.image.bitmap) g->GdipDisposeImage(user.image.bitmap);
    }
    for (auto& [key, font] : fonts) g->GdipDeleteFont(font);
    for (auto& [name, family] : families) {
      if (family) g->GdipDeleteFontFamily(family);
    }
  }

  // The skin's picture of that file name, or nullptr when there is none. By the thread that has
  // GDI+.
  const Image* picture(const Api& g, const std::string& name) {
    if (name.empty()) return nullptr;
    AcquireSRWLockExclusive(&lock);
    Slot& slot = pictures[name];
    while (slot.state == Slot::Busy) SleepConditionVariableSRW(&changed, &lock, INFINITE, 0);
    const Slot::State state = slot.state;
    if (state != Slot::Done) {
      slot.state = Slot::Busy;
      ReleaseSRWLockExclusive(&lock);
      if (state == Slot::Waiting) {
        loadFile(g, source(name), slot.image);
      } else {
        const int width = slot.image.width, height = slot.image.height;
        std::vector<std::uint32_t> pixels = std::move(slot.image.pixels);
        slot.image = Image{};
        adoptPixels(g, std::move(pixels), width, height, slot.image);
      }
      AcquireSRWLockExclusive(&lock);
      slot.state = Slot::Done;
      WakeAllConditionVariable(&changed);
    }
    ReleaseSRWLockExclusive(&lock);
    return slot.image.bitmap ? &slot.image : nullptr;
  }

  // Decodes the picture of that file name into its slot unless another thread has come to it
  // already; touches no GDI+. A picture that is not decoded here is left as it was.
  void decodeAhead(const std::string& name) {
    AcquireSRWLockExclusive(&lock);
    Slot& slot = pictures[name];
    const bool mine = slot.state == Slot::Waiting;
    if (mine) slot.state = Slot::Busy;
    ReleaseSRWLockExclusive(&lock);
    if (!mine) return;
    ui::DecodedImage decoded;
    const bool ok = decodeHere(source(name), decoded);
    AcquireSRWLockExclusive(&lock);
    if (ok) {
      slot.image.pixels = std::move(decoded.argb);
      slot.image.width = decoded.width;
      slot.image.height = decoded.height;
    }
    slot.state = ok ? Slot::Decoded : Slot::Waiting;
    WakeAllConditionVariable(&changed);
    ReleaseSRWLockExclusive(&lock);
  }

  const Image* userImage(const Api& g, int index, const Bytes& bytes, int want) {
    auto it = userImages.find(index);
    if (it != userImages.end() && it->second.bytes == bytes) return it->second.image.bitmap ? &it->second.image : nullptr;
    if (it != userImages.end()) {
      forgetSized(g, it->second.image.bitmap);
      if (it->second.image.bitmap) g.GdipDisposeImage(it->second.image.bitmap);
      userImages.erase(it);
    }
    UserImage user;
    user.bytes = bytes;
    loadImage(g, bytes, want, user.image);
    it = userImages.emplace(index, std::move(user)).first;
    return it->second.image.bitmap ? &it->second.image : nullptr;
  }

  // Asks the worker for GDI+ and returns once it has handed it over, which it does as soon as it
  // has finished what it is doing: from then on GDI+ is this thread's, and what the worker left
  // undone is done as it is drawn.
  void takeGdiplus() {
    AcquireSRWLockExclusive(&lock);
    handOverWanted = true;
    gdiplusAllowed = true;
    WakeAllConditionVariable(&changed);
    while (!handedOver) SleepConditionVariableSRW(&changed, &lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&lock);
  }

  bool gdiplusWanted() {
    AcquireSRWLockExclusive(&lock);
    const bool wanted = handOverWanted;
    ReleaseSRWLockExclusive(&lock);
    return wanted;
  }

  // Lets the worker go on from decoding to GDI+.
  void allowGdiplus() {
    AcquireSRWLockExclusive(&lock);
    gdiplusAllowed = true;
    WakeAllConditionVariable(&changed);
    ReleaseSRWLockExclusive(&lock);
  }

  void awaitGdiplusAllowed() {
    AcquireSRWLockExclusive(&lock);
    while (!gdiplusAllowed) SleepConditionVariableSRW(&changed, &lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&lock);
  }

  void handOver() {
    AcquireSRWLockExclusive(&lock);
    handedOver = true;
    WakeAllConditionVariable(&changed);
    ReleaseSRWLockExclusive(&lock);
  }

  void forgetSized(const Api& g, GpBitmap* source) {
    for (auto it = sized.begin(); it != sized.end();) {
      if (std::get<0>(it->first) != source) {
        ++it;
        continue;
      }
      g.GdipDisposeImage(it->second);
      it = sized.erase(it);
    }
  }

  // The picture at width by height: stretched as a whole, or as a frame whose border keeps its
  // size. The picture itself when it has that size already and is not a frame.
  GpBitmap* atSize(const Api& g, const Image& img, int width, int height, bool frame) {
    if (!frame && img.width == width && img.height == height) return img.bitmap;
    const auto key = std::make_tuple(img.bitmap, width, height, frame);
    auto it = sized.find(key);
    if (it != sized.end()) return it->second;
    GpBitmap* copy = nullptr;
    if (g.GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &copy) != Ok) return nullptr;
    GpGraphics* graphics = nullptr;
    if (g.GdipGetImageGraphicsContext(copy, &graphics) == Ok) {
      g.GdipGraphicsClear(graphics, 0x00000000);
      g.GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic);
      g.GdipSetPixelOffsetMode(graphics, PixelOffsetModeHalf);
      if (frame) {
        drawSliced(g, graphics, img, ui::Rect{0, 0, width, height}, kFrameMargin);
      } else {
        g.GdipDrawImageRectI(graphics, img.bitmap, 0, 0, width, height);
      }
      g.GdipDeleteGraphics(graphics);
    }
    sized.emplace(key, copy);
    return copy;
  }

  GpFontFamily* family(const Api& g, const std::wstring& name) {
    auto it = families.find(name);
    if (it != families.end()) return it->second;
    GpFontFamily* f = nullptr;
    if (g.GdipCreateFontFamilyFromName(name.c_str(), nullptr, &f) != Ok) f = nullptr;
    families[name] = f;
    return f;
  }

  // The template's face, or the first installed CJK face that can stand in for it.
  GpFont* font(const Api& g, const ui::FontSpec& spec) {
    const Text key = spec.face + "|" + std::to_string(spec.size) + (spec.bold ? "|b" : "|r");
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    const std::wstring face = wideFrom936(spec.face);
    std::vector<std::wstring> candidates{face};
    if (face == L"楷体") candidates.insert(candidates.end(), {L"KaiTi", L"楷体_GB2312", L"STKaiti", L"AR PL UKai CN"});
    if (face == L"宋体") candidates.insert(candidates.end(), {L"SimSun", L"NSimSun", L"AR PL UMing CN"});
    candidates.insert(candidates.end(), {L"Microsoft YaHei", L"微软雅黑", L"WenQuanYi Micro Hei",
                                         L"Noto Sans CJK SC", L"Droid Sans Fallback"});
    GpFontFamily* chosen = nullptr;
    for (const auto& name : candidates) {
      if ((chosen = family(g, name))) break;
    }
    GpFontFamily* generic = nullptr;
    if (!chosen && g.GdipGetGenericFontFamilySansSerif(&generic) == Ok) chosen = generic;
    GpFont* font = nullptr;
    if (chosen) {
      g.GdipCreateFont(chosen, static_cast<REAL>(spec.size), spec.bold ? FontStyleBold : FontStyleRegular, UnitPixel, &font);
    }
    fonts[key] = font;
    return font;
  }
};

Renderer::Renderer(std::function<Bytes(const std::string&)> picture) : cache_(std::make_unique<Cache>()) {
  cache_->source = std::move(picture);
}

Renderer::~Renderer() {
  for (HANDLE thread : {worker_, decoder_}) {
    if (thread) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  }
}

namespace {

// What the worker does: decodes the pictures that the window's first drawing shows, the skin's
// first, then the controls' in the template's order; starts GDI+, looks up the template's fonts
// and makes those pictures' bitmaps at the sizes the template draws them, until the drawing thread
// asks for GDI+; hands GDI+ over; then decodes every other picture.
struct Preload {
  struct Picture {
    std::string name;
    int width = 0, height = 0;  // 0: as it is
    bool frame = false;
  };
  Renderer::Cache* cache;
  std::vector<Picture> firstLook;
  std::vector<std::string> others;
  std::vector<ui::FontSpec> fonts;

  void add(const ui::ControlSpec& c, const std::string& role, int width = 0, int height = 0, bool frame = false) {
    if (auto it = c.pictures.find(role); it != c.pictures.end()) firstLook.push_back({it->second, width, height, frame});
  }
};

DWORD WINAPI preloadMain(void* p) {
  std::unique_ptr<Preload> job(static_cast<Preload*>(p));
  Renderer::Cache& cache = *job->cache;
  for (const Preload::Picture& picture : job->firstLook) cache.decodeAhead(picture.name);
  cache.awaitGdiplusAllowed();
  if (const Api* g = cache.gdiplusWanted() ? nullptr : api()) {
    for (const ui::FontSpec& f : job->fonts) {
      if (cache.gdiplusWanted()) break;
      cache.font(*g, f);
    }
    for (const Preload::Picture& picture : job->firstLook) {
      if (cache.gdiplusWanted()) break;
      const Image* img = cache.picture(*g, picture.name);
      if (img && picture.width > 0 && picture.height > 0) {
        cache.atSize(*g, *img, picture.width, picture.height, picture.frame);
      }
    }
  }
  cache.handOver();
  for (const std::string& name : job->others) cache.decodeAhead(name);
  return 0;
}

// A second thread that shares the decoding of the first drawing's pictures with the worker, each
// taking the next that nobody has taken: the skin's background alone takes as long as all the
// rest together.
struct SharedDecoding {
  Renderer::Cache* cache;
  std::vector<std::string> names;
};

DWORD WINAPI sharedDecodingMain(void* p) {
  std::unique_ptr<SharedDecoding> job(static_cast<SharedDecoding*>(p));
  for (const std::string& name : job->names) job->cache->decodeAhead(name);
  return 0;
}

}  // namespace

void Renderer::windowClassReady() { cache_->allowGdiplus(); }

void Renderer::prepare(const ui::FormTemplate& t) {
  if (worker_) return;
  auto job = std::make_unique<Preload>();
  job->cache = cache_.get();
  for (const ui::ControlSpec& c : t.controls) {
    if (c.kind != ui::Kind::WindowSkin) continue;
    job->add(c, "background");
    for (const ui::CaptionButton& b : c.captionButtons) job->add(c, b.role + "_normal", b.width, b.height);
  }
  // In the template's order, which lists the first page before the others.
  for (auto c = t.controls.begin(); c != t.controls.end(); ++c) {
    switch (c->kind) {
      case ui::Kind::ShapeFrame:
      case ui::Kind::PictureBox:
        job->add(*c, "picture", c->width, c->height);
        break;
      case ui::Kind::Button:
        job->add(*c, "normal", c->width, c->height);
        break;
      case ui::Kind::EditBox:
        job->add(*c, "frame", c->width, c->height, true);
        break;
      case ui::Kind::ProgressBar:
        job->add(*c, "track", c->width, c->height);
        break;
      case ui::Kind::CheckBox:
        job->add(*c, "on");
        job->add(*c, "off");
        break;
      default:
        break;
    }
  }
  for (const ui::ControlSpec& c : t.controls) {
    for (const auto& [role, name] : c.pictures) job->others.push_back(name);
  }
  job->fonts.push_back(t.defaultFont);
  for (const ui::ControlSpec& c : t.controls) {
    if (c.font) job->fonts.push_back(*c.font);
  }
  auto shared = std::make_unique<SharedDecoding>();
  shared->cache = cache_.get();
  for (const Preload::Picture& picture : job->firstLook) shared->names.push_back(picture.name);
  cache_->handedOver = false;
  cache_->gdiplusAllowed = false;
  worker_ = CreateThread(nullptr, 0, &preloadMain, job.get(), 0, nullptr);
  if (!worker_) {
    cache_->handedOver = true;
    cache_->gdiplusAllowed = true;
    return;
  }
  job.release();
  decoder_ = CreateThread(nullptr, 0, &sharedDecodingMain, shared.get(), 0, nullptr);
  if (decoder_) shared.release();
}

// ---- Drawing -------------------------------------------------------------------------------------

namespace {

ui::Rect intersection(const ui::Rect& a, const ui::Rect& b) {
  const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  const int right = std::min(a.left + a.width, b.left + b.width), bottom = std::min(a.top + a.height, b.top + b.height);
  return ui::Rect{left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

bool empty(const ui::Rect& r) { return r.width <= 0 || r.height <= 0; }

struct Painter {
  const Api& g;
  GpGraphics* graphics;
  Renderer::Cache* cache;  // NOLINT: a view, owned by the renderer
  const ui::FormModel& form;
  GpFont* defaultFont;
  ui::Rect area;  // the part of the window being drawn; nothing outside it changes

  // Draws the picture stretched over `r`, only where it meets `within` and the area: a one-to-one
  // copy from the picture at r's size, so that the pixels are the same whatever part is drawn.
  void image(const Image* img, const ui::Rect& r, bool frame = false) { imagePart(img, r, r, frame); }
  void imagePart(const Image* img, const ui::Rect& r, const ui::Rect& within, bool frame = false) {
    if (!img || empty(r)) return;
    const ui::Rect part = intersection(intersection(r, within), area);
    if (empty(part)) return;
    GpBitmap* sized = cache->atSize(g, *img, r.width, r.height, frame);
    if (!sized) return;
    g.GdipDrawImageRectRectI(graphics, sized, part.left, part.top, part.width, part.height, part.left - r.left,
                             part.top - r.top, part.width, part.height, UnitPixel, nullptr, nullptr, nullptr);
  }

  // Drawing limited to a rectangle inside the area, and back to the whole area.
  void clipTo(const ui::Rect& r) {
    g.GdipSetClipRectI(graphics, area.left, area.top, area.width, area.height, CombineModeReplace);
    g.GdipSetClipRectI(graphics, r.left, r.top, r.width, r.height, CombineModeIntersect);
  }
  void unclip() { g.GdipSetClipRectI(graphics, area.left, area.top, area.width, area.height, CombineModeReplace); }

  void fill(const ui::Rect& r, ARGB colour) {
    GpSolidFill* brush = nullptr;
    g.GdipCreateSolidFill(colour, &brush);
    g.GdipFillRectangleI(graphics, brush, r.left, r.top, r.width, r.height);
    g.GdipDeleteBrush(brush);
  }

  void frame(const ui::Rect& r, ARGB colour) {
    GpPen* pen = nullptr;
    g.GdipCreatePen1(colour, 1.0f, UnitPixel, &pen);
    g.GdipDrawRectangleI(graphics, pen, r.left, r.top, r.width - 1, r.height - 1);
    g.GdipDeletePen(pen);
  }

  void text(const Text& t, const ui::Rect& r, GpFont* font, ARGB colour, StringAlignment align,
            StringAlignment lineAlign, bool wrap) {
    if (t.empty() || !font) return;
    const std::wstring wide = drawable(t);
    GpStringFormat* format = nullptr;
    g.GdipCreateStringFormat(0, LANG_NEUTRAL, &format);
    g.GdipSetStringFormatAlign(format, align);
    g.GdipSetStringFormatLineAlign(format, lineAlign);
    g.GdipSetStringFormatFlags(format, wrap ? 0 : StringFormatFlagsNoWrap);
    g.GdipSetStringFormatTrimming(format, StringTrimmingNone);
    GpSolidFill* brush = nullptr;
    g.GdipCreateSolidFill(colour, &brush);
    RectF box(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.width),
              static_cast<REAL>(r.height));
    g.GdipDrawString(graphics, wide.c_str(), static_cast<INT>(wide.size()), font, &box, format, brush);
    g.GdipDeleteBrush(brush);
    g.GdipDeleteStringFormat(format);
  }

  // A label's lines, one under the other. Where the font's own line height would not fit them all
  // into the label, the lines close up to fit: the fonts that stand in for a missing face often
  // have taller lines than the face the label was laid out for.
  void lines(const Text& t, const ui::Rect& r, GpFont* font, ARGB colour) {
    if (t.empty() || !font) return;
    const std::wstring wide = drawable(t);
    std::vector<std::wstring> rows;
    for (std::size_t start = 0;;) {
      const std::size_t end = wide.find(L'\n', start);
      rows.push_back(wide.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
      if (end == std::wstring::npos) break;
      start = end + 1;
    }
    REAL height = 0;
    g.GdipGetFontHeight(font, graphics, &height);
    const REAL step = std::min(height, static_cast<REAL>(r.height) / static_cast<REAL>(rows.size()));
    GpStringFormat* format = nullptr;
    g.GdipCreateStringFormat(StringFormatFlagsNoWrap | StringFormatFlagsNoClip, LANG_NEUTRAL, &format);
    GpSolidFill* brush = nullptr;
    g.GdipCreateSolidFill(colour, &brush);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // A stand-in font may run a line a little past the label's right edge: better than losing
      // its last characters.
      RectF box(static_cast<REAL>(r.left), static_cast<REAL>(r.top) + step * static_cast<REAL>(i),
                static_cast<REAL>(r.width) * 1.5f, height);
      g.GdipDrawString(graphics, rows[i].c_str(), static_cast<INT>(rows[i].size()), font, &box, format, brush);
    }
    g.GdipDeleteBrush(brush);
    g.GdipDeleteStringFormat(format);
  }

  GpFont* fontOf(const ui::ControlSpec& spec) {
    return spec.font ? cache->font(g, *spec.font) : defaultFont;
  }

  const Image* picture(const ui::ControlSpec& spec, const char* role) {
    auto it = spec.pictures.find(role);
    return it == spec.pictures.end() ? nullptr : cache->picture(g, it->second);
  }

  void control(int index) {
    const ui::Control& c = form.control(index);
    const ui::ControlSpec& spec = *c.spec;
    const ui::Rect r = form.rectInWindow(index);
    switch (spec.kind) {
      case Kind::ShapeFrame:
        image(picture(spec, "picture"), r);
        break;
      case Kind::PictureBox: {
        const Bytes bytes = form.get(index, prop::kPictureImage).toBytes();
        if (!bytes.empty()) {
          const Image* img = cache->userImage(g, index, bytes, std::min(r.width, r.height));
          if (img) image(img, r);
        } else {
          image(picture(spec, "picture"), r);
        }
        break;
      }
      case Kind::Label: {
        ui::Rgb colour = spec.colour;
        if (c.pressed && spec.colourPressed) {
          colour = *spec.colourPressed;
        } else if (c.hover && spec.colourHover) {
          colour = *spec.colourHover;
        }
        // A label breaks its text only where the text has line breaks.
        if (c.text.find('\n') != Text::npos) {
          lines(c.text, r, fontOf(spec), argbOf(colour));
        } else {
          text(c.text, r, fontOf(spec), argbOf(colour), StringAlignmentNear,
               spec.valign == ui::VAlign::Top ? StringAlignmentNear : StringAlignmentCenter, false);
        }
        break;
      }
      case Kind::Button: {
        const bool disabled = form.get(index, prop::kButtonDisabled).toInt() != 0 || c.disabled;
        const char* role = disabled ? "disabled" : c.pressed && c.hover ? "pressed" : c.hover ? "hover" : "normal";
        const Image* face = picture(spec, role);
        if (!face) face = picture(spec, "normal");
        if (face) {
          image(face, r);
        } else {
          fill(r, disabled ? 0xFFD0D0D0 : c.hover ? 0xFFF4F8FB : 0xFFFFFFFF);
          frame(r, 0xFF7A8A99);
        }
        text(c.text, r, fontOf(spec), disabled ? 0xFF909090 : argbOf(spec.colour), StringAlignmentCenter,
             StringAlignmentCenter, false);
        break;
      }
      case Kind::CheckBox: {
        const bool ticked = form.get(index, prop::kCheckTicked).toInt() != 0;
        const char* role = ticked ? (c.hover ? "on_hover" : "on") : (c.hover ? "off_hover" : "off");
        const Image* box = picture(spec, role);
        const int size = box ? std::min(box->height, r.height) : 13;
        const ui::Rect boxRect{r.left, r.top + (r.height - size) / 2, box ? std::min(box->width, r.width) : 13, size};
        if (box) {
          image(box, boxRect);
        } else {
          fill(boxRect, 0xFFFFFFFF);
          frame(boxRect, 0xFF5A6B7C);
        }
        const ui::Rect label{r.left + boxRect.width + 4, r.top, r.width - boxRect.width - 4, r.height};
        text(c.text, label, fontOf(spec), argbOf(spec.colour), StringAlignmentNear, StringAlignmentCenter, false);
        break;
      }
      case Kind::RadioButton: {
        const bool selected = form.get(index, prop::kRadioSelected).toInt() != 0;
        const int d = std::min(12, r.height);
        const int top = r.top + (r.height - d) / 2;
        GpSolidFill* white = nullptr;
        g.GdipCreateSolidFill(0xFFFFFFFF, &white);
        g.GdipFillEllipseI(graphics, white, r.left, top, d - 1, d - 1);
        g.GdipDeleteBrush(white);
        GpPen* pen = nullptr;
        g.GdipCreatePen1(c.hover ? 0xFF1E73BE : 0xFF5A6B7C, 1.0f, UnitPixel, &pen);
        g.GdipDrawEllipseI(graphics, pen, r.left, top, d - 1, d - 1);
        g.GdipDeletePen(pen);
        if (selected) {
          GpSolidFill* dot = nullptr;
          g.GdipCreateSolidFill(0xFF1E73BE, &dot);
          g.GdipFillEllipseI(graphics, dot, r.left + 3, top + 3, d - 7, d - 7);
          g.GdipDeleteBrush(dot);
        }
        const ui::Rect label{r.left + d + 4, r.top, r.width - d - 4, r.height};
        text(c.text, label, fontOf(spec), argbOf(spec.colour), StringAlignmentNear, StringAlignmentCenter, false);
        break;
      }
      case Kind::EditBox: {
        const Image* field = picture(spec, "frame");
        if (field) {
          image(field, r, true);
        } else {
          fill(r, 0xFFFFFFFF);
          frame(r, 0xFF9AA9B8);
        }
        const ui::Rect inner{r.left + 3, r.top + 2, r.width - 6, r.height - 4};
        clipTo(inner);
        text(c.text, inner, fontOf(spec), argbOf(spec.colour), StringAlignmentNear,
             spec.multiline ? StringAlignmentNear : StringAlignmentCenter, spec.multiline);
        unclip();
        break;
      }
      case Kind::ProgressBar: {
        image(picture(spec, "track"), r);
        const std::int32_t maximum = form.get(index, prop::kProgressMaximum).toInt();
        const std::int32_t position = form.get(index, prop::kProgressPosition).toInt();
        if (maximum > 0 && position > 0) {
          const int width = static_cast<int>(static_cast<long long>(r.width) * position / maximum);
          imagePart(picture(spec, "fill"), r, ui::Rect{r.left, r.top, width, r.height});
        }
        break;
      }
      case Kind::WindowSkin:
      case Kind::Timer:
      case Kind::Zip:
        break;
    }
  }

  // Children over their parent; among siblings the first listed on top, so drawn last.
  void children(int parent) {
    for (int i = form.count() - 1; i >= 0; --i) {
      if (form.control(i).parent != parent || !form.isShown(i)) continue;
      if (!empty(intersection(Renderer::extent(form, i), area))) control(i);
      children(i);
    }
  }

  void skin() {
    const int s = form.skin();
    if (s == ui::FormModel::kNone) return;
    const ui::ControlSpec& spec = *form.control(s).spec;
    image(picture(spec, "background"), ui::Rect{0, 0, form.tmpl().window.width, form.tmpl().window.height});
    for (std::size_t i = 0; i < spec.captionButtons.size(); ++i) {
      const ui::CaptionButton& b = spec.captionButtons[i];
      const int at = static_cast<int>(i);
      const char* state = form.pressedCaptionButton() == at   ? "_pressed"
                          : form.hoverCaptionButton() == at ? "_hover"
                                                            : "_normal";
      image(picture(spec, (b.role + state).c_str()), ui::Rect{b.left, b.top, b.width, b.height});
    }
  }
};

}  // namespace

ui::Rect Renderer::extent(const ui::FormModel& form, int index) {
  const ui::Rect r = form.rectInWindow(index);
  const ui::Control& c = form.control(index);
  // A label of several lines may run its lines past its right edge and its last line's foot past
  // its bottom (Painter::lines).
  if (c.spec->kind == ui::Kind::Label && c.text.find('\n') != Text::npos) {
    return ui::Rect{r.left, r.top, r.width * 2, r.height * 2};
  }
  return r;
}

bool Renderer::compose(const ui::FormModel& form, Surface& surface, const ui::Rect* damage) {
  cache_->takeGdiplus();
  const Api* g = api();
  if (!g || !surface.pixels()) return false;
  const ui::Rect whole{0, 0, surface.width(), surface.height()};
  const ui::Rect area = damage ? intersection(*damage, whole) : whole;
  if (empty(area)) return true;
  // The area is transparent to begin with: all zeros, which is what clearing to transparent black
  // through GDI+ writes, at a small part of its cost under Wine.
  for (int y = area.top; y < area.top + area.height; ++y) {
    std::fill_n(surface.pixels() + static_cast<std::size_t>(y) * surface.width() + area.left, area.width, 0u);
  }
  GpBitmap* target = nullptr;
  if (g->GdipCreateBitmapFromScan0(surface.width(), surface.height(), surface.width() * 4, PixelFormat32bppPARGB,
                                   reinterpret_cast<BYTE*>(surface.pixels()), &target) != Ok) {
    return false;
  }
  GpGraphics* graphics = nullptr;
  if (g->GdipGetImageGraphicsContext(target, &graphics) != Ok) {
    g->GdipDisposeImage(target);
    return false;
  }
  g->GdipSetClipRectI(graphics, area.left, area.top, area.width, area.height, CombineModeReplace);
  // Every picture is copied one to one from its copy at the size it is drawn (Cache::atSize).
  g->GdipSetInterpolationMode(graphics, InterpolationModeNearestNeighbor);
  g->GdipSetPixelOffsetMode(graphics, PixelOffsetModeHalf);
  g->GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
  // Grey-scale anti-aliasing: ClearType fringes look wrong on a translucent surface.
  g->GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAliasGridFit);
  Painter painter{*g, graphics, cache_.get(), form, cache_->font(*g, form.tmpl().defaultFont), area};
  painter.skin();
  painter.children(-1);
  g->GdipDeleteGraphics(graphics);
  g->GdipDisposeImage(target);
  GdiFlush();
  return true;
}

bool Renderer::drawFrame(HDC dc, const std::string& name, const RECT& r) {
  cache_->takeGdiplus();
  const Api* g = api();
  if (!g) return false;
  const Image* img = cache_->picture(*g, name);
  if (!img) return false;
  GpGraphics* graphics = nullptr;
  if (g->GdipCreateFromHDC(dc, &graphics) != Ok) return false;
  g->GdipSetInterpolationMode(graphics, InterpolationModeHighQualityBicubic);
  g->GdipSetPixelOffsetMode(graphics, PixelOffsetModeHalf);
  drawSliced(*g, graphics, *img, ui::Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}, kFrameMargin);
  g->GdipDeleteGraphics(graphics);
  return true;
}

bool Renderer::savePng(const Surface& surface, const std::wstring& path) {
  const Api* g = api();
  if (!g || !surface.pixels() || !g->GdipGetImageEncodersSize || !g->GdipGetImageEncoders ||
      !g->GdipSaveImageToFile) {
    return false;
  }
  UINT count = 0, size = 0;
  if (g->GdipGetImageEncodersSize(&count, &size) != Ok || size == 0) return false;
  std::vector<std::uint8_t> buffer(size);
  auto* encoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  if (g->GdipGetImageEncoders(count, size, encoders) != Ok) return false;
  const CLSID* png = nullptr;
  for (UINT i = 0; i < count; ++i) {
    if (std::wstring(encoders[i].MimeType) == L"image/png") png = &encoders[i].Clsid;
  }
  if (!png) return false;
  GpBitmap* bitmap = nullptr;
  if (g->GdipCreateBitmapFromScan0(surface.width(), surface.height(), surface.width() * 4, PixelFormat32bppPARGB,
                                   reinterpret_cast<BYTE*>(surface.pixels()), &bitmap) != Ok) {
    return false;
  }
  const bool saved = g->GdipSaveImageToFile(bitmap, path.c_str(), png, nullptr) == Ok;
  g->GdipDisposeImage(bitmap);
  return saved;
}

}  // namespace platform::win32
