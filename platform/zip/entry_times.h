// The times of a ZIP entry: the NTFS extra field where the archive has one, else the MS-DOS date
// and time, which is a local time without a zone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/zip/destination.h"

namespace platform::zip {

// The times of the NTFS extra field (tag 0x000A) in an entry's extra data: its attribute 1 holds
// the modification, access and creation times as FILETIMEs. Nothing when the data has no such
// field, when the field or attribute is cut short, or when all three times are 0. Fields are
// walked by their own sizes; a field that runs past the data ends the walk.
std::optional<FileTimes> ntfsTimes(const std::uint8_t* extra, std::size_t size);

// The MS-DOS date and time of an entry (date in the high 16 bits, time in the low 16 bits, as the
// headers store them) as a local date and time; nothing when a field is out of its range (a zero
// date, month 13, February 30, hour 24, ...). Seconds come in steps of two.
std::optional<LocalDateTime> dosLocalTime(std::uint32_t dosDateTime);

}  // namespace platform::zip
