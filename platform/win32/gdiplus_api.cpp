/*
 * Loads GDI+ once and starts it, giving every caller the same table of function pointers until
 * shutDown stops it. api() and shutDown() hold one exclusive lock, so start() runs once even when
 * two threads ask together. After the first attempt, `tried` makes every later call answer from
 * `ready` alone: a failed load or startup is never retried, and after shutDown api() answers
 * nullptr.
 */
#include "platform/win32/gdiplus_api.h"

#include "platform/win32/syslib.h"

namespace platform::win32::gdip {

namespace {
Api loaded;
bool tried = false;
bool ready = false;
ULONG_PTR token = 0;
// GDI+ may be started from the thread that decodes the window's pictures ahead of its drawing.
SRWLOCK startLock = SRWLOCK_INIT;

// Called only from api(), with startLock held.
const Api* start();
}  // namespace

void shutDown() {
  AcquireSRWLockExclusive(&startLock);
  if (ready && token) loaded.GdiplusShutdown(token);
  ready = false;
  token = 0;
  ReleaseSRWLockExclusive(&startLock);
}

const Api* api() {
  AcquireSRWLockExclusive(&startLock);
  const Api* answer = start();
  ReleaseSRWLockExclusive(&startLock);
  return answer;
}

namespace {

const Api* start() {
  if (tried) return ready ? &loaded : nullptr;
  tried = true;
  HMODULE module = systemLibrary(L"gdiplus.dll");
  if (!module) return nullptr;
  bool complete = true;
  loaded.GdiplusStartup = reinterpret_cast<decltype(loaded.GdiplusStartup)>(
      reinterpret_cast<void*>(GetProcAddress(module, "GdiplusStartup")));
  loaded.GdiplusShutdown = reinterpret_cast<decltype(loaded.GdiplusShutdown)>(
      reinterpret_cast<void*>(GetProcAddress(module, "GdiplusShutdown")));
  // Any missing required function leaves the table unusable; the optional ones may stay null
  // without affecting `complete`.
  complete = loaded.GdiplusStartup && loaded.GdiplusShutdown;
#define TALLOWIN_GDIP_LOAD(name)                                                                   \
  loaded.name = reinterpret_cast<decltype(loaded.name)>(reinterpret_cast<void*>(GetProcAddress(module, #name))); \
  complete = complete && loaded.name != nullptr;
  TALLOWIN_GDIP_FUNCTIONS(TALLOWIN_GDIP_LOAD)
#undef TALLOWIN_GDIP_LOAD
#define TALLOWIN_GDIP_LOAD_OPTIONAL(name) \
  loaded.name = reinterpret_cast<decltype(loaded.name)>(reinterpret_cast<void*>(GetProcAddress(module, #name)));
  TALLOWIN_GDIP_OPTIONAL_FUNCTIONS(TALLOWIN_GDIP_LOAD_OPTIONAL)
#undef TALLOWIN_GDIP_LOAD_OPTIONAL
  if (!complete) return nullptr;
  GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = FALSE;
  input.SuppressExternalCodecs = FALSE;
  // The token filled here is what shutDown() hands back to GdiplusShutdown.
  if (loaded.GdiplusStartup(&token, &input, nullptr) != Ok) return nullptr;
  ready = true;
  return &loaded;
}

}  // namespace

}  // namespace platform::win32::gdip
