#include "brixolt/woocommerce/frame.h"

#include <gtest/gtest.h>

namespace brixolt {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

RestParam Get(std::string name, std::string value, bool doNotEncode = false) {
  return {std::move(name), std::move(value), ParamKind::GetOrPost, doNotEncode, {}};
}
RestParam Header(std::string name, std::string value, bool doNotEncode = false) {
  return {std::move(name), std::move(value), ParamKind::Header, doNotEncode, {}};
}
RestParam Body(std::string text, std::string contentType) {
  return {"body", std::move(text), ParamKind::Body, false, std::move(contentType)};
}

TEST(EncodeParameter, EncodesEveryUtf16CodeUnitButTheUnreserved) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {"on-hold,pending", "on-hold%2Cpending"},
      {"a b~c_d.e", "a%20b~c_d.e"},
      {"€", "%20AC"},
      {"\xC3\x83\xC2\xBC", "%C3%BC"},  // Utf8Kurz("ü")
      {"application/json; charset=UTF-8", "application%2Fjson%3B%20charset%3DUTF-8"},
      {"\xF0\x9F\x8D\xB7", "%D83C%DF77"},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodeParameter(c.text), c.expected);
}

TEST(NormaliseAddress, TrimsAddsTheSchemeAndDropsTrailingSlashes) {
  EXPECT_EQ(NormaliseAddress("  shop.example/wp-json/wc/v3/// "), "http://shop.example/wp-json/wc/v3");
  EXPECT_EQ(NormaliseAddress("https://shop.example/wp-json/wc/v3/products/"),
            "https://shop.example/wp-json/wc/v3/products");
}

TEST(BuildRequest, PutsParametersWhereTheirKindAndTheMethodSay) {
  const struct {
    const char* what;
    std::string base;
    Method method;
    std::vector<RestParam> params;
    std::string url, body;
    Headers headers;  // before Authorization, Accept, Accept-Charset
  } cases[] = {
      {"query", "http://h/wc/products", Method::GET, {Get("per_page", "100"), Get("page", "2")},
       "http://h/wc/products?per_page=100&page=2", "", {}},
      {"comma list", "http://h/wc/orders", Method::GET, {Get("status", "on-hold,pending")},
       "http://h/wc/orders?status=on-hold%2Cpending", "", {}},
      {"delete keeps its query", "http://h/wc/products/5?force=true", Method::DELETE, {},
       "http://h/wc/products/5?force=true", "", {}},
      {"a further parameter joins with &", "http://h/wc/products/5?force=true", Method::DELETE, {Get("a", "b")},
       "http://h/wc/products/5?force=true&a=b", "", {}},
      {"unencoded value", "http://h/x", Method::GET, {Get("q", "a,b", true)}, "http://h/x?q=a,b", "", {}},
      {"form body", "http://h/wc/orders/16", Method::PUT, {Get("status", "completed")}, "http://h/wc/orders/16",
       "status=completed", {{"Content-Type", "application/x-www-form-urlencoded"}}},
      {"json body and a second content type", "http://h/wc/products/7", Method::PUT,
       {Body("{\"name\":\"Grün\"}", "application/json"), Header("Content-Type", "application/json; charset=UTF-8")},
       "http://h/wc/products/7", "{\"name\":\"Gr\xC3\xBCn\"}",
       {{"Content-Type", "application/json"}, {"Content-Type", "application%2Fjson%3B%20charset%3DUTF-8"}}},
      {"text/plain gets its charset", "http://h/wp/media", Method::POST,
       {Body("JPEG", "text/plain"), Header("Content-Disposition", "attachment; filename=4711.jpg", true)},
       "http://h/wp/media", "JPEG",
       {{"Content-Type", "text/plain; charset=ISO-8859-1"},
        {"Content-Disposition", "attachment; filename=4711.jpg"}}},
      {"url segment without placeholder has no effect", "http://h/x/{ID}", Method::GET,
       {{"id", "9", ParamKind::UrlSegment, false, {}}}, "http://h/x/9", "", {}},
      {"address characters outside a URL", "http://h/a b", Method::GET, {}, "http://h/a%20b", "", {}},
  };
  for (const auto& c : cases) {
    const platform::HttpRequest request = BuildRequest(c.base, c.method, c.params, "ck_1", "cs_2");
    EXPECT_EQ(request.url, c.url) << c.what;
    EXPECT_EQ(request.body, c.body) << c.what;
    Headers expected = c.headers;
    expected.emplace_back("Authorization", "Basic Y2tfMTpjc18y");
    expected.emplace_back("Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,");
    expected.emplace_back("Accept-Charset", "UTF-8, *;q=0.8");
    EXPECT_EQ(request.headers, expected) << c.what;
    EXPECT_TRUE(request.followRedirects);
    EXPECT_EQ(request.connectTimeoutMs, 30000);
    EXPECT_EQ(request.readTimeoutMs, 30000);
  }
}

TEST(Base64, FollowsRfc4648) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foobar"), "Zm9vYmFy");
}

}  // namespace
}  // namespace brixolt
