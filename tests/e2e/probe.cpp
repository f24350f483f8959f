// The end-to-end tests' eyes inside Wine: it finds the installer's windows and reads what they
// show. It never acts on a window: every action of a test is real input from xdotool, as a user's
// would be, so that a fault of activation or focus shows as it does to users. One command per run;
// the answer is a line of JSON on standard output (texts in UTF-8); exit code 0 when the command
// succeeded.
//
//   probe main-window [timeout-ms]        the installer's window: caption, place, size, screen size,
//                                         styles, whether it is minimised
//   probe edit-texts                      the installer's edit boxes: text, one line or several, shown,
//                                         place, first visible line
//   probe focus                           the installer's active window and the window with its
//                                         keyboard focus, and the system's foreground window
//   probe dialog TITLE [timeout-ms]       a dialog box of that caption, shown: its text, its buttons
//                                         (text, screen rectangle), whether it is in the foreground
//   probe folder-dialog TITLE [timeout-ms]
//                                         the folder dialog that shows TITLE: the selected folder's
//                                         name, its depth in the tree and whether it is expanded,
//                                         whether the tree has the focus, the buttons
//   probe exists PATH                     whether a file or directory exists
//   probe short-path PATH                 the short (8.3) form of an existing path
//   probe windows                         every visible top-level window: class and caption
//   probe processes                       every running process: id, executable name and full path
//   probe answering [timeout-ms]          asks the installer's window again and again whether it
//                                         answers (WM_NULL, which asks nothing of it) until the
//                                         window is gone or the time is up: how many times it was
//                                         asked, the longest it took to answer and when that was,
//                                         every answer that took 200 ms or more, and the moment of
//                                         every answer (milliseconds since 1970, the tests' clock)
//
// A window is described by its role: "main" (the installer's window), "path-box" or "agreement"
// (an edit box: "part" tells its own window, "host", from the system edit control, "edit"),
// "dialog", "none", or "other".
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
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

// Without this a string literal would take the bool overload.
std::string json(const char* s) { return json(std::string(s)); }

std::string json(bool b) { return b ? "true" : "false"; }

std::string json(const RECT& r) {
  return "{\"left\": " + std::to_string(r.left) + ", \"top\": " + std::to_string(r.top) +
         ", \"width\": " + std::to_string(r.right - r.left) + ", \"height\": " + std::to_string(r.bottom - r.top) + "}";
}

// Asked of the window, so that an edit control answers its content; a window whose thread takes no
// messages (a program stopped under its failure box) is read as the system holds its caption.
std::wstring textOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) {
    wchar_t caption[512] = {};
    const int n = InternalGetWindowText(hwnd, caption, 512);
    return std::wstring(caption, n > 0 ? static_cast<std::size_t>(n) : 0);
  }
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 2000, &copied)) {
    return std::wstring();
  }
  text.resize(std::min<std::size_t>(static_cast<std::size_t>(length), copied));
  return text;
}

std::wstring classOf(HWND hwnd) {
  wchar_t cls[128] = {};
  GetClassNameW(hwnd, cls, 128);
  return cls;
}

RECT screenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

HWND waitFor(const wchar_t* className, DWORD timeout) {
  const DWORD start = GetTickCount();
  for (;;) {
    HWND found = FindWindowW(className, nullptr);
    if (found && IsWindowVisible(found)) return found;
    if (GetTickCount() - start > timeout) return nullptr;
    Sleep(100);
  }
}

HWND mainWindow(DWORD timeout = 10000) { return waitFor(L"TallowinSetupWindow", timeout); }

// The focus and activation of the thread that runs a window.
GUITHREADINFO threadInfo(HWND hwnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info)) info = GUITHREADINFO{};
  return info;
}

std::string describe(HWND hwnd, HWND main) {
  if (!hwnd) return "{\"role\": \"none\"}";
  std::string role = "other", part;
  // An edit box: a window owned by the installer's window, holding one system edit control.
  HWND host = GetWindow(hwnd, GW_OWNER) == main ? hwnd : nullptr;
  if (!host && GetParent(hwnd) && GetWindow(GetParent(hwnd), GW_OWNER) == main) host = GetParent(hwnd);
  if (hwnd == main) {
    role = "main";
  } else if (host && FindWindowExW(host, nullptr, L"Edit", nullptr)) {
    HWND edit = FindWindowExW(host, nullptr, L"Edit", nullptr);
    role = (GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) ? "agreement" : "path-box";
    part = hwnd == host ? "host" : "edit";
  } else if (classOf(hwnd) == L"#32770") {
    role = "dialog";
  }
  std::string out = "{\"role\": " + json(role);
  if (!part.empty()) out += ", \"part\": " + json(part);
  return out + ", \"class\": " + json(utf8(classOf(hwnd))) + ", \"caption\": " + json(utf8(textOf(hwnd))) + "}";
}

// A dialog box (class #32770), shown, whose caption is that text or, with `inside`, one of whose
// controls shows it; found by walking the top-level windows, since a class given by its "#number"
// name is not found by name everywhere.
struct DialogSearch {
  std::wstring text;
  bool inside;
  HWND found = nullptr;
  static BOOL CALLBACK child(HWND hwnd, LPARAM p) {
    auto* s = reinterpret_cast<DialogSearch*>(p);
    if (textOf(hwnd) == s->text) {
      s->found = GetAncestor(hwnd, GA_ROOT);
      return FALSE;
    }
    return TRUE;
  }
  static BOOL CALLBACK top(HWND hwnd, LPARAM p) {
    auto* s = reinterpret_cast<DialogSearch*>(p);
    if (classOf(hwnd) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
    if (textOf(hwnd) == s->text) {
      s->found = hwnd;
    } else if (s->inside) {
      EnumChildWindows(hwnd, &child, p);
    }
    return s->found ? FALSE : TRUE;
  }
};

HWND waitForDialog(const std::wstring& text, bool inside, DWORD timeout) {
  const DWORD start = GetTickCount();
  for (;;) {
    DialogSearch search{text, inside};
    EnumWindows(&DialogSearch::top, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (GetTickCount() - start > timeout) return nullptr;
    Sleep(100);
  }
}

std::string buttonsOf(HWND dialog) {
  struct List {
    std::string out;
    static BOOL CALLBACK visit(HWND hwnd, LPARAM p) {
      if (classOf(hwnd) != L"Button" || !IsWindowVisible(hwnd)) return TRUE;
      auto* l = reinterpret_cast<List*>(p);
      l->out += std::string(l->out.empty() ? "" : ", ") + "{\"text\": " + json(utf8(textOf(hwnd))) +
                ", \"rect\": " + json(screenRect(hwnd)) + "}";
      return TRUE;
    }
  } list;
  EnumChildWindows(dialog, &List::visit, reinterpret_cast<LPARAM>(&list));
  return "[" + list.out + "]";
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
  auto timeoutAt = [&](int index) {
    return argc > index ? static_cast<DWORD>(std::strtoul(argv[index], nullptr, 10)) : DWORD{10000};
  };

  if (command == "main-window") {
    HWND hwnd = mainWindow(timeoutAt(2));
    if (!hwnd) return fail("no installer window");
    RECT r = screenRect(hwnd);
    std::printf("{\"caption\": %s, \"left\": %ld, \"top\": %ld, \"width\": %ld, \"height\": %ld, "
                "\"screen_width\": %d, \"screen_height\": %d, \"style\": %lu, \"exstyle\": %lu, "
                "\"minimised\": %s}\n",
                json(utf8(textOf(hwnd))).c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(hwnd, GWL_EXSTYLE)), json(IsIconic(hwnd) != FALSE).c_str());
    return 0;
  }
  if (command == "edit-texts") {
    HWND owner = mainWindow();
    if (!owner) return fail("no installer window");
    struct Search {
      HWND owner;
      std::vector<std::string> boxes;
      static BOOL CALLBACK box(HWND hwnd, LPARAM p) {
        auto* s = reinterpret_cast<Search*>(p);
        if (GetWindow(hwnd, GW_OWNER) != s->owner) return TRUE;
        HWND edit = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
        if (!edit) return TRUE;
        const bool multiline = (GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) != 0;
        const RECT r = screenRect(hwnd);
        s->boxes.push_back("{\"text\": " + json(utf8(textOf(edit))) + ", \"multiline\": " + json(multiline) +
                           ", \"visible\": " + json(IsWindowVisible(hwnd) != FALSE) +
                           ", \"left\": " + std::to_string(r.left) + ", \"top\": " + std::to_string(r.top) +
                           ", \"first_line\": " + std::to_string(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)) +
                           "}");
        return TRUE;
      }
    } search{owner, {}};
    EnumWindows(&Search::box, reinterpret_cast<LPARAM>(&search));
    std::string out = "{\"boxes\": [";
    for (std::size_t i = 0; i < search.boxes.size(); ++i) out += (i ? ", " : "") + search.boxes[i];
    std::printf("%s]}\n", out.c_str());
    return 0;
  }
  if (command == "focus") {
    HWND main = mainWindow();
    if (!main) return fail("no installer window");
    const GUITHREADINFO info = threadInfo(main);
    std::printf("{\"active\": %s, \"focus\": %s, \"foreground\": %s}\n", describe(info.hwndActive, main).c_str(),
                describe(info.hwndFocus, main).c_str(), describe(GetForegroundWindow(), main).c_str());
    return 0;
  }
  if (command == "dialog") {
    if (argc < 3) return fail("no title");
    const std::wstring title = wide(argv[2]);
    HWND box = waitForDialog(title, false, timeoutAt(3));
    if (!box) return fail("no such dialog");
    // A message box shows its text in a static control with id 0xFFFF.
    HWND text = GetDlgItem(box, 0xFFFF);
    std::printf("{\"title\": %s, \"text\": %s, \"foreground\": %s, \"rect\": %s, \"buttons\": %s}\n",
                json(utf8(textOf(box))).c_str(), json(text ? utf8(textOf(text)) : std::string()).c_str(),
                json(GetForegroundWindow() == box).c_str(), json(screenRect(box)).c_str(), buttonsOf(box).c_str());
    return 0;
  }
  if (command == "folder-dialog") {
    if (argc < 3) return fail("no title");
    HWND dialog = waitForDialog(wide(argv[2]), true, timeoutAt(3));
    if (!dialog) return fail("no folder dialog showing that title");
    HWND tree = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr);
    HWND edit = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
    if (!tree || !edit) return fail("the folder dialog has no tree or no folder box");
    // Items are read by handle alone, which needs no memory shared with the dialog; the selected
    // folder's name is the one that the dialog's folder box shows.
    auto next = [&](LPARAM item, WPARAM how) { return SendMessageW(tree, TVM_GETNEXTITEM, how, item); };
    const LPARAM selected = next(0, TVGN_CARET);
    int depth = -1;
    for (LPARAM item = selected; item; item = next(item, TVGN_PARENT)) ++depth;
    const bool expanded = selected && (SendMessageW(tree, TVM_GETITEMSTATE, static_cast<WPARAM>(selected),
                                                    TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    std::printf("{\"selected\": %s, \"depth\": %d, \"expanded\": %s, \"tree_focused\": %s, "
                "\"foreground\": %s, \"tree\": %s, \"buttons\": %s}\n",
                json(utf8(textOf(edit))).c_str(), depth, json(expanded).c_str(),
                json(threadInfo(dialog).hwndFocus == tree).c_str(), json(GetForegroundWindow() == dialog).c_str(),
                json(screenRect(tree)).c_str(), buttonsOf(dialog).c_str());
    return 0;
  }
  if (command == "processes") {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return fail("no process snapshot");
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::string out;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
      wchar_t path[MAX_PATH * 2] = {};
      DWORD length = MAX_PATH * 2;
      HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
      if (process) {
        if (!QueryFullProcessImageNameW(process, 0, path, &length)) path[0] = L'\0';
        CloseHandle(process);
      }
      out += std::string(out.empty() ? "" : ", ") + "{\"id\": " + std::to_string(entry.th32ProcessID) +
             ", \"name\": " + json(utf8(entry.szExeFile)) + ", \"path\": " + json(utf8(path)) + "}";
    }
    CloseHandle(snapshot);
    std::printf("{\"processes\": [%s]}\n", out.c_str());
    return 0;
  }
  if (command == "windows") {
    struct List {
      std::string out;
      static BOOL CALLBACK visit(HWND hwnd, LPARAM p) {
        if (!IsWindowVisible(hwnd)) return TRUE;
        auto* l = reinterpret_cast<List*>(p);
        l->out += std::string(l->out.empty() ? "" : ", ") + "{\"class\": " + json(utf8(classOf(hwnd))) +
                  ", \"caption\": " + json(utf8(textOf(hwnd))) + "}";
        return TRUE;
      }
    } list;
    EnumWindows(&List::visit, reinterpret_cast<LPARAM>(&list));
    std::printf("{\"windows\": [%s]}\n", list.out.c_str());
    return 0;
  }
  if (command == "answering") {
    HWND hwnd = mainWindow();
    if (!hwnd) return fail("no installer window");
    const DWORD limit = timeoutAt(2);
    LARGE_INTEGER frequency, start, sent, answered;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    answered = start;
    const auto ms = [&](const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
      return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
    };
    long asked = 0;
    double longest = 0, longestAt = 0;
    std::string slow;        // [when, how long] of each answer that took 200 ms or more
    std::string answeredAt;  // the wall-clock moment of every answer
    bool unanswered = false;
    for (;;) {
      QueryPerformanceCounter(&sent);
      if (ms(start, sent) > limit || !IsWindow(hwnd)) break;
      DWORD_PTR result = 0;
      // A window that stays silent this long would have been marked as not responding long ago.
      const bool ok = SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result) != 0;
      QueryPerformanceCounter(&answered);
      if (!ok && !IsWindow(hwnd)) break;  // it went while being asked
      ++asked;
      unanswered = unanswered || !ok;
      if (ok) {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        const auto ticks = static_cast<unsigned long long>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
        answeredAt += std::string(answeredAt.empty() ? "" : ", ") +
                      std::to_string((ticks - 116444736000000000ULL) / 10000ULL);  // ms since 1970, as the tests' clock
      }
      if (ms(sent, answered) > longest) {
        longest = ms(sent, answered);
        longestAt = ms(start, sent);
      }
      if (ms(sent, answered) >= 200 && slow.size() < 40) {
        slow += std::string(slow.empty() ? "" : ", ") + "[" + std::to_string(static_cast<long>(ms(start, sent))) + ", " +
                std::to_string(static_cast<long>(ms(sent, answered))) + "]";
      }
      Sleep(5);
    }
    std::printf("{\"asked\": %ld, \"longest_ms\": %.1f, \"longest_at_ms\": %.0f, \"unanswered\": %s, "
                "\"watched_ms\": %.0f, \"slow\": [%s], \"answered_at\": [%s]}\n",
                asked, longest, longestAt, json(unanswered).c_str(), ms(start, answered), slow.c_str(),
                answeredAt.c_str());
    return 0;
  }
  if (command == "exists") {
    if (argc < 3) return fail("no path");
    const DWORD attributes = GetFileAttributesW(wide(argv[2]).c_str());
    std::printf("{\"exists\": %s}\n", json(attributes != INVALID_FILE_ATTRIBUTES).c_str());
    return 0;
  }
  if (command == "short-path") {
    if (argc < 3) return fail("no path");
    wchar_t shortForm[MAX_PATH * 2] = {};
    const DWORD n = GetShortPathNameW(wide(argv[2]).c_str(), shortForm, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) return fail("no short form");
    std::printf("{\"short\": %s}\n", json(utf8(shortForm)).c_str());
    return 0;
  }
  return fail("unknown command");
}
