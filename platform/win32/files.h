// Writing a file from bytes wherever they lie in memory, for the Win32 platform's own routines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace platform::win32 {

// writeFile's contract (platform/system.h) for the `size` bytes at `data`, which are read in
// place: the caller need not copy them into a byte string first.
bool writeFileFrom(const Text& path, const std::uint8_t* data, std::size_t size);

}  // namespace platform::win32
