/*
 * Answers the platform layer's functions from an in-memory fake, so that installer code can run
 * under tests. Each answering function first appends its name and details to calls, and onCall
 * sees that entry. The answer then comes from state the test scripts: sets of files and
 * directories, a registry map, queues of dialog answers, a process list and similar. Time is a
 * millisecond counter, now, that moves only through advance, and advance fires the loaded form's
 * Timer controls in order of when they fall due. endProgram runs the exit routines and throws
 * ProgramEnded, which runToEnd turns into the exit code. Paths are code page 936 bytes, converted
 * to wide text through a table.
 */
#include "tests/double/platform_double.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unordered_map>

#include "platform/services.h"
#include "platform/ui/template.h"

namespace fake {
namespace {

// The one current fake; reset replaces it with a fresh one, which does not touch the snapshot
// variables further down.
std::unique_ptr<Platform> current = std::make_unique<Platform>();

// The entry is appended before onCall runs, so the callback already finds it in calls.
void record(const std::string& op, const std::string& detail = std::string()) {
  current->calls.push_back(Call{op, detail});
  if (current->onCall) current->onCall(current->calls.back());
}

// Folds only ASCII A–Z, adding 32 to each.
std::string lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// Registry names are compared without case: root 2 and "Software\\X" become "2\\software\\x".
std::string registryName(int root, const Text& fullName) { return std::to_string(root) + "\\" + lower(fullName); }

// Where the path's backslashes stand, read by characters as the system reads a code page 936
// path: the second byte of a double-byte character is never one, even when it is 0x5C (乗 is
// 0x81 0x5C). The double keeps its own reading, so that a byte-wise test in the installer shows.
std::vector<std::size_t> backslashesOf(const Text& path) {
  // A byte of 0x80 or more is taken as a lead byte and its trail byte is skipped; in "a\\" + 0x81
  // 0x5C + "\\b" the backslashes are found at 1 and 4, and the 0x5C at 3 is not counted.
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (static_cast<unsigned char>(path[i]) >= 0x80) {
      ++i;
    } else if (path[i] == '\\') {
      at.push_back(i);
    }
  }
  return at;
}

// The last backslash's place, or npos.
std::size_t lastBackslash(const Text& path) {
  const std::vector<std::size_t> at = backslashesOf(path);
  return at.empty() ? Text::npos : at.back();
}

// Only a backslash that counts as one by the reading above can end the path; a trail byte 0x5C
// does not.
bool endsInBackslash(const Text& path) { return !path.empty() && lastBackslash(path) == path.size() - 1; }

}  // namespace

Platform& platform() { return *current; }

void reset() { current = std::make_unique<Platform>(); }

// Yields the exit code when the action ended through endProgram, and nullopt when it returned
// normally; any other exception passes through.
std::optional<int> runToEnd(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnded& ended) {
    return ended.code;
  }
  return std::nullopt;
}

Bytes batchTemplate() {
  std::ifstream file(TALLOWIN_BATCH_RECORD, std::ios::binary);
  // A missing file reads as no bytes, which bytesOfRecord leaves empty, so the throw below is
  // raised.
  const Bytes record{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const Bytes bytes = platform::bytesOfRecord(record);
  if (bytes.empty()) throw std::logic_error("no batch template record at " TALLOWIN_BATCH_RECORD);
  return bytes;
}

// Each row pairs a two-byte code, lead byte high and trail byte low, with its UTF-16 unit.
extern const std::uint16_t kCodePage936[][2];
extern const std::size_t kCodePage936Count;

namespace {

// Both directions of code page 936's two-byte characters, made once.
struct CodePage936 {
  std::unordered_map<std::uint16_t, char16_t> toWide;
  std::unordered_map<char16_t, std::uint16_t> fromWide;
  // emplace keeps the first row when a key repeats, so a later duplicate never overwrites it.
  CodePage936() {
    for (std::size_t i = 0; i < kCodePage936Count; ++i) {
      toWide.emplace(kCodePage936[i][0], static_cast<char16_t>(kCodePage936[i][1]));
      fromWide.emplace(static_cast<char16_t>(kCodePage936[i][1]), kCodePage936[i][0]);
    }
  }
};

const CodePage936& codePage936() {
  // Built on the first call only.
  static const CodePage936 table;
  return table;
}

}  // namespace

// A byte below 0x80 passes through, 0x80 alone becomes U+20AC, and any other byte is a lead byte
// joined to the next: lead 0xB0 with trail 0xA1 is looked up as 0xB0A1. A lead byte at the end, or
// an unknown pair, fails.
bool wideFrom936(const Text& text, platform::WidePath& wide) {
  wide.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      wide += static_cast<char16_t>(c);
    } else if (c == 0x80) {
      wide += u'\u20AC';
    } else {
      if (i + 1 >= text.size()) return false;
      const auto& map = codePage936().toWide;
      auto it = map.find(static_cast<std::uint16_t>((c << 8) | static_cast<unsigned char>(text[++i])));
      if (it == map.end()) return false;
      wide += it->second;
    }
  }
  return true;
}

// On failure the text holds whatever was spelled before the character that had no code page 936
// form.
bool text936From(const platform::WidePath& wide, Text& text) {
  text.clear();
  for (char16_t c : wide) {
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c == u'\u20AC') {
      text += '\x80';
    } else {
      const auto& map = codePage936().fromWide;
      auto it = map.find(c);
      if (it == map.end()) return false;
      text += static_cast<char>(it->second >> 8);
      text += static_cast<char>(it->second & 0xFF);
    }
  }
  return true;
}

// Each pass picks the earliest armed Timer due by end; on a tie the lowest index wins, because the
// test is a strict <. The tick is recorded, the timer rearmed at its due time and kTick
// dispatched, and the handler may change periods or advance again. Example: period 100 armed at 0,
// advance(250) ticks at 100 and 200 and leaves now at 250. A negative argument counts as 0.
void Platform::advance(std::int64_t milliseconds) {
  const std::int64_t end = now + std::max<std::int64_t>(0, milliseconds);
  // Timer controls tick once per period while their period is above 0.
  for (;;) {
    std::int64_t nextTick = -1;
    int which = -1;
    if (form) {
      for (int i = 0; i < form->count(); ++i) {
        if (form->control(i).spec->kind != platform::ui::Kind::Timer) continue;
        const std::int32_t period = form->get(i, platform::prop::kTimerPeriod).toInt();
        auto it = timerArmedAt.find(i);
        // A Timer with no entry in timerArmedAt never ticks; it is armed only when its period is
        // written.
        if (period <= 0 || it == timerArmedAt.end()) continue;
        const std::int64_t due = it->second + period;
        if (due <= end && (nextTick < 0 || due < nextTick)) {
          nextTick = due;
          which = i;
        }
      }
    }
    if (which < 0) break;
    now = nextTick;
    timerArmedAt[which] = now;
    record("timerTick", form->control(which).spec->name);
    handlers.dispatch(*form, which, platform::event::kTick);
  }
  now = end;
}

int Platform::indexOf(const Text& name) const {
  // Throws instead of returning a sentinel, so that a test naming a wrong control fails at once.
  if (!form) throw std::logic_error("no window loaded");
  const int index = form->find(name);
  if (index == platform::ui::FormModel::kNone) throw std::logic_error("no control named " + name);
  return index;
}

platform::Value Platform::property(const Text& name, int number) const { return form->get(indexOf(name), number); }

namespace {
std::pair<int, int> centreOf(const platform::ui::FormModel& form, int index) {
  const platform::ui::Rect r = form.rectInWindow(index);
  // Integer halves round down: left 10 and width 5 give x = 12.
  return {r.left + r.width / 2, r.top + r.height / 2};
}
}  // namespace

void Platform::pointTo(const Text& name) {
  const auto [x, y] = centreOf(*form, indexOf(name));
  form->pointerMove(x, y);
}

void Platform::press(const Text& name) {
  const auto [x, y] = centreOf(*form, indexOf(name));
  form->pointerDown(x, y);
}

void Platform::release(const Text& name) {
  const auto [x, y] = centreOf(*form, indexOf(name));
  form->pointerUp(x, y);
}

// Both happen at the same point, so the form sees a down and an up on one control.
void Platform::click(const Text& name) {
  press(name);
  release(name);
}

void Platform::type(const Text& name, const Text& content) {
  // Sets the content directly, with no key events in between.
  form->set(indexOf(name), platform::prop::kEditContent, content);
}

bool Platform::exists(const Text& path) const {
  // Exact, case-sensitive match with no normalisation of the path.
  return files.count(path) != 0 || directories.count(path) != 0;
}

std::vector<std::string> Platform::opsCalled() const {
  std::vector<std::string> ops;
  for (const Call& c : calls) ops.push_back(c.op);
  return ops;
}

}  // namespace fake

// ---- The platform, answered by the double ------------------------------------------------------

namespace platform {

using fake::platform;
using fake::record;

// Form runtime

void initialiseRuntime() {
  record("initialiseRuntime");
  platform().runtimeInitialised = true;
}

void registerExitRoutine(void (*routine)()) {
  record("registerExitRoutine");
  auto& routines = platform().exitRoutines;
  // A routine registered twice is kept only once.
  if (std::find(routines.begin(), routines.end(), routine) == routines.end()) routines.push_back(routine);
}

void loadWindow(const char* windowName, const std::vector<EventBinding>& handlers) {
  record("loadWindow", windowName);
  fake::Platform& p = platform();
  // The very tables that the installer carries.
  ui::FormTemplate tmpl = ui::windowTemplate();
  // The double knows only the installer's own template, so any other name throws.
  if (tmpl.window.name != windowName) throw std::runtime_error("no window named " + std::string(windowName));
  p.handlers = ui::EventBindings(handlers);
  p.form = std::make_unique<ui::FormModel>(std::move(tmpl));
  // The hooks are installed before kCreated is dispatched below, so a create handler that writes a
  // timer period already arms that timer.
  p.form->onEvent = [&p](int index, int event) { p.handlers.dispatch(*p.form, index, event); };
  p.form->onChange = [&p](int index, int property) {
    if (index < 0 || property != prop::kTimerPeriod) return;
    if (p.form->control(index).spec->kind != ui::Kind::Timer) return;
    p.timerArmedAt[index] = p.now;
  };
  p.handlers.dispatch(*p.form, ui::FormModel::kWindow, event::kCreated);
}

void runMessageLoop() {
  record("runMessageLoop");
  fake::Platform& p = platform();
  if (!p.form) return;
  // There is no real loop: the test's userSession script stands for the user's actions, and
  // nothing runs without a loaded form.
  if (p.userSession) p.userSession();
}

// Routines run once each in the order registered and are then cleared, so a later endProgram does
// not run them again; the function always ends by throwing.
void endProgram(int code) {
  record("endProgram", std::to_string(code));
  fake::Platform& p = platform();
  for (auto routine : p.exitRoutines) {
    ++p.exitRoutineRuns;
    routine();
  }
  p.exitRoutines.clear();
  throw fake::ProgramEnded{code};
}

Value readProperty(ControlName control, int property) {
  // The call is recorded before the lookup, so a lookup that throws is still in calls.
  record("readProperty", std::string(control) + "." + std::to_string(property));
  fake::Platform& p = platform();
  return p.form->get(p.indexOf(control), property);
}

void writeProperty(ControlName control, int property, const Value& value) {
  fake::Platform& p = platform();
  record("writeProperty", std::string(control) + "." + std::to_string(property) + "=" + value.toText());
  p.form->set(p.indexOf(control), property, value);
}

int messageBox(const Text& text, int flags, const Text& title) {
  record("messageBox", title + "|" + text);
  fake::Platform& p = platform();
  p.messageBoxes.push_back(fake::MessageBoxShown{text, flags, title});
  // Scripted answers are used in order; with none queued, OK is returned.
  if (p.messageBoxAnswers.empty()) return mb::kAnswerOk;
  const int answer = p.messageBoxAnswers.front();
  p.messageBoxAnswers.pop_front();
  return answer;
}

// Only moves the fake clock, firing Timers due on the way; zero or less does nothing.
void delayPumping(std::int32_t milliseconds) {
  record("delayPumping", std::to_string(milliseconds));
  if (milliseconds > 0) platform().advance(milliseconds);
}

void sleepPumping(std::int32_t milliseconds) {
  record("sleepPumping", std::to_string(milliseconds));
  if (milliseconds > 0) platform().advance(milliseconds);
}

// advance(0) fires only Timers already due at now.
void processEvents() {
  record("processEvents");
  platform().advance(0);
}

Text browseForFolder(const Text& title) {
  record("browseForFolder", title);
  fake::Platform& p = platform();
  // Returns empty text when no answer is queued.
  if (p.browseAnswers.empty()) return Text();
  Text answer = p.browseAnswers.front();
  p.browseAnswers.pop_front();
  return answer;
}

// System

Text specialFolder(int which) {
  record("specialFolder", std::to_string(which));
  auto& folders = platform().specialFolders;
  auto it = folders.find(which);
  return it == folders.end() ? Text() : it->second;
}

Text readEnvironmentVariable(const Text& name) {
  record("readEnvironmentVariable", name);
  auto& env = platform().environment;
  auto it = env.find(name);
  return it == env.end() ? Text() : it->second;
}

// Needs a kTemp folder, otherwise 0. For "C:\\T\\" (5 bytes): a buffer length of 5 returns 6, the
// size needed with the terminator; a length of 6 copies 6 bytes and returns 5.
std::uint32_t getTempPath(std::uint32_t bufferLength, char* buffer) {
  record("getTempPath", std::to_string(bufferLength));
  auto& folders = platform().specialFolders;
  const Text temp = folders.count(folder::kTemp) ? folders[folder::kTemp] : Text();
  if (temp.empty()) return 0;
  if (temp.size() + 1 > bufferLength) return static_cast<std::uint32_t>(temp.size() + 1);
  std::memcpy(buffer, temp.c_str(), temp.size() + 1);
  return static_cast<std::uint32_t>(temp.size());
}

bool makeSureDirectoryPathExists(const Text& path) {
  record("makeSureDirectoryPathExists", path);
  fake::Platform& p = platform();
  // Creates every level up to each backslash, so anything after the last backslash is not created:
  // "C:\\a\\b\\" skips "C:" and adds "C:\\a" and "C:\\a\\b". A level that is a file stops it, and
  // the levels already added stay.
  for (const std::size_t at : fake::backslashesOf(path)) {
    const Text level = path.substr(0, at);
    if (level.empty() || level.back() == ':') continue;
    if (p.files.count(level)) return false;
    p.directories.insert(level);
  }
  return true;
}

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The double's reading of a path, as GetFullPathNameW and GetLongPathNameW read it: its root and
// its levels, "." and ".." applied, trailing dots and blanks dropped, double-byte characters
// stepped over (their second byte may be a backslash's). False for a relative path.
bool resolveText(const Text& path, Text& resolved) {
  Text root;
  std::size_t at = 0;
  // The root is a drive with a separator or two leading separators; anything else counts as
  // relative.
  if (path.size() >= 3 && path[1] == ':' && isSeparator(path[2])) {
    root = path.substr(0, 2);
    at = 3;
  } else if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    root = "\\\\";
    at = 2;
  } else {
    return false;
  }
  std::vector<Text> levels;
  Text name;
  auto endName = [&]() {
    while (!name.empty() && name != "." && name != ".." && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    // ".." never climbs above the root.
    if (name == "..") {
      if (!levels.empty()) levels.pop_back();
    } else if (!name.empty() && name != ".") {
      levels.push_back(name);
    }
    name.clear();
  };
  for (std::size_t i = at; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    // A lead byte and its trail byte are kept together in the name, so a trail byte 0x5C is not a
    // separator; a lead byte at the very end stays a single byte.
    if (c >= 0x81 && i + 1 < path.size()) {
      name += path[i];
      name += path[++i];
    } else if (isSeparator(path[i])) {
      endName();
    } else {
      name += path[i];
    }
  }
  endName();
  resolved = root;
  for (const Text& level : levels) {
    // Each level is looked up in longNames as soon as it is added, so later levels append to the
    // long form. "C:\\a\\.\\b.\\..\\c " resolves to "C:\\a\\c".
    resolved += (resolved.back() == '\\' ? "" : "\\") + level;
    auto it = fake::platform().longNames.find(resolved);
    if (it != fake::platform().longNames.end()) resolved = it->second;
  }
  // A drive alone gets its backslash back: "C:" becomes "C:\\".
  if (resolved.size() == 2 && resolved[1] == ':') resolved += '\\';
  return true;
}

}  // namespace

bool resolveExistingPath(const Text& path, WidePath& resolved) {
  record("resolveExistingPath", path);
  fake::Platform& p = platform();
  resolved.clear();
  auto scripted = p.resolvedPaths.find(path);
  if (scripted != p.resolvedPaths.end()) {
    // A scripted entry holding no path forces this call to fail.
    if (!scripted->second) return false;
    resolved = *scripted->second;
    return true;
  }
  Text text;
  if (!resolveText(path, text)) return false;
  const bool root = text.size() == 3 && text[1] == ':';
  // A bare drive root counts as existing; every other path must be in files or directories.
  if (!root && !p.exists(text)) return false;
  return fake::wideFrom936(text, resolved);
}

bool finalPath(const WidePath& path, WidePath& final) {
  record("finalPath");
  auto& links = platform().finalPaths;
  auto it = links.find(path);
  // Always succeeds: a path without a scripted link maps to itself.
  final = it == links.end() ? path : it->second;
  return true;
}

bool onLocalDrive(const WidePath& path) {
  if (path.size() < 3 || path[1] != u':' || path[2] != u'\\') return false;
  const char16_t letter = path[0] >= u'a' && path[0] <= u'z' ? static_cast<char16_t>(path[0] - 0x20) : path[0];
  // Lower-case letters are folded to upper case; a UNC path returns false.
  return letter >= u'A' && letter <= u'Z' && !platform().networkDrives.count(letter);
}

bool systemFolders(SystemFolders& folders) {
  record("systemFolders");
  fake::Platform& p = platform();
  // The folders are copied even when the call then reports failure.
  folders = p.systemFolders;
  return !p.systemFoldersUnreadable;
}

bool isFile(const WidePath& path) {
  Text text;
  // unspellableFiles holds files whose wide names have no code page 936 spelling, which the lookup
  // below could never reach.
  if (platform().unspellableFiles.count(path)) return true;
  return fake::text936From(path, text) && platform().files.count(text) != 0;
}

WidePath upperCase(const WidePath& path) {
  WidePath upper = path;
  for (char16_t& c : upper) {
    // Only ASCII letters change.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
  }
  return upper;
}

std::uint32_t consoleCodePage() { return platform().consoleCodePage; }

bool spellInCodePage(const WidePath& path, std::uint32_t codePage, Text& spelled) {
  // Any code page other than 936 takes only ASCII characters.
  if (codePage == 936) return fake::text936From(path, spelled);
  spelled.clear();
  for (char16_t c : path) {
    if (c >= 0x80) return false;
    spelled += static_cast<char>(c);
  }
  return true;
}

bool shortPath(const WidePath& path, WidePath& shortForm) {
  auto& forms = platform().shortPaths;
  auto it = forms.find(path);
  if (it == forms.end()) return false;
  shortForm = it->second;
  return true;
}

bool fileExists(const Text& path) {
  record("fileExists", path);
  // A path ending in a backslash never counts, even when it names a directory.
  if (path.empty() || fake::endsInBackslash(path)) return false;
  return platform().exists(path);
}

namespace {

// The double's disk takes a file: not into a missing folder, over a directory or a read-only file.
bool storeFile(const Text& path, const Bytes& bytes) {
  fake::Platform& p = platform();
  if (path.empty()) return false;
  // The window answers before the work begins, as it does between its chunks.
  processEvents();
  const std::size_t last = fake::lastBackslash(path);
  // The parent must be a directory unless the file sits at a root: no backslash, a backslash at 0,
  // or one right after "C:"; "C:\\x.txt" has last 2 and needs no parent.
  if (last != Text::npos && last > 0 && path[last - 1] != ':' && !p.directories.count(path.substr(0, last))) {
    return false;
  }
  if (p.directories.count(path) || p.readOnlyFiles.count(path)) return false;
  // An existing file of that name is overwritten.
  p.files[path] = bytes;
  return true;
}

// The bytes of the record that the installer carries under that name, if it carries one.
std::optional<Bytes> carriedRecord(const char* name) {
  auto& records = platform().records;
  auto it = records.find(name);
  // Records a test provides come first.
  if (it != records.end()) return it->second;
  // The removal script's template is the one the installer carries, unless a test says otherwise.
  if (std::string(name) == "BATCH") return fake::batchTemplate();
  return std::nullopt;
}

}  // namespace

bool writeFile(const Text& path, const Bytes& bytes) {
  record("writeFile", path);
  return storeFile(path, bytes);
}

bool runProgram(const Text& commandLine, bool wait, std::optional<int> windowMode) {
  record("runProgram", commandLine + (wait ? "|wait" : "|nowait") +
                           (windowMode ? "|mode" + std::to_string(*windowMode) : std::string()));
  platform().startedPrograms.push_back(commandLine);
  // Always succeeds; nothing is run.
  return true;
}

Text readRegistryText(int rootKey, const Text& fullName, const Text& defaultValue) {
  record("readRegistryText", std::to_string(rootKey) + "\\" + fullName);
  auto& reg = platform().registry;
  auto it = reg.find(fake::registryName(rootKey, fullName));
  // A value stored as a number reads back as the default.
  if (it == reg.end() || it->second.type == fake::RegistryValue::kNumber) return defaultValue;
  return it->second.text;
}

bool writeRegistryValue(int rootKey, const Text& fullName, const Text& text) {
  record("writeRegistryValue", std::to_string(rootKey) + "\\" + fullName + "=" + text);
  fake::RegistryValue v;
  v.text = text;
  // Replaces any earlier value under that name, whatever its type.
  platform().registry[fake::registryName(rootKey, fullName)] = v;
  return true;
}

bool writeRegistryValue(int rootKey, const Text& fullName, std::uint32_t number) {
  record("writeRegistryValue", std::to_string(rootKey) + "\\" + fullName + "=#" + std::to_string(number));
  fake::RegistryValue v;
  v.type = fake::RegistryValue::kNumber;
  v.number = number;
  platform().registry[fake::registryName(rootKey, fullName)] = v;
  return true;
}

// Only recorded; no state changes.
void closeHandle(Handle handle) { record("closeHandle", std::to_string(handle)); }

namespace {
// Fixed fake handles; the creating functions return 0 when a test scripts failure.
constexpr Handle kSnapshot = 0x51;
constexpr Handle kTimer = 0x71;
// As the system's, a snapshot is the process table as it stood when it was taken: processes that
// end or start meanwhile do not change it.
std::vector<ProcessEntry> snapshotTaken;
std::size_t snapshotCursor = 0;
}  // namespace

Handle createProcessSnapshot() {
  record("createProcessSnapshot");
  snapshotCursor = 0;
  // The list is copied even when creation is scripted to fail.
  snapshotTaken = platform().processes;
  return platform().snapshotFails ? 0 : kSnapshot;
}

namespace {
bool deliverProcess(ProcessEntry& entry) {
  if (snapshotCursor >= snapshotTaken.size()) return false;
  entry = snapshotTaken[snapshotCursor++];
  return true;
}
}  // namespace

bool firstProcess(Handle, ProcessEntry& entry) {
  record("firstProcess");
  // The handle is ignored, and iteration starts again from the first entry.
  snapshotCursor = 0;
  return deliverProcess(entry);
}

bool nextProcess(Handle, ProcessEntry& entry) {
  record("nextProcess");
  return deliverProcess(entry);
}

Handle openProcessForTermination(std::uint32_t processId) {
  record("openProcessForTermination", std::to_string(processId));
  // The process id is carried in the handle: pid 42 gives 0x1002A, which terminateProcess decodes.
  return static_cast<Handle>(0x10000 + processId);
}

bool terminateProcess(Handle process, std::uint32_t exitCode) {
  const std::uint32_t pid = static_cast<std::uint32_t>(process - 0x10000);
  record("terminateProcess", std::to_string(pid) + "|" + std::to_string(exitCode));
  fake::Platform& p = platform();
  // Processes marked unkillable stay in the list and the call fails.
  if (p.unkillable.count(pid)) return false;
  auto& procs = p.processes;
  procs.erase(std::remove_if(procs.begin(), procs.end(), [&](const ProcessEntry& e) { return e.processId == pid; }),
              procs.end());
  return true;
}

std::uint32_t currentProcessId() {
  record("currentProcessId");
  return platform().ownProcessId;
}

Handle createWaitableTimer() {
  record("createWaitableTimer");
  return platform().timerCreationFails ? 0 : kTimer;
}

bool setWaitableTimer(Handle, std::int64_t dueTime) {
  record("setWaitableTimer", std::to_string(dueTime));
  fake::Platform& p = platform();
  p.timerDueTimes.push_back(dueTime);
  // Relative due times count from now; absolute ones lie long past in this clock.
  p.timerDue = dueTime < 0 ? p.now + (-dueTime) / 10000 : p.now;
  return true;
}

// Returns 0 when the timer fires, 1 when input arrives and 0xFFFFFFFF on failure.
std::uint32_t waitForObjectOrInput(Handle handle, std::uint32_t wakeMask) {
  record("waitForObjectOrInput", std::to_string(wakeMask));
  fake::Platform& p = platform();
  if (handle == 0 || p.waitFails) return 0xFFFFFFFFu;
  // Input arrival times are counted from now. With now 0, timerDue 500 and one arrival at 200, the
  // first call advances 200 and returns 1, and the second advances 300 and returns 0.
  if (!p.inputArrivals.empty() && p.now + p.inputArrivals.front() < p.timerDue) {
    p.advance(p.inputArrivals.front());
    p.inputArrivals.pop_front();
    return 1;
  }
  if (p.timerDue > p.now) p.advance(p.timerDue - p.now);
  return 0;
}

std::uint64_t readTimeStampCounter() {
  record("readTimeStampCounter");
  fake::Platform& p = platform();
  ++p.counterReads;
  // Without scripted values each read returns a fixed base plus 977 times the read count, so reads
  // keep increasing.
  if (p.counterValues.empty()) return 0x1234567800000000ull + static_cast<std::uint64_t>(p.counterReads) * 977u;
  const std::uint64_t v = p.counterValues.front();
  p.counterValues.pop_front();
  return v;
}

// Services

DateTime currentTime() {
  record("currentTime");
  return platform().localTime;
}

// Only recorded.
void coInitialize() { record("coInitialize"); }
void coUninitialize() { record("coUninitialize"); }

// An automation object of the double: the scripting runtime itself, or one of its folders.
class ComObject {
 public:
  ComObject(std::string kind, Text path) : kind_(std::move(kind)), path_(std::move(path)) {}
  // Recording the release lets tests see when each object is destroyed.
  ~ComObject() { record("releaseComObject", kind_); }
  const std::string& kind() const { return kind_; }
  const Text& path() const { return path_; }

 private:
  std::string kind_;
  Text path_;
};

ComRef createComObject(const Text& progId) {
  record("createComObject", progId);
  // The progId is compared without case, and only the scripting runtime exists.
  if (platform().scriptingUnavailable || fake::lower(progId) != "scripting.filesystemobject") return nullptr;
  return std::make_shared<ComObject>("scripting", Text());
}

ComRef callComMethod(const ComRef& object, const Text& method, const Text& argument) {
  record("callComMethod", method + "|" + argument);
  if (!object || object->kind() != "scripting" || method != "GetFolder") return nullptr;
  Text path = argument;
  // A trailing backslash is dropped except from a three-character drive root.
  if (fake::endsInBackslash(path) && path.size() > 3) path.pop_back();
  if (!platform().directories.count(path)) return nullptr;
  return std::make_shared<ComObject>("folder", path);
}

double readComProperty(const ComRef& object, const Text& property, bool* ok) {
  record("readComProperty", property);
  if (ok) *ok = false;
  fake::Platform& p = platform();
  // Any object, property or scripted failure other than a folder's Size returns 0.0 with ok left
  // false.
  if (!object || object->kind() != "folder" || property != "Size" || p.folderSizeFails) return 0.0;
  double size = 0;
  const Text prefix = object->path() + "\\";
  for (const auto& [path, bytes] : p.files) {
    // Sums the byte counts of every file under the folder, at any depth.
    if (path.compare(0, prefix.size(), prefix) == 0) size += static_cast<double>(bytes.size());
  }
  if (ok) *ok = true;
  return size;
}

bool createShortcut(const Text& linkPath, const Text& target) {
  record("createShortcut", linkPath + "|" + target);
  fake::Platform& p = platform();
  // The shortcut is listed even when its file cannot be written; that file holds the target's
  // bytes.
  p.shortcuts.push_back(linkPath + " -> " + target);
  const Text file = linkPath + ".lnk";
  const std::size_t last = fake::lastBackslash(file);
  if (last == Text::npos || !p.directories.count(file.substr(0, last))) return false;
  p.files[file] = Bytes(target.begin(), target.end());
  return true;
}

int extractZip(ControlName zipControl, const Text& archivePath, const Text& directory) {
  record("extractZip", std::string(zipControl) + "|" + archivePath + "|" + directory);
  fake::Platform& p = platform();
  Text dir = directory;
  if (fake::endsInBackslash(dir)) dir.pop_back();
  if (!p.files.count(archivePath) || !p.directories.count(dir)) return 0;
  // The window answers before the work begins, as it does between its steps.
  processEvents();
  if (p.extractAnswer == 1) {
    // An answer of 1 writes each scripted entry as 1000 'z' bytes; any other answer writes nothing
    // and is returned as it is.
    for (const Text& entry : p.archiveEntries) p.files[dir + "\\" + entry] = Bytes(1000, 'z');
  }
  return p.extractAnswer;
}

void playSound(const Bytes& wave) {
  record("playSound", std::to_string(wave.size()));
  platform().soundsPlayed.push_back("play " + std::to_string(wave.size()));
}

void stopSound() {
  record("stopSound");
  platform().soundsPlayed.push_back("stop");
}

Bytes embeddedRecord(const char* name) {
  record("embeddedRecord", name);
  // Empty bytes when no record of that name is carried.
  return carriedRecord(name).value_or(Bytes());
}

bool writeEmbeddedRecord(const char* name, const Text& path) {
  record("writeEmbeddedRecord", std::string(name) + "|" + path);
  const std::optional<Bytes> bytes = carriedRecord(name);
  // False when no record is carried or the file cannot be stored.
  return bytes && storeFile(path, *bytes);
}

}  // namespace platform
