#include "platform/win32/edit_host.h"

#include <algorithm>

#include "platform/form.h"
#include "platform/win32/encoding.h"
#include "platform/win32/render.h"
#include "platform/win32/runtime.h"

namespace platform::win32 {

namespace {
constexpr wchar_t kHostClass[] = L"TallowinEditHost";
constexpr int kEditId = 100;
// Posted to the box's window to put it back over the box.
constexpr UINT kPutBackMessage = WM_APP + 11;

}  // namespace

void EditHost::registerHostClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &EditHost::hostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32513) /* IDC_IBEAM */);
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kHostClass;
  registered = RegisterClassExW(&wc) != 0;
}

namespace {

COLORREF colorOf(const ui::Rgb& c) { return RGB(c.r, c.g, c.b); }

// The frame colours of the kit's edit-box skin: blue-grey at rest, blue while it has the focus.
constexpr COLORREF kFrameRest = RGB(154, 169, 184);
constexpr COLORREF kFrameFocus = RGB(30, 115, 190);
}  // namespace

EditHost::EditHost(ui::FormModel& model, int index, HWND owner, Renderer& renderer)
    : model_(model), index_(index), owner_(owner), renderer_(renderer) {
  registerHostClass();
  const ui::ControlSpec& spec = *model_.control(index_).spec;
  // With a system menu the box's window counts, for a window manager under Wine, as a window that
  // takes the focus: its close (Alt+F4 while the box has the focus) then reaches the box's window,
  // which passes it on, rather than falling between windows. On Windows it only gives Alt+Space in
  // the box a menu, whose commands act on the main window.
  host_ = CreateWindowExW(0, kHostClass, L"", WS_POPUP | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 1, 1, owner_,
                          nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!host_) return;
  SetWindowLongPtrW(host_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  DWORD style = WS_CHILD | WS_VISIBLE;
  if (spec.multiline) {
    style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;
  } else {
    style |= ES_AUTOHSCROLL;
  }
  if (spec.readOnly) style |= ES_READONLY;
  edit_ = CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 1, 1, host_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), GetModuleHandleW(nullptr), nullptr);
  const ui::FontSpec font = spec.font ? *spec.font : model_.tmpl().defaultFont;
  const int pixels = -font.size;  // the em height in pixels
  std::wstring face = wideFrom936(font.face);
  if (face == L"宋体") face = L"SimSun";
  font_ = CreateFontW(pixels, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, face.c_str());
  SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SendMessageW(edit_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(2, 2));
  background_ = CreateSolidBrush(RGB(255, 255, 255));
  SetWindowLongPtrW(edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  editDefault_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditHost::editProc)));
  contentChanged();
  place();
}

EditHost::~EditHost() {
  if (host_) DestroyWindow(host_);
  if (font_) DeleteObject(font_);
  if (background_) DeleteObject(background_);
}

void EditHost::place() {
  if (!host_ || !edit_) return;
  const bool shown = model_.isShown(index_) && IsWindowVisible(owner_) && !IsIconic(owner_);
  if (!shown) {
    ShowWindow(host_, SW_HIDE);
    return;
  }
  const ui::Rect r = model_.rectInWindow(index_);
  POINT origin{0, 0};
  ClientToScreen(owner_, &origin);
  wanted_ = RECT{origin.x + r.left, origin.y + r.top, origin.x + r.left + r.width, origin.y + r.top + r.height};
  corrections_ = 0;
  SetWindowPos(host_, nullptr, wanted_.left, wanted_.top, r.width, r.height,
               SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
  const bool multiline = model_.control(index_).spec->multiline;
  // One line sits on the field's middle; several lines fill it inside the frame.
  RECT client{0, 0, r.width, r.height};
  InflateRect(&client, -2, -2);
  if (!multiline) {
    TEXTMETRICW tm{};
    HDC dc = GetDC(edit_);
    HGDIOBJ old = SelectObject(dc, font_);
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(edit_, dc);
    const int h = std::min<int>(tm.tmHeight, client.bottom - client.top);
    client.top = (r.height - h) / 2;
    client.bottom = client.top + h;
  }
  MoveWindow(edit_, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
}

void EditHost::contentChanged() {
  if (!edit_ || syncing_) return;
  syncing_ = true;
  SetWindowTextW(edit_, wideFrom936(model_.control(index_).text).c_str());
  syncing_ = false;
}

LRESULT CALLBACK EditHost::hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (runtimeStopped()) return stoppedWindowProc(hwnd, message, wParam, lParam);
  auto* self = reinterpret_cast<EditHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE && !self->syncing_) {
        const int length = GetWindowTextLengthW(self->edit_);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        GetWindowTextW(self->edit_, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));
        self->syncing_ = true;
        self->model_.set(self->index_, prop::kEditContent, text936FromWide(text));
        self->syncing_ = false;
        return 0;
      }
      if (LOWORD(wParam) == kEditId && (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS)) {
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, colorOf(self->model_.control(self->index_).spec->colour));
      SetBkColor(dc, RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(self->background_);
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      self->paint(dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEACTIVATE:
      // Clicking into the box must not leave the main window looking inactive.
      return MA_ACTIVATE;
    case WM_WINDOWPOSCHANGED: {
      // The box's window belongs over the box. A window manager may report it elsewhere than it
      // was put (Wine under a reparenting one can, when the window appears); it is put back, a few
      // times at most so that a manager that insists is not fought for ever.
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!(pos->flags & SWP_NOMOVE) && IsWindowVisible(hwnd) && self->corrections_ < 3 &&
          (pos->x != self->wanted_.left || pos->y != self->wanted_.top)) {
        ++self->corrections_;
        PostMessageW(hwnd, kPutBackMessage, 0, 0);
      }
      break;
    }
    case kPutBackMessage:
      if (IsWindowVisible(hwnd)) {
        SetWindowPos(hwnd, nullptr, self->wanted_.left, self->wanted_.top, self->wanted_.right - self->wanted_.left,
                     self->wanted_.bottom - self->wanted_.top, SWP_NOACTIVATE | SWP_NOZORDER);
      }
      return 0;
    case WM_SETFOCUS:
      // Activated as a whole (a window manager hands it the focus): the focus belongs in the box.
      if (self->edit_) SetFocus(self->edit_);
      return 0;
    case WM_SYSCOMMAND:
      // The box's window is a piece of the main window, never a window of its own to close, move
      // or minimise: such commands (Alt+F4 in the box, a window manager's close, the box's menu)
      // are the main window's. Only opening the menu stays here.
      if ((wParam & 0xFFF0) == SC_KEYMENU || (wParam & 0xFFF0) == SC_MOUSEMENU) break;
      return SendMessageW(self->owner_, WM_SYSCOMMAND, wParam, lParam);
    case WM_CLOSE:
      // A close sent to the box's window itself: the main window's one way to close.
      SendMessageW(self->owner_, WM_CLOSE, 0, 0);
      return 0;
    case WM_NCDESTROY:
      // The handles may name other windows from now on.
      self->host_ = nullptr;
      self->edit_ = nullptr;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void EditHost::paint(HDC dc) {
  RECT r;
  GetClientRect(host_, &r);
  FillRect(dc, &r, background_);
  // The skin's frame for the box's state: the focus frame, the pointer-over frame, or the rest.
  const ui::ControlSpec& spec = *model_.control(index_).spec;
  const bool focused = GetFocus() == edit_;
  const char* role = focused ? "frame_focus" : hover_ ? "frame_hover" : "frame";
  auto picture = spec.pictures.find(role);
  if (picture == spec.pictures.end()) picture = spec.pictures.find("frame");
  if (picture != spec.pictures.end() && renderer_.drawFrame(dc, picture->second, r)) return;
  HBRUSH frame = CreateSolidBrush(focused ? kFrameFocus : kFrameRest);
  FrameRect(dc, &r, frame);
  DeleteObject(frame);
}

LRESULT CALLBACK EditHost::editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<EditHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCDESTROY) {
    const WNDPROC original = self->editDefault_;
    self->edit_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    return CallWindowProcW(original, hwnd, message, wParam, lParam);
  }
  if (runtimeStopped()) return stoppedWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_MOUSEMOVE && !self->hover_) {
    self->hover_ = true;
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
    TrackMouseEvent(&track);
    InvalidateRect(self->host_, nullptr, FALSE);
  } else if (message == WM_MOUSELEAVE) {
    self->hover_ = false;
    InvalidateRect(self->host_, nullptr, FALSE);
  }
  if (message == WM_KEYDOWN && wParam == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
    // Older edit controls know no Ctrl+A; users expect it to select everything.
    SendMessageW(hwnd, EM_SETSEL, 0, -1);
    return 0;
  }
  if (message == WM_CHAR && wParam == 1) return 0;  // the Ctrl+A character would beep
  return CallWindowProcW(self->editDefault_, hwnd, message, wParam, lParam);
}

}  // namespace platform::win32
