// The main window of the form runtime: a layered window that shows what the control model holds
// and turns window messages into pointer input, control events and timer ticks.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/ui/event_bindings.h"
#include "platform/ui/form_model.h"
#include "platform/win32/render.h"

namespace platform::win32 {

class EditHost;

class FormWindow {
 public:
  FormWindow(ui::FormTemplate tmpl, const std::vector<EventBinding>& handlers);
  ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // Creates the window centred on the primary screen and starts every timer control whose stored
  // period is above 0; false when the system refuses. The edit boxes' windows are not made yet.
  bool create();
  // Fires the creation event, shows the window as the handler left it, then makes the edit boxes'
  // windows over their places.
  void fireCreatedAndShow();

  // The window, or nullptr before create() and once the window is gone.
  HWND hwnd() const { return hwnd_; }
  // The system edit control that carries the edit box of that control index, or nullptr when there
  // is none (before the window is shown, too) or its window is gone.
  HWND editWindow(int index) const;

  // Every request to close the window comes here: the skin's close button, Alt+F4 and the system
  // menu (through WM_CLOSE), the taskbar and the window manager, and the edit boxes' own windows,
  // which pass theirs on. While one of the installer's handlers runs it does nothing: the install
  // sequence pumps messages in its pauses, and closing then would leave an installation half-done.
  // Otherwise the window goes, which ends the message loop with code 0.
  void requestClose();
  ui::FormModel& model() { return *model_; }
  // Draws the window into its surface and hands it to the system, at once.
  void composeNow();
  const Surface& surface() const { return surface_; }

  // The window in use, or nullptr.
  static FormWindow* current();

 private:
  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  // Runs the installer's handler bound to a control event, counted while it runs.
  void dispatch(int index, int event);
  void onModelChange(int index, int property);
  void scheduleCompose();
  void createEditHosts();
  // Adds a rectangle (window coordinates) to what the next drawing redraws.
  void addDamage(const ui::Rect& r);
  void placeEditHosts();
  void updateTimer(int index);
  void captionCommand(const std::string& role);
  void pointerMoved(LPARAM lParam);
  // Brings the hover state in line with where the pointer is now.
  void resyncPointer();

  std::unique_ptr<ui::FormModel> model_;
  ui::EventBindings handlers_;
  HWND hwnd_ = nullptr;
  Surface surface_;
  Renderer renderer_;
  bool composePending_ = false;
  // What the next drawing must redraw: the whole window, or the union of the changed controls.
  bool damageAll_ = true;
  ui::Rect damage_;
  // Where each label was last drawn, which its text decides (Renderer::extent).
  std::map<int, ui::Rect> labelExtents_;
  bool trackingLeave_ = false;
  bool releasingCapture_ = false;
  int handlersRunning_ = 0;
  std::map<int, std::unique_ptr<EditHost>> edits_;
};

}  // namespace platform::win32
