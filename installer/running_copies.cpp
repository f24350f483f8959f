#include "installer/running_copies.h"

#include <cstdint>

#include "installer/progress.h"
#include "platform/system.h"

namespace installer {

using platform::Text;

namespace {

struct RunningCopy {
  const char* exeName;
  const char* status;
};
constexpr RunningCopy kRunningCopies[] = {
    {"tallowin.exe", "发现Tallowin正在运行，正在强制关闭！......"},
    {"xunyou.exe", "发现加速器正在运行，正在强制关闭！......"},
};

// The ids of the processes of one snapshot named `name`, in the snapshot's order, at most `most`
// of them. The snapshot is closed on every way out.
std::vector<std::uint32_t> processesNamed(const Text& name, std::optional<bool> caseSensitive, std::size_t most) {
  std::vector<std::uint32_t> ids;
  const bool exact = caseSensitive.value_or(false);
  platform::ScopedHandle snapshot(platform::createProcessSnapshot());
  if (!snapshot) return ids;
  const Text wanted = exact ? name : lowerAscii(name);
  platform::ProcessEntry entry;
  for (bool more = platform::firstProcess(snapshot.get(), entry); more && ids.size() < most;
       more = platform::nextProcess(snapshot.get(), entry)) {
    if ((exact ? entry.exeFile : lowerAscii(entry.exeFile)) == wanted) ids.push_back(entry.processId);
  }
  return ids;
}

}  // namespace

void stopRunningCopies() {
  // The installer itself may be saved as tallowin.exe (a browser names a download as it likes):
  // ending it would end the installation before it began.
  const std::uint32_t self = currentProcessId();
  for (const RunningCopy& copy : kRunningCopies) {
    // One snapshot per name: a copy that something keeps starting again is not chased.
    for (const std::uint32_t id : findProcessesByName(copy.exeName, false)) {
      if (id == self) continue;
      setStatus(copy.status);
      // Whether or not it ended, the pause gives it time to let go of its files.
      endProcessById(id);
      pumpingWait(500);
    }
  }
}

Text lowerAscii(const Text& text) {
  Text out = text;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 0x80) {
      ++i;  // the second byte of a double-byte character is not a letter, whatever its value
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c + 0x20);
    }
  }
  return out;
}

std::uint32_t findProcessByName(const Text& name, std::optional<bool> caseSensitive) {
  const std::vector<std::uint32_t> first = processesNamed(name, caseSensitive, 1);
  return first.empty() ? 0 : first.front();
}

std::vector<std::uint32_t> findProcessesByName(const Text& name, std::optional<bool> caseSensitive) {
  return processesNamed(name, caseSensitive, SIZE_MAX);
}

bool endProcessById(std::optional<std::uint32_t> processId) {
  const std::uint32_t id = processId ? *processId : currentProcessId();
  platform::ScopedHandle process(platform::openProcessForTermination(id));
  // A process that has ended meanwhile, or whose termination right is refused, cannot be opened.
  if (!process) return false;
  return platform::terminateProcess(process.get(), 0);
}

std::uint32_t currentProcessId() { return platform::currentProcessId(); }

}  // namespace installer
