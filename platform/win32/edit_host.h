// An edit box of the kit, carried by a real system edit control in a small window of its own kept
// over the edit box's place: a layered window draws no child windows, and the system control
// brings typing, the caret, selection, the clipboard, scrolling and the input method with it.
#pragma once

#include <windows.h>

#include <string>

#include "platform/ui/form_model.h"

namespace platform::win32 {

class Renderer;

class EditHost {
 public:
  // `renderer` draws the box's frame from its skin pictures; it outlives the host.
  EditHost(ui::FormModel& model, int index, HWND owner, Renderer& renderer);
  ~EditHost();
  EditHost(const EditHost&) = delete;
  EditHost& operator=(const EditHost&) = delete;

  // Follows the control's place, visibility and content in the model.
  void place();
  void contentChanged();
  HWND edit() const { return edit_; }

 private:
  static void registerHostClass();
  static LRESULT CALLBACK hostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  void paint(HDC dc);

  ui::FormModel& model_;
  int index_;
  HWND owner_;
  Renderer& renderer_;
  bool hover_ = false;
  HWND host_ = nullptr;
  RECT wanted_{};        // where the box's window belongs, in screen coordinates
  int corrections_ = 0;  // times it was put back there since it was last placed
  HWND edit_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH background_ = nullptr;
  WNDPROC editDefault_ = nullptr;
  bool syncing_ = false;
};

}  // namespace platform::win32
