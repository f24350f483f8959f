/*
 * Reads an entry's times from its extra data or from its packed MS-DOS date and time. ntfsTimes
 * walks the extra fields as tag and size pairs to the NTFS field, timesAttribute walks that
 * field's attributes to the times attribute, and dosLocalTime unpacks and range-checks the DOS
 * fields.
 */
#include "platform/zip/entry_times.h"

namespace platform::zip {

namespace {

// Little-endian, as ZIP headers store their fields.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint64_t u64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

constexpr std::uint16_t kNtfsTag = 0x000A;
constexpr std::uint16_t kNtfsTimesAttribute = 0x0001;

// The attributes of an NTFS field's body: 4 reserved bytes, then tag, size and data each.
std::optional<FileTimes> timesAttribute(const std::uint8_t* body, std::size_t size) {
  std::size_t at = 4;
  while (at + 4 <= size) {
    const std::uint16_t tag = u16(body + at);
    const std::uint16_t length = u16(body + at + 2);
    at += 4;
    // at cannot pass size here, so size - at cannot wrap; an attribute that runs past the body
    // ends the walk with nothing.
    if (length > size - at) return std::nullopt;
    if (tag == kNtfsTimesAttribute) {
      if (length < 24) return std::nullopt;
      FileTimes times;
      times.modified = u64(body + at);
      times.accessed = u64(body + at + 8);
      times.created = u64(body + at + 16);
      if (!times.any()) return std::nullopt;
      return times;
    }
    at += length;
  }
  return std::nullopt;
}

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<FileTimes> ntfsTimes(const std::uint8_t* extra, std::size_t size) {
  std::size_t at = 0;
  while (extra && at + 4 <= size) {
    const std::uint16_t tag = u16(extra + at);
    const std::uint16_t length = u16(extra + at + 2);
    at += 4;
    if (length > size - at) return std::nullopt;
    // The first NTFS field decides; any later one is never looked at.
    if (tag == kNtfsTag) return timesAttribute(extra + at, length);
    at += length;
  }
  return std::nullopt;
}

std::optional<LocalDateTime> dosLocalTime(std::uint32_t dosDateTime) {
  const std::uint32_t date = dosDateTime >> 16;
  const std::uint32_t time = dosDateTime & 0xFFFF;
  LocalDateTime local;
  // Seven bits of year from 1980, four of month, five of day; five of hour, six of minute, five of
  // half seconds. Example: 0x5A2163C5 gives 2025-01-01 12:30:10.
  local.year = static_cast<int>(date >> 9) + 1980;
  local.month = static_cast<int>(date >> 5 & 0x0F);
  local.day = static_cast<int>(date & 0x1F);
  local.hour = static_cast<int>(time >> 11);
  local.minute = static_cast<int>(time >> 5 & 0x3F);
  local.second = static_cast<int>(time & 0x1F) * 2;
  // The month is checked first, so daysInMonth only indexes its table for months 1 to 12.
  if (local.month < 1 || local.month > 12 || local.day < 1 || local.day > daysInMonth(local.year, local.month) ||
      local.hour > 23 || local.minute > 59 || local.second > 59) {
    return std::nullopt;
  }
  return local;
}

}  // namespace platform::zip
