// The form runtime's text, date-time, automation, shell, compression, sound and resource services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/form.h"
#include "platform/text.h"

namespace platform {

// ---- Texts (portable: platform/textops.cpp) ------------------------------------------------------

// Replaces every occurrence of `what` in `text` by `with`, comparing byte for byte; the scan steps
// over double-byte characters as units, so no match starts on a character's second byte, and text
// put in is never searched again.
Text replaceText(const Text& text, const Text& what, const Text& with);

// One placeholder and what stands in for it.
struct Replacement {
  Text what;
  Text with;
};
// The same in one pass for several placeholders at once: at each place the first of them that
// matches is put in, and text put in for one is never searched for another.
Text replaceTexts(const Text& text, const std::vector<Replacement>& replacements);

// The pieces of `text` before each occurrence of `separator`, followed by the rest after the last
// occurrence when that rest is not empty; at most `limit` pieces, the rest of the text dropped.
std::vector<Text> splitText(const Text& text, const Text& separator, int limit);

// A local date and time to the second.
struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The current local date and time (GetLocalTime).
DateTime currentTime();

// Mode 1: "<year>年<month>月<day>日" then, when the second is not 0, "<h>时<m>分<s>秒"; else when the
// minute is not 0, "<h>时<m>分"; else when the hour is not 0, "<h>时"; numbers without leading zeros.
// Any other mode: "<year>-<month>-<day> <h>:<mm>:<ss>", minutes and seconds in two digits.
Text timeToText(const DateTime& time, int mode);

// ---- Automation objects --------------------------------------------------------------------------

// CoInitialize(nullptr) and CoUninitialize, called directly.
void coInitialize();
void coUninitialize();

// An automation object or a value that it answered, called late-bound through IDispatch; empty
// when a call failed. Released, with every VARIANT, when the last reference goes; COM must still be
// up on the thread then. Names and text arguments that code page 936 does not spell fail the call.
class ComObject;
using ComRef = std::shared_ptr<ComObject>;

// The object of the ProgID, or empty when it cannot be created.
ComRef createComObject(const Text& progId);
// Calls a method with one text argument (a BSTR); the object it answers, or empty when the call
// fails or answers nothing.
ComRef callComMethod(const ComRef& object, const Text& method, const Text& argument);
// A property's value as a double: 0.0 when the object is empty, the read fails or the value does
// not convert. `ok` tells whether a value was read.
double readComProperty(const ComRef& object, const Text& property, bool* ok = nullptr);

// ---- Shell ----------------------------------------------------------------------------------------

// Saves a shell link (IShellLinkW through IPersistFile) at `linkPath` with ".lnk" appended, holding
// the target and the show command SW_SHOW and nothing else; true when saved. COM must be up on
// the thread.
bool createShortcut(const Text& linkPath, const Text& target);

// The ZIP control: unpacks every entry of the archive into `directory`, which must exist,
// overwriting files of the same name, making subdirectories, restoring the entries' times (the
// NTFS field where present, else the MS-DOS time as local time). Answers 1 only when every entry
// of the whole central directory was written whole, its size and CRC checked; 0 on any failure,
// what was written before it staying. The whole archive is judged before anything is written,
// and these fail the extraction with nothing written: an entry whose name could land outside
// `directory` or under another name than stored (absolute, drive letter, UNC prefix, "..", a
// device name, a trailing dot); a central directory that is damaged, or that does not fill its
// declared place or hold as many entries as its end record counts; an entry whose local header
// or data lies out of the archive's reach, so that no file of its name is emptied for it; entries
// that claim the same bytes of the archive. Names flagged as UTF-8 are read as UTF-8, others as
// code page 936. The control's name is not used. While it works, the window keeps answering: the
// thread's messages are handled as processEvents does before the archive is opened (a status
// written just before is painted before the work begins) and then between its steps (a central
// record, an entry, 1 MiB of an entry's data) whenever 50 ms of work have passed since it last
// did; like every pause, this may run the window's handlers.
int extractZip(ControlName zipControl, const Text& archivePath, const Text& directory);

// Plays an in-memory WAVE file once on the system's own thread and returns at once, silent
// (never the system's default sound) when it cannot play. The bytes are copied and kept for as
// long as the sound may play.
void playSound(const Bytes& wave);
// Stops whatever sound plays.
void stopSound();

// ---- Embedded data --------------------------------------------------------------------------------

// The bytes of an embedded byte record carried by the installer (a 32-bit count of 1, a 32-bit
// length, then the bytes); empty when the record is missing or malformed. A large record (the
// payload) is copied with the window answering as during long work: the thread's messages are
// handled between chunks of 4 MiB whenever 50 ms of copying have passed since they last were.
Bytes embeddedRecord(const char* name);

// Writes the bytes of an embedded byte record into a file straight from where the installer's
// image holds them, so that a large record (the payload) is never copied in memory: the file is
// created or truncated, written and closed as writeFile does. False, with no file touched, when
// the record is missing or malformed or the path is empty; false when the file cannot be opened
// or written.
bool writeEmbeddedRecord(const char* name, const Text& path);

// Bytes left where they lie: their first byte and their count.
struct ByteSpan {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
};
// The bytes of a record image of `size` bytes at `image`, left where they are: nothing when the
// count is not 1 or the length runs past the image.
std::optional<ByteSpan> recordBytesIn(const std::uint8_t* image, std::size_t size);

// Reads the bytes out of a record image: empty when the count is not 1 or the length runs past
// the image. The image may be given where it lies; `meanwhile`, when given, is called between the
// chunks of a long copy (every 4 MiB), so that a caller can keep the window answering.
Bytes bytesOfRecord(const Bytes& record);
Bytes bytesOfRecord(const std::uint8_t* record, std::size_t size, const std::function<void()>& meanwhile = nullptr);

}  // namespace platform
