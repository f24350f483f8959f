// Real ZIP archives for the extractor's tests, written by minizip's own archive writer: any
// stored name (traversal names included), the UTF-8 flag, extra fields, MS-DOS times, entries
// whose recorded CRC is not their data's, and methods that no extractor knows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testzip {

struct Entry {
  Entry(std::string name, std::string data, bool utf8Flag = false)
      : name(std::move(name)), data(std::move(data)), utf8Flag(utf8Flag) {}

  std::string name;  // the bytes stored as the entry's name; a directory ends with '/'
  std::string data;
  bool utf8Flag = false;               // general-purpose bit 11
  std::uint16_t flags = 0;             // further general-purpose bits, such as 1 (encrypted)
  int method = 8;                      // 8 deflate, 0 store; any other is recorded with the data as given
  std::uint32_t dosDateTime = 0;       // 0: 2024-05-06 07:08:10 local
  std::vector<std::uint8_t> extra;     // the same extra data in the local and the central header
  std::optional<std::uint32_t> crc;    // recorded instead of the data's true CRC
  std::optional<std::uint64_t> size;   // recorded instead of the data's true size
  std::uint32_t externalAttributes = 0x20;
};

// An entry stored rather than deflated.
inline Entry stored(std::string name, std::string data) {
  Entry e(std::move(name), std::move(data));
  e.method = 0;
  return e;
}

// Writes the archive, entries in order, to `path` (a byte path: UTF-8 natively, ANSI on Windows);
// false when minizip could not.
bool writeArchive(const std::string& path, const std::vector<Entry>& entries);

// The MS-DOS date and time fields, date in the high half.
std::uint32_t dosDateTime(int year, int month, int day, int hour, int minute, int second);

// An NTFS extra field (tag 0x000A) whose attribute 1 holds the three FILETIMEs.
std::vector<std::uint8_t> ntfsExtra(std::uint64_t modified, std::uint64_t accessed, std::uint64_t created);

// FILETIME ticks of a UTC date and time (no leap seconds, as FILETIME has none).
std::uint64_t ticksOfUtc(int year, int month, int day, int hour, int minute, int second);

// ---- Archives damaged by hand ----------------------------------------------------------------------

// A file's bytes, and the bytes put into a file (a byte path, as writeArchive takes).
std::string loadBytes(const std::string& path);
bool saveBytes(const std::string& path, const std::string& bytes);

// Where the parts of an archive that writeArchive made lie, so that a test can damage them.
struct Layout {
  std::size_t endRecord = 0;               // the end-of-central-directory record
  std::vector<std::size_t> records;        // each central record, in the directory's order
  std::vector<std::size_t> localHeaders;   // each entry's local header, in the same order
};
// False when the bytes do not end with a plain end record whose records can be walked.
bool layoutOf(const std::string& archive, Layout& layout);

// Damages the archive at `path` in place through its layout; false when it cannot be read, laid
// out or written back.
using Damage = std::function<void(std::string& archive, const Layout& layout)>;
bool damageArchive(const std::string& path, const Damage& damage);

// Little-endian fields written in place.
void put16(std::string& bytes, std::size_t at, std::uint16_t value);
void put32(std::string& bytes, std::size_t at, std::uint32_t value);

// Sets both of the end record's entry counts (this disk's and the whole directory's).
void setEntryCount(std::string& archive, std::uint16_t count);

// The same entries in the zip64 form that some packers write for every archive: each local and
// central header holds 0xFFFFFFFF for its sizes (and the central one for its offset) and carries
// the true values in a zip64 extra field, and a zip64 end record with its locator comes before
// an end record whose counts and directory fields are all ones. Empty when `archive` cannot be read.
std::string asZip64(const std::string& archive);

}  // namespace testzip
