/*
 * Writes extracted entries under one directory held open as a descriptor, so that every path
 * operation goes through an *at call relative to it. open() acquires that descriptor and a
 * CP936-to-UTF-8 iconv decoder, and the destructor releases both. createFile hands back a
 * PosixFile that takes bytes through write and then, in finish, applies the access and
 * modification times before closing. Times travel as FILETIME ticks, 100 ns each, and are
 * converted to and from Unix time by shifting by kUnixEpochTicks.
 */
#include "platform/zip/posix_destination.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <utility>

namespace platform::zip {

namespace {

// Each tick is 100 ns, so 10^7 ticks make one second.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kUnixEpochTicks = 116'444'736'000'000'000;  // 1970-01-01 in FILETIME ticks

// Zero ticks means no time given, and it becomes UTIME_OMIT so futimens/utimensat leave that one
// time as it is; for example, ticks = kUnixEpochTicks + 15 gives tv_sec 0 and tv_nsec 1500.
timespec timespecOf(std::uint64_t ticks) {
  timespec t{};
  if (ticks == 0) {
    t.tv_nsec = UTIME_OMIT;
    return t;
  }
  const std::int64_t since = static_cast<std::int64_t>(ticks) - kUnixEpochTicks;
  std::int64_t seconds = since / kTicksPerSecond;
  std::int64_t rest = since % kTicksPerSecond;
  // Division truncates toward zero, so a time before the Unix epoch leaves rest negative and needs
  // a borrow: since = -5 gives seconds -1 and rest 9,999,995, that is tv_nsec 999,999,500.
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>(rest * 100);
  return t;
}

// futimens/utimensat take the access time first, then the modification time.
bool hasPosixTimes(const FileTimes& times) { return times.accessed != 0 || times.modified != 0; }

// Owns its descriptor: the destructor closes it unless finish has already closed it and set it to
// -1.
class PosixFile final : public OutputFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // Loops because write may take fewer bytes than offered; EINTR is retried, a zero or failed
  // write returns false and may leave part of the data written.
  bool write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool finish(const FileTimes& times) override {
    bool ok = true;
    // Times are touched only when at least one is nonzero; a zero one on its own still becomes
    // UTIME_OMIT.
    if (hasPosixTimes(times)) {
      const timespec both[2] = {timespecOf(times.accessed), timespecOf(times.modified)};
      ok = ::futimens(fd_, both) == 0;
    }
    // close is the left operand, so it runs even when futimens failed; the result is false if
    // either step failed.
    ok = ::close(fd_) == 0 && ok;
    // Keeps the destructor from closing the descriptor a second time.
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<PosixDestination> PosixDestination::open(const std::string& directory) {
  // O_DIRECTORY makes this fail when the path exists but is not a directory.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  iconv_t decoder = iconv_open("UTF-8", "CP936");
  // iconv_open reports failure as (iconv_t)-1; the descriptor is closed so that nothing is left
  // open.
  if (decoder == reinterpret_cast<iconv_t>(-1)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<PosixDestination>(new PosixDestination(fd, decoder));
}

PosixDestination::~PosixDestination() {
  iconv_close(static_cast<iconv_t>(decoder_));
  ::close(directory_);
}

bool PosixDestination::utf8From936(const std::string& bytes, std::string& utf8) {
  iconv_t decoder = static_cast<iconv_t>(decoder_);
  // Returns the decoder to its initial state, since an earlier call may have left it mid-sequence.
  iconv(decoder, nullptr, nullptr, nullptr, nullptr);
  // A code page 936 character of one or two bytes is at most three bytes of UTF-8.
  std::string out(bytes.size() * 3, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  // An invalid or truncated sequence, or input left over, makes the whole name fail.
  if (iconv(decoder, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
  // The flush call writes out any closing sequence that the state still holds.
  if (iconv(decoder, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) return false;
  // Drops the unused tail: a two-byte character gets a 6-byte buffer, uses 3 and leaves toLeft 3,
  // so the result has 3 bytes.
  out.resize(out.size() - toLeft);
  utf8 = std::move(out);
  return true;
}

bool PosixDestination::ticksFromLocal(const LocalDateTime& local, std::uint64_t& ticks) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  tm.tm_isdst = -1;  // the zone's own rule for that date
  // mktime reads the fields in the C library's local zone and normalises any that are out of
  // range.
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  const std::int64_t value = (static_cast<std::int64_t>(t) * kTicksPerSecond) + kUnixEpochTicks;
  // t = 0 gives exactly kUnixEpochTicks; a value at or below zero is refused, because zero ticks
  // stands for no time.
  if (value <= 0) return false;
  ticks = static_cast<std::uint64_t>(value);
  return true;
}

bool PosixDestination::makeDirectory(const std::string& path) {
  // The mode is further reduced by the process umask.
  if (::mkdirat(directory_, path.c_str(), 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat st {};
  // An existing entry counts as success only if it is a directory; fstatat with flag 0 follows a
  // symbolic link.
  return ::fstatat(directory_, path.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

std::unique_ptr<OutputFile> PosixDestination::createFile(const std::string& path) {
  // O_EXCL makes this fail with EEXIST whenever something already has that name.
  int fd = ::openat(directory_, path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) return std::make_unique<PosixFile>(fd);
  if (errno != EEXIST) return nullptr;

  // A file of that name: replaced unless it is read-only, judged by its permission bits before
  // anything of it is lost.
  fd = ::openat(directory_, path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // Wrapped before the checks so that each early return below closes the descriptor.
  auto file = std::make_unique<PosixFile>(fd);
  struct stat st {};
  // No write bit for owner, group or other means read-only; a non-regular file is refused as well.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return nullptr;
  // The file is truncated only after it passes the checks, and an empty one is left alone.
  if (st.st_size > 0 && ::ftruncate(fd, 0) != 0) return nullptr;
  return file;
}

bool PosixDestination::setDirectoryTimes(const std::string& path, const FileTimes& times) {
  if (!hasPosixTimes(times)) return true;
  const timespec both[2] = {timespecOf(times.accessed), timespecOf(times.modified)};
  // Flag 0 makes utimensat follow a symbolic link at the path.
  return ::utimensat(directory_, path.c_str(), both, 0) == 0;
}

}  // namespace platform::zip
