// The form runtime's portable text services.
#include <algorithm>
#include <string>

#include "platform/services.h"

namespace platform {

namespace {
// A byte of 0x80 or above starts a double-byte character in code page 936.
bool leadsDoubleByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }
}  // namespace

// An empty `what` is skipped by replaceTexts, so it leaves the text as it is.
Text replaceText(const Text& text, const Text& what, const Text& with) { return replaceTexts(text, {{what, with}}); }

// At each position the first listed replacement that matches wins, so the order of the list
// settles overlaps. An empty `what` is skipped because it would match without advancing `i` and
// the loop would never end.
Text replaceTexts(const Text& text, const std::vector<Replacement>& replacements) {
  Text out;
  std::size_t i = 0;
  while (i < text.size()) {
    const Replacement* found = nullptr;
    for (const Replacement& r : replacements) {
      if (!r.what.empty() && text.compare(i, r.what.size(), r.what) == 0) {
        found = &r;
        break;
      }
    }
    if (found) {
      out += found->with;
      i += found->what.size();
      continue;
    }
    // An unmatched double-byte character is copied whole, so no search starts on its second byte.
    // With "\\" → "/", the character 0x81 0x5C stays intact. A lead byte alone at the end is
    // copied by itself.
    const std::size_t step = leadsDoubleByte(text[i]) && i + 1 < text.size() ? 2 : 1;
    out.append(text, i, step);
    i += step;
  }
  return out;
}

// Pieces stop at `limit` and the rest is dropped: "a,b,c" split at "," with limit 2 gives "a" and
// "b". Empty pieces between separators are kept, but none follows a final separator: "a," gives
// only "a".
std::vector<Text> splitText(const Text& text, const Text& separator, int limit) {
  std::vector<Text> pieces;
  if (limit <= 0) return pieces;
  if (separator.empty()) {
    if (!text.empty()) pieces.push_back(text);
    return pieces;
  }
  std::size_t start = 0;
  while (static_cast<int>(pieces.size()) < limit) {
    const std::size_t at = text.find(separator, start);
    if (at == Text::npos) {
      if (start < text.size()) pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  return pieces;
}

// Any mode but 1 gives the numeric form with the hour unpadded and the minutes and seconds padded:
// 9, 7, 5 gives "9:07:05". Month and day are not padded.
Text timeToText(const DateTime& t, int mode) {
  using std::to_string;
  if (mode != 1) {
    // Minutes and seconds in two digits.
    const auto two = [](int n) { return (n >= 0 && n < 10 ? "0" : "") + to_string(n); };
    return to_string(t.year) + "-" + to_string(t.month) + "-" + to_string(t.day) + " " + to_string(t.hour) + ":" +
           two(t.minute) + ":" + two(t.second);
  }
  Text out = to_string(t.year) + "年" + to_string(t.month) + "月" + to_string(t.day) + "日";
  // The time is cut after its last nonzero part: 9:00:05 gives 9时0分5秒, 9:30:00 gives 9时30分, and
  // 0:00:00 gives the date alone.
  if (t.second != 0) {
    out += to_string(t.hour) + "时" + to_string(t.minute) + "分" + to_string(t.second) + "秒";
  } else if (t.minute != 0) {
    out += to_string(t.hour) + "时" + to_string(t.minute) + "分";
  } else if (t.hour != 0) {
    out += to_string(t.hour) + "时";
  }
  return out;
}

// The layout is a 4-byte little-endian value that must be 1, then a 4-byte little-endian length,
// then the body. Because `||` checks `size < 8` first, `size - 8` cannot wrap. With size 20, a
// length of 12 is accepted and 13 is refused.
std::optional<ByteSpan> recordBytesIn(const std::uint8_t* image, std::size_t size) {
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(image[at]) | static_cast<std::uint32_t>(image[at + 1]) << 8 |
           static_cast<std::uint32_t>(image[at + 2]) << 16 | static_cast<std::uint32_t>(image[at + 3]) << 24;
  };
  if (image == nullptr || size < 8 || u32(0) != 1) return std::nullopt;
  const std::uint64_t length = u32(4);
  if (length > size - 8) return std::nullopt;
  return ByteSpan{image + 8, static_cast<std::size_t>(length)};
}

Bytes bytesOfRecord(const Bytes& record) { return bytesOfRecord(record.data(), record.size()); }

// The body is copied in 4 MiB chunks, and `meanwhile` is called after each one. An empty body
// calls it zero times. An invalid record answers empty bytes, the same as an empty body.
Bytes bytesOfRecord(const std::uint8_t* record, std::size_t size, const std::function<void()>& meanwhile) {
  const std::optional<ByteSpan> body = recordBytesIn(record, size);
  if (!body) return {};
  constexpr std::size_t kChunk = 4u << 20;
  Bytes bytes;
  bytes.reserve(body->size);
  for (std::size_t done = 0; done < body->size; done += kChunk) {
    bytes.insert(bytes.end(), body->data + done, body->data + done + std::min(kChunk, body->size - done));
    if (meanwhile) meanwhile();
  }
  return bytes;
}

}  // namespace platform
