#include "real_shop_test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace realshop {
namespace {

// brixolt opens one connection per request, and PHP's built-in server logs
// each as "Accepted".
long AcceptedConnections() {
  if (Shop().requestLog.empty()) return -1;
  std::ifstream log(Shop().requestLog);
  long count = 0;
  for (std::string line; std::getline(log, line);) count += line.ends_with(" Accepted") ? 1 : 0;
  return count;
}

std::optional<ShopAccess>& Given() {
  static std::optional<ShopAccess> shop = ShopAccess::FromEnvironment();
  return shop;
}

}  // namespace

const ShopAccess& Shop() { return Given().value(); }
Rest Wc() { return Rest(Shop().WcBase(), Shop().consumerKey, Shop().consumerSecret); }
Rest Wp() { return Rest(Shop().WpBase(), Shop().wpUser, Shop().appPassword); }

std::string Describe(const JobRun& job) {
  // The last status lines tell how the run ended.
  const std::string& text = job.run.standardError;
  std::size_t from = text.size();
  for (int lines = 0; lines < 8 && from > 0; ++lines) {
    const std::size_t at = text.rfind('\n', from - 1);
    from = at == std::string::npos ? 0 : at;
  }
  return "exit " + std::to_string(job.run.exitCode) + (job.run.timedOut ? " (timed out)" : "") + ", outcome " +
         (job.outcome ? "\"" + job.outcome->substr(0, 200) + "\"" : "none") + ", last status lines:\n" +
         text.substr(from);
}

std::set<long long> Ids(const std::vector<Json>& items) {
  std::set<long long> ids;
  for (const auto& item : items) ids.insert(item.at("id").get<long long>());
  return ids;
}

void RealShopTest::SetUp() {
  products_ = Ids(Wc().All("/products", "status=any"));
  for (const long long id : Ids(Wc().All("/products", "status=trash"))) products_.insert(id);
  categories_ = Ids(Wc().All("/products/categories"));
  media_ = Ids(Wp().All("/media"));
}

void RealShopTest::TearDown() {
  for (const long long id : orders_) Wc().Delete("/orders/" + std::to_string(id) + "?force=true");
  // "any" leaves out the trash, where an upload may have put a product.
  for (const char* status : {"status=any", "status=trash"}) {
    for (const long long id : Ids(Wc().All("/products", status))) {
      if (!products_.contains(id)) Wc().Delete("/products/" + std::to_string(id) + "?force=true");
    }
  }
  // Sub-categories first: deleting a main category would lift them up.
  auto categories = Wc().All("/products/categories");
  std::stable_sort(categories.begin(), categories.end(),
                   [](const Json& a, const Json& b) { return a.value("parent", 0) > b.value("parent", 0); });
  for (const auto& category : categories) {
    const long long id = category.at("id").get<long long>();
    if (!categories_.contains(id)) Wc().Delete("/products/categories/" + std::to_string(id) + "?force=true");
  }
  for (const long long id : Ids(Wp().All("/media"))) {
    if (!media_.contains(id)) Wp().Delete("/media/" + std::to_string(id) + "?force=true");
  }
}

std::string RealShopTest::WriteJob(const std::string& name, const std::string& host, const std::string& user,
                                   const std::string& pw, const std::string& what, const std::string& rest) {
  // UTF-8 with a byte-order mark, one of the forms Korvanel writes.
  testsupport::WriteAll(folder.File(name), std::string(jobwriter::kUtf8Bom) +
                                               jobwriter::KeyLinesText({host, user, pw, what, outcomePath}) + rest);
  return folder.File(name);
}

JobRun RealShopTest::WcJob(const std::string& what, const std::optional<std::string>& block, const std::string& host) {
  const std::string rest = block ? jobwriter::TextBlock(*block) : "";
  return RunBrixolt(WriteJob("auftrag.txt", host.empty() ? Shop().WcBase() : host, Shop().consumerKey,
                             Shop().consumerSecret, what, rest));
}

JobRun RealShopTest::WpJob(const std::string& what, const std::string& block) {
  return RunBrixolt(WriteJob("auftrag.txt", Shop().WpBase(), Shop().wpUser, Shop().appPassword, what,
                             jobwriter::TextBlock(block)));
}

JobRun RealShopTest::ArticleJob(const std::vector<jobwriter::Article>& articles) {
  WriteJob("artikel1.txt", Shop().WcBase(), Shop().consumerKey, Shop().consumerSecret, "PRODAnl",
           jobwriter::ArticleBlocks(articles));
  return RunBrixolt(folder.File("artikel|||.txt"));
}

JobRun RealShopTest::RunBrixolt(const std::string& jobPath) {
  std::remove(outcomePath.c_str());
  // Another build (an older one, to compare) when REALSHOP_BRIXOLT names it.
  const char* other = std::getenv("REALSHOP_BRIXOLT");
  testsupport::ProgramRun program{other != nullptr && *other != '\0' ? other : testsupport::BinaryPath("brixolt"),
                                  {"-fn:=" + jobPath}};
  // A real shop takes its time: a big catalogue upload runs for minutes.
  program.timeout = std::chrono::minutes(20);
  JobRun job;
  const long connections = AcceptedConnections();
  const auto start = std::chrono::steady_clock::now();
  job.run = testsupport::Run(program);
  job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (connections >= 0) job.requests = AcceptedConnections() - connections;
  job.outcome = testsupport::ReadAll(outcomePath);
  return job;
}

}  // namespace realshop
