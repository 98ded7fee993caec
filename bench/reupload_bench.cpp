// What a catalogue re-upload costs when little or nothing changed, against
// the test shop: 500 articles as Korvanel writes them (prices with a
// decimal comma, HTML in the descriptions, offers), 20 of them with a
// picture the shop holds. Four runs one after the other on one shop:
//
//   1. first upload into an empty shop,
//   2. the same job again (nothing changed),
//   3. 10 prices changed in the job,
//   4. 10 products edited in the shop's admin (price, name, description)
//      before the same job again.
//
// For each: the requests by kind, brixolt's wall and CPU time, and curl's
// command-line tool replaying exactly those requests against a shop in the
// same state (made by replaying everything before, unmeasured).
//
//   reupload_bench [--runs N]     (default 3 measured rounds, medians)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <httplib.h>
#include <openssl/evp.h>

#include "curl_replay.h"
#include "job_writer.h"
#include "measure.h"
#include "reupload_article.h"
#include "support/jpeg.h"
#include "support/process.h"
#include "testshop/testshop.h"

namespace {

using testshop::Json;
using testshop::LoggedRequest;

const std::string kBin = BENCH_BIN_DIR;
constexpr int kArticles = 500;
constexpr int kPictured = 20;
constexpr int kChanged = 10;

std::string Numbered(const char* format, int number) {
  char text[64];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

// A file's bytes; empty when it is missing.
std::string ReadFile(const std::string& path) { return testsupport::ReadAll(path).value_or(""); }

void Fail(const std::string& why) {
  std::cerr << "reupload_bench: " << why << "\n";
  std::exit(1);
}

// The shop before the first run: its default category and 20 pictures.
Json Seed() {
  Json media = Json::array();
  const std::string bytes = testsupport::MakeJpeg({64, 48, 120});
  std::string base64(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  base64.resize(static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                                         reinterpret_cast<const unsigned char*>(bytes.data()),
                                                         static_cast<int>(bytes.size()))));
  for (int p = 1; p <= kPictured; ++p) {
    media.push_back({{"id", 900 + p},
                     {"file", Numbered("2026/12/w-%04d.jpg", p)},
                     {"modified", "2026-12-01T10:00:00"},
                     {"width", 64},
                     {"height", 48},
                     {"data_base64", base64}});
  }
  return {{"media", media}, {"next_post_id", 2000}, {"next_term_id", 400}};
}

std::vector<jobwriter::Article> Articles(const std::string& site) {
  std::vector<jobwriter::Article> articles;
  for (int i = 1; i <= kArticles; ++i) {
    jobwriter::Article a = bench::ReuploadArticle(i, Numbered("W-%04d", i), Numbered("Land %02d", i % 10 + 1),
                                                  Numbered("Rebsorte %02d", i % 40 + 1));
    if (i <= kPictured) {
      a.pic = site + "/wp-content/uploads/" + Numbered("2026/12/w-%04d.jpg", i);
      a.picPath = Numbered("C:\\Bilder\\w-%04d.jpg", i) + ">2026-11-30 08:00:00";
    }
    articles.push_back(a);
  }
  return articles;
}

struct Round {
  std::string name;
  std::vector<LoggedRequest> requests;  // brixolt's, in the shop's log
  std::size_t logStart = 0;             // where they begin in the whole log
  bench::Cost brixolt, curl;
};

bench::Cost RunBrixolt(testshop::TestShop& shop, const std::string& folder, const std::vector<jobwriter::Article>& job) {
  const std::string outcome = folder + "/ergebnis.txt";
  std::remove(outcome.c_str());
  const auto& o = shop.GetOptions();
  testsupport::WriteAll(folder + "/artikel1.txt", std::string(jobwriter::kUtf8Bom) +
                                                      jobwriter::KeyLinesText({shop.WcBase(), o.consumerKey,
                                                                               o.consumerSecret, "PRODAnl", outcome}) +
                                                      jobwriter::ArticleBlocks(job));
  const bench::Cost cost = bench::RunMeasured({{kBin + "/brixolt", "-fn:=" + folder + "/artikel|||.txt"},
                                               {"XDG_STATE_HOME=" + folder + "/state"},
                                               "/dev/null",
                                               folder + "/brixolt.err"});
  if (cost.exitCode != 0 || ReadFile(outcome) != "OK\r\n") {
    Fail("brixolt ended with " + std::to_string(cost.exitCode) + ":\n" + ReadFile(folder + "/brixolt.err"));
  }
  return cost;
}

// Edits as the merchant makes them in the admin: a price, a name, a text.
void EditInShop(testshop::TestShop& shop, int count) {
  httplib::Client client("127.0.0.1", shop.Port());
  client.set_basic_auth(shop.GetOptions().consumerKey, shop.GetOptions().consumerSecret);
  int edited = 0;
  for (const auto& p : shop.Products()) {
    if (edited == count) break;
    const Json change = edited % 3 == 0   ? Json{{"regular_price", "99.00"}}
                        : edited % 3 == 1 ? Json{{"name", "Anders"}}
                                          : Json{{"description", "Anders."}};
    const auto answer = client.Put("/wp-json/wc/v3/products/" + std::to_string(p["id"].get<long long>()),
                                   change.dump(), "application/json");
    if (!answer || answer->status != 200) Fail("edit in the shop failed");
    ++edited;
  }
}

// curl replays `before` unmeasured, then `round` measured, on a fresh shop.
bench::Cost Replay(const Json& seed, const std::vector<LoggedRequest>& before, const std::vector<LoggedRequest>& round,
                   const std::string& folder) {
  testshop::TestShop shop;
  shop.Seed(seed);
  shop.Start();
  if (!before.empty()) {
    const std::string config = bench::WriteCurlConfig(before, shop.BaseUrl(), folder + "/before");
    const bench::Cost setUp = bench::RunMeasured({{"/usr/bin/curl", "-q", "-K", config}, {}, "/dev/null", folder + "/curl.err"});
    if (setUp.exitCode != 0) Fail("curl (state before) ended with " + std::to_string(setUp.exitCode));
  }
  const std::string config = bench::WriteCurlConfig(round, shop.BaseUrl(), folder + "/round");
  const bench::Cost cost = bench::RunMeasured({{"/usr/bin/curl", "-q", "-K", config}, {}, "/dev/null", folder + "/curl.err"});
  if (cost.exitCode != 0) Fail("curl ended with " + std::to_string(cost.exitCode) + ":\n" + ReadFile(folder + "/curl.err"));
  return cost;
}

std::string Kinds(const std::vector<LoggedRequest>& requests) {
  std::string text;
  for (const auto& [kind, count] : bench::CountByKind(requests)) {
    text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(count);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      std::cerr << "Aufruf: reupload_bench [--runs N]\n";
      return 2;
    }
  }
  testsupport::TempFolder temporary;
  const std::string folder = temporary.path();
  for (const char* sub : {"/before", "/round"}) std::filesystem::create_directories(folder + sub);
  const Json seed = Seed();

  std::map<std::string, std::vector<bench::Cost>> brixolt, curl;
  std::vector<Round> rounds;
  for (int run = 0; run < runs; ++run) {
    testshop::TestShop shop;
    shop.Seed(seed);
    shop.Start();
    std::vector<jobwriter::Article> job = Articles(shop.BaseUrl());
    rounds.clear();
    const auto measure = [&](const std::string& name) {
      Round round;
      round.name = name;
      round.logStart = shop.Log().size();
      round.brixolt = RunBrixolt(shop, folder, job);
      const auto log = shop.Log();
      round.requests.assign(log.begin() + static_cast<long>(round.logStart), log.end());
      const std::vector<LoggedRequest> before(log.begin(), log.begin() + static_cast<long>(round.logStart));
      round.curl = Replay(seed, before, round.requests, folder);
      brixolt[name].push_back(round.brixolt);
      curl[name].push_back(round.curl);
      rounds.push_back(std::move(round));
    };
    measure("1 first upload");
    measure("2 unchanged");
    for (int i = 0; i < kChanged; ++i) job[static_cast<std::size_t>(i * 37)].pPreis = "77,70";
    measure("3 ten prices changed in the job");
    EditInShop(shop, kChanged);
    measure("4 ten products edited in the shop");
  }
  std::printf("Re-upload of %d articles (%d with a picture), %d rounds, medians; load %s\n", kArticles, kPictured, runs,
              bench::Load().c_str());
  for (const Round& round : rounds) {
    const int requests = static_cast<int>(round.requests.size());
    std::printf("%s: %d requests (%s)\n", round.name.c_str(), requests, Kinds(round.requests).c_str());
    const bench::Summary b = bench::Summarise(brixolt[round.name]), c = bench::Summarise(curl[round.name]);
    bench::PrintSummary("  brixolt", b, requests);
    bench::PrintSummary("  curl", c, requests);
    std::printf("  brixolt/curl: wall %.2f, cpu %.2f\n", b.wallMs / c.wallMs, b.cpuMs / c.cpuMs);
  }
  return 0;
}
