/*
 * Decodes ZIP entry names into UTF-8 and judges them before the extractor writes anything.
 * decodeEntryName turns the stored bytes into UTF-8: kept as they are when flagged, copied when
 * plain ASCII, else decoded as code page 936 by the destination. checkEntryName then scans the
 * whole name for refused characters and splits it into components, each judged by checkComponent.
 * A name that passes comes out as an EntryPath with every separator written as '/'.
 */
#include "platform/zip/entry_name.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/zip/destination.h"

namespace platform::zip {

namespace {

// Backslash counts too, so "a\b" and "a/b" land at the same path.
bool isSeparator(char c) { return c == '/' || c == '\\'; }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
  }
  return true;
}

// Windows takes a component as a device when the part before its first dot, trailing blanks
// dropped, is a device name in any case: "con", "CON.txt" and "Nul .tar.gz" all open a device.
// COM and LPT count with the digits 0 to 9 and with the superscripts 1, 2 and 3.
bool isDeviceName(std::string_view component) {
  // With no dot, find answers npos and substr keeps the whole component. Example: "Nul .tar.gz"
  // gives base "Nul ", then "Nul" once the blank is dropped.
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (equalsIgnoringAsciiCase(base, device)) return true;
  }
  // A COM or LPT name is three letters plus one digit byte or one two-byte superscript, so
  // anything under four bytes is none; "COM10" has a two-byte number that is no superscript and
  // passes.
  if (base.size() < 4) return false;
  const std::string_view stem = base.substr(0, 3);
  if (!equalsIgnoringAsciiCase(stem, "COM") && !equalsIgnoringAsciiCase(stem, "LPT")) return false;
  const std::string_view number = base.substr(3);
  if (number.size() == 1) return number[0] >= '0' && number[0] <= '9';
  // U+00B9, U+00B2, U+00B3 in UTF-8.
  return number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool isDotOrBlank(char c) { return c == '.' || c == ' '; }

// The order decides which fault is reported: ".." answers kDotsOrBlanks rather than
// kTrailingDotOrBlank, and "con." answers kTrailingDotOrBlank before the device test runs.
NameFault checkComponent(std::string_view component) {
  if (component.empty()) return NameFault::kEmptyComponent;
  bool onlyDotsAndBlanks = true;
  for (char c : component) onlyDotsAndBlanks = onlyDotsAndBlanks && isDotOrBlank(c);
  if (onlyDotsAndBlanks) return NameFault::kDotsOrBlanks;
  if (isDotOrBlank(component.back())) return NameFault::kTrailingDotOrBlank;
  if (isDeviceName(component)) return NameFault::kDevice;
  return NameFault::kNone;
}

}  // namespace

const char* describe(NameFault fault) {
  switch (fault) {
    case NameFault::kNone: return "no fault";
    case NameFault::kNotUtf8: return "a name flagged as UTF-8 that is not UTF-8";
    case NameFault::kNot936: return "a name that is not code page 936";
    case NameFault::kEmpty: return "an empty name";
    case NameFault::kAbsolute: return "an absolute name (root, UNC or device prefix)";
    case NameFault::kColon: return "a drive letter or stream (':')";
    case NameFault::kReservedCharacter: return "a control character or one of < > \" | ? *";
    case NameFault::kEmptyComponent: return "two separators in a row";
    case NameFault::kDotsOrBlanks: return "a \"..\" or other dot-only component";
    case NameFault::kTrailingDotOrBlank: return "a component ending with a dot or a blank";
    case NameFault::kDevice: return "a device name (CON, NUL, COM1, ...)";
  }
  return "an unknown fault";
}

bool isWellFormedUtf8(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    // The lead byte fixes the length and the range of the first continuation byte, which is
    // what excludes overlong forms, surrogates and code points above U+10FFFF.
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    // Lead bytes 0x80 to 0xC1 and 0xF5 upward fall to the else branch. Example: E0 80 80 is
    // refused because E0 needs a second byte of at least 0xA0.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // Checked before p[1] is read, so a sequence cut at the end of the string is never read past.
    if (end - p < length) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i < length; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += length;
  }
  return true;
}

NameFault decodeEntryName(const std::string& stored, bool flaggedUtf8, Destination& destination,
                          std::string& utf8) {
  if (flaggedUtf8) {
    if (!isWellFormedUtf8(stored)) return NameFault::kNotUtf8;
    utf8 = stored;
    return NameFault::kNone;
  }
  // Plain ASCII reads the same in code page 936 and UTF-8, so the destination is not asked.
  bool ascii = true;
  for (char c : stored) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    utf8 = stored;
    return NameFault::kNone;
  }
  return destination.utf8From936(stored, utf8) ? NameFault::kNone : NameFault::kNot936;
}

NameFault checkEntryName(const std::string& utf8, EntryPath& out) {
  if (utf8.empty()) return NameFault::kEmpty;
  if (isSeparator(utf8.front())) return NameFault::kAbsolute;
  for (char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == ':') return NameFault::kColon;
    if (u < 0x20 || u == 0x7F || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') {
      return NameFault::kReservedCharacter;
    }
  }

  EntryPath path;
  path.isDirectory = isSeparator(utf8.back());
  // A trailing separator marks a directory and stays out of the split. Example: "a\b/" gives
  // isDirectory true, length 3, components "a" and "b", path "a/b".
  const std::size_t length = path.isDirectory ? utf8.size() - 1 : utf8.size();
  path.path.reserve(length);
  std::size_t start = 0;
  // The bound is inclusive so that the last component is judged even when empty: "a//" splits into
  // "a" and "" and fails with kEmptyComponent.
  while (start <= length) {
    std::size_t stop = start;
    while (stop < length && !isSeparator(utf8[stop])) ++stop;
    const NameFault fault = checkComponent(std::string_view(utf8).substr(start, stop - start));
    if (fault != NameFault::kNone) return fault;
    if (!path.path.empty()) path.path += '/';
    path.path.append(utf8, start, stop - start);
    start = stop + 1;
  }
  // out is assigned only once every component has passed; on a fault it is left as it was.
  out = std::move(path);
  return NameFault::kNone;
}

}  // namespace platform::zip
