#include "platform/win32/zip_destination.h"

#include <windows.h>

#include <utility>

#include "platform/win32/encoding.h"

namespace platform::win32 {

namespace {

// A file handle of this file's own, closed when it goes.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool close() {
    const bool ok = !valid() || CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

FILETIME filetimeOf(std::uint64_t ticks) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(ticks);
  t.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return t;
}

// SetFileTime leaves a time alone when its pointer is null.
bool setTimes(HANDLE handle, const zip::FileTimes& times) {
  const FILETIME created = filetimeOf(times.created);
  const FILETIME accessed = filetimeOf(times.accessed);
  const FILETIME modified = filetimeOf(times.modified);
  return SetFileTime(handle, times.created ? &created : nullptr, times.accessed ? &accessed : nullptr,
                     times.modified ? &modified : nullptr) != FALSE;
}

class WinFile final : public zip::OutputFile {
 public:
  explicit WinFile(HANDLE handle) : file_(handle) {}

  bool write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!WriteFile(file_.get(), data, chunk, &written, nullptr) || written != chunk) return false;
      data += written;
      size -= written;
    }
    return true;
  }

  // The times are set on the handle after the last write and before the close, so that
  // nothing the file system does at the close moves them again.
  bool finish(const zip::FileTimes& times) override {
    const bool timed = !times.any() || setTimes(file_.get(), times);
    return file_.close() && timed;
  }

 private:
  FileHandle file_;
};

}  // namespace

ZipDestination::ZipDestination(std::wstring directory) : base_(std::move(directory)) {
  if (!base_.empty() && base_.back() != L'\\' && base_.back() != L'/') base_ += L'\\';
}

bool ZipDestination::fullPath(const std::string& path, std::wstring& full) const {
  std::wstring relative;
  if (!wideFromUtf8Exact(path, relative)) return false;
  for (wchar_t& c : relative) {
    if (c == L'/') c = L'\\';
  }
  full = base_ + relative;
  return true;
}

bool ZipDestination::utf8From936(const std::string& bytes, std::string& utf8) {
  std::wstring wide;
  return wideFrom936Exact(bytes, wide) && utf8FromWideExact(wide, utf8);
}

bool ZipDestination::ticksFromLocal(const zip::LocalDateTime& local, std::uint64_t& ticks) {
  SYSTEMTIME wall{};
  wall.wYear = static_cast<WORD>(local.year);
  wall.wMonth = static_cast<WORD>(local.month);
  wall.wDay = static_cast<WORD>(local.day);
  wall.wHour = static_cast<WORD>(local.hour);
  wall.wMinute = static_cast<WORD>(local.minute);
  wall.wSecond = static_cast<WORD>(local.second);
  // The zone's rule for that date, not today's bias: a summer time stays a summer time.
  SYSTEMTIME utc{};
  FILETIME t{};
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &wall, &utc) || !SystemTimeToFileTime(&utc, &t)) return false;
  ticks = static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
  return true;
}

bool ZipDestination::makeDirectory(const std::string& path) {
  std::wstring full;
  if (!fullPath(path, full)) return false;
  if (CreateDirectoryW(full.c_str(), nullptr)) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const DWORD attributes = GetFileAttributesW(full.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::unique_ptr<zip::OutputFile> ZipDestination::createFile(const std::string& path) {
  std::wstring full;
  if (!fullPath(path, full)) return nullptr;
  // OPEN_ALWAYS and an explicit truncation rather than CREATE_ALWAYS, which refuses to replace a
  // hidden or system file; a read-only file still refuses write access, and its failure is ours.
  HANDLE handle = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  auto file = std::make_unique<WinFile>(handle);
  if (existed && !SetEndOfFile(handle)) return nullptr;
  return file;
}

bool ZipDestination::setDirectoryTimes(const std::string& path, const zip::FileTimes& times) {
  std::wstring full;
  if (!fullPath(path, full)) return false;
  // A directory opens only with backup semantics; FILE_WRITE_ATTRIBUTES is all SetFileTime needs.
  FileHandle directory(CreateFileW(full.c_str(), FILE_WRITE_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return directory.valid() && setTimes(directory.get(), times);
}

}  // namespace platform::win32
