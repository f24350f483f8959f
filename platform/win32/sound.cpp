// The closing sound: a WAVE file played from memory on winmm's own thread.
#include <windows.h>
#include <mmsystem.h>

#include "platform/services.h"
#include "platform/win32/syslib.h"

namespace platform {

namespace {

using PlaySoundFn = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);

// winmm is not among the DLLs that Windows always takes from the system folder; it is loaded
// from there by full path, not imported.
PlaySoundFn playSoundFunction() {
  static const PlaySoundFn play = win32::systemFunction<PlaySoundFn>(L"winmm.dll", "PlaySoundW");
  return play;
}

// winmm reads the sound from this memory while it plays, after playSound has returned; it must
// outlive the caller's bytes and is replaced only once the sound that reads it has been stopped.
Bytes& playingBytes() {
  static Bytes bytes;
  return bytes;
}

}  // namespace

void playSound(const Bytes& wave) {
  const PlaySoundFn play = playSoundFunction();
  if (!play) return;
  play(nullptr, nullptr, 0);  // returns once a sound still playing has let go of its memory
  playingBytes() = wave;
  if (playingBytes().empty()) return;
  // Asynchronous, and silent rather than the system's default sound when the bytes cannot play.
  play(reinterpret_cast<LPCWSTR>(playingBytes().data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NODEFAULT);
}

void stopSound() {
  if (const PlaySoundFn play = playSoundFunction()) play(nullptr, nullptr, 0);
}

}  // namespace platform
