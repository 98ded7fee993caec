// The order commands against the test shop.
//
// 1. Cost per exchange: brixolt's GetBestellungen and SetBestellungen, each
//    one exchange, against curl's command-line tool sending the very request
//    brixolt sent (taken from the shop's log, checked on the wire). Both are
//    whole processes started the same way; wall time, CPU time (user +
//    system) and peak memory of the process alone, medians.
// 2. Peak memory of GetBestellungen for 100 open orders of 50 line items:
//    once as the shop answers the request (its first page, 10 orders), once
//    with an answer that holds all 100 orders.
//
//   orders_bench [--runs N]        (default 21)
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "curl_replay.h"
#include "job_writer.h"
#include "measure.h"
#include "support/process.h"
#include "testshop/testshop.h"

namespace {

using testshop::Json;

const std::string kBin = BENCH_BIN_DIR;

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

int CountLines(const std::string& text, const std::string& line) {
  int count = 0;
  for (std::size_t at = text.find("\r\n" + line + "\r\n"); at != std::string::npos;
       at = text.find("\r\n" + line + "\r\n", at + 1)) {
    ++count;
  }
  return count;
}

Json Order(int number, int items) {
  static const char* const kStatus[] = {"pending", "processing", "on-hold", "cancelled"};
  Json lines = Json::array();
  double sum = 0;
  for (int k = 1; k <= items; ++k) {
    const double price = 6.5 + (k % 17) * 1.25;
    const int quantity = 1 + k % 6;
    char total[32];
    std::snprintf(total, sizeof total, "%.2f", price * quantity);
    sum += price * quantity;
    lines.push_back({{"id", number * 100 + k},
                     {"name", "Sp\u00e4tburgunder Weinberg " + std::to_string(k) + " trocken 0,75 l"},
                     {"product_id", 5000 + k},
                     {"quantity", quantity},
                     {"subtotal", total},
                     {"total", total},
                     {"taxes", Json::array({{{"id", 1}, {"total", "0.00"}, {"subtotal", "0.00"}}})},
                     {"meta_data", Json::array({{{"id", number * 1000 + k}, {"key", "_reduced_stock"},
                                                 {"value", std::to_string(quantity)}}})},
                     {"sku", std::to_string(10000 + k)},
                     {"price", price}});
  }
  char total[32];
  std::snprintf(total, sizeof total, "%.2f", sum + 4.9);
  const Json address = {{"first_name", "Erika"},        {"last_name", "Mustermann " + std::to_string(number)},
                        {"company", "M\u00fcller & S\u00f6hne"}, {"address_1", "Hauptstra\u00dfe " + std::to_string(number)},
                        {"city", "K\u00f6ln"},           {"postcode", "50667"},
                        {"country", "DE"},              {"email", "kunde" + std::to_string(number) + "@example.test"},
                        {"phone", "0221 123456"}};
  return {{"id", 1000 + number},
          {"status", kStatus[number % 4]},
          {"date_created", "2026-12-12T14:40:03"},
          {"payment_method", "bacs"},
          {"payment_method_title", "\u00dcberweisung"},
          {"customer_note", "Bitte bei \"Nachbarn\" abgeben"},
          {"shipping_total", "4.90"},
          {"total", total},
          {"billing", address},
          {"shipping", address},
          {"line_items", lines},
          {"shipping_lines", Json::array({{{"id", number * 100 + 99}, {"method_title", "Pauschal"},
                                           {"method_id", "flat_rate"}, {"total", "4.90"}}})}};
}

Json Orders(int count, int items) {
  Json orders = Json::array();
  for (int i = 1; i <= count; ++i) orders.push_back(Order(i, items));
  return orders;
}

std::string WriteJob(const testshop::TestShop& shop, const std::string& folder, const std::string& what,
                     const std::string& outcome) {
  const auto& o = shop.GetOptions();
  const std::string path = folder + "/auftrag.txt";
  WriteFile(path, jobwriter::KeyLinesText({shop.WcBase(), o.consumerKey, o.consumerSecret, what, outcome}));
  return path;
}

bench::Cost Brixolt(const std::string& job, const std::string& errors) {
  return bench::RunMeasured({{kBin + "/brixolt", "-fn:=" + job}, {}, "/dev/null", errors});
}

bench::Cost Curl(const std::string& config) {
  return bench::RunMeasured({{"/usr/bin/curl", "-q", "-K", config}, {}, "/dev/null", "/dev/null"});
}

void Fail(const std::string& why) {
  std::cerr << "orders_bench: " << why << "\n";
  std::exit(1);
}

void PerExchange(const std::string& what, int runs, const std::string& folder) {
  testshop::TestShop shop;
  shop.Seed(Json{{"orders", Orders(4, 2)}});
  shop.Start();
  const std::string outcome = folder + "/ergebnis.txt";
  const std::string job = WriteJob(shop, folder, what, outcome);

  // The request brixolt sends, and curl's replay of it, compared on the wire.
  shop.ClearLog();
  const bench::Cost first = Brixolt(job, folder + "/brixolt.err");
  if (first.exitCode != 0) Fail(what + ": brixolt ended with " + std::to_string(first.exitCode) + "\n" +
                                ReadFile(folder + "/brixolt.err"));
  const auto original = shop.Log();
  if (original.size() != 1) Fail(what + ": " + std::to_string(original.size()) + " requests instead of one");
  // curl too writes what it got into a file, as brixolt writes its outcome.
  const std::string config = bench::WriteCurlConfig(original, shop.BaseUrl(), folder, folder + "/curl-antwort.txt");
  shop.ClearLog();
  if (Curl(config).exitCode != 0) Fail(what + ": curl failed");
  for (const auto& difference : bench::WireDifferences(original, shop.Log())) Fail(what + ": " + difference);

  std::vector<bench::Cost> brixolt, curl;
  for (int i = 0; i < 3; ++i) {  // warm the page cache for both
    Brixolt(job, "/dev/null");
    Curl(config);
  }
  for (int i = 0; i < runs; ++i) {  // interleaved, so drift hits both alike
    brixolt.push_back(Brixolt(job, "/dev/null"));
    curl.push_back(Curl(config));
    if (brixolt.back().exitCode != 0 || curl.back().exitCode != 0) Fail(what + ": a run failed");
  }
  const bench::Summary b = bench::Summarise(brixolt);
  const bench::Summary c = bench::Summarise(curl);
  std::printf("%s: %s %s (%d runs, medians; load %s)\n", what.c_str(), original[0].method.c_str(),
              original[0].target.c_str(), runs, bench::Load().c_str());
  bench::PrintSummary("brixolt", b);
  bench::PrintSummary("curl", c);
  std::printf("  brixolt/curl: wall %.2f, cpu %.2f (expected at most 1.5)\n", b.wallMs / c.wallMs, b.cpuMs / c.cpuMs);
}

void OrderListMemory(int runs, const std::string& folder) {
  constexpr int kOrders = 100;
  constexpr int kItems = 50;
  testshop::TestShop shop;
  shop.Seed(Json{{"orders", Orders(kOrders, kItems)}});
  shop.Start();
  const std::string outcome = folder + "/bestellungen.txt";
  const std::string job = WriteJob(shop, folder, "GetBestellungen", outcome);

  // The same 100 orders as one answer, as the shop would give them to a
  // request for 100 per page.
  httplib::Client client("127.0.0.1", shop.Port());
  client.set_basic_auth(shop.GetOptions().consumerKey, shop.GetOptions().consumerSecret);
  const auto all = client.Get("/wp-json/wc/v3/orders?status=on-hold%2Cpending%2Cprocessing%2Ccancelled&per_page=100");
  const auto firstPage = client.Get("/wp-json/wc/v3/orders?status=on-hold%2Cpending%2Cprocessing%2Ccancelled");
  if (!all || all->status != 200 || !firstPage || firstPage->status != 200) Fail("the shop did not list its orders");

  for (const bool whole : {false, true}) {
    shop.ClearFaults();
    if (whole) shop.InjectFault({"GET", "/wp-json/wc/v3/orders", testshop::Fault::NotJson(all->body)});
    std::vector<bench::Cost> costs;
    for (int i = 0; i < runs; ++i) {
      costs.push_back(Brixolt(job, folder + "/brixolt.err"));
      if (costs.back().exitCode != 0) Fail("GetBestellungen failed:\n" + ReadFile(folder + "/brixolt.err"));
    }
    const std::string list = ReadFile(outcome);
    const int orders = CountLines(list, "END_BESTELLUNG");
    const int items = CountLines(list, "END_ARTIKEL");
    if (orders != (whole ? kOrders : 10)) Fail("order list holds " + std::to_string(orders) + " orders");
    const bench::Summary s = bench::Summarise(costs);
    std::printf("GetBestellungen, %d open orders of %d items in the shop, %s: answer %zu bytes, list %d orders "
                "%d items %zu bytes\n",
                kOrders, kItems, whole ? "one answer of all 100" : "the shop's own answer (first page)",
                whole ? all->body.size() : firstPage->body.size(), orders, items, list.size());
    bench::PrintSummary("brixolt", s);
    std::printf("  peak %.1f MB (%d runs, median; expected under 30 MB)\n", static_cast<double>(s.peakKiB) / 1024.0,
                runs);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::cerr << "Aufruf: orders_bench [--runs N]\n";
      return 2;
    }
  }
  testsupport::TempFolder folder;
  PerExchange("GetBestellungen", runs, folder.path());
  PerExchange("SetBestellungen 1001", runs, folder.path());
  OrderListMemory(std::max(3, runs / 4), folder.path());
  return 0;
}
