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
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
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
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yoe = year - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

// minizip's writer knows only store and deflate: an entry of another method is written stored,
// then its method is put into both of its headers here.
bool patchMethods(const std::string& path, const std::vector<Entry>& entries) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  auto at16 = [&](std::size_t p) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[p]) |
                                                                   static_cast<unsigned char>(bytes[p + 1]) << 8); };
  auto at32 = [&](std::size_t p) { return at16(p) | at16(p + 2) << 16; };
  if (bytes.size() < 22) return false;
  std::size_t record = at32(bytes.size() - 22 + 16);
  for (const Entry& e : entries) {
    if (record + 46 > bytes.size() || at32(record) != 0x02014B50) return false;
    if (e.method != 0 && e.method != Z_DEFLATED) {
      const std::size_t local = at32(record + 42);
      bytes[record + 10] = bytes[local + 8] = static_cast<char>(e.method);
      bytes[record + 11] = bytes[local + 9] = static_cast<char>(e.method >> 8);
    }
    record += 46 + at16(record + 28) + at16(record + 30) + at16(record + 32);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return true;
}

bool writeArchive(const std::string& path, const std::vector<Entry>& entries) {
  zlib_filefunc64_def functions;
  fill_fopen64_filefunc(&functions);
  zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip) return false;
  bool ok = true;
  for (const Entry& e : entries) {
    zip_fileinfo info{};
    info.dosDate = e.dosDateTime ? e.dosDateTime : dosDateTime(2024, 5, 6, 7, 8, 10);
    info.external_fa = e.externalAttributes;
    // Raw mode records the CRC given and writes the data as prepared here.
    const bool foreign = e.method != Z_DEFLATED && e.method != 0;
    const int method = foreign ? 0 : e.method;
    const bool raw = e.crc || e.size;
    const auto crc = e.crc ? *e.crc : crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
    const void* extra = e.extra.empty() ? nullptr : e.extra.data();
    const auto extraSize = static_cast<uInt>(e.extra.size());
    ok = ok && zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, extra, extraSize, extra, extraSize, nullptr,
                                       method, Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8,
                                       Z_DEFAULT_STRATEGY, nullptr, 0, 0, (e.utf8Flag ? 0x800u : 0u) | e.flags,
                                       0) == ZIP_OK;
    const std::string body = raw && method == Z_DEFLATED ? rawDeflate(e.data) : e.data;
    ok = ok && (body.empty() || zipWriteInFileInZip(zip, body.data(), static_cast<unsigned>(body.size())) == ZIP_OK);
    const auto size = e.size ? *e.size : e.data.size();
    ok = ok && (raw ? zipCloseFileInZipRaw64(zip, size, crc) : zipCloseFileInZip(zip)) == ZIP_OK;
  }
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  return ok && patchMethods(path, entries);
}

std::uint32_t dosDateTime(int year, int month, int day, int hour, int minute, int second) {
  const auto date = static_cast<std::uint32_t>((year - 1980) << 9 | month << 5 | day);
  const auto time = static_cast<std::uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

std::vector<std::uint8_t> ntfsExtra(std::uint64_t modified, std::uint64_t accessed, std::uint64_t created) {
  std::vector<std::uint8_t> out;
  put16(out, 0x000A);
  put16(out, 32);
  for (int i = 0; i < 4; ++i) out.push_back(0);
  put16(out, 1);
  put16(out, 24);
  put64(out, modified);
  put64(out, accessed);
  put64(out, created);
  return out;
}

std::uint64_t ticksOfUtc(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  return static_cast<std::uint64_t>((seconds + 11644473600LL) * 10000000LL);
}

}  // namespace testzip
