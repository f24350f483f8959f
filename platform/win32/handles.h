// The installer's handle numbers (platform::Handle) and the system's HANDLE, one for the other.
#pragma once

#include <windows.h>

#include "platform/system.h"

namespace platform::win32 {

inline HANDLE asHandle(Handle h) { return reinterpret_cast<HANDLE>(h); }

// Both of the system's "no handle" answers, NULL and INVALID_HANDLE_VALUE, become 0.
inline Handle fromHandle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? 0 : reinterpret_cast<Handle>(h); }

}  // namespace platform::win32
