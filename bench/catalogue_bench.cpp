// A 500-article catalogue upload (PRODAnl) against the test shop holding
// 500 products and 100 categories.
//
// 1. The requests brixolt sends, counted from the shop's log by kind and
//    checked against the count the upload's rules give for this job.
// 2. Wall time, CPU time and peak memory of brixolt, against curl's
//    command-line tool replaying exactly the logged requests (same method,
//    target, header lines and body; checked on the wire) in one process.
//    brixolt runs twice per round: as it is, and with the job start's two
//    20 ms pauses skipped (skip_pauses.so). Every run starts on a freshly
//    seeded shop. A third brixolt series keeps no journal, which shows what
//    the journal (on in the other two) costs.
//
// 3. With --tls the shop speaks HTTPS (a self-signed certificate that both
//    trust): brixolt as it is, brixolt with TLS sessions not shared
//    (no_tls_resume.so: every exchange a full handshake, as before the
//    sessions were shared), and curl's replay, which shares them too; with
//    the handshakes the shop saw resumed.
//
//   catalogue_bench [--runs N] [--keep FOLDER] [--tls]     (default 5 runs)
// --keep leaves the job file, the curl config and the bodies in FOLDER.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "curl_replay.h"
#include "measure.h"
#include "job_writer.h"
#include "support/process.h"
#include "testshop/testshop.h"
#include "testshop/tls_cert.h"

namespace {

using testshop::Json;

const std::string kBin = BENCH_BIN_DIR;

// The shop: 10 main categories, 89 sub-categories and "Unkategorisiert"
// (100 categories), 500 products. The job: 500 articles.
constexpr int kMains = 10;
constexpr int kShopSubs = 89;
constexpr int kKeptSubs = 80;      // sub-categories 81..89 no article names: deleted
constexpr int kNewSubs = 10;       // named by articles, missing in the shop: created
constexpr int kMovedSubs = 5;      // sub-categories 1..5 get another position: updated
constexpr int kProducts = 500;
constexpr int kNewProducts = 20;   // the last 20 articles carry numbers the shop lacks
constexpr int kArticles = 500;
constexpr int kMainId = 100;       // main category m has id 100 + m - 1
constexpr int kSubId = 200;        // sub-category s has id 200 + s - 1
constexpr int kProductId = 1001;
// Main category 1 gets another position from the job: one update.
constexpr int kMovedMainPosition = 50;

std::string Numbered(const char* format, int number) {
  char text[64];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

std::string MainName(int m) { return Numbered("Land %02d", m); }
std::string SubName(int s) { return Numbered("Rebsorte %02d", s); }
int MainOfSub(int s) { return (s - 1) % kMains + 1; }
std::string ProductSku(int i) { return Numbered("W-%04d", i); }

// Article i names sub-category 1..80 or one of the ten new ones, 90..99.
int SubOfArticle(int i) {
  const int slot = (i - 1) % (kKeptSubs + kNewSubs) + 1;
  return slot <= kKeptSubs ? slot : slot + (kShopSubs + 1 - kKeptSubs - 1);
}

Json Seed() {
  Json categories = Json::array();
  categories.push_back({{"id", 15}, {"name", "Unkategorisiert"}, {"slug", "unkategorisiert"}});
  for (int m = 1; m <= kMains; ++m) {
    categories.push_back({{"id", kMainId + m - 1}, {"name", MainName(m)}, {"parent", 0}, {"menu_order", m}});
  }
  for (int s = 1; s <= kShopSubs; ++s) {
    categories.push_back({{"id", kSubId + s - 1},
                          {"name", SubName(s)},
                          {"parent", kMainId + MainOfSub(s) - 1},
                          {"menu_order", s}});
  }
  Json products = Json::array();
  for (int i = 1; i <= kProducts; ++i) {
    const int sub = (i - 1) % kShopSubs + 1;
    products.push_back({{"id", kProductId + i - 1},
                        {"name", "Sp\u00e4tburgunder Nr. " + std::to_string(i)},
                        {"sku", ProductSku(i)},
                        {"regular_price", "9.90"},
                        {"description", "<p>Alter Text.</p>"},
                        {"weight", "0.75"},
                        {"categories", Json::array({{{"id", kSubId + sub - 1}}})},
                        {"menu_order", i},
                        {"date_created", Numbered("2026-11-01T10:%02d:00", i % 60)}});
  }
  return {{"categories", categories}, {"products", products}, {"next_post_id", 5000}, {"next_term_id", 400}};
}

std::string ArticleJob(const testshop::TestShop& shop, const std::string& outcome) {
  const std::string text =
      "Ein kr\u00e4ftiger Rotwein mit Noten von Kirsche, Pflaume und einem Hauch Vanille; ideal zu Wild, Braten "
      "und reifem K\u00e4se.";
  std::vector<jobwriter::Article> articles;
  for (int i = 1; i <= kArticles; ++i) {
    const int sub = SubOfArticle(i);
    const int main = MainOfSub(sub);
    jobwriter::Article a;
    a.pANR = i <= kArticles - kNewProducts ? ProductSku(i) : Numbered("N-%04d", i);
    a.pname = "Sp\u00e4tburgunder Nr. " + std::to_string(i) + (i % 50 == 0 ? " AUSVERKAUFT" : " trocken");
    a.pbesch = "<p>" + text + " " + text + " " + text + "</p>";
    a.pKbesch = text;
    a.pgew = "0.75";
    a.pPreis = std::to_string(8 + i % 40) + ".90";
    if (i % 7 == 0) {
      a.aktionspreis = std::to_string(6 + i % 40) + ".50";
      a.aktionVon = "2026-12-01";
      a.AktionBis = "2026-12-31";
    }
    a.flwid = "8";
    a.pppl = "30";
    a.HKPOS = std::to_string(main == 1 ? kMovedMainPosition : main);
    a.pHKat = MainName(main);
    a.pKat = SubName(sub);
    a.KPOS = std::to_string(sub <= kMovedSubs ? sub + 100 : sub);
    a.RPOS = std::to_string(i);
    articles.push_back(a);
  }
  const auto& o = shop.GetOptions();
  // Korvanel writes Windows-1252; a byte-order mark makes these UTF-8 lines read as such.
  return std::string(jobwriter::kUtf8Bom) +
         jobwriter::KeyLinesText({shop.WcBase(), o.consumerKey, o.consumerSecret, "PRODAnl", outcome}) +
         jobwriter::ArticleBlocks(articles);
}

struct Expected {
  std::string kind;
  int count;
  std::string why;
};

// What the upload's rules give for this shop and job.
std::vector<Expected> ExpectedRequests() {
  const int pages = kProducts / 100 + 1;  // pages are read while every earlier one was full
  const int staleSubs = kShopSubs - kKeptSubs;
  return {
      {"GET /products/categories", 2, "a full page of 100, so a second one, empty: every category of the shop"},
      {"GET /products", pages, "pages 1-5 of 100 are all full, so a sixth, empty"},
      {"DELETE /products/categories/{id}", staleSubs,
       "the 9 sub-categories no article names; \"Unkategorisiert\" and named ones are skipped"},
      {"DELETE /products/{id}", kProducts - (kArticles - kNewProducts),
       "the 20 products whose sku no article carries"},
      {"POST /products/categories", kNewSubs, "the 10 new sub-categories, once each (then they are in the table)"},
      {"PUT /products/categories/{id}", kNewSubs + kMovedSubs + 1,
       "10 new ones after their creation, 5 sub-categories and 1 main category with a new position; "
       "the other 84 used categories are unchanged and cost nothing"},
      {"POST /products", kNewProducts, "the 20 articles without a product"},
      {"PUT /products/{id}", kArticles, "every article once, with the full body: each one differs from the shop's"},
  };
}

// A file's bytes; empty when it is missing.
std::string ReadFile(const std::string& path) { return testsupport::ReadAll(path).value_or(""); }

void Fail(const std::string& why) {
  std::cerr << "catalogue_bench: " << why << "\n";
  std::exit(1);
}

// Set with --tls: the shop's certificate and key.
testshop::Options shopOptions;
testshop::TlsHandshakes lastHandshakes;

std::unique_ptr<testshop::TestShop> FreshShop(const Json& seed) {
  auto shop = std::make_unique<testshop::TestShop>(shopOptions);
  shop->Seed(seed);
  shop->Start();
  return shop;
}

// `environment`: NAME=value lines for brixolt, e.g. the preload that skips
// the job start's pauses.
bench::Cost RunBrixolt(const Json& seed, const std::string& folder, std::vector<testshop::LoggedRequest>* log,
                       std::vector<std::string> environment = {}) {
  // The journal goes into the bench's folder, unless the caller says otherwise.
  const bool namesStateFolder = std::any_of(environment.begin(), environment.end(),
                                            [](const std::string& e) { return e.starts_with("XDG_STATE_HOME="); });
  if (!namesStateFolder) environment.push_back("XDG_STATE_HOME=" + folder + "/state");
  auto shop = FreshShop(seed);
  const std::string outcome = folder + "/ergebnis.txt";
  std::remove(outcome.c_str());
  testsupport::WriteAll(folder + "/artikel1.txt", ArticleJob(*shop, outcome));
  if (!shopOptions.certificateFile.empty()) environment.push_back("SSL_CERT_FILE=" + shopOptions.certificateFile);
  const bench::Cost cost = bench::RunMeasured({{kBin + "/brixolt", "-fn:=" + folder + "/artikel|||.txt"},
                                               std::move(environment),
                                               "/dev/null",
                                               folder + "/brixolt.err"});
  lastHandshakes = shop->Handshakes();
  if (cost.exitCode != 0 || ReadFile(outcome) != "OK\r\n") {
    Fail("brixolt ended with " + std::to_string(cost.exitCode) + ":\n" + ReadFile(folder + "/brixolt.err"));
  }
  if (log != nullptr) *log = shop->Log();
  return cost;
}

bench::Cost RunReplay(const Json& seed, const std::vector<testshop::LoggedRequest>& original,
                      const std::string& folder, bool checkWire) {
  auto shop = FreshShop(seed);
  const std::string trust =
      shopOptions.certificateFile.empty() ? "" : "cacert = \"" + shopOptions.certificateFile + "\"\n";
  const std::string config = bench::WriteCurlConfig(original, shop->BaseUrl(), folder, "/dev/null", trust);
  const bench::Cost cost =
      bench::RunMeasured({{"/usr/bin/curl", "-q", "-K", config}, {}, "/dev/null", folder + "/curl.err"});
  lastHandshakes = shop->Handshakes();
  if (cost.exitCode != 0) {
    Fail("curl ended with " + std::to_string(cost.exitCode) + ":\n" + ReadFile(folder + "/curl.err"));
  }
  if (checkWire) {
    const auto differences = bench::WireDifferences(original, shop->Log());
    for (std::size_t i = 0; i < differences.size() && i < 10; ++i) std::cerr << differences[i] << "\n";
    if (!differences.empty()) Fail(std::to_string(differences.size()) + " requests differ on the wire");
  }
  return cost;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::string keep;
  bool tls = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (argument == "--keep" && i + 1 < argc) {
      keep = argv[++i];
    } else if (argument == "--tls") {
      tls = true;
    } else {
      std::cerr << "Aufruf: catalogue_bench [--runs N] [--keep ORDNER] [--tls]\n";
      return 2;
    }
  }
  testsupport::TempFolder temporary;
  if (!keep.empty()) std::filesystem::create_directories(keep);
  const std::string folder = keep.empty() ? temporary.path() : keep;
  const Json seed = Seed();
  if (tls) {
    const auto certificate = testshop::WriteSelfSignedCertificate(folder);
    shopOptions.certificateFile = certificate.certificateFile;
    shopOptions.keyFile = certificate.keyFile;
  }

  // The request count.
  std::vector<testshop::LoggedRequest> log;
  RunBrixolt(seed, folder, &log);
  const auto counted = bench::CountByKind(log);
  const auto expected = ExpectedRequests();
  std::map<std::string, int> countedByKind(counted.begin(), counted.end());
  int total = 0;
  int expectedTotal = 0;
  bool asDesigned = true;
  std::printf("Requests of a %d-article upload, shop with %d products and %d categories\n", kArticles, kProducts,
              kMains + kShopSubs + 1);
  std::printf("  %-34s %7s %8s\n", "kind", "counted", "expected");
  for (const auto& e : expected) {
    const int c = countedByKind.count(e.kind) ? countedByKind[e.kind] : 0;
    countedByKind.erase(e.kind);
    total += c;
    expectedTotal += e.count;
    asDesigned = asDesigned && c == e.count;
    std::printf("  %-34s %7d %8d  %s\n", e.kind.c_str(), c, e.count, e.why.c_str());
  }
  for (const auto& [kind, c] : countedByKind) {
    total += c;
    asDesigned = false;
    std::printf("  %-34s %7d %8d  not expected\n", kind.c_str(), c, 0);
  }
  std::printf("  %-34s %7d %8d  %s\n", "total", total, expectedTotal, asDesigned ? "as designed" : "DIFFERS");

  // curl's replay of exactly these requests, checked on the wire once.
  RunReplay(seed, log, folder, true);

  if (tls) {
    const std::vector<std::string> fullHandshakes{"LD_PRELOAD=" + kBin + "/no_tls_resume.so"};
    std::vector<bench::Cost> brixolt, before, curl;
    testshop::TlsHandshakes resumedNow, resumedBefore, resumedCurl;
    for (int run = 0; run < runs; ++run) {
      brixolt.push_back(RunBrixolt(seed, folder, nullptr));
      resumedNow = lastHandshakes;
      before.push_back(RunBrixolt(seed, folder, nullptr, fullHandshakes));
      resumedBefore = lastHandshakes;
      curl.push_back(RunReplay(seed, log, folder, false));
      resumedCurl = lastHandshakes;
    }
    std::printf("Over TLS, %d runs each on a fresh shop, medians; load %s\n", runs, bench::Load().c_str());
    const auto print = [total](const char* name, const std::vector<bench::Cost>& costs,
                               const testshop::TlsHandshakes& handshakes) {
      bench::PrintSummary(name, bench::Summarise(costs), total);
      std::printf("    handshakes %d, resumed %d\n", handshakes.completed, handshakes.resumed);
    };
    print("brixolt", brixolt, resumedNow);
    print("before", before, resumedBefore);
    print("curl", curl, resumedCurl);
    const bench::Summary b = bench::Summarise(brixolt), o = bench::Summarise(before), c = bench::Summarise(curl);
    std::printf("  brixolt/curl: wall %.2f, cpu %.2f; before: wall %.2f, cpu %.2f\n", b.wallMs / c.wallMs,
                b.cpuMs / c.cpuMs, o.wallMs / c.wallMs, o.cpuMs / c.cpuMs);
    return asDesigned ? 0 : 1;
  }

  // The job start pauses twice for 20 ms; a third series skips them.
  const std::vector<std::string> skipPauses{"LD_PRELOAD=" + kBin + "/skip_pauses.so"};
  // A journal folder that cannot be made: the run keeps no journal.
  const std::vector<std::string> noJournal{"XDG_STATE_HOME=/dev/null/kein-Protokoll"};
  std::vector<bench::Cost> brixolt, unpaused, unjournaled, curl;
  for (int run = 0; run < runs; ++run) {  // interleaved, so drift hits all alike
    brixolt.push_back(RunBrixolt(seed, folder, nullptr));
    unpaused.push_back(RunBrixolt(seed, folder, nullptr, skipPauses));
    unjournaled.push_back(RunBrixolt(seed, folder, nullptr, noJournal));
    curl.push_back(RunReplay(seed, log, folder, false));
  }
  const bench::Summary b = bench::Summarise(brixolt);
  const bench::Summary u = bench::Summarise(unpaused);
  const bench::Summary n = bench::Summarise(unjournaled);
  const bench::Summary c = bench::Summarise(curl);
  std::printf("Time and memory, %d runs each on a fresh shop, medians; load %s\n", runs, bench::Load().c_str());
  bench::PrintSummary("brixolt", b, total);
  bench::PrintSummary("no pause", u, total);
  bench::PrintSummary("no journal", n, total);
  bench::PrintSummary("curl", c, total);
  std::printf("  brixolt/curl: wall %.2f (expected at most 1.2), cpu %.2f; without the pauses: wall %.2f; "
              "without the journal: wall %.2f, cpu %.2f\n",
              b.wallMs / c.wallMs, b.cpuMs / c.cpuMs, u.wallMs / c.wallMs, n.wallMs / c.wallMs, n.cpuMs / c.cpuMs);
  std::printf("  peak expected under 30 MB\n");
  return asDesigned ? 0 : 1;
}
