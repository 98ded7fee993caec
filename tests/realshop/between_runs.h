// What happens in and around a merchant's shop between two runs, made to
// happen on the real shop: many orders, orders completed or cancelled while
// Brixolt reads, a front that redirects or drops the Authorization header.
#pragma once

#include <algorithm>
#include <atomic>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "orders_on_real_shop.h"
#include "shop_front.h"

namespace realshop {

class BetweenRuns : public OrdersOnRealShop {
 protected:
  void TearDown() override {
    // In batches: one by one would take minutes.
    for (std::size_t i = 0; i < made_.size(); i += 100) {
      Json ids = Json::array();
      for (std::size_t j = i; j < made_.size() && j < i + 100; ++j) ids.push_back(made_[j]);
      Wc().Post("/orders/batch", {{"delete", ids}});
    }
    OrdersOnRealShop::TearDown();
  }

  // `count` orders of that status, made 100 a request; their ids.
  std::vector<long long> MakeMany(int count, const std::string& status) {
    std::vector<long long> ids;
    while (count > 0) {
      Json create = Json::array();
      for (int i = 0; i < count && i < 100; ++i) {
        create.push_back({{"status", status}, {"billing", {{"first_name", "Viel"}, {"last_name", "Kunde"}}}});
      }
      count -= static_cast<int>(create.size());
      const Answer made = Wc().Post("/orders/batch", {{"create", create}});
      EXPECT_TRUE(made.ok()) << made.body.substr(0, 300);
      for (const auto& order : made.json().value("create", Json::array())) {
        ids.push_back(order.value("id", 0LL));
        made_.push_back(ids.back());
      }
    }
    return ids;
  }

  void SetStatus(const std::vector<long long>& ids, const std::string& status) {
    Json update = Json::array();
    for (const long long id : ids) update.push_back({{"id", id}, {"status", status}});
    const Answer done = Wc().Post("/orders/batch", {{"update", update}});
    EXPECT_TRUE(done.ok()) << done.body.substr(0, 300);
  }

  // The merchant at work: once the first read of the open orders has been
  // answered, its first three orders are completed. Their ids, once it
  // happened.
  std::shared_ptr<std::vector<long long>> CompleteThreeOfTheFirstRead(ShopFront& front) {
    auto completed = std::make_shared<std::vector<long long>>();
    front.AfterAnswer([this, completed, done = std::make_shared<std::atomic<bool>>(false)](
                          const std::string& method, const std::string& target, const std::string& body) {
      if (!IsOpenOrderRead(method, target) || done->exchange(true)) return;
      const std::vector<long long> read = IdsOf(body);
      completed->assign(read.begin(), read.begin() + std::min<std::size_t>(3, read.size()));
      SetStatus(*completed, "completed");
    });
    return completed;
  }

  // Every order made that stayed open is in the list.
  static void ExpectListedAllAlong(const JobRun& list, const std::vector<long long>& made,
                                   const std::vector<long long>& completed) {
    ASSERT_EQ(completed.size(), 3u) << "the merchant never got to work";
    const std::set<long long> listed = Listed(list.outcome.value_or(""));
    for (const long long id : made) {
      if (std::find(completed.begin(), completed.end(), id) == completed.end()) {
        EXPECT_TRUE(listed.contains(id)) << "order " << id << " open all along is missing";
      }
    }
  }

  // The orders an order list names.
  static std::set<long long> Listed(const std::string& list) {
    std::set<long long> ids;
    static const std::regex kOrder("(^|\n)Bestellung ([0-9]+)\r");
    for (auto it = std::sregex_iterator(list.begin(), list.end(), kOrder); it != std::sregex_iterator(); ++it) {
      ids.insert(std::stoll((*it)[2]));
    }
    return ids;
  }

  // The ids of an order list answer, in its order.
  static std::vector<long long> IdsOf(const std::string& body) {
    std::vector<long long> ids;
    const Json list = Json::parse(body, nullptr, false);
    if (!list.is_array()) return ids;
    for (const auto& order : list) ids.push_back(order.value("id", 0LL));
    return ids;
  }

  static bool IsOpenOrderRead(const std::string& method, const std::string& target) {
    return method == "GET" && target.starts_with("/wp-json/wc/v3/orders?") && target.find("on-hold") != std::string::npos;
  }

 private:
  std::vector<long long> made_;
};

}  // namespace realshop
