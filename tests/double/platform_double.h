// A stand-in for the whole platform, so that the installer's routines run headless in tests:
// scripted answers from the system, a virtual clock that makes every pause cost no real time, a
// record of every call in order, the real window template in the real control model, and an end
// of program that unwinds back to the test.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/services.h"
#include "platform/system.h"
#include "platform/system_paths.h"
#include "platform/text.h"
#include "platform/ui/event_bindings.h"
#include "platform/ui/form_model.h"

namespace fake {

using platform::Bytes;
using platform::Text;

// Thrown by endProgram, after the exit routines have run, so that a test regains control where the
// real program would have ended.
struct ProgramEnded {
  int code;
};

struct Call {
  std::string op;      // the platform routine's name
  std::string detail;  // its arguments as text, code page 936 bytes
};

struct RegistryValue {
  enum Type { kText, kExpandText, kNumber } type = kText;
  Text text;
  std::uint32_t number = 0;
};

struct MessageBoxShown {
  Text text;
  int flags;
  Text title;
};

struct Platform {
  // ---- scripted answers ----
  std::map<Text, Text> environment;  // a variable absent from the map is not set
  std::map<int, Text> specialFolders{
      {platform::folder::kTemp, "C:\\users\\tester\\Temp\\"},
      {platform::folder::kDesktop, "C:\\users\\tester\\Desktop\\"},
      {platform::folder::kStartMenu, "C:\\users\\tester\\Start Menu\\"}};
  std::deque<std::uint64_t> counterValues;  // the time-stamp counter's next readings
  std::deque<int> messageBoxAnswers;        // answers of the next boxes; 0 (OK) when none is left
  std::deque<Text> browseAnswers;           // the folder dialog's next answers; empty text: cancelled
  std::map<std::string, Bytes> records;     // embedded byte records by name
  std::map<Text, Bytes> files;              // the disk: files by path
  // The disk: directories by path, no trailing backslash. Every special folder exists at first.
  std::set<Text> directories{"C:\\users", "C:\\users\\tester", "C:\\users\\tester\\Temp",
                             "C:\\users\\tester\\Desktop", "C:\\users\\tester\\Start Menu",
                             "C:\\users\\tester\\Documents", "C:\\windows", "C:\\windows\\system32",
                             "C:\\Program Files", "C:\\Program Files (x86)", "C:\\ProgramData"};
  std::set<Text> readOnlyFiles;             // files that cannot be replaced
  std::map<Text, Text> longNames;           // short (8.3) spellings of paths and their long forms
  // ---- paths as the system acts on them ----
  // What the system reaches for a path as given, or std::nullopt when it cannot be resolved. A
  // path not listed is resolved by the double: "." and ".." applied, the trailing dots and blanks
  // of a name dropped, the short names of `longNames` spelled out level by level; it must then be
  // a directory or file on the double's disk. A relative path does not resolve here.
  std::map<Text, std::optional<platform::WidePath>> resolvedPaths;
  std::map<platform::WidePath, platform::WidePath> finalPaths;  // where links lead; else a path is its own
  std::map<platform::WidePath, platform::WidePath> shortPaths;  // short forms; a path not listed has none
  std::set<char16_t> networkDrives;                              // upper-case letters of network drives
  std::set<platform::WidePath> unspellableFiles;  // files that code page 936 cannot name, by their UTF-16 path
  platform::SystemFolders systemFolders{
      {u"C:\\windows"},
      {u"C:\\users"},
      {u"C:\\windows\\system32", u"C:\\Program Files", u"C:\\Program Files (x86)",
       u"C:\\Program Files\\Common Files", u"C:\\Program Files (x86)\\Common Files", u"C:\\ProgramData",
       u"C:\\users\\Public", u"C:\\users\\tester", u"C:\\users\\tester\\Desktop",
       u"C:\\users\\tester\\Documents", u"C:\\users\\tester\\Downloads", u"C:\\users\\tester\\Start Menu",
       u"C:\\users\\tester\\Temp"}};
  bool systemFoldersUnreadable = false;     // a folder that every Windows names cannot be read
  std::uint32_t consoleCodePage = 936;      // 936 spells as code page 936 does; any other, ASCII only
  std::vector<platform::ProcessEntry> processes;
  std::set<std::uint32_t> unkillable;       // processes whose termination is refused
  std::uint32_t ownProcessId = 4242;
  bool snapshotFails = false;
  std::map<std::string, RegistryValue> registry;  // "root\key\value" in lower case
  bool timerCreationFails = false;
  bool waitFails = false;                   // the pumping wait's wait answers WAIT_FAILED
  platform::DateTime localTime{2026, 12, 14, 9, 30, 5};  // what currentTime answers
  bool scriptingUnavailable = false;        // the automation object cannot be created
  bool folderSizeFails = false;             // the folder object answers no size (as Wine's does)
  int extractAnswer = 1;                    // what the ZIP control answers
  // The files that a successful extraction puts into the directory (the double's archive).
  std::vector<Text> archiveEntries{"tallowin.exe", "uninstall.exe", "Help.txt"};
  std::vector<Text> soundsPlayed;           // "play <bytes>" and "stop", in order
  // Inputs that arrive during pumping waits: each one wakes the wait after that many milliseconds.
  std::deque<std::int64_t> inputArrivals;
  // Runs inside runMessageLoop, standing for the user's actions; the loop then ends as when the
  // last window goes.
  std::function<void()> userSession;
  // Runs as each platform routine is called, before it acts: stands for what happens on the
  // system meanwhile (a scanner taking a file away...).
  std::function<void(const Call&)> onCall;

  // ---- what happened ----
  std::vector<Call> calls;
  std::vector<MessageBoxShown> messageBoxes;
  std::vector<void (*)()> exitRoutines;
  int exitRoutineRuns = 0;
  int counterReads = 0;
  bool runtimeInitialised = false;
  std::vector<std::int64_t> timerDueTimes;  // every due time given to a waitable timer
  std::vector<Text> startedPrograms;
  std::vector<Text> shortcuts;              // "link path -> target" of every saved shortcut

  // ---- the virtual clock, in milliseconds ----
  std::int64_t now = 0;
  std::map<int, std::int64_t> timerArmedAt;  // timer control -> when its current period began
  std::int64_t timerDue = 0;                 // when the waitable timer fires
  // Moves the clock on, firing the timer controls' ticks that fall due on the way.
  void advance(std::int64_t milliseconds);

  // ---- the window ----
  std::unique_ptr<platform::ui::FormModel> form;
  platform::ui::EventBindings handlers;
  // The named control's index; fails the test when the template has no such control.
  int indexOf(const Text& name) const;
  platform::Value property(const Text& name, int number) const;
  // Clicks the control as the user would: pointer down and up at its centre.
  void click(const Text& name);
  // Moves the pointer onto the control, or presses and releases the button there.
  void pointTo(const Text& name);
  void press(const Text& name);
  void release(const Text& name);
  // The user types into an edit box: its content is replaced.
  void type(const Text& name, const Text& content);

  bool exists(const Text& path) const;
  std::vector<std::string> opsCalled() const;
};

// The double in use; reset() gives every test a fresh one.
Platform& platform();
void reset();

// Runs `action` and answers the exit code when it ends the program, or nothing when it returns.
std::optional<int> runToEnd(const std::function<void()>& action);

// The removal script's template as the installer carries it: the record that the build makes from
// resources/window/speed_template.txt, unwrapped.
Bytes batchTemplate();

// Code page 936 as the system converts it, from the real code page's table: false for bytes that
// are not code page 936, or a character that it cannot spell.
bool wideFrom936(const Text& text, platform::WidePath& wide);
bool text936From(const platform::WidePath& wide, Text& text);

}  // namespace fake
