// System services that the installer calls directly: environment, folders, files, registry,
// programs, processes, the waitable timer, the processor's time-stamp counter.
//
// Each routine is a thin pass-through to the one system call that it names, so that the installer
// keeps the system's own order of calls while tests can answer in the system's place.
//
// Texts are code page 936 bytes whatever the system's ANSI code page. Every routine that hands a
// name or path to the system converts it to UTF-16 and calls the wide function; a text that is
// not valid code page 936 is refused (the routine fails as it would for a name that does not
// exist). A text that comes from the system is answered only when code page 936 spells it
// exactly; otherwise the routine answers as when there is none, never with a look-alike name.
// The folders that the installer writes into (the desktop, the Start Menu and the temp folder)
// are answered by their short (8.3) form when code page 936 spells that one and not the long one.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/text.h"

namespace platform {

// ---- Environment and folders -------------------------------------------------------------------

// Special folders by the runtime's numbers.
namespace folder {
inline constexpr int kDesktop = 3;    // the current user's desktop directory
inline constexpr int kStartMenu = 5;  // the current user's Start Menu folder (not its Programs folder)
inline constexpr int kTemp = 11;      // the temp folder
}  // namespace folder

// The special folder's path, ending with a backslash; the empty text when it cannot be determined
// or code page 936 cannot spell it. Folders that do not exist at the moment are answered all the
// same. The desktop, Start Menu and temp folders, when code page 936 cannot spell their path, are
// answered by their short (8.3) form if code page 936 spells that: the same folder, so that
// the installer's files still land in it. One that neither form spells (or that does not exist,
// and so has no short form) is the empty text.
Text specialFolder(int which);

// The variable's value; the empty text when the variable is not set or is empty, or when code
// page 936 cannot spell its name or its value.
Text readEnvironmentVariable(const Text& name);

// The temp folder (GetTempPathW) as GetTempPathA answers it, counted in bytes of the code page 936
// text: writes the path, ending with a backslash, and a terminating zero into `buffer` of
// `bufferLength` bytes when it fits; answers the path's length, the length needed (counting the
// zero) when it does not fit, or 0 on failure, leaving the buffer as it was then. A path that
// code page 936 cannot spell is given by its short (8.3) form when code page 936 spells that, as
// specialFolder gives the temp folder; 0 when neither form can be spelled.
std::uint32_t getTempPath(std::uint32_t bufferLength, char* buffer);

// MakeSureDirectoryPathExists: creates every missing directory named in the path up to its last
// backslash (what follows the last backslash counts as a file name and is not created); true when
// all of them exist as directories at the end. dbghelp's function takes only the system's ANSI
// code page: it is called (from the system folder) when that code page spells the path exactly,
// and CreateDirectoryW creates the levels under the same contract when it does not.
bool makeSureDirectoryPathExists(const Text& path);

// ---- Files ---------------------------------------------------------------------------------------

// True when a file or directory of that name exists, as FindFirstFileW finds entries (wildcards
// match as usual; a path that ends with a backslash finds nothing); false for the empty text.
bool fileExists(const Text& path);

// Creates the file or truncates an existing one, opened for writing without sharing, writes all
// the bytes and closes it; true on success, false at once for the empty path or when the file
// cannot be opened or written. While it works, the window keeps answering: the thread's messages
// are handled as processEvents does before the file is opened (a status written just before is
// painted before the work begins) and then between chunks of at most 1 MiB whenever 50 ms of
// writing have passed since it last did; like every pause, this may run the window's handlers.
bool writeFile(const Text& path, const Bytes& bytes);

// ---- Programs ------------------------------------------------------------------------------------

// Window modes of a started program, as the runtime numbers them.
namespace show {
inline constexpr int kHidden = 1;
inline constexpr int kNormal = 2;
inline constexpr int kMinimised = 3;
inline constexpr int kMaximised = 4;
inline constexpr int kNormalInactive = 5;
inline constexpr int kMinimisedInactive = 6;
}  // namespace show

// Starts a command line through CreateProcessW (no separate application name, no inherited
// handles, the installer's environment and current directory); a batch file named on it runs in
// the command interpreter. `windowMode` not given shows the window normally.
// With `wait` it blocks until the program has ended, without processing window messages;
// otherwise it waits at most 1,000 ms for it to become ready for input. Closes the process and
// thread handles; true when the program was started.
bool runProgram(const Text& commandLine, bool wait, std::optional<int> windowMode);

// ---- Registry ------------------------------------------------------------------------------------

namespace root {
inline constexpr int kCurrentUser = 3;  // HKEY_CURRENT_USER
inline constexpr int kLocalMachine = 4; // HKEY_LOCAL_MACHINE
}  // namespace root

// Reads a text value, the key opened with KEY_READ and no registry-view flag. `fullName` is split at
// its last backslash (a character, not a byte) into the key path and the value name. REG_SZ
// answers as stored, REG_EXPAND_SZ with its environment references expanded; a missing key or
// value, a value of another type, or one that code page 936 cannot spell answers `defaultValue`.
Text readRegistryText(int rootKey, const Text& fullName, const Text& defaultValue);

// Writes a REG_SZ value (the text in UTF-16 and a terminating zero), opening the key with KEY_WRITE
// and no registry-view flag or, when that fails, creating it with every missing level. True when
// the value was set.
bool writeRegistryValue(int rootKey, const Text& fullName, const Text& text);
// Writes a REG_DWORD value, the same way.
bool writeRegistryValue(int rootKey, const Text& fullName, std::uint32_t number);

// ---- Handles -------------------------------------------------------------------------------------

// A system handle as a number; 0 is no handle.
using Handle = std::uintptr_t;

void closeHandle(Handle handle);

// Owns one handle and closes it when it goes, so that every path out of a routine closes it.
class ScopedHandle {
 public:
  explicit ScopedHandle(Handle h = 0) : h_(h) {}
  ~ScopedHandle() { reset(); }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;
  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != 0; }
  void reset() {
    if (h_ != 0) closeHandle(h_);
    h_ = 0;
  }

 private:
  Handle h_;
};

// ---- Processes -----------------------------------------------------------------------------------

// One entry of a process snapshot: what the installer reads of PROCESSENTRY32W.
struct ProcessEntry {
  std::uint32_t processId = 0;
  Text exeFile;  // the executable file's name; empty when code page 936 cannot spell it
};

// CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0); 0 when the snapshot cannot be taken.
Handle createProcessSnapshot();
// Process32FirstW and Process32NextW: true and the entry filled while one is delivered.
bool firstProcess(Handle snapshot, ProcessEntry& entry);
bool nextProcess(Handle snapshot, ProcessEntry& entry);
// OpenProcess asking only for PROCESS_TERMINATE, not inheritable; 0 when it cannot be opened.
Handle openProcessForTermination(std::uint32_t processId);
// TerminateProcess; true when the system reports success.
bool terminateProcess(Handle process, std::uint32_t exitCode);
// GetCurrentProcessId.
std::uint32_t currentProcessId();

// ---- Waitable timer ------------------------------------------------------------------------------

// CreateWaitableTimerA: no security attributes, a synchronization timer, no name; 0 on failure.
Handle createWaitableTimer();
// SetWaitableTimer with `dueTime` in 100-nanosecond intervals (negative: relative to now; zero or
// positive: an absolute time, so one long past fires at once), period 0, no completion routine,
// no resume of a suspended system.
bool setWaitableTimer(Handle timer, std::int64_t dueTime);
// The wake mask that makes a pumping wait wake for every kind of input but raw input.
inline constexpr std::uint32_t kWakeOnAllInput = 0xFF;
// MsgWaitForMultipleObjects on the one handle, wait-all off, no time-out, with `wakeMask`.
// Answers 0 when the handle is signalled, 1 when input of the mask arrived, another value on failure.
std::uint32_t waitForObjectOrInput(Handle handle, std::uint32_t wakeMask);

// ---- Processor -----------------------------------------------------------------------------------

// The processor's 64-bit time-stamp counter (RDTSC).
std::uint64_t readTimeStampCounter();

}  // namespace platform
