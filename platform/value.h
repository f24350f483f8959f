// The value of one control property: a whole number, a text or a run of bytes.
#pragma once

#include <cstdint>
#include <utility>
#include <variant>

#include "platform/text.h"

namespace platform {

class Value {
 public:
  Value() : v_(std::int32_t{0}) {}
  Value(std::int32_t number) : v_(number) {}            // NOLINT: numbers pass as values
  Value(bool flag) : v_(std::int32_t{flag ? 1 : 0}) {}  // NOLINT: true is 1, false is 0
  Value(Text text) : v_(std::move(text)) {}             // NOLINT
  Value(const char* text) : v_(Text(text)) {}          // NOLINT
  Value(Bytes bytes) : v_(std::move(bytes)) {}          // NOLINT

  bool isNumber() const { return std::holds_alternative<std::int32_t>(v_); }
  bool isText() const { return std::holds_alternative<Text>(v_); }
  bool isBytes() const { return std::holds_alternative<Bytes>(v_); }

  // A number as such; a text by its leading decimal number (leading blanks and one sign allowed,
  // 0 when there is none); bytes give 0.
  std::int32_t toInt() const;
  // A text as such; a number in decimal; bytes as the same bytes.
  Text toText() const;
  // Bytes as such; a text's bytes; a number gives no bytes.
  Bytes toBytes() const;

  bool operator==(const Value& other) const { return v_ == other.v_; }
  bool operator!=(const Value& other) const { return !(*this == other); }

 private:
  std::variant<std::int32_t, Text, Bytes> v_;
};

// The form runtime's text-to-integer: the decimal number at the start of the text, after any
// leading white space and one optional sign, up to the first character that is not a digit;
// 0 when there is none. Saturates at the limits of a signed 32-bit integer.
std::int32_t textToInt(const Text& text);

}  // namespace platform
