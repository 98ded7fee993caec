#include <gtest/gtest.h>

#include <string>

#include "brixolt/woocommerce/server_error.h"

namespace brixolt {
namespace {

TEST(ServerError, TheShopsCodeAndMessageFollowTheStatus) {
  const std::string head = "Der Shop antwortet mit HTTP-Status 500 (Internal Server Error)";
  const std::string longMessage(310, 'x');
  const struct {
    const char* name;
    std::string body;
    std::string text;
  } cases[] = {
      {"the shop's error object",
       R"({"code":"duplicate_term_slug","message":"Die Titelform \u201erotwein\u201c wird bereits von einem anderen Begriff verwendet.","data":null})",
       head + ": duplicate_term_slug \xE2\x80\x93 Die Titelform \xE2\x80\x9Erotwein\xE2\x80\x9C wird bereits von einem "
              "anderen Begriff verwendet."},
      {"tags removed",
       R"({"code":"internal_server_error","message":"<p>There has been a critical error on this website.</p><p><a href=\"https:\/\/wordpress.org\/\">Learn more about troubleshooting WordPress.</a></p>","data":{"status":500}})",
       head + ": internal_server_error \xE2\x80\x93 There has been a critical error on this website. Learn more about "
              "troubleshooting WordPress."},
      {"character references, as the real shop writes its quotes",
       R"({"code":"duplicate_term_slug","message":"Die Titelform &#8222;rotwein&#8220; wird &amp; &#x2013; &lt;b&gt; &bogus; &#99999999; & bleibt","data":null})",
       head + ": duplicate_term_slug \xE2\x80\x93 Die Titelform \xE2\x80\x9Erotwein\xE2\x80\x9C wird & \xE2\x80\x93 <b> &bogus; "
              "&#99999999; & bleibt"},
      {"one line", R"({"code":"x","message":"Zeile 1\r\nZeile\t2 < 3"})", head + ": x \xE2\x80\x93 Zeile 1 Zeile 2 < 3"},
      {"at most 300 characters, not bytes",
       R"({"code":"x","message":"\u00e4)" + longMessage + R"("})",
       head + ": x \xE2\x80\x93 \xC3\xA4" + longMessage.substr(0, 299)},
      {"no message left", R"({"code":"x","message":"<br>"})", head + ": x"},
      {"an HTML page", "<!DOCTYPE html><html><body><p>There has been a critical error.</p></body></html>", head + "."},
      {"an empty body", "", head + "."},
      {"no code", R"({"message":"Fehler"})", head + "."},
      {"no message", R"({"code":"x"})", head + "."},
      {"a code that is no text", R"({"code":500,"message":"Fehler"})", head + "."},
      {"a list", R"([{"code":"x","message":"Fehler"}])", head + "."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ServerErrorText(500, "Internal Server Error", c.body), c.text) << c.name;
  }
  EXPECT_EQ(ServerErrorText(503, "", R"({"code":"x","message":"weg"})"),
            "Der Shop antwortet mit HTTP-Status 503: x \xE2\x80\x93 weg");
}

}  // namespace
}  // namespace brixolt
