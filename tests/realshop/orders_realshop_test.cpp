// The order commands against a real shop: the orders it holds listed, one
// completed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "orders_on_real_shop.h"

namespace realshop {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

TEST_F(OrdersOnRealShop, OpenOrdersAreListedAndOneIsCompleted) {
  const auto [processing, onHold] = MakeOrders();

  const JobRun list = WcJob("GetBestellungen");
  ASSERT_EQ(list.run.exitCode, 0) << Describe(list);
  const std::string text = list.outcome.value_or("");
  EXPECT_THAT(text, StartsWith("\xEF\xBB\xBF***Woo-Version ab 3.0.1**2019*Bestellliste WP-Shop REST\r\n"));
  EXPECT_THAT(text, HasSubstr("Bestellung " + std::to_string(processing) + "\r\nBemerkung Bitte klingeln\r\n"));
  EXPECT_THAT(text, HasSubstr("Vorname Max\r\nName Müller\r\nStrasse Hauptstraße 1\r\n"));
  EXPECT_THAT(text, HasSubstr("ARTIKELLISTE\r\nArtikelnummer RS-ORDER\r\nAnzahl 6\r\nPreis 75.00\r\nEND_ARTIKEL\r\n"));
  EXPECT_THAT(text, HasSubstr("Bestellung " + std::to_string(onHold) + "\r\n"));
  EXPECT_THAT(text, EndsWith("END_BESTELLUNG\r\nENDE \r\n"));

  const JobRun complete = WcJob("SetBestellungen " + std::to_string(processing));
  EXPECT_EQ(complete.run.exitCode, 0) << Describe(complete);
  EXPECT_EQ(complete.outcome, "OK\r\n") << Describe(complete);
  EXPECT_EQ(Wc().Get("/orders/" + std::to_string(processing)).json().value("status", ""), "completed");

  const JobRun again = WcJob("GetBestellungen");
  EXPECT_THAT(again.outcome.value_or(""), Not(HasSubstr("Bestellung " + std::to_string(processing) + "\r\n")));
  EXPECT_THAT(again.outcome.value_or(""), HasSubstr("Bestellung " + std::to_string(onHold) + "\r\n"));
}

}  // namespace
}  // namespace realshop
