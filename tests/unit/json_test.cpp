#include "platform/json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/text.h"

namespace platform {
namespace {

using namespace std::string_literals;
using ::testing::EndsWith;
using ::testing::StartsWith;

JsonValue Parse(std::string_view text) {
  std::optional<JsonValue> value = ParseJson(text);
  if (!value) {
    ADD_FAILURE() << "not parsed: " << text.substr(0, 200);
    return JsonValue();
  }
  return std::move(*value);
}

TEST(JsonText, IsCompactWithOnlyDoubleQuotesEscaped) {
  const struct {
    std::string answer, jsonText, memberText;
  } cases[] = {
      // numbers exactly as sent, also beyond any machine number
      {R"({"id":123,"p":1.50,"z":-0,"big":1234567890123456789012,"e":2.5E-3})",
       R"({"id":123,"p":1.50,"z":-0,"big":1234567890123456789012,"e":2.5E-3})",
       R"({id:123,p:1.50,z:-0,big:1234567890123456789012,e:2.5E-3})"},
      {"[1e400,-1E+400,0.5e-400]", "[1e400,-1E+400,0.5e-400]", "[1e400,-1E+400,0.5e-400]"},
      {"[" + std::string(400, '7') + ",1.5e999]", "[" + std::string(400, '7') + ",1.5e999]",
       "[" + std::string(400, '7') + ",1.5e999]"},
      // blanks between tokens go, blanks inside strings stay
      {" { \"a\" : [ 1 , 2 ] ,\r\n\t\"b\" : { } , \"c\" : [ ] , \"d\":\"x y\" } ",
       R"({"a":[1,2],"b":{},"c":[],"d":"x y"})", "{a:[1,2],b:{},c:[],d:x y}"},
      {"[true,false,null]", "[true,false,null]", "[true,false,null]"},
      // a double quote inside a string, in a name too
      {R"({"k\"ey":"say \"hi\""})", R"({"k\"ey":"say \"hi\""})", R"({k\ey:say \hi\})"},
      // escapes decoded and written as the plain characters
      {R"("\u00fcber \/wp-json\/ a\\b\tc\nd")", "\"über /wp-json/ a\\b\tc\nd\"",
       "über /wp-json/ a\\b\tc\nd"},
      {R"("\ud83c\udf77\u20AC\u0001")", "\"\xF0\x9F\x8D\xB7€\x01\"", "\xF0\x9F\x8D\xB7€\x01"},
      {R"("a\u0000b")", "\"a\0b\""s, "a\0b"s},
      {"\"Gr\xC3\xBCn\"", "\"Grün\"", "Grün"},
      // members in their order, duplicates kept
      {R"({"b":1,"a":2,"b":3})", R"({"b":1,"a":2,"b":3})", "{b:1,a:2,b:3}"},
      {R"({"code":"term_exists","data":{"status":400,"resource_id":57}})",
       R"({"code":"term_exists","data":{"status":400,"resource_id":57}})",
       "{code:term_exists,data:{status:400,resource_id:57}}"},
      {R"([{"id":1,"tags":[]},{"id":2,"tags":["x",["y"]]}])",
       R"([{"id":1,"tags":[]},{"id":2,"tags":["x",["y"]]}])",
       "[{id:1,tags:[]},{id:2,tags:[x,[y]]}]"},
      {"\"\"", "\"\"", ""},
      // lone surrogate escapes and bytes that are not UTF-8 become U+FFFD
      {R"(["a\ud800b","\udc00","\ud800\ud800\udc00","\\ud800"])",
       "[\"a\xEF\xBF\xBD" "b\",\"\xEF\xBF\xBD\",\"\xEF\xBF\xBD\xF0\x90\x80\x80\",\"\\ud800\"]",
       "[a\xEF\xBF\xBD" "b,\xEF\xBF\xBD,\xEF\xBF\xBD\xF0\x90\x80\x80,\\ud800]"},
      {"{\"n\xFF\":\"a\xC3\"}", "{\"n\xEF\xBF\xBD\":\"a\xEF\xBF\xBD\"}",
       "{n\xEF\xBF\xBD:a\xEF\xBF\xBD}"},
      // a byte-order mark in front of the answer
      {"\xEF\xBB\xBF{\"id\":1}", R"({"id":1})", "{id:1}"},
  };
  for (const auto& c : cases) {
    const JsonValue value = Parse(c.answer);
    EXPECT_EQ(JsonText(value), c.jsonText) << c.answer;
    EXPECT_EQ(MemberText(value), c.memberText) << c.answer;
  }
}

TEST(JsonText, MemberTextOfScalarsIsTheBareValue) {
  const JsonValue value = Parse(R"({"id":123,"name":"Ros\u00e9 \"Alt\"","on":true,"x":null})");
  const struct {
    const char* name;
    std::string memberText;
  } cases[] = {{"id", "123"}, {"name", "Rosé \\Alt\\"}, {"on", "true"}, {"x", "null"}};
  for (const auto& c : cases) {
    const JsonValue* member = value.Find(c.name);
    ASSERT_NE(member, nullptr) << c.name;
    EXPECT_EQ(MemberText(*member), c.memberText) << c.name;
  }
}

TEST(ParseJson, KeepsKindsAndFindsTheFirstOfDuplicateMembers) {
  const JsonValue value = Parse(R"({"a":"1","a":2,"list":[1.0]})");
  ASSERT_TRUE(value.IsObject());
  ASSERT_EQ(value.members().size(), 3u);
  EXPECT_TRUE(value.Find("a")->IsString());
  EXPECT_EQ(value.Find("a")->text(), "1");
  EXPECT_EQ(value.members()[1].value.text(), "2");
  EXPECT_TRUE(value.members()[1].value.IsNumber());
  EXPECT_EQ(value.Find("list")->elements()[0].text(), "1.0");
  EXPECT_EQ(value.Find("missing"), nullptr);
  EXPECT_EQ(value.Find("list")->Find("a"), nullptr);  // not an object
}

TEST(ParseJson, GivesNoValueForTextThatIsNotJson) {
  const std::string cases[] = {
      "",          " \r\n",      "\xEF\xBB\xBF", "{",           "[1,]",         "{\"a\"}",
      "{\"a\":1}}", "[1] x",     "01",           "1.",          "-",            ".5",
      "1e400x",    "1e400.5",    "NaN",          "Infinity",    "nul",          "'a'",
      "{a:1}",     "\"abc",      "\"a\nb\"",     "\"\\x\"",     "\"\\u12\"",    "\\ud800",
      "[1]\0"s,    "[1] \0x"s,  "<html>500</html>",
  };
  for (const auto& text : cases) EXPECT_FALSE(ParseJson(text).has_value()) << text;
}

std::string Nested(std::size_t depth, std::string_view open, std::string_view inner,
                   std::string_view close) {
  std::string text;
  text.reserve(depth * (open.size() + close.size()) + inner.size());
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += inner;
  for (std::size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(ParseJson, HandlesDeepNestingWithoutRecursion) {
  constexpr std::size_t kDepth = 100000;
  const std::string arrays = Nested(kDepth, "[", "", "]");
  const std::string objects = Nested(kDepth, R"({"a":)", "1", "}");
  {
    const JsonValue value = Parse(arrays);
    EXPECT_EQ(JsonText(value), arrays);
    EXPECT_EQ(MemberText(value), arrays);
  }
  {
    JsonValue value = Parse(objects);
    EXPECT_EQ(JsonText(value), objects);
    EXPECT_EQ(MemberText(value), Nested(kDepth, "{a:", "1", "}"));
    // Move assignment over a deep tree, and from a part of the same tree.
    value = Parse(arrays);
    value = std::move(value.elements()[0]);
    EXPECT_EQ(JsonText(value), Nested(kDepth - 1, "[", "", "]"));
  }
}

TEST(ParseJson, ReadsABigAnswer) {
  const std::string description(1000, 'x');
  std::string text = "[";
  std::size_t count = 0;
  while (text.size() < 50'000'000) {
    if (count > 0) text += ',';
    text += R"({"id":)" + std::to_string(count) + R"(,"name":"Wein \u00fc )" +
            std::to_string(count) + R"(","description":")" + description + R"(","tags":[]})";
    ++count;
  }
  text += ']';
  const JsonValue value = Parse(text);
  ASSERT_EQ(value.elements().size(), count);
  const JsonValue& last = value.elements().back();
  EXPECT_EQ(last.Find("id")->text(), std::to_string(count - 1));
  EXPECT_EQ(last.Find("name")->text(), "Wein ü " + std::to_string(count - 1));
}

TEST(ExpectShape, TypeErrorNamesTheExpectationAndQuotesTheAnswer) {
  const JsonValue error =
      Parse(R"({"code":"invalid_username","message":"Unbekannter Benutzername."})");
  const JsonValue list = Parse(R"([{"id":1}])");
  EXPECT_EQ(&ExpectObject(error, error), &error);
  EXPECT_EQ(&ExpectArray(list, list), &list);

  try {
    ExpectArray(error, error);
    ADD_FAILURE() << "no type error";
  } catch (const JsonTypeError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Der Shop hat keine JSON-Liste geliefert, sondern: "
              R"({"code":"invalid_username","message":"Unbekannter Benutzername."})");
  }
  try {
    ExpectObject(list.elements()[0].members()[0].value, list);
    ADD_FAILURE() << "no type error";
  } catch (const JsonTypeError& e) {
    EXPECT_EQ(std::string(e.what()),
              R"(Der Shop hat kein JSON-Objekt geliefert, sondern: [{"id":1}])");
  }
}

TEST(ExpectShape, TypeErrorQuotesOnlyTheStartOfALongAnswer) {
  std::string answer = R"([")";
  for (int i = 0; i < 1000; ++i) answer += "\xC3\xBC";  // ü
  answer += R"("])";
  const JsonValue value = Parse(answer);
  const std::string prefix = "Der Shop hat kein JSON-Objekt geliefert, sondern: ";
  try {
    ExpectObject(value, value);
    ADD_FAILURE() << "no type error";
  } catch (const JsonTypeError& e) {
    const std::string message = e.what();
    ASSERT_THAT(message, StartsWith(prefix + R"([")"));
    ASSERT_THAT(message, EndsWith("\xC3\xBC..."));
    EXPECT_EQ(Utf16Length(message.substr(prefix.size(), message.size() - prefix.size() - 3)),
              300u);
  }
}

}  // namespace
}  // namespace platform
