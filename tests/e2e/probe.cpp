// The end-to-end tests' eyes and hands inside Wine: it finds the installer's windows, reads what
// they show and acts on them as a user or the system would. One command per run; the answer is a
// line of JSON on standard output (texts in UTF-8); exit code 0 when the command succeeded.
//
//   probe main-window [timeout-ms]       the installer's window: caption, place, size, screen size
//   probe edit-texts                     the installer's edit boxes: text, one line or several, shown,
//                                        place, first visible line
//   probe wait-dialog TITLE [timeout-ms] a message box of that title: its text
//   probe press-dialog TITLE BUTTON-ID   presses a button of that box (1 OK, 6 Yes, 7 No)
//   probe close-main                     asks the installer's window to close (the system menu's Close)
//   probe restore-main                   restores the installer's window from the taskbar
//   probe browse-dialog TITLE PATH       in the folder dialog that shows TITLE, walks its folder tree
//                                        to PATH (a drive and folders) and presses OK
//   probe exists PATH                    whether a file or directory exists
//   probe windows                        every visible top-level window: class and caption
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>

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

// A dialog box (class #32770) of that caption, shown; found by walking the top-level windows,
// since a class given by its "#number" name is not found by name everywhere.
struct DialogSearch {
  std::wstring title;
  HWND found = nullptr;
  static BOOL CALLBACK visit(HWND hwnd, LPARAM p) {
    auto* s = reinterpret_cast<DialogSearch*>(p);
    wchar_t cls[64] = {};
    GetClassNameW(hwnd, cls, 64);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd) && textOf(hwnd) == s->title) {
      s->found = hwnd;
      return FALSE;
    }
    return TRUE;
  }
};

HWND waitForDialog(const std::wstring& title, DWORD timeout) {
  const DWORD start = GetTickCount();
  for (;;) {
    DialogSearch search{title};
    EnumWindows(&DialogSearch::visit, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (GetTickCount() - start > timeout) return nullptr;
    Sleep(100);
  }
}

int fail(const char* why) {
  std::printf("{\"error\": %s}\n", json(why).c_str());
  return 1;
}

}  // namespace

int main(int, char**) {
  // The arguments as the system has them, in UTF-16: the narrow ones are in the ANSI code page.
  int argc = 0;
  wchar_t** wideArgs = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(utf8(wideArgs[i]));
  std::vector<const char*> pointers;
  for (const auto& a : args) pointers.push_back(a.c_str());
  const char* const* argv = pointers.data();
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
                "\"screen_width\": %d, \"screen_height\": %d, \"style\": %lu, \"exstyle\": %lu, "
                "\"minimised\": %s}\n",
                json(utf8(textOf(hwnd))).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_EXSTYLE)), IsIconic(hwnd) ? "true" : "false");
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
          RECT r;
          GetWindowRect(hwnd, &r);
          s->boxes.push_back("{\"text\": " + json(utf8(textOf(edit))) + ", \"multiline\": " +
                             (multiline ? "true" : "false") + ", \"visible\": " +
                             (IsWindowVisible(hwnd) ? "true" : "false") + ", \"left\": " +
                             std::to_string(r.left) + ", \"top\": " + std::to_string(r.top) +
                             ", \"first_line\": " +
                             std::to_string(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)) + "}");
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
    HWND box = waitForDialog(title, wait);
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
  if (command == "browse-dialog") {
    if (argc < 4) return fail("no title or path");
    struct Search {
      std::wstring title;
      HWND found = nullptr;
      static BOOL CALLBACK child(HWND hwnd, LPARAM p) {
        auto* s = reinterpret_cast<Search*>(p);
        if (textOf(hwnd) == s->title) {
          s->found = GetAncestor(hwnd, GA_ROOT);
          return FALSE;
        }
        return TRUE;
      }
      static BOOL CALLBACK top(HWND hwnd, LPARAM p) {
        wchar_t cls[64] = {};
        GetClassNameW(hwnd, cls, 64);
        if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) EnumChildWindows(hwnd, &child, p);
        return reinterpret_cast<Search*>(p)->found ? FALSE : TRUE;
      }
    } search;
    search.title = wide(argv[2]);
    const DWORD start = GetTickCount();
    while (!search.found && GetTickCount() - start < 15000) {
      EnumWindows(&Search::top, reinterpret_cast<LPARAM>(&search));
      if (!search.found) Sleep(100);
    }
    if (!search.found) return fail("no folder dialog showing that title");
    // The tree's items are walked by handle alone, which needs no memory shared with the dialog;
    // an item's name is read from the dialog's folder box, which shows the selected item.
    HWND dialog = search.found;
    HWND tree = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
    HWND edit = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    if (!tree || !edit) return fail("the folder dialog has no tree or no folder box");
    auto next = [&](LPARAM item, WPARAM how) { return SendMessageW(tree, TVM_GETNEXTITEM, how, item); };
    auto nameOf = [&](LPARAM item) {
      SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, item);
      return textOf(edit);
    };
    auto children = [&](LPARAM item) {
      SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, item);
      std::vector<LPARAM> list;
      for (LPARAM c = next(item, TVGN_CHILD); c; c = next(c, TVGN_NEXT)) list.push_back(c);
      return list;
    };
    std::wstring path = wide(argv[3]);
    std::vector<std::wstring> parts;
    for (std::size_t start = 0; start < path.size();) {
      std::size_t end = path.find(L'\\', start);
      if (end == std::wstring::npos) end = path.size();
      if (end > start) parts.push_back(path.substr(start, end - start));
      start = end + 1;
    }
    if (parts.empty()) return fail("no path");
    // The drive: the item whose name holds "C:", among the desktop's children or theirs.
    LPARAM at = 0;
    const LPARAM root = next(0, TVGN_ROOT);
    std::vector<LPARAM> level = children(root);
    for (int depth = 0; depth < 2 && !at; ++depth) {
      std::vector<LPARAM> deeper;
      for (LPARAM item : level) {
        if (nameOf(item).find(parts[0]) != std::wstring::npos) {
          at = item;
          break;
        }
        if (depth == 0) {
          for (LPARAM c : children(item)) deeper.push_back(c);
        }
      }
      level = deeper;
    }
    if (!at) return fail("no such drive in the folder tree");
    for (std::size_t i = 1; i < parts.size(); ++i) {
      LPARAM found = 0;
      for (LPARAM c : children(at)) {
        if (lstrcmpiW(nameOf(c).c_str(), parts[i].c_str()) == 0) {
          found = c;
          break;
        }
      }
      if (!found) return fail("no such folder in the folder tree");
      at = found;
    }
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, at);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    std::printf("{\"answered\": %s}\n", json(argv[3]).c_str());
    return 0;
  }
  if (command == "restore-main") {
    HWND hwnd = mainWindow(10000);
    if (!hwnd) return fail("no installer window");
    ShowWindow(hwnd, SW_RESTORE);
    std::printf("{\"restored\": true}\n");
    return 0;
  }
  if (command == "close-main") {
    HWND hwnd = mainWindow(10000);
    if (!hwnd) return fail("no installer window");
    PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    std::printf("{\"closed\": true}\n");
    return 0;
  }
  if (command == "windows") {
    struct List {
      std::string out;
      static BOOL CALLBACK visit(HWND hwnd, LPARAM p) {
        if (!IsWindowVisible(hwnd)) return TRUE;
        auto* l = reinterpret_cast<List*>(p);
        wchar_t cls[128] = {};
        GetClassNameW(hwnd, cls, 128);
        l->out += std::string(l->out.empty() ? "" : ", ") + "{\"class\": " + json(utf8(cls)) +
                  ", \"caption\": " + json(utf8(textOf(hwnd))) + "}";
        return TRUE;
      }
    } list;
    EnumWindows(&List::visit, reinterpret_cast<LPARAM>(&list));
    std::printf("{\"windows\": [%s]}\n", list.out.c_str());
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
