#include "platform/json.h"

#include <rapidjson/error/error.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>

#include "platform/messages.h"
#include "platform/text.h"

namespace platform {

// ---------------------------------------------------------------------------
// Value tree

JsonValue::JsonValue(Kind kind, std::string_view text) : kind_(kind) {
  if (kind != Kind::String && kind != Kind::Number) return;
  size_ = static_cast<std::uint32_t>(text.size());
  if (size_ <= kInline) {
    std::copy(text.begin(), text.end(), inline_);
  } else {
    char* bytes = new char[size_];
    std::copy(text.begin(), text.end(), bytes);
    data_ = bytes;
  }
}

JsonValue JsonValue::MakeArray(std::vector<JsonValue>&& elements) {
  JsonValue value;
  value.kind_ = Kind::Array;
  if (elements.empty()) return value;
  auto* held = new JsonValue[elements.size()];
  std::move(elements.begin(), elements.end(), held);
  value.size_ = static_cast<std::uint32_t>(elements.size());
  value.data_ = held;
  elements.clear();
  return value;
}

JsonValue JsonValue::MakeObject(std::vector<JsonMember>&& members) {
  JsonValue value;
  value.kind_ = Kind::Object;
  if (members.empty()) return value;
  auto* held = new JsonMember[members.size()];
  std::move(members.begin(), members.end(), held);
  value.size_ = static_cast<std::uint32_t>(members.size());
  value.data_ = held;
  members.clear();
  return value;
}

JsonValue::JsonValue(JsonValue&& other) noexcept : kind_(other.kind_), size_(other.size_) {
  std::copy(other.inline_, other.inline_ + kInline, inline_);
  other.kind_ = Kind::Null;
  other.size_ = 0;
  other.data_ = nullptr;
}

std::string_view JsonValue::text() const {
  if (kind_ != Kind::String && kind_ != Kind::Number) return {};
  return size_ <= kInline ? std::string_view(inline_, size_) : std::string_view(static_cast<const char*>(data_), size_);
}

std::span<const JsonValue> JsonValue::elements() const {
  if (kind_ != Kind::Array || size_ == 0) return {};
  return {static_cast<const JsonValue*>(data_), size_};
}

std::span<const JsonMember> JsonValue::members() const {
  if (kind_ != Kind::Object || size_ == 0) return {};
  return {static_cast<const JsonMember*>(data_), size_};
}

std::span<JsonValue> JsonValue::elements() {
  if (kind_ != Kind::Array || size_ == 0) return {};
  return {static_cast<JsonValue*>(data_), size_};
}

std::span<JsonMember> JsonValue::members() {
  if (kind_ != Kind::Object || size_ == 0) return {};
  return {static_cast<JsonMember*>(data_), size_};
}

void JsonValue::Release() noexcept {
  switch (kind_) {
    case Kind::String:
    case Kind::Number:
      if (size_ > kInline) delete[] static_cast<char*>(data_);
      break;
    case Kind::Array:
      delete[] static_cast<JsonValue*>(data_);
      break;
    case Kind::Object:
      delete[] static_cast<JsonMember*>(data_);
      break;
    default:
      break;
  }
  kind_ = Kind::Null;
  size_ = 0;
  data_ = nullptr;
}

namespace {

bool HasChildren(const JsonValue& value) { return !value.elements().empty() || !value.members().empty(); }

// Moves the children that have children of their own onto `pending`, so
// that freeing `value` recurses no further than one level.
void TakeDeepChildren(JsonValue& value, std::vector<JsonValue>& pending) {
  for (JsonValue& element : value.elements()) {
    if (HasChildren(element)) pending.push_back(std::move(element));
  }
  for (JsonMember& member : value.members()) {
    if (HasChildren(member.value)) pending.push_back(std::move(member.value));
  }
}

}  // namespace

JsonValue::~JsonValue() {
  if (!HasChildren(*this)) {
    Release();
    return;
  }
  std::vector<JsonValue> pending;
  TakeDeepChildren(*this, pending);
  Release();
  while (!pending.empty()) {
    JsonValue last = std::move(pending.back());
    pending.pop_back();
    TakeDeepChildren(last, pending);
    last.Release();
  }
}

JsonValue& JsonValue::operator=(JsonValue&& other) noexcept {
  if (this == &other) return *this;
  // `other` may live inside this tree: the old tree stays whole until the
  // move is done, then goes through the iterative destructor.
  JsonValue old(std::move(*this));
  kind_ = other.kind_;
  size_ = other.size_;
  std::copy(other.inline_, other.inline_ + kInline, inline_);
  other.kind_ = Kind::Null;
  other.size_ = 0;
  other.data_ = nullptr;
  return *this;
}

const JsonValue* JsonValue::Find(std::string_view name) const {
  for (const JsonMember& member : members()) {
    if (member.name.text() == name) return &member.value;
  }
  return nullptr;
}

std::string MemberTextOf(const JsonValue& object, std::string_view name) {
  const JsonValue* value = object.Find(name);
  return value != nullptr ? MemberText(*value) : std::string();
}

// ---------------------------------------------------------------------------
// Parsing

namespace {

constexpr unsigned kParseFlags =
    rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;

// Raw bytes inside a string that are not UTF-8 become U+FFFD, as everywhere
// else in the program, instead of travelling on as broken text.
std::string CleanUtf8(const char* data, std::size_t length) {
  const std::string_view bytes(data, length);
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::string(bytes);
  return Utf16ToUtf8(Utf8ToUtf16(bytes));
}

class TreeBuilder {
 public:
  TreeBuilder(const rapidjson::MemoryStream& stream, std::string_view original,
              const std::vector<std::size_t>& patchedNumbers)
      : stream_(stream), original_(original), patchedNumbers_(patchedNumbers) {}

  std::optional<JsonValue> TakeRoot() { return std::move(root_); }

  bool Null() { return Add(JsonValue(JsonValue::Kind::Null)); }
  bool Bool(bool b) { return Add(JsonValue(b ? JsonValue::Kind::True : JsonValue::Kind::False)); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    // The stream stands just behind the number.
    const std::size_t start = stream_.Tell() - length;
    if (std::binary_search(patchedNumbers_.begin(), patchedNumbers_.end(), start)) {
      return Add(JsonValue(JsonValue::Kind::Number, original_.substr(start, length)));
    }
    return Add(JsonValue(JsonValue::Kind::Number, std::string_view(text, length)));
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    return Add(JsonValue(JsonValue::Kind::String, CleanUtf8(text, length)));
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    key_ = JsonValue(JsonValue::Kind::String, CleanUtf8(text, length));
    return true;
  }
  bool StartObject() { return Open(JsonValue::Kind::Object); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(JsonValue::Kind::Array); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  // Only called without kParseNumbersAsStringsFlag.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }

 private:
  // A container being filled, with the name it will have in its parent.
  // Its children move into a value of exactly their number when it closes.
  struct Filling {
    JsonValue::Kind kind;
    JsonValue key;
    std::vector<JsonValue> elements;
    std::vector<JsonMember> members;
  };

  bool Open(JsonValue::Kind kind) {
    filling_.push_back(Filling{kind, std::move(key_), {}, {}});
    return true;
  }

  bool Close() {
    Filling done = std::move(filling_.back());
    filling_.pop_back();
    key_ = std::move(done.key);
    return Add(done.kind == JsonValue::Kind::Object ? JsonValue::MakeObject(std::move(done.members))
                                                    : JsonValue::MakeArray(std::move(done.elements)));
  }

  bool Add(JsonValue value) {
    if (filling_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Filling& parent = filling_.back();
    if (parent.kind == JsonValue::Kind::Object) {
      parent.members.push_back(JsonMember{std::move(key_), std::move(value)});
    } else {
      parent.elements.push_back(std::move(value));
    }
    return true;
  }

  const rapidjson::MemoryStream& stream_;
  std::string_view original_;
  const std::vector<std::size_t>& patchedNumbers_;
  std::vector<Filling> filling_;
  JsonValue key_;
  std::optional<JsonValue> root_;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of the escape "\uXXXX" at `pos`, or -1 when none stands there.
int EscapedUnit(std::string_view text, std::size_t pos) {
  if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = pos + 2; i < pos + 6; ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// RapidJSON refuses a high surrogate escape without its low half and turns a
// lone low one into bytes that are not UTF-8. Both are valid JSON, so such an
// escape becomes "\uFFFD" (same length) in a copy before parsing. In valid
// JSON every backslash starts an escape, so hopping from escape to escape
// finds them without tracking strings; outside a string a backslash is an
// error, patched or not.
void ReplaceLoneSurrogates(std::string_view text, std::string& patched) {
  std::size_t pos = text.find('\\');
  while (pos != std::string_view::npos) {
    const int unit = EscapedUnit(text, pos);
    std::size_t next = pos + 2;
    if (unit >= 0xD800 && unit <= 0xDFFF) {
      const int low = EscapedUnit(text, pos + 6);
      if (unit <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
        next = pos + 12;
      } else {
        if (patched.empty()) patched.assign(text);
        patched.replace(pos, 6, "\\uFFFD");
        next = pos + 6;
      }
    }
    pos = next < text.size() ? text.find('\\', next) : std::string_view::npos;
  }
}

// The length of the number at `pos`: -? digits (. digits)? ([eE] [+-]? digits)?
std::size_t NumberLength(std::string_view text, std::size_t pos) {
  const auto digitsEnd = [text](std::size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
  };
  std::size_t end = pos;
  if (end < text.size() && text[end] == '-') ++end;
  end = digitsEnd(end);
  if (end < text.size() && text[end] == '.' && digitsEnd(end + 1) > end + 1) {
    end = digitsEnd(end + 1);
  }
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (digitsEnd(exponent) > exponent) end = digitsEnd(exponent);
  }
  return end - pos;
}

// RapidJSON still range-checks the numbers it hands over as text and calls
// 1e400 or a 400-digit integer too big. Such a number is replaced in the copy
// by a harmless one of the same length ("0.000"; no too-big number is
// shorter), and the builder takes its text from the original. Each one costs
// a fresh parse, so their count is bounded.
constexpr int kMaxPatchedNumbers = 64;

}  // namespace

std::optional<JsonValue> ParseJson(std::string_view text) {
  // A byte-order mark is no part of JSON, but a stray one in front of an
  // answer (a PHP file of the shop saved with one) should not cost the answer.
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());

  std::string patched;
  ReplaceLoneSurrogates(text, patched);
  std::vector<std::size_t> patchedNumbers;

  for (int attempt = 0; attempt <= kMaxPatchedNumbers; ++attempt) {
    const std::string_view input = patched.empty() ? text : std::string_view(patched);
    rapidjson::MemoryStream stream(input.data(), input.size());
    TreeBuilder builder(stream, text, patchedNumbers);
    rapidjson::Reader reader;
    const rapidjson::ParseResult result = reader.Parse<kParseFlags>(stream, builder);
    if (result) {
      // RapidJSON takes a NUL byte for the end of the text.
      if (stream.Tell() != input.size()) return std::nullopt;
      return builder.TakeRoot();
    }
    if (result.Code() != rapidjson::kParseErrorNumberTooBig) return std::nullopt;

    const std::size_t start = result.Offset();
    const std::size_t length = NumberLength(input, start);
    if (length < 5) return std::nullopt;
    if (patched.empty()) patched.assign(text);
    patched.replace(start, length, "0." + std::string(length - 2, '0'));
    patchedNumbers.insert(
        std::upper_bound(patchedNumbers.begin(), patchedNumbers.end(), start), start);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Text forms

namespace {

// Appends the JSON text (`quotes`) or the member text (no quotes) of `root`,
// without recursion. Stops early once `out` holds `limit` bytes; returns
// whether the text is complete.
bool WriteText(const JsonValue& root, bool quotes, std::size_t limit, std::string& out) {
  const auto writeString = [quotes, &out](std::string_view s) {
    if (quotes) out += '"';
    std::size_t from = 0;
    for (std::size_t quote = s.find('"'); quote != std::string::npos;
         quote = s.find('"', from)) {
      out.append(s, from, quote - from);
      out += quotes ? "\\\"" : "\\";
      from = quote + 1;
    }
    out.append(s, from, std::string::npos);
    if (quotes) out += '"';
  };

  struct Frame {
    const JsonValue* container;
    std::size_t next;
  };
  std::vector<Frame> open;
  const JsonValue* current = &root;
  for (;;) {
    if (current != nullptr) {
      switch (current->kind()) {
        case JsonValue::Kind::Null: out += "null"; break;
        case JsonValue::Kind::False: out += "false"; break;
        case JsonValue::Kind::True: out += "true"; break;
        case JsonValue::Kind::Number: out += current->text(); break;
        case JsonValue::Kind::String: writeString(current->text()); break;
        case JsonValue::Kind::Array:
          out += '[';
          open.push_back({current, 0});
          break;
        case JsonValue::Kind::Object:
          out += '{';
          open.push_back({current, 0});
          break;
      }
      current = nullptr;
    }
    if (open.empty()) return true;
    if (out.size() >= limit) return false;

    Frame& top = open.back();
    const bool isObject = top.container->IsObject();
    const std::size_t count =
        isObject ? top.container->members().size() : top.container->elements().size();
    if (top.next == count) {
      out += isObject ? '}' : ']';
      open.pop_back();
      continue;
    }
    if (top.next > 0) out += ',';
    if (isObject) {
      const JsonMember& member = top.container->members()[top.next];
      writeString(member.name.text());
      out += ':';
      current = &member.value;
    } else {
      current = &top.container->elements()[top.next];
    }
    ++top.next;
  }
}

constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

[[noreturn]] void ThrowTypeError(std::string_view expected, const JsonValue& answer) {
  constexpr std::size_t kQuotedCharacters = 300;
  std::string text;
  // At most four bytes per character, so this always holds enough to cut.
  const bool complete = WriteText(answer, true, 4 * kQuotedCharacters, text);
  std::string quoted = Utf16Left(text, kQuotedCharacters);
  if (!complete || quoted.size() < text.size()) quoted += "...";
  throw JsonTypeError(Fill(messages::kWrongShape, {expected, quoted}));
}

}  // namespace

std::string JsonText(const JsonValue& value) {
  std::string out;
  WriteText(value, true, kNoLimit, out);
  return out;
}

std::string MemberText(const JsonValue& value) {
  std::string out;
  WriteText(value, false, kNoLimit, out);
  return out;
}

const JsonValue& ExpectObject(const JsonValue& value, const JsonValue& answer) {
  if (!value.IsObject()) ThrowTypeError(messages::kNoObject, answer);
  return value;
}

const JsonValue& ExpectArray(const JsonValue& value, const JsonValue& answer) {
  if (!value.IsArray()) ThrowTypeError(messages::kNoList, answer);
  return value;
}

}  // namespace platform
