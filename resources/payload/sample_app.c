/* Stand-ins for the application's programs in the sample payload, so that an installation made
   from the sample can be run and launched end to end. The product build carries the real ones. */
#include <windows.h>

#if defined(SAMPLE_ROLE_tallowin)
/* One of the three title and text pairs is compiled in, chosen by the SAMPLE_ROLE_ macro; a build
   that defines neither of the first two gets the third. */
static const wchar_t kTitle[] = L"Tallowin";
static const wchar_t kText[] = L"Tallowin 4.0.5.5\n\n示例程序：真正的 Tallowin 由产品构建提供。";
#elif defined(SAMPLE_ROLE_uninstall)
static const wchar_t kTitle[] = L"卸载Tallowin";
static const wchar_t kText[] = L"示例卸载程序：真正的卸载程序由产品构建提供。";
#else
static const wchar_t kTitle[] = L"Tallowin 插件";
static const wchar_t kText[] = L"示例插件程序。";
#endif

/* Draws the role's text, word-wrapped, into the client area less a 16-pixel margin, and ends the
   message loop when the window is destroyed. */
static LRESULT CALLBACK sampleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      RECT r;
      HDC dc = BeginPaint(hwnd, &ps);
      GetClientRect(hwnd, &r);
      InflateRect(&r, -16, -16);
      /* A length of -1 makes DrawTextW measure the null-terminated text itself. */
      DrawTextW(dc, kText, -1, &r, DT_WORDBREAK);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY:
      /* Posts WM_QUIT, which makes GetMessageW return 0 so that WinMain returns. */
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  WNDCLASSW wc = {0};
  MSG message;
  HWND hwnd;
  (void)previous;
  (void)commandLine;
  wc.lpfnWndProc = sampleProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(NULL, MAKEINTRESOURCEW(32512));
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = L"TallowinSample";
  RegisterClassW(&wc);
  /* A fixed 420-by-200 window of the class registered just above. */
  hwnd = CreateWindowExW(0, L"TallowinSample", kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 420, 200,
                         NULL, NULL, instance, NULL);
  ShowWindow(hwnd, show);
  /* GetMessageW returns -1 on error and 0 on WM_QUIT; testing for > 0 ends the loop in both cases. */
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
