#include "platform/win32/form_window.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/win32/edit_host.h"
#include "platform/win32/encoding.h"
#include "platform/win32/resources.h"
#include "platform/win32/runtime.h"

namespace platform::win32 {

namespace {
constexpr wchar_t kWindowClass[] = L"TallowinSetupWindow";
// Posted once per batch of changes, so that many property writes cost one redraw.
constexpr UINT kComposeMessage = WM_APP + 1;
// Timer ids of the timer controls: this base plus the control's index.
constexpr UINT_PTR kTimerBase = 0x7100;

FormWindow* active = nullptr;

// The class's small icon is loaded at the small size, which the system neither shares nor frees:
// the class holds it while it lives, and it is destroyed once the class is gone. The system keeps
// a class while any window of it exists, so the last form window to go takes class and icon along.
void registerWindowClass(WNDPROC windowProc) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(instance, kWindowClass, &wc)) return;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  wc.hIcon = LoadIconW(instance, L"APPICON");
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"APPICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  wc.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&wc) && wc.hIconSm) DestroyIcon(wc.hIconSm);
}

void unregisterWindowClass() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(instance, kWindowClass, &wc)) return;
  if (UnregisterClassW(kWindowClass, instance) && wc.hIconSm) DestroyIcon(wc.hIconSm);
}
}  // namespace

FormWindow* FormWindow::current() { return active; }

FormWindow::FormWindow(ui::FormTemplate tmpl, const std::vector<EventBinding>& handlers)
    : model_(std::make_unique<ui::FormModel>(std::move(tmpl))),
      handlers_(handlers),
      renderer_([](const std::string& name) { return resourceBytes(name); }) {
  model_->onEvent = [this](int index, int event) { dispatch(index, event); };
  model_->onChange = [this](int index, int property) { onModelChange(index, property); };
  model_->onCaptionButton = [this](const std::string& role) { captionCommand(role); };
  active = this;
}

FormWindow::~FormWindow() {
  edits_.clear();
  if (hwnd_) DestroyWindow(hwnd_);
  unregisterWindowClass();
  if (active == this) active = nullptr;
}

bool FormWindow::create() {
  renderer_.prepare(model_->tmpl());
  registerWindowClass(&FormWindow::windowProc);
  renderer_.windowClassReady();
  const ui::WindowSpec& w = model_->tmpl().window;
  // Centred on the primary screen, whatever place the template stores.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - w.width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - w.height) / 2;
  hwnd_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW, kWindowClass, wideFrom936(model_->caption()).c_str(),
                          WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, left, top, w.width, w.height, nullptr, nullptr,
                          GetModuleHandleW(nullptr), this);
  if (!hwnd_ || !surface_.resize(w.width, w.height)) return false;
  setFailureWindow(hwnd_);
  for (int i = 0; i < model_->count(); ++i) {
    // A timer runs whenever its period is above 0, the stored one included.
    if (model_->control(i).spec->kind == ui::Kind::Timer) updateTimer(i);
  }
  return true;
}

void FormWindow::createEditHosts() {
  for (int i = 0; i < model_->count(); ++i) {
    if (model_->control(i).spec->kind == ui::Kind::EditBox && !edits_.count(i)) {
      edits_[i] = std::make_unique<EditHost>(*model_, i, hwnd_, renderer_);
    }
  }
}

HWND FormWindow::editWindow(int index) const {
  auto it = edits_.find(index);
  return it == edits_.end() ? nullptr : it->second->edit();
}

void FormWindow::dispatch(int index, int event) {
  if (runtimeHalted()) return;
  ++handlersRunning_;
  handlers_.dispatch(*model_, index, event);
  --handlersRunning_;
}

void FormWindow::requestClose() {
  if (!hwnd_ || handlersRunning_ > 0) return;
  DestroyWindow(hwnd_);
}

void FormWindow::fireCreatedAndShow() {
  dispatch(ui::FormModel::kWindow, event::kCreated);
  composeNow();
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  // The edit boxes' own windows come once the window shows: its picture draws the boxes' frames
  // and texts as they stand, so the boxes look the same before their windows arrive, and the
  // first system edit control of the process (under Wine the common controls' start-up) no
  // longer holds the window back. They take their content from the model as they are made.
  createEditHosts();
  placeEditHosts();
}

void FormWindow::composeNow() {
  if (runtimeHalted()) return;
  composePending_ = false;
  const ui::Rect damage = damage_;
  const bool all = damageAll_;
  damageAll_ = false;
  damage_ = ui::Rect{};
  if (!hwnd_ || !renderer_.compose(*model_, surface_, all ? nullptr : &damage)) return;
  if (all) {
    for (int i = 0; i < model_->count(); ++i) {
      if (model_->control(i).spec->kind == ui::Kind::Label) labelExtents_[i] = Renderer::extent(*model_, i);
    }
  }
  RECT r;
  GetWindowRect(hwnd_, &r);
  POINT position{r.left, r.top};
  SIZE size{surface_.width(), surface_.height()};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  HDC screen = GetDC(nullptr);
  UpdateLayeredWindow(hwnd_, screen, &position, &size, surface_.dc(), &source, 0, &blend, ULW_ALPHA);
  ReleaseDC(nullptr, screen);
}

void FormWindow::scheduleCompose() {
  if (composePending_ || !hwnd_) return;
  composePending_ = PostMessageW(hwnd_, kComposeMessage, 0, 0) != FALSE;
}

void FormWindow::onModelChange(int index, int property) {
  if (index == ui::FormModel::kWindow) {
    if (property == prop::kWindowCaption && hwnd_) SetWindowTextW(hwnd_, wideFrom936(model_->caption()).c_str());
    return;
  }
  if (index >= 0) {
    const ui::Kind kind = model_->control(index).spec->kind;
    if (kind == ui::Kind::Timer) {
      if (property == prop::kTimerPeriod) updateTimer(index);
      return;
    }
    if (kind == ui::Kind::Zip) return;
    if (kind == ui::Kind::EditBox && property == prop::kEditContent) {
      auto it = edits_.find(index);
      if (it != edits_.end()) it->second->contentChanged();
    }
    // Places and visibility decide where the edit boxes' own windows stand.
    const bool showsOrHides = property == prop::kVisible || (property == prop::kFrameShown && kind == ui::Kind::ShapeFrame);
    const bool moves = property >= prop::kLeft && property <= prop::kHeight;
    if (moves || showsOrHides) placeEditHosts();
    // A change to a control that nobody can see leaves the window as it is.
    if (!showsOrHides && !model_->isShown(index)) return;
    // A control that changes its look in place needs only its own part redrawn: a progress point
    // then costs a small copy rather than the whole window. What moves, shows or hides, and the
    // skin's caption buttons, redraw everything.
    if (moves || showsOrHides || kind == ui::Kind::WindowSkin) {
      damageAll_ = true;
    } else {
      const ui::Rect now = Renderer::extent(*model_, index);
      addDamage(now);
      // A label's lines may run past its box: a shorter text must clear what the longer one drew.
      if (kind == ui::Kind::Label) {
        auto drawn = labelExtents_.find(index);
        if (drawn != labelExtents_.end()) addDamage(drawn->second);
        labelExtents_[index] = now;
      }
    }
  } else {
    damageAll_ = true;
  }
  scheduleCompose();
}

void FormWindow::addDamage(const ui::Rect& r) {
  if (r.width <= 0 || r.height <= 0) return;
  if (damage_.width <= 0 || damage_.height <= 0) {
    damage_ = r;
    return;
  }
  const int right = std::max(damage_.left + damage_.width, r.left + r.width);
  const int bottom = std::max(damage_.top + damage_.height, r.top + r.height);
  damage_.left = std::min(damage_.left, r.left);
  damage_.top = std::min(damage_.top, r.top);
  damage_.width = right - damage_.left;
  damage_.height = bottom - damage_.top;
}

void FormWindow::placeEditHosts() {
  for (auto& [index, host] : edits_) host->place();
}

void FormWindow::updateTimer(int index) {
  if (!hwnd_) return;
  const std::int32_t period = model_->get(index, prop::kTimerPeriod).toInt();
  const UINT_PTR id = kTimerBase + static_cast<UINT_PTR>(index);
  if (period > 0) {
    SetTimer(hwnd_, id, static_cast<UINT>(period), nullptr);
  } else {
    KillTimer(hwnd_, id);
  }
}

void FormWindow::captionCommand(const std::string& role) {
  if (role == "close") {
    requestClose();
  } else if (role == "min") {
    ShowWindow(hwnd_, SW_MINIMIZE);
  }
  // The window has a fixed size: maximise and restore have nothing to do.
}

void FormWindow::resyncPointer() {
  trackingLeave_ = false;
  POINT p;
  GetCursorPos(&p);
  if (WindowFromPoint(p) != hwnd_) {
    model_->pointerLeave();
    return;
  }
  ScreenToClient(hwnd_, &p);
  pointerMoved(MAKELPARAM(p.x, p.y));
}

void FormWindow::pointerMoved(LPARAM lParam) {
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd_, 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  model_->pointerMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

LRESULT CALLBACK FormWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (runtimeStopped()) return stoppedWindowProc(hwnd, message, wParam, lParam);
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_NCDESTROY && self) {
    // The handle may name another window from now on.
    setFailureWindow(nullptr);
    self->hwnd_ = nullptr;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self = nullptr;
  }
  if (!self || !self->hwnd_) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->handle(message, wParam, lParam);
}

LRESULT FormWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kComposeMessage:
      composeNow();
      return 0;
    case WM_NCHITTEST: {
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(hwnd_, &p);
      // Any spot that no control covers moves the window.
      if (model_->captionButtonAt(p.x, p.y) != ui::FormModel::kNone ||
          model_->controlAt(p.x, p.y) != ui::FormModel::kNone) {
        return HTCLIENT;
      }
      return HTCAPTION;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd_, &p);
        const int at = model_->controlAt(p.x, p.y);
        const bool clickable = model_->isInteractive(at) && !model_->control(at).spec->events.empty();
        SetCursor(LoadCursorW(nullptr, clickable ? MAKEINTRESOURCEW(32649) /* IDC_HAND */
                                                 : MAKEINTRESOURCEW(32512) /* IDC_ARROW */));
        return TRUE;
      }
      break;
    case WM_MOUSEMOVE:
      pointerMoved(lParam);
      return 0;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      if (!model_->pressActive()) model_->pointerLeave();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      model_->pointerDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // A label's handler runs on the press and may have opened a dialog that swallowed the
      // release and the pointer's leaving; only a press still held is tracked to its release,
      // and the pointer is looked up afresh.
      if (model_->pressActive()) {
        if (GetKeyState(VK_LBUTTON) & 0x8000) {
          SetCapture(hwnd_);
        } else {
          model_->cancelPress();
          resyncPointer();
        }
      }
      return 0;
    case WM_LBUTTONUP: {
      // Let go of the mouse before the click's handler runs: it may run for a long time.
      if (GetCapture() == hwnd_) {
        releasingCapture_ = true;
        ReleaseCapture();
        releasingCapture_ = false;
      }
      model_->pointerUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (!releasingCapture_ && model_->pressActive()) model_->cancelPress();
      return 0;
    case WM_TIMER:
      if (wParam >= kTimerBase && wParam < kTimerBase + static_cast<UINT_PTR>(model_->count())) {
        dispatch(static_cast<int>(wParam - kTimerBase), event::kTick);
        return 0;
      }
      break;
    case WM_CLOSE:
      requestClose();
      return 0;
    case WM_MOVE:
    case WM_SIZE:
    case WM_SHOWWINDOW:
      placeEditHosts();
      break;
    case WM_DESTROY:
      for (int i = 0; i < model_->count(); ++i) {
        if (model_->control(i).spec->kind == ui::Kind::Timer) KillTimer(hwnd_, kTimerBase + static_cast<UINT_PTR>(i));
      }
      // The program's window is gone: the message loop ends with code 0. (A window that a newer
      // one of the same template replaced takes nothing with it.)
      if (active == this) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace platform::win32

// ---- The form runtime's window operations -----------------------------------------------------------

namespace platform {

namespace {
std::unique_ptr<win32::FormWindow> mainWindow;

void destroyMainWindow() { mainWindow.reset(); }
}  // namespace

void loadWindow(const char* windowName, const std::vector<EventBinding>& handlers) {
  // The template was checked when the installer was built; only the window's name is left to
  // agree with the caller.
  ui::FormTemplate tmpl = ui::windowTemplate();
  if (tmpl.window.name != windowName) win32::runtimeFailure(L"窗口模板无法载入 (window template)");
  mainWindow = std::make_unique<win32::FormWindow>(std::move(tmpl), handlers);
  if (!mainWindow->create()) win32::runtimeFailure(L"窗口无法创建 (window)");
  win32::addCleanUp(&destroyMainWindow);
  mainWindow->fireCreatedAndShow();
  win32::initialiseOle();
}

void runMessageLoop() {
  if (!mainWindow || !IsWindow(mainWindow->hwnd())) return;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

Value readProperty(ControlName control, int property) {
  if (!mainWindow) return Value(0);
  ui::FormModel& model = mainWindow->model();
  return model.get(model.find(control), property);
}

void writeProperty(ControlName control, int property, const Value& value) {
  if (!mainWindow) return;
  ui::FormModel& model = mainWindow->model();
  model.set(model.find(control), property, value);
}

}  // namespace platform
