#include "brixolt/woocommerce/response_check.h"

#include <gtest/gtest.h>

#include "support/fake_window.h"

namespace brixolt {
namespace {

struct Case {
  const char* what;
  std::string answer;
  bool refused;
  std::string detail;  // empty: the answer's JSON text
  std::string status;  // expected status line; empty: untouched
  bool smallType;
};

TEST(TestAntwort, ClassifiesShopAnswers) {
  const std::string longName(1200, '7');
  const Case cases[] = {
      {"existing term", R"({"code":"term_exists","message":"m","data":{"status":400,"resource_id":57}})", true, "57",
       "", false},
      {"existing term without resource_id", R"({"code":"term_exists","message":"a:b}}c"})", true,
       R"(rm_exists","message""abc"})", "", false},
      {"long existing term keeps 1000 characters from the colon",
       R"({"code":"term_exists","data":{"resource_id":)" + longName + "}}", true, longName.substr(0, 999), "",
       false},
      {"code ending in rest_cannot_edit", R"({"code":"woocommerce_rest_cannot_edit","data":{"status":403}})", true,
       "", "ERROR {\"code\":\"woocommerce_rest_cannot_edit\",\"data\":{\"status\":403}}", true},
      {"page past the end keeps the type", R"({"code":"rest_post_invalid_page_number","data":{"status":400}})",
       true, "", "ERROR {\"code\":\"rest_post_invalid_page_number\",\"data\":{\"status\":400}}", false},
      {"list of id objects is accepted even with an error text inside",
       R"([{"id":1,"name":"rest_invalid_json"},{"id":2}])", false, "",
       "ERROR [{\"id\":1,\"name\":\"rest_invalid_json\"},{\"id\":2}]", true},
      {"object beginning with id is accepted", R"({"id":7,"note":"rest_invalid_json"})", false, "",
       "ERROR {\"id\":7,\"note\":\"rest_invalid_json\"}", true},
      {"invalid product id object is accepted but shown",
       R"({"woocommerce_rest_product_invalid_id":{"x":1}})", false, "",
       "ERROR {\"woocommerce_rest_product_invalid_id\":{\"x\":1}}", true},
      {"a wrong secret is refused", R"({"code":"woocommerce_rest_authentication_error","message":"Ung\u00fcltige Signatur.","data":{"status":401}})",
       true, "", "ERROR {\"code\":\"woocommerce_rest_authentication_error\",\"message\":\"Ungültige Signatur.\",\"data\":{\"status\":401}}",
       true},
      {"an unknown order is refused", R"({"code":"woocommerce_rest_shop_order_invalid_id","message":"x","data":{"status":400}})",
       true, "", "ERROR {\"code\":\"woocommerce_rest_shop_order_invalid_id\",\"message\":\"x\",\"data\":{\"status\":400}}",
       true},
      {"a code without an error status passes", R"({"code":"x","data":{"status":200}})", false, "", "", false},
      {"a plain value passes", R"({"value":"Fusszeile"})", false, "", "", false},
      {"an empty list passes", "[]", false, "", "", false},
  };
  for (const Case& c : cases) {
    const auto answer = platform::ParseJson(c.answer);
    ASSERT_TRUE(answer.has_value()) << c.what;
    const AnswerCheck check = TestAntwort(*answer);
    EXPECT_EQ(check.refused, c.refused) << c.what;
    EXPECT_EQ(check.detail, c.detail.empty() ? platform::JsonText(*answer) : c.detail) << c.what;
    EXPECT_EQ(check.status ? "ERROR " + check.status->text : "", c.status) << c.what;
    EXPECT_EQ(check.status && check.status->smallType, c.smallType) << c.what;
  }
}

// Brixolt always sends its credentials: a 401 for want of rights means the
// shop did not get them (a host that drops the header) or did not take them.
TEST(CredentialsHint, FollowsA401ForWantOfRightsOnly) {
  const struct {
    const char* answer;
    bool hint;
  } cases[] = {
      {R"({"code":"woocommerce_rest_cannot_view","message":"m","data":{"status":401}})", true},
      {R"({"code":"woocommerce_rest_cannot_edit","message":"m","data":{"status":401}})", true},
      {R"({"code":"woocommerce_rest_cannot_create","message":"m","data":{"status":401}})", true},
      {R"({"code":"rest_cannot_create","message":"m","data":{"status":401}})", true},
      {R"({"code":"rest_cannot_delete","message":"m","data":{"status":401}})", true},
      // 403: the shop knew the user, who lacks the right.
      {R"({"code":"rest_cannot_edit","message":"m","data":{"status":403}})", false},
      {R"({"code":"woocommerce_rest_authentication_error","message":"m","data":{"status":401}})", false},
      {R"({"code":"incorrect_password","message":"m","data":{"status":401}})", false},
      {R"([{"id":1,"code":"rest_cannot_view","data":{"status":401}}])", false},
  };
  for (const auto& c : cases) {
    const auto answer = platform::ParseJson(c.answer);
    const std::string hint = CredentialsHint(*answer);
    EXPECT_EQ(!hint.empty(), c.hint) << c.answer;
    const AnswerCheck check = TestAntwort(*answer);
    if (c.hint) {
      EXPECT_TRUE(hint.find("Authorization") != std::string::npos) << hint;
      ASSERT_TRUE(check.status.has_value());
      EXPECT_EQ(check.status->text, platform::JsonText(*answer) + hint);
      try {
        ExpectShopList(*answer);
        ADD_FAILURE() << "an error object is no list";
      } catch (const platform::JsonTypeError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("Der Shop hat keine JSON-Liste geliefert, sondern: {"));
        EXPECT_TRUE(std::string(error.what()).ends_with(hint)) << error.what();
      }
    }
  }
}

// Only SetError makes the line an error; any later plain text clears it,
// the small type stays.
TEST(StatusLine, AnErrorLastsUntilTheNextTextAndTheSmallTypeStays) {
  testsupport::FakeWindow window;
  StatusLine status(window);
  status.SetError(*TestAntwort(*platform::ParseJson(R"({"code":"rest_invalid_json","data":{"status":400}})")).status);
  EXPECT_TRUE(status.HasError());
  status.Set("ERROR steht nur da");
  EXPECT_FALSE(status.HasError());
  status.SetItemFailed("Fehler bei : x.jpg");
  EXPECT_FALSE(status.HasError());
  EXPECT_TRUE(status.SmallType());
  EXPECT_TRUE(window.smallType);
  EXPECT_EQ(window.kinds, (std::vector<StatusKind>{StatusKind::Error, StatusKind::Plain, StatusKind::ItemFailed}));
}

}  // namespace
}  // namespace brixolt
