// The data that the installer carries inside its own file.
#pragma once

#include <string>

#include "platform/text.h"

namespace platform::win32 {

// The bytes of a raw data resource of the executable, by the name of the file it was made from;
// empty when there is none.
Bytes resourceBytes(const std::string& name);

}  // namespace platform::win32
