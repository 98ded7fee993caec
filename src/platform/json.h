// A JSON value tree that keeps what the shop sent: members in their order
// (duplicates too), numbers as their original text, strings decoded.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class JsonValue;
using JsonMember = std::pair<std::string, JsonValue>;

class JsonValue {
 public:
  enum class Kind { Null, False, True, Number, String, Array, Object };

  JsonValue() = default;
  explicit JsonValue(Kind kind, std::string text = {}) : kind_(kind), text_(std::move(text)) {}
  JsonValue(JsonValue&&) noexcept = default;
  JsonValue& operator=(JsonValue&&) noexcept;
  JsonValue(const JsonValue&) = delete;
  JsonValue& operator=(const JsonValue&) = delete;
  ~JsonValue();  // iterative: 100 000 nesting levels must not exhaust the stack

  Kind kind() const { return kind_; }
  bool IsObject() const { return kind_ == Kind::Object; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsNumber() const { return kind_ == Kind::Number; }

  // Decoded string characters, or a number's text as sent.
  const std::string& text() const { return text_; }
  const std::vector<JsonValue>& elements() const { return elements_; }
  const std::vector<JsonMember>& members() const { return members_; }
  std::vector<JsonValue>& elements() { return elements_; }
  std::vector<JsonMember>& members() { return members_; }

  // The first member of that name, or nullptr (also when not an object).
  const JsonValue* Find(std::string_view name) const;

 private:
  Kind kind_ = Kind::Null;
  std::string text_;
  std::vector<JsonValue> elements_;
  std::vector<JsonMember> members_;
};

// No value for an empty text or a text that is not JSON. Lone surrogate
// escapes and bytes that are not UTF-8 inside strings become U+FFFD; a
// byte-order mark in front is skipped.
std::optional<JsonValue> ParseJson(std::string_view text);

// The compact form that the response check searches: no blanks, and only a
// double quote escaped (by a backslash); every other character as itself.
std::string JsonText(const JsonValue& value);
// JsonText with every double quote removed.
std::string MemberText(const JsonValue& value);
// The member text of the object's first member of that name; empty when
// there is none (or the value is no object).
std::string MemberTextOf(const JsonValue& object, std::string_view name);

// An answer of the wrong shape. The message says what was expected and
// quotes the start of the answer, so the shop's own error code shows.
class JsonTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throw JsonTypeError unless `value` is an object / an array. `answer` is the
// whole answer, quoted in the message.
const JsonValue& ExpectObject(const JsonValue& value, const JsonValue& answer);
const JsonValue& ExpectArray(const JsonValue& value, const JsonValue& answer);

}  // namespace platform
