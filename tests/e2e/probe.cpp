// The end-to-end tests' eyes and hands inside Wine: it finds the installer's windows, reads what
// they show and acts on them as a user or the system would. One command per run; the answer is a
// line of JSON on standard output (texts in UTF-8); exit code 0 when the command succeeded.
//
//   probe main-window [timeout-ms]       the installer's window: caption, place, size, screen size
//   probe edit-texts                     the installer's edit boxes: text, one line or several, shown
//   probe wait-dialog TITLE [timeout-ms] a message box of that title: its text
//   probe press-dialog TITLE BUTTON-ID   presses a button of that box (1 OK, 6 Yes, 7 No)
//   probe close-main                     asks the installer's window to close (the system menu's Close)
//   probe exists PATH                    whether a file or directory exists
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& w) {
  if (w.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring wide(const char* utf8Text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8Text, -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8Text, -1, w.data(), n);
  w.resize(static_cast<std::size_t>(n > 0 ? n - 1 : 0));
  return w;
}

std::string json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::wstring textOf(HWND hwnd) {
  const int length = static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

HWND waitFor(const wchar_t* className, const wchar_t* title, DWORD timeout) {
  const DWORD start = GetTickCount();
  for (;;) {
    HWND found = FindWindowW(className, title);
    if (found && IsWindowVisible(found)) return found;
    if (GetTickCount() - start > timeout) return nullptr;
    Sleep(100);
  }
}

HWND mainWindow(DWORD timeout = 0) { return waitFor(L"TallowinSetupWindow", nullptr, timeout); }

int fail(const char* why) {
  std::printf("{\"error\": %s}\n", json(why).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return fail("no command");
  const std::string command = argv[1];
  const DWORD timeout = argc > 2 && command != "wait-dialog" && command != "press-dialog" && command != "exists"
                            ? static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10))
                            : 10000;

  if (command == "main-window") {
    HWND hwnd = mainWindow(timeout);
    if (!hwnd) return fail("no installer window");
    RECT r;
    GetWindowRect(hwnd, &r);
    std::printf("{\"caption\": %s, \"left\": %ld, \"top\": %ld, \"width\": %ld, \"height\": %ld, "
                "\"screen_width\": %d, \"screen_height\": %d, \"style\": %lu, \"exstyle\": %lu}\n",
                json(utf8(textOf(hwnd))).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
    return 0;
  }
  if (command == "edit-texts") {
    HWND owner = mainWindow(10000);
    if (!owner) return fail("no installer window");
    struct Search {
      HWND owner;
      std::vector<std::string> boxes;
    } search{owner, {}};
    struct Visit {
      static BOOL CALLBACK box(HWND hwnd, LPARAM p) {
          auto* s = reinterpret_cast<Search*>(p);
          if (GetWindow(hwnd, GW_OWNER) != s->owner) return TRUE;
          HWND edit = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
          if (!edit) return TRUE;
          const bool multiline = (GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) != 0;
          s->boxes.push_back("{\"text\": " + json(utf8(textOf(edit))) + ", \"multiline\": " +
                             (multiline ? "true" : "false") + ", \"visible\": " +
                             (IsWindowVisible(hwnd) ? "true" : "false") + "}");
          return TRUE;
      }
    };
    EnumWindows(&Visit::box, reinterpret_cast<LPARAM>(&search));
    std::string out = "{\"boxes\": [";
    for (std::size_t i = 0; i < search.boxes.size(); ++i) out += (i ? ", " : "") + search.boxes[i];
    std::printf("%s]}\n", out.c_str());
    return 0;
  }
  if (command == "wait-dialog" || command == "press-dialog") {
    if (argc < 3) return fail("no title");
    const std::wstring title = wide(argv[2]);
    const DWORD wait = command == "wait-dialog" && argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 10000;
    HWND box = waitFor(L"#32770", title.c_str(), wait);
    if (!box) return fail("no such dialog");
    if (command == "press-dialog") {
      const int id = argc > 3 ? std::atoi(argv[3]) : IDOK;
      HWND button = GetDlgItem(box, id);
      if (!button) return fail("no such button");
      SendMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
      std::printf("{\"pressed\": %d}\n", id);
      return 0;
    }
    // A message box shows its text in a static control with id 0xFFFF.
    HWND text = GetDlgItem(box, 0xFFFF);
    std::printf("{\"title\": %s, \"text\": %s}\n", json(utf8(textOf(box))).c_str(),
                json(text ? utf8(textOf(text)) : std::string()).c_str());
    return 0;
  }
  if (command == "close-main") {
    HWND hwnd = mainWindow(10000);
    if (!hwnd) return fail("no installer window");
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    std::printf("{\"closed\": true}\n");
    return 0;
  }
  if (command == "exists") {
    if (argc < 3) return fail("no path");
    const DWORD attributes = GetFileAttributesW(wide(argv[2]).c_str());
    std::printf("{\"exists\": %s}\n", attributes == INVALID_FILE_ATTRIBUTES ? "false" : "true");
    return 0;
  }
  return fail("unknown command");
}
