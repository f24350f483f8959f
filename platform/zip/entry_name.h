// The names of a ZIP archive's entries, as the extractor decodes and judges them before anything
// is written: an archive is data from outside, and a name is the one part of it that decides
// where bytes land on the user's disk.
#pragma once

#include <string>

namespace platform::zip {

class Destination;

// Why a name is refused. Every fault but the two decoding ones is judged on the decoded name,
// with "/" and "\" alike as separators and every component read the way Windows will read it.
enum class NameFault {
  kNone,
  kNotUtf8,             // flagged as UTF-8 but not well-formed UTF-8
  kNot936,              // not flagged, and not valid code page 936
  kEmpty,               // no name at all
  kAbsolute,            // begins with a separator: a drive's root, a UNC or device prefix
  kColon,               // a drive letter ("C:x") or an NTFS stream ("a:b")
  kReservedCharacter,   // a control character or one of < > " | ? *, which Windows refuses
  kEmptyComponent,      // two separators in a row
  kDotsOrBlanks,        // ".", "..", "...", " ": Windows reads the component as itself or its parent
  kTrailingDotOrBlank,  // Windows drops trailing dots and blanks, so the name would not land as stored
  kDevice,              // CON, PRN, AUX, NUL, COM0-9, LPT0-9 (also with an extension): Windows opens the device
};

// A short English phrase for reports ("a \"..\" or other dot-only component").
const char* describe(NameFault fault);

// Where an entry lands, relative to the target directory.
struct EntryPath {
  std::string path;          // UTF-8, components joined by '/', no separator at either end
  bool isDirectory = false;  // the stored name ended with a separator
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool isWellFormedUtf8(const std::string& bytes);

// Decodes a stored name into UTF-8: as UTF-8 when the entry is flagged so (general-purpose bit
// 11), otherwise as code page 936 through the destination (plain ASCII needs no decoding).
// Answers kNone, kNotUtf8 or kNot936.
NameFault decodeEntryName(const std::string& stored, bool flaggedUtf8, Destination& destination,
                          std::string& utf8);

// Judges a decoded name and, when it passes, answers where it lands. A name that passes can only
// name a place inside the target directory, and lands there under exactly that name.
NameFault checkEntryName(const std::string& utf8, EntryPath& out);

}  // namespace platform::zip
