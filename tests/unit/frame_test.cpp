#include "brixolt/woocommerce/frame.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_transport.h"
#include "support/fake_window.h"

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

TEST(ResolveLocation, ReadsTheNewAddressAgainstTheOldOne) {
  const std::string from = "http://shop.example:8080/wp-json/wp/v2/media?x=1";
  const struct {
    std::string location, expected;
  } cases[] = {
      {"https://shop.example/wp-json/wp/v2/media", "https://shop.example/wp-json/wp/v2/media"},
      {"//cdn.example/a", "http://cdn.example/a"},
      {"/shop/wp-json/wp/v2/media", "http://shop.example:8080/shop/wp-json/wp/v2/media"},
      {"bilder?y=2", "http://shop.example:8080/wp-json/wp/v2/bilder?y=2"},
      {"../../wc/v3/x", "http://shop.example:8080/wp-json/wc/v3/x"},
      {"?y=2", "http://shop.example:8080/wp-json/wp/v2/media?y=2"},
      {" /neu#oben ", "http://shop.example:8080/neu"},
      {"/mit Blank/ü", "http://shop.example:8080/mit%20Blank/%C3%BC"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveLocation(from, c.location), c.expected) << c.location;
}

class FrameRedirects : public ::testing::Test {
 protected:
  testsupport::FakeWindow window;
  testsupport::FakeTransport transport;
  ShopAccess access{transport};
  std::unique_ptr<TShopGes> shop = [] {
    auto s = std::make_unique<TShopGes>();
    s->host = "http://shop.example/wp-json/wp/v2";
    s->user = "shopadmin";
    s->pw = "geheim";
    return s;
  }();

  RestAnswer Upload() {
    RestFrame frame(access, *shop);
    frame.SetResource("/media");
    frame.SetMethod(Method::POST);
    frame.AddParameter("Content-Disposition", "attachment; filename=4711.jpg", ParamKind::Header, true);
    frame.AddBody("JPEG-Bytes", "text/plain");
    return frame.Execute();
  }
};

// A redirect on the shop's own host changes only the address: the method,
// body and header lines (credentials included) go along, for every status.
TEST_F(FrameRedirects, ARedirectOnTheShopsHostSendsTheSameRequestThere) {
  const struct {
    int status;
    std::string location, url;
  } cases[] = {
      {301, "/neu/wp-json/wp/v2/media", "http://shop.example/neu/wp-json/wp/v2/media"},
      {302, "https://shop.example/wp-json/wp/v2/media", "https://shop.example/wp-json/wp/v2/media"},
      {307, "http://SHOP.example:8443/wp-json/wp/v2/media", "http://SHOP.example:8443/wp-json/wp/v2/media"},
      {308, "media/", "http://shop.example/wp-json/wp/v2/media/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    transport.requests.clear();
    transport.Redirect(c.status, c.location);
    transport.Answer(201, R"({"id":30,"link":"x"})");
    EXPECT_EQ(Upload().status, 201);
    ASSERT_EQ(transport.requests.size(), 2u);
    const auto& first = transport.requests[0];
    const auto& again = transport.requests[1];
    EXPECT_EQ(again.url, c.url);
    EXPECT_EQ(again.method, "POST");
    EXPECT_EQ(again.body, "JPEG-Bytes");
    EXPECT_EQ(again.headers, first.headers);
  }
  // A read that is told to look elsewhere (303) reads there.
  transport.requests.clear();
  transport.Redirect(303, "/wp-json/wp/v2/media?page=1");
  transport.Answer(200, "[]");
  RestFrame read(access, *shop);
  read.SetResource("/media");
  EXPECT_EQ(read.Execute().status, 200);
  EXPECT_EQ(transport.requests.at(1).method, "GET");
}

// The credentials never go to another host or over plain HTTP after HTTPS,
// and a write is never turned into a read: the job ends with the address.
TEST_F(FrameRedirects, ARedirectThatCannotBeFollowedSafelyEndsTheJobNamingTheAddress) {
  const struct {
    const char* what;
    std::string host;
    int status;
    std::string location, message;
  } cases[] = {
      {"another host", "http://shop.example/wp-json/wp/v2", 301, "https://www.shop.example/wp-json/wp/v2/media",
       "Der Shop leitet auf https://www.shop.example/wp-json/wp/v2 um; bitte die Adresse in KORVANEL ändern."},
      {"another host, the final slash kept", "http://shop.example/wp-json/wp/v2/", 302,
       "https://www.shop.example/wp-json/wp/v2/media",
       "Der Shop leitet auf https://www.shop.example/wp-json/wp/v2/ um; bitte die Adresse in KORVANEL ändern."},
      {"another path on another host", "http://shop.example/wp-json/wp/v2", 302,
       "http://user:pw@neu.example/anmelden",
       "Der Shop leitet auf http://neu.example/anmelden um; bitte die Adresse in KORVANEL ändern."},
      {"https to http", "https://shop.example/wp-json/wp/v2", 301, "http://shop.example/wp-json/wp/v2/media",
       "Der Shop leitet auf die unverschlüsselte Adresse http://shop.example/wp-json/wp/v2 um; dorthin sendet "
       "Brixolt die Zugangsdaten nicht. Bitte die Webagentur fragen."},
      {"a write told to read", "http://shop.example/wp-json/wp/v2", 303, "/wp-json/wp/v2/media/30",
       "Der Shop leitet auf http://shop.example/wp-json/wp/v2/media/30 um; bitte die Adresse in KORVANEL ändern."},
      {"no web address", "http://shop.example/wp-json/wp/v2", 302, "ftp://shop.example/media",
       "Der Shop leitet auf ftp://shop.example um; bitte die Adresse in KORVANEL ändern."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    shop->host = c.host;
    transport.requests.clear();
    transport.answers.clear();
    transport.Redirect(c.status, c.location);
    try {
      Upload();
      ADD_FAILURE() << "followed";
    } catch (const ShopMoved& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
    EXPECT_EQ(transport.requests.size(), 1u);
  }

  transport.requests.clear();
  shop->host = "http://shop.example/wp-json/wp/v2";
  for (int i = 0; i <= kMaxRedirects; ++i) transport.Redirect(302, "/runde/" + std::to_string(i));
  EXPECT_THROW(Upload(), ShopMoved);
  EXPECT_EQ(transport.requests.size(), static_cast<std::size_t>(kMaxRedirects + 1));
}

TEST_F(FrameRedirects, ARedirectWithoutAnAddressIsTheAnswer) {
  transport.Answer(302, "");
  EXPECT_EQ(Upload().status, 302);
  EXPECT_EQ(transport.requests.size(), 1u);
}

}  // namespace
}  // namespace brixolt
