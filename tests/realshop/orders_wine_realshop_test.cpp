// brixolt.exe under Wine against the real shop: the order list it writes is
// byte for byte the Linux build's.
#include <gtest/gtest.h>

#include "orders_on_real_shop.h"
#include "wine_on_real_shop.h"

namespace realshop {
namespace {

class OrdersUnderWine : public OrdersOnRealShop {
 protected:
  JobRun RunWine(const std::string& what) {
    return RunUnderWine(folder, Shop().WcBase(), Shop().consumerKey, Shop().consumerSecret, what);
  }
};

TEST_F(OrdersUnderWine, GetBestellungenWritesTheSameOrderListAsLinux) {
  const auto [processing, onHold] = MakeOrders();
  const JobRun linux = WcJob("GetBestellungen");
  const JobRun wine = RunWine("GetBestellungen");
  ASSERT_EQ(linux.run.exitCode, 0) << Describe(linux);
  EXPECT_EQ(wine.run.exitCode, 0) << Describe(wine);
  ASSERT_TRUE(linux.outcome.has_value());
  EXPECT_NE(linux.outcome->find("Bestellung " + std::to_string(processing) + "\r\n"), std::string::npos);
  EXPECT_NE(linux.outcome->find("Bestellung " + std::to_string(onHold) + "\r\n"), std::string::npos);
  EXPECT_EQ(wine.outcome, linux.outcome);
}

}  // namespace
}  // namespace realshop
