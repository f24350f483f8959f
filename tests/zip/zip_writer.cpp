/*
 * Builds ZIP archives for the extractor's tests through minizip's writer, then reads them back as
 * raw bytes so they can be changed. writeArchive writes each Entry and closes the archive. An
 * entry uses raw mode when a CRC or size is forced, and an unknown method is written as stored.
 * patchMethods then finds every header and writes the real method in. layoutOf is the shared walk
 * from the end record to each central record and local header, used by patchMethods, damageArchive
 * and asZip64; it accepts only an archive whose end record fills its last 22 bytes. The other
 * helpers encode little-endian fields, MS-DOS times, NTFS extra fields and FILETIME ticks.
 */
#include "tests/zip/zip_writer.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

#include "ioapi.h"
#include "zip.h"

namespace testzip {

namespace {

// Raw deflate, as an entry holds it, for entries whose CRC is recorded by hand.
std::string rawDeflate(const std::string& data) {
  z_stream z{};
  // Negative window bits give a raw stream with no zlib header or trailer, the form an entry's
  // data takes.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // deflateBound sizes the output so the single Z_FINISH call can finish the whole stream; any
  // result other than Z_STREAM_END yields an empty string.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END ? out : std::string();
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(int year, int month, int day) {
  // Counting years from March puts the leap day at the end of a year, so January and February
  // belong to the year before. Worked: 2026-01-01 becomes year 2025, era 5, year of era 25, day of
  // year 306 and day of era 9437, giving 5*146097 + 9437 - 719468 = 20454 days.
  year -= month <= 2;
  // Subtracting 399 first makes this a floor division, so 400-year eras also line up for negative
  // years.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void push16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void push64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Little-endian fields read from and appended to archive bytes.
std::size_t at16(const std::string& b, std::size_t p) {
  // Each byte is made unsigned before shifting, so a byte above 0x7F is not sign-extended.
  return static_cast<std::size_t>(static_cast<unsigned char>(b[p]) | static_cast<unsigned char>(b[p + 1]) << 8);
}
std::size_t at32(const std::string& b, std::size_t p) { return at16(b, p) | at16(b, p + 2) << 16; }
void append(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Fixed sizes of the end record, a central record and a local header, each counted before its
// name, extra data and comment.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralRecordSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint32_t kAllOnes = 0xFFFFFFFFu;

}  // namespace

// minizip's writer knows only store and deflate: an entry of another method is written stored,
// then its method is put into both of its headers here.
bool patchMethods(const std::string& path, const std::vector<Entry>& entries) {
  std::string bytes = loadBytes(path);
  Layout layout;
  // The walk must find one central record per entry, or no method is changed.
  if (!layoutOf(bytes, layout) || layout.records.size() != entries.size()) return false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const int method = entries[i].method;
    if (method != 0 && method != Z_DEFLATED) {
      // The compression method sits at offset 10 of the central record and at offset 8 of the
      // local header.
      put16(bytes, layout.records[i] + 10, static_cast<std::uint16_t>(method));
      put16(bytes, layout.localHeaders[i] + 8, static_cast<std::uint16_t>(method));
    }
  }
  return saveBytes(path, bytes);
}

bool writeArchive(const std::string& path, const std::vector<Entry>& entries) {
  zlib_filefunc64_def functions;
  fill_fopen64_filefunc(&functions);
  zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip) return false;
  bool ok = true;
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    // A zero dosDateTime means 2024-05-06 07:08:10, which packs to date 22694 and time 14597.
    info.dosDate = e.dosDateTime ? e.dosDateTime : dosDateTime(2024, 5, 6, 7, 8, 10);
    info.external_fa = e.externalAttributes;
    // Raw mode records the CRC given and writes the data as prepared here.
    const bool foreign = e.method != Z_DEFLATED && e.method != 0;
    const int method = foreign ? 0 : e.method;
    // Forcing a CRC or a size switches to raw mode, where minizip neither compresses nor computes
    // a CRC, so the CRC is worked out here when none is forced.
    const bool raw = e.crc || e.size;
    const auto crc = e.crc ? *e.crc : crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
    const void* extra = e.extra.empty() ? nullptr : e.extra.data();
    const auto extraSize = static_cast<uInt>(e.extra.size());
    // Bit 11 (0x800) marks the name as UTF-8, and the same extra data goes to both headers.
    ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, extra, extraSize, extra, extraSize, nullptr,
                                       method, Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, 0, (e.utf8Flag ? 0x800u : 0u) | e.flags,
                                       0) == ZIP_OK;
    // In raw mode minizip writes the body as given, so a deflated entry must be compressed here.
    const std::string body = raw && method == Z_DEFLATED ? rawDeflate(e.data) : e.data;
    ok = ok && (body.empty() || zipWriteInFileInZip(zip, body.data(), static_cast<unsigned>(body.size())) == ZIP_OK);
    // The raw close takes the uncompressed size, either forced or true.
    const auto size = e.size ? *e.size : e.data.size();
    ok = ok && (raw ? zipCloseFileInZipRaw64(zip, size, crc) : zipCloseFileInZip(zip)) == ZIP_OK;
  }
  // zipClose runs before ok is tested, so the file is closed even after an entry failed.
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  return ok && patchMethods(path, entries);
}

std::string loadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool saveBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

bool layoutOf(const std::string& archive, Layout& layout) {
  // The end record lies in the last 22 bytes only when the archive has no comment; any other
  // archive fails here.
  if (archive.size() < kEndRecordSize) return false;
  const std::size_t end = archive.size() - kEndRecordSize;
  if (at32(archive, end) != 0x06054B50) return false;
  Layout found;
  found.endRecord = end;
  // The total entry count is at offset 10 and the directory's start at offset 16.
  const std::size_t count = at16(archive, end + 10);
  std::size_t record = at32(archive, end + 16);
  for (std::size_t i = 0; i < count; ++i) {
    // Each record must start with the central signature, and its fixed part must end before the
    // end record, so a wrong count or a broken chain fails.
    if (record + kCentralRecordSize > end || at32(archive, record) != 0x02014B50) return false;
    found.records.push_back(record);
    found.localHeaders.push_back(at32(archive, record + 42));
    // The next record follows the name, extra data and comment, whose lengths sit at offsets 28,
    // 30 and 32. A record named a.txt with neither extra nor comment moves on by 51 bytes.
    record += kCentralRecordSize + at16(archive, record + 28) + at16(archive, record + 30) + at16(archive, record + 32);
  }
  // The caller's layout changes only on success.
  layout = std::move(found);
  return true;
}

bool damageArchive(const std::string& path, const Damage& damage) {
  std::string bytes = loadBytes(path);
  Layout layout;
  if (!layoutOf(bytes, layout)) return false;
  damage(bytes, layout);
  return saveBytes(path, bytes);
}

void put16(std::string& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<char>(value);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put16(bytes, at, static_cast<std::uint16_t>(value));
  put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

void setEntryCount(std::string& archive, std::uint16_t count) {
  // This disk's count is at offset 8 and the total at offset 10; as in layoutOf, the end record is
  // taken to fill the last 22 bytes.
  const std::size_t end = archive.size() - kEndRecordSize;
  put16(archive, end + 8, count);
  put16(archive, end + 10, count);
}

namespace {

// Where a header keeps the fields that its zip64 form changes.
struct HeaderShape {
  std::size_t size;           // the fixed part, before the name
  std::size_t version;        // version needed to extract
  std::size_t nameLength;
  std::size_t extraLength;
  std::size_t commentLength;  // 0: the header has no comment
  std::vector<std::size_t> allOnes;  // the 32-bit fields that the zip64 field stands in for
};

// The header at `at` in its zip64 form: version 4.5, its sizes (and offset) all ones, and a zip64
// extra field holding `values` before the extra data that it had.
std::string zip64Form(const std::string& archive, std::size_t at, const HeaderShape& shape,
                      const std::vector<std::uint64_t>& values) {
  // The lengths are read from the source header before its fixed part is copied and rewritten.
  const std::size_t name = at16(archive, at + shape.nameLength);
  const std::size_t extra = at16(archive, at + shape.extraLength);
  const std::size_t comment = shape.commentLength ? at16(archive, at + shape.commentLength) : 0;
  std::string out = archive.substr(at, shape.size);
  // Version 45 (4.5) is the version that zip64 fields require.
  put16(out, shape.version, 45);
  for (std::size_t field : shape.allOnes) put32(out, field, kAllOnes);
  // The extra length grows by the 4-byte tag and size, plus 8 bytes for each value.
  put16(out, shape.extraLength, static_cast<std::uint16_t>(extra + 4 + 8 * values.size()));
  out += archive.substr(at + shape.size, name);
  // Tag 1 is the zip64 field, placed right after the name and ahead of the old extra data and
  // comment.
  append(out, 0x0001, 2);
  append(out, 8 * values.size(), 2);
  for (std::uint64_t value : values) append(out, value, 8);
  out += archive.substr(at + shape.size + name, extra + comment);
  return out;
}

// In a local header the version is at 4, the lengths at 26 and 28, and the sizes at 18 and 22. A
// central record has the version needed at 6, lengths at 28, 30 and 32, sizes at 20 and 24, and
// the local offset at 42.
const HeaderShape kLocalShape{kLocalHeaderSize, 4, 26, 28, 0, {18, 22}};
const HeaderShape kCentralShape{kCentralRecordSize, 6, 28, 30, 32, {20, 24, 42}};

}  // namespace

std::string asZip64(const std::string& archive) {
  Layout layout;
  if (!layoutOf(archive, layout)) return std::string();
  std::string entries, directory;
  for (std::size_t i = 0; i < layout.records.size(); ++i) {
    const std::size_t record = layout.records[i];
    const std::size_t local = layout.localHeaders[i];
    const std::uint64_t compressed = at32(archive, record + 20);
    const std::uint64_t size = at32(archive, record + 24);
    // The uncompressed size comes before the compressed one. The offset is where this local header
    // starts in the rebuilt bytes, not where it was in the source.
    directory += zip64Form(archive, record, kCentralShape, {size, compressed, entries.size()});
    entries += zip64Form(archive, local, kLocalShape, {size, compressed});
    // The data follows the source local header's own name and extra data, whose lengths can differ
    // from the central record's.
    const std::size_t data = local + kLocalHeaderSize + at16(archive, local + 26) + at16(archive, local + 28);
    entries += archive.substr(data, compressed);
  }
  const std::uint64_t count = layout.records.size();
  // The directory follows the entries directly, so its offset is entries.size(). Worked: an entry
  // named a.txt with 10 compressed bytes and no extra takes 30+5+20+10 = 65 bytes and its record
  // 46+5+28 = 79, so the zip64 end record starts at 144.
  std::string out = entries + directory;
  const std::uint64_t zip64End = out.size();
  // The zip64 end record (its size counted after that field), its locator, and an end record
  // whose every count and place is left to them.
  const std::pair<std::uint64_t, int> tail[] = {
      {0x06064B50, 4}, {44, 8}, {45, 2}, {45, 2}, {0, 4}, {0, 4}, {count, 8}, {count, 8},
      {directory.size(), 8}, {entries.size(), 8},
      {0x07064B50, 4}, {0, 4}, {zip64End, 8}, {1, 4},
      {0x06054B50, 4}, {0, 2}, {0, 2}, {0xFFFF, 2}, {0xFFFF, 2}, {kAllOnes, 4}, {kAllOnes, 4}, {0, 2}};
  // The 44 is the zip64 end record's 56 bytes less its signature and size field. The locator
  // points at that record and counts one disk.
  for (const auto& [value, width] : tail) append(out, value, width);
  return out;
}

std::uint32_t dosDateTime(int year, int month, int day, int hour, int minute, int second) {
  // The year counts from 1980 in bits 9 and up, the month in bits 5-8 and the day in bits 0-4. The
  // time keeps seconds halved, so an odd second rounds down.
  const auto date = static_cast<std::uint32_t>((year - 1980) << 9 | month << 5 | day);
  const auto time = static_cast<std::uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

std::vector<std::uint8_t> ntfsExtra(std::uint64_t modified, std::uint64_t accessed, std::uint64_t created) {
  std::vector<std::uint8_t> out;
  // Tag 0x000A carries 32 data bytes: 4 reserved bytes, then attribute 1 of size 24 with three
  // 8-byte times, 36 bytes in all.
  push16(out, 0x000A);
  push16(out, 32);
  for (int i = 0; i < 4; ++i) out.push_back(0);
  push16(out, 1);
  push16(out, 24);
  push64(out, modified);
  push64(out, accessed);
  push64(out, created);
  return out;
}

std::uint64_t ticksOfUtc(int year, int month, int day, int hour, int minute, int second) {
  // Worked: 2026-01-01 04:00:00 is 20454 days, or 1767240000 seconds, after 1970. Adding
  // 11644473600 moves the count to the FILETIME epoch of 1601, and 10000000 turns seconds into
  // 100-nanosecond ticks.
  const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return static_cast<std::uint64_t>((seconds + 11644473600LL) * 10000000LL);
}

}  // namespace testzip
