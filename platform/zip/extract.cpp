#include "platform/zip/extract.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/zip/entry_times.h"
#include "platform/zip/unzip_layout.h"
#include "unzip.h"

namespace platform::zip {

namespace {

constexpr unsigned long kFlagEncrypted = 0x0001;
constexpr unsigned long kFlagUtf8Name = 0x0800;
constexpr int kMethodStore = 0;
constexpr int kMethodDeflate = 8;
constexpr ZPOS64_T kCentralRecordSize = 46;  // before the name, extra field and comment

// Large enough that a typical file is inflated in one stretch and goes out in one write.
constexpr std::size_t kChunk = 1 << 20;

// What the first pass learns of an entry, so that the second writes without judging again.
struct Planned {
  std::string stored;  // the name as stored, for reports
  EntryPath where;
  FileTimes times;
  std::uint64_t size = 0;
  ZPOS64_T record = 0;  // where its central record begins, to come back to it
};

Outcome failure(Step step, std::string entry = std::string(), NameFault fault = NameFault::kNone) {
  Outcome outcome;
  outcome.step = step;
  outcome.nameFault = fault;
  outcome.entry = std::move(entry);
  return outcome;
}

FileTimes timesOf(const unz_file_info64& info, const std::vector<std::uint8_t>& extra, Destination& destination) {
  if (const auto ntfs = ntfsTimes(extra.data(), info.size_file_extra)) return *ntfs;
  FileTimes times;
  std::uint64_t ticks = 0;
  const auto local = dosLocalTime(static_cast<std::uint32_t>(info.dosDate));
  if (local && destination.ticksFromLocal(*local, ticks)) {
    times.modified = ticks;
    times.accessed = ticks;
  }
  return times;
}

// The bytes that one entry claims in the archive: its local header and its data.
struct Claim {
  ZPOS64_T begin = 0;
  ZPOS64_T end = 0;
  std::size_t entry = 0;  // in the plan
};

// Reads the whole central directory and judges every entry, filling `plan` in the archive's
// order. The walk goes from the directory's declared start record by record and must end exactly
// at its declared end, having met as many entries as the end record counts: a count that wrapped
// at 65,536 entries or was damaged, a record damaged part way, or records that run past the
// directory all fail here, before anything is written. So does an entry whose local header
// cannot be read or whose data would run past the entries' area into the directory, and two
// entries that claim the same bytes (a zip bomb makes many entries of one data region).
Outcome planEntries(unzFile archive, const Archive& opened, Destination& destination, std::vector<Planned>& plan,
                    const std::function<void()>& meanwhile) {
  unz_global_info64 global{};
  ZPOS64_T directory = 0, directorySize = 0;
  if (unzGetGlobalInfo64(archive, &global) != UNZ_OK ||
      tallowin_unzDirectory(archive, &directory, &directorySize) != UNZ_OK ||
      directorySize > std::numeric_limits<ZPOS64_T>::max() - directory) {
    return failure(Step::kReadDirectory);
  }
  const ZPOS64_T directoryEnd = directory + directorySize;
  // The count is the archive's word, so it only sizes the first allocation within reason.
  plan.reserve(static_cast<std::size_t>(std::min<ZPOS64_T>(global.number_entry, 0x10000)));
  std::vector<Claim> claims;
  claims.reserve(plan.capacity());

  std::vector<char> name(0x10000);
  std::vector<std::uint8_t> extra(0x10000);
  const auto last = [&plan] { return plan.empty() ? std::string() : plan.back().stored; };
  for (ZPOS64_T at = directory; at < directoryEnd;) {
    meanwhile();
    unz_file_info64 info{};
    if (unzSetOffset64(archive, at) != UNZ_OK ||
        unzGetCurrentFileInfo64(archive, &info, name.data(), name.size(), extra.data(), extra.size(), nullptr, 0) !=
            UNZ_OK ||
        opened.readShort()) {
      return failure(Step::kReadDirectory, last());
    }
    const ZPOS64_T next = at + kCentralRecordSize + info.size_filename + info.size_file_extra + info.size_file_comment;
    Planned entry;
    entry.stored.assign(name.data(), info.size_filename);
    if (next > directoryEnd) return failure(Step::kReadDirectory, entry.stored);
    if ((info.flag & kFlagEncrypted) != 0 ||
        (info.compression_method != kMethodStore && info.compression_method != kMethodDeflate)) {
      return failure(Step::kUnsupported, entry.stored);
    }
    std::string utf8;
    NameFault fault = decodeEntryName(entry.stored, (info.flag & kFlagUtf8Name) != 0, destination, utf8);
    if (fault == NameFault::kNone) fault = checkEntryName(utf8, entry.where);
    if (fault != NameFault::kNone) return failure(Step::kName, entry.stored, fault);

    Claim claim;
    ZPOS64_T data = 0;
    if (tallowin_unzLocalData(archive, &claim.begin, &data) != UNZ_OK || opened.readShort() || data < claim.begin ||
        info.compressed_size > directory || data > directory - info.compressed_size) {
      return failure(Step::kReadData, entry.stored);
    }
    claim.end = data + info.compressed_size;
    claim.entry = plan.size();
    claims.push_back(claim);

    entry.times = timesOf(info, extra, destination);
    entry.size = info.uncompressed_size;
    entry.record = at;
    plan.push_back(std::move(entry));
    at = next;
  }
  if (plan.size() != global.number_entry) return failure(Step::kReadDirectory, last());

  std::sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.entry < b.entry;
  });
  for (std::size_t i = 1; i < claims.size(); ++i) {
    if (claims[i].begin < claims[i - 1].end) return failure(Step::kOverlap, plan[claims[i].entry].stored);
  }
  return Outcome();
}

// Makes every directory of `path` that this extraction has not yet seen, the top one first.
bool makeDirectories(const std::string& path, Destination& destination, std::unordered_set<std::string>& made) {
  if (path.empty() || made.count(path)) return true;
  for (std::size_t cut = path.find('/'); ; cut = path.find('/', cut + 1)) {
    const std::string level = path.substr(0, cut);
    if (!made.count(level)) {
      if (!destination.makeDirectory(level)) return false;
      made.insert(level);
    }
    if (cut == std::string::npos) return true;
  }
}

std::string parentOf(const std::string& path) {
  const std::size_t cut = path.rfind('/');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Writes the current entry's data into its file; the entry's CRC is checked by minizip when the
// last byte has been read and the entry is closed. The archive's judgement found the entry's
// local header and its data within reach, so a file of the same name is emptied only for data
// that is there to be read; the entry is still opened before the file is.
Outcome writeFile(unzFile archive, const Planned& entry, Destination& destination, std::uint8_t* buffer,
                  const std::function<void()>& meanwhile) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) return failure(Step::kReadData, entry.stored);
  std::unique_ptr<OutputFile> file = destination.createFile(entry.where.path);
  if (!file) return failure(Step::kCreateFile, entry.stored);
  std::uint64_t total = 0;
  for (;;) {
    const int n = unzReadCurrentFile(archive, buffer, static_cast<unsigned>(kChunk));
    if (n < 0) return failure(Step::kReadData, entry.stored);
    if (n == 0) break;
    if (!file->write(buffer, static_cast<std::size_t>(n))) return failure(Step::kWriteFile, entry.stored);
    total += static_cast<std::uint64_t>(n);
    meanwhile();
  }
  const int closed = unzCloseCurrentFile(archive);
  if (closed == UNZ_CRCERROR || total != entry.size) return failure(Step::kCheckData, entry.stored);
  if (closed != UNZ_OK) return failure(Step::kReadData, entry.stored);
  if (!file->finish(entry.times)) return failure(Step::kSetTimes, entry.stored);
  return Outcome();
}

}  // namespace

const char* describe(Step step) {
  switch (step) {
    case Step::kNone: return "extracted";
    case Step::kOpenArchive: return "the archive could not be opened";
    case Step::kReadDirectory: return "the central directory is damaged or not as its end record declares";
    case Step::kUnsupported: return "the entry is encrypted or compressed by an unknown method";
    case Step::kName: return "the name was refused";
    case Step::kCreateDirectory: return "a directory could not be made";
    case Step::kCreateFile: return "the file could not be created";
    case Step::kReadData: return "the entry's data could not be read";
    case Step::kOverlap: return "the entry's bytes are another entry's too";
    case Step::kWriteFile: return "the file could not be written";
    case Step::kCheckData: return "the entry's CRC or size is wrong";
    case Step::kSetTimes: return "the times could not be set";
  }
  return "an unknown step failed";
}

std::string describe(const Outcome& outcome) {
  std::string text = describe(outcome.step);
  if (outcome.step == Step::kName) text += std::string(" (") + describe(outcome.nameFault) + ")";
  if (!outcome.entry.empty()) text += ": " + outcome.entry;
  return text;
}

struct Archive::Watch {
  zlib_filefunc64_def inner;
  bool readShort = false;

  static Watch& of(voidpf opaque) { return *static_cast<Watch*>(opaque); }
  static voidpf ZCALLBACK open(voidpf opaque, const void* name, int mode) {
    return of(opaque).inner.zopen64_file(of(opaque).inner.opaque, name, mode);
  }
  static uLong ZCALLBACK read(voidpf opaque, voidpf stream, void* buffer, uLong size) {
    const uLong n = of(opaque).inner.zread_file(of(opaque).inner.opaque, stream, buffer, size);
    if (n != size) of(opaque).readShort = true;
    return n;
  }
  static uLong ZCALLBACK write(voidpf opaque, voidpf stream, const void* buffer, uLong size) {
    return of(opaque).inner.zwrite_file(of(opaque).inner.opaque, stream, buffer, size);
  }
  static ZPOS64_T ZCALLBACK tell(voidpf opaque, voidpf stream) {
    return of(opaque).inner.ztell64_file(of(opaque).inner.opaque, stream);
  }
  static long ZCALLBACK seek(voidpf opaque, voidpf stream, ZPOS64_T offset, int origin) {
    return of(opaque).inner.zseek64_file(of(opaque).inner.opaque, stream, offset, origin);
  }
  static int ZCALLBACK close(voidpf opaque, voidpf stream) {
    return of(opaque).inner.zclose_file(of(opaque).inner.opaque, stream);
  }
  static int ZCALLBACK error(voidpf opaque, voidpf stream) {
    return of(opaque).inner.zerror_file(of(opaque).inner.opaque, stream);
  }
};

namespace {

constexpr std::size_t kEndRecordSize = 22;

// True when the end-of-central-directory record with a comment of `commentSize` bytes makes up
// the last bytes of the file.
bool endRecordEndsFile(const void* path, const zlib_filefunc64_def& io, unsigned long commentSize) {
  voidpf stream = io.zopen64_file(io.opaque, path, ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
  if (!stream) return false;
  bool ok = io.zseek64_file(io.opaque, stream, 0, ZLIB_FILEFUNC_SEEK_END) == 0;
  const ZPOS64_T size = io.ztell64_file(io.opaque, stream);
  const ZPOS64_T tail = kEndRecordSize + commentSize;
  unsigned char record[kEndRecordSize];
  ok = ok && size != static_cast<ZPOS64_T>(-1) && size >= tail &&
       io.zseek64_file(io.opaque, stream, size - tail, ZLIB_FILEFUNC_SEEK_SET) == 0 &&
       io.zread_file(io.opaque, stream, record, kEndRecordSize) == kEndRecordSize &&
       record[0] == 'P' && record[1] == 'K' && record[2] == 5 && record[3] == 6 &&
       static_cast<unsigned long>(record[20] | record[21] << 8) == commentSize;
  io.zclose_file(io.opaque, stream);
  return ok;
}

}  // namespace

Archive::Archive(const void* path, const zlib_filefunc64_def& functions) : watch_(new Watch{functions}) {
  zlib_filefunc64_def watched{Watch::open, Watch::read, Watch::write, Watch::tell, Watch::seek,
                              Watch::close, Watch::error, watch_.get()};
  handle_ = unzOpen2_64(path, &watched);
  unz_global_info64 global{};
  whole_ = handle_ && unzGetGlobalInfo64(handle_, &global) == UNZ_OK &&
           endRecordEndsFile(path, functions, global.size_comment);
  // Opening reads the first central record even of an empty archive, where there is none.
  watch_->readShort = false;
}

Archive::~Archive() {
  if (handle_) unzClose(handle_);
}

bool Archive::readShort() const { return watch_->readShort; }

Outcome extractArchive(const Archive& opened, Destination& destination, const std::function<void()>& meanwhile) {
  unzFile archive = opened.handle();
  if (!archive || !opened.whole()) return failure(Step::kOpenArchive);
  const std::function<void()> between = meanwhile ? meanwhile : [] {};
  std::vector<Planned> plan;
  Outcome outcome = planEntries(archive, opened, destination, plan, between);
  if (!outcome.ok() || plan.empty()) return outcome;

  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kChunk]);
  std::unordered_set<std::string> made;
  for (const Planned& entry : plan) {
    between();
    const std::string& folder = entry.where.isDirectory ? entry.where.path : parentOf(entry.where.path);
    if (!makeDirectories(folder, destination, made)) return failure(Step::kCreateDirectory, entry.stored);
    if (entry.where.isDirectory) continue;
    if (unzSetOffset64(archive, entry.record) != UNZ_OK) return failure(Step::kReadData, entry.stored);
    outcome = writeFile(archive, entry, destination, buffer.get(), between);
    if (!outcome.ok()) return outcome;
    if (opened.readShort()) return failure(Step::kReadData, entry.stored);
  }

  for (auto entry = plan.rbegin(); entry != plan.rend(); ++entry) {
    between();
    if (entry->where.isDirectory && entry->times.any() &&
        !destination.setDirectoryTimes(entry->where.path, entry->times)) {
      return failure(Step::kSetTimes, entry->stored);
    }
  }
  return Outcome();
}

}  // namespace platform::zip
