// The order commands against the test shop.
//
// 1. Cost per exchange: brixolt's GetBestellungen (two exchanges: the open
//    orders, the cancelled ones) and SetBestellungen (one), against curl's
//    command-line tool sending the very requests brixolt sent (taken from
//    the shop's log, checked on the wire). Both are
//    whole processes started the same way; wall time, CPU time (user +
//    system) and peak memory of the process alone, medians.
// 2. GetBestellungen for 10, 250 and 2000 open orders (and 12 cancelled):
//    requests, time and peak; the peak for 100 and 2000 open orders of 50
//    line items (one answer of 2.1 MB, 20 of them); the peak while the shop
//    answers without end.
//
//   orders_bench [--runs N]        (default 21)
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

// Open orders take turns in the three open states; `status` overrides.
Json Order(int number, int items, const char* status = nullptr) {
  static const char* const kStatus[] = {"pending", "processing", "on-hold"};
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
          {"status", status != nullptr ? status : kStatus[number % 3]},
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

// `count` open orders and `cancelled` cancelled ones after them.
Json Orders(int count, int items, int cancelled = 0) {
  Json orders = Json::array();
  for (int i = 1; i <= count; ++i) orders.push_back(Order(i, items));
  for (int i = count + 1; i <= count + cancelled; ++i) orders.push_back(Order(i, 2, "cancelled"));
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
  // The journal goes beside the job, out of the home folder.
  const std::string state = job.substr(0, job.rfind('/')) + "/state";
  return bench::RunMeasured({{kBin + "/brixolt", "-fn:=" + job}, {"XDG_STATE_HOME=" + state}, "/dev/null", errors});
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
  if (original.empty()) Fail(what + ": no request");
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
  std::printf("%s: %zu request(s), the first %s %s (%d runs, medians; load %s)\n", what.c_str(), original.size(),
              original[0].method.c_str(), original[0].target.c_str(), runs, bench::Load().c_str());
  bench::PrintSummary("brixolt", b);
  bench::PrintSummary("curl", c);
  std::printf("  brixolt/curl: wall %.2f, cpu %.2f (expected at most 1.5)\n", b.wallMs / c.wallMs, b.cpuMs / c.cpuMs);
}

// GetBestellungen for `open` open orders of `items` items and 12 cancelled
// ones: the requests one run makes, and time and peak over `runs` runs.
void OrderList(int open, int items, int runs, const std::string& folder, const char* aim) {
  constexpr int kCancelled = 12;
  testshop::TestShop shop;
  shop.Seed(Json{{"orders", Orders(open, items, kCancelled)}});
  shop.Start();
  const std::string outcome = folder + "/bestellungen.txt";
  const std::string job = WriteJob(shop, folder, "GetBestellungen", outcome);
  std::vector<bench::Cost> costs;
  std::size_t requests = 0;
  for (int i = 0; i < runs; ++i) {
    shop.ClearLog();
    costs.push_back(Brixolt(job, folder + "/brixolt.err"));
    if (costs.back().exitCode != 0) Fail("GetBestellungen failed:\n" + ReadFile(folder + "/brixolt.err"));
    requests = shop.Log().size();
  }
  const std::string list = ReadFile(outcome);
  // The shop's default page holds the ten newest cancelled orders.
  const int listed = CountLines(list, "END_BESTELLUNG");
  if (listed != open + 10) Fail("order list holds " + std::to_string(listed) + " orders");
  const bench::Summary s = bench::Summarise(costs);
  std::printf("GetBestellungen, %d open orders of %d items and %d cancelled: %zu requests, list %d orders %zu bytes "
              "(%d runs, medians; load %s)\n",
              open, items, kCancelled, requests, listed, list.size(), runs, bench::Load().c_str());
  bench::PrintSummary("brixolt", s, static_cast<int>(requests));
  if (aim != nullptr) std::printf("  peak %.1f MB (%s)\n", static_cast<double>(s.peakKiB) / 1024.0, aim);
}

// A shop that answers GetBestellungen without end.
void EndlessAnswer(int runs, const std::string& folder) {
  testshop::TestShop shop;
  shop.Start();
  shop.InjectFault({"GET", "/wp-json/wc/v3/orders", testshop::Fault::Endless()});
  const std::string outcome = folder + "/bestellungen.txt";
  const std::string job = WriteJob(shop, folder, "GetBestellungen", outcome);
  std::vector<bench::Cost> costs;
  for (int i = 0; i < runs; ++i) {
    costs.push_back(Brixolt(job, folder + "/brixolt.err"));
    const std::string err = ReadFile(folder + "/brixolt.err");
    if (costs.back().exitCode != 1 || err.find("größer als 64 MB") == std::string::npos) {
      Fail("the endless answer did not end at the bound:\n" + err);
    }
  }
  const bench::Summary s = bench::Summarise(costs);
  std::printf("GetBestellungen against an endless answer: ends with the bound's error, exit code 1, %zu requests "
              "(%d runs, medians)\n",
              shop.Log().size() / static_cast<std::size_t>(runs), runs);
  bench::PrintSummary("brixolt", s);
  std::printf("  peak %.1f MB (expected under 100 MB)\n", static_cast<double>(s.peakKiB) / 1024.0);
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
  const int fewer = std::max(3, runs / 4);
  for (const int open : {10, 250, 2000}) OrderList(open, 2, fewer, folder.path(), nullptr);
  OrderList(100, 50, fewer, folder.path(), "one answer of 2.1 MB: expected under 25 MB");
  OrderList(2000, 50, std::max(3, runs / 8), folder.path(), "20 pages of 2.1 MB: expected under 40 MB");
  EndlessAnswer(std::max(3, runs / 8), folder.path());
  return 0;
}
