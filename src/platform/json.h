// A JSON value tree that keeps what the shop sent: members in their order
// (duplicates too), numbers as their original text, strings decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct JsonMember;

// Sixteen bytes a value: its kind, a length and one pointer. Texts up to
// eight bytes (most numbers and member names) need no memory of their own;
// containers hold exactly their children. A big answer is mostly values.
class JsonValue {
 public:
  enum class Kind : std::uint8_t { Null, False, True, Number, String, Array, Object };

  JsonValue() noexcept = default;
  // A scalar; `text` for a string (decoded) or a number (as sent).
  explicit JsonValue(Kind kind, std::string_view text = {});
  static JsonValue MakeArray(std::vector<JsonValue>&& elements);
  static JsonValue MakeObject(std::vector<JsonMember>&& members);
  JsonValue(JsonValue&& other) noexcept;
  JsonValue& operator=(JsonValue&&) noexcept;
  JsonValue(const JsonValue&) = delete;
  JsonValue& operator=(const JsonValue&) = delete;
  ~JsonValue();  // iterative: 100 000 nesting levels must not exhaust the stack

  Kind kind() const { return kind_; }
  bool IsObject() const { return kind_ == Kind::Object; }
  bool IsArray() const { return kind_ == Kind::Array; }
  bool IsString() const { return kind_ == Kind::String; }
  bool IsNumber() const { return kind_ == Kind::Number; }

  // Decoded string characters, or a number's text as sent; empty otherwise.
  std::string_view text() const;
  // Empty for any other kind.
  std::span<const JsonValue> elements() const;
  std::span<const JsonMember> members() const;
  std::span<JsonValue> elements();
  std::span<JsonMember> members();

  // The first member of that name, or nullptr (also when not an object).
  const JsonValue* Find(std::string_view name) const;

 private:
  static constexpr std::uint32_t kInline = sizeof(void*);

  void Release() noexcept;  // frees what this value holds itself; children must be shallow

  Kind kind_ = Kind::Null;
  std::uint32_t size_ = 0;  // bytes of text, elements or members
  union {
    void* data_ = nullptr;
    char inline_[kInline];
  };
};

struct JsonMember {
  JsonValue name;  // a string
  JsonValue value;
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
