// Figures of brixolt against a real shop (tests/realshop/README.md tells how
// to name one; use a shop made for testing: the catalogue uploads here
// delete every product and category they do not name). Each part prints
// wall times, outcomes and what the shop holds afterwards; the requests of
// a run are counted in the web server's log (REALSHOP_REQUEST_LOG).
//
//   realshop_bench [product-pictures|camera|batch|cleaned-names|server-error|reupload] ...   (default: all)
//
// REALSHOP_BRIXOLT names another build of brixolt to measure (an older one,
// to compare); REALSHOP_SNAPSHOT_DIR, when set, receives what the shop's
// products hold after each run of "reupload", to compare two builds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>


#include "shop_rest.h"
#include "job_writer.h"
#include "reupload_article.h"
#include "support/jpeg.h"
#include "support/process.h"

namespace {

using realshop::Answer;
using realshop::Json;
using realshop::Rest;
using realshop::ShopAccess;
using jobwriter::Article;

const ShopAccess* shop = nullptr;
Rest Wc() { return Rest(shop->WcBase(), shop->consumerKey, shop->consumerSecret); }
Rest Wp() { return Rest(shop->WpBase(), shop->wpUser, shop->appPassword); }

std::set<long long> Ids(const std::vector<Json>& items) {
  std::set<long long> ids;
  for (const auto& item : items) ids.insert(item.at("id").get<long long>());
  return ids;
}

// What the web server's log holds so far. PHP's built-in server writes an
// "Accepted" line for every connection (brixolt opens one per request), but
// a request line only for what is no WordPress route: a file it serves
// (the shop fetching a picture from itself) and wp-cron.
struct LogCount {
  long connections = -1;
  long fileRequests = -1;
};

LogCount ReadLog() {
  LogCount count;
  if (shop->requestLog.empty()) return count;
  std::ifstream log(shop->requestLog);
  count = {0, 0};
  for (std::string line; std::getline(log, line);) {
    if (line.ends_with(" Accepted")) ++count.connections;
    if (line.find("]: ") != std::string::npos) ++count.fileRequests;
  }
  return count;
}

// The requests of the newest journal in the folder, by method and kind of
// path ("PUT /products/{id}"), as "kind count, ...".
std::string RequestKinds(const testsupport::TempFolder& folder) {
  std::string newest;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.File("brixolt"), error)) {
    newest = std::max(newest, entry.path().string());
  }
  std::map<std::string, int> kinds;
  std::ifstream journal(newest);
  for (std::string line; std::getline(journal, line);) {
    // "09:15:02.123  GET /wp-json/wc/v3/products?per_page=100  200 OK, ..."
    const std::size_t at = line.find("  ");
    if (at == std::string::npos) continue;
    const std::string exchange = line.substr(at + 2, line.find("  ", at + 2) - at - 2);
    const std::size_t blank = exchange.find(' ');
    if (blank == std::string::npos || exchange.find("/wp-json/") != blank + 1) continue;
    std::string path = exchange.substr(blank + 1);
    path = path.substr(0, path.find('?'));
    for (const char* base : {"/wp-json/wc/v3", "/wp-json/wp/v2"}) {
      if (path.starts_with(base)) path.erase(0, std::string(base).size());
    }
    std::string kind = exchange.substr(0, blank) + " ";
    std::size_t start = 0;
    while (start < path.size()) {
      const std::size_t slash = path.find('/', start + 1);
      const std::string segment = path.substr(start + 1, slash == std::string::npos ? std::string::npos : slash - start - 1);
      const bool number = !segment.empty() && segment.find_first_not_of("0123456789") == std::string::npos;
      if (!segment.empty()) kind += "/" + (number ? std::string("{id}") : segment);
      if (slash == std::string::npos) break;
      start = slash;
    }
    if (kind.ends_with("/")) kind.pop_back();
    ++kinds[kind];
  }
  std::string text;
  int total = 0;
  for (const auto& [kind, count] : kinds) {
    text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(count);
    total += count;
  }
  return std::to_string(total) + " (" + text + ")";
}

struct Run {
  std::string kinds;  // the requests, from brixolt's journal
  double seconds = 0;
  int exitCode = -1;
  std::string outcome;  // "(none)" when no outcome file was written
  std::string lastLine;
  LogCount requests;  // during the run
};

Run Brixolt(const testsupport::TempFolder& folder, const std::string& jobName, const std::string& host,
            const std::string& user, const std::string& pw, const std::string& what, const std::string& rest) {
  const std::string outcome = folder.File("ergebnis.txt");
  std::remove(outcome.c_str());
  const std::string fileName = jobName == "artikel|||.txt" ? "artikel1.txt" : jobName;
  testsupport::WriteAll(folder.File(fileName), std::string(jobwriter::kUtf8Bom) +
                                                   jobwriter::KeyLinesText({host, user, pw, what, outcome}) + rest);
  const char* other = std::getenv("REALSHOP_BRIXOLT");
  testsupport::ProgramRun program{other != nullptr && *other != '\0' ? other : testsupport::BinaryPath("brixolt"),
                                  {"-fn:=" + folder.File(jobName)}};
  program.timeout = std::chrono::minutes(40);
  // The journal tells the requests by kind.
  program.environment = {{testsupport::kStateVariable, folder.path()}};
  const LogCount before = ReadLog();
  const auto start = std::chrono::steady_clock::now();
  const auto result = testsupport::Run(program);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.exitCode = result.exitCode;
  const auto written = testsupport::ReadAll(outcome);
  run.outcome = written ? written->substr(0, written->find('\r')) : "(none)";
  std::string err = result.standardError;
  while (!err.empty() && err.back() == '\n') err.pop_back();
  run.lastLine = err.substr(err.rfind('\n') == std::string::npos ? 0 : err.rfind('\n') + 1);
  run.kinds = RequestKinds(folder);
  if (before.connections >= 0) {
    const LogCount after = ReadLog();
    run.requests = {after.connections - before.connections, after.fileRequests - before.fileRequests};
  }
  return run;
}

Run Catalogue(const testsupport::TempFolder& folder, const std::vector<Article>& articles) {
  return Brixolt(folder, "artikel|||.txt", shop->WcBase(), shop->consumerKey, shop->consumerSecret, "PRODAnl",
                 jobwriter::ArticleBlocks(articles));
}

Run Pictures(const testsupport::TempFolder& folder, const std::string& what, const std::string& list) {
  return Brixolt(folder, "auftrag.txt", shop->WpBase(), shop->wpUser, shop->appPassword, what,
                 jobwriter::TextBlock(list));
}

void Print(const char* label, const Run& run) {
  std::printf("  %-10s %7.1f s  exit %d  outcome %-6s  requests %ld (of them files/cron %ld)  last status: %s\n",
              label, run.seconds, run.exitCode, run.outcome.c_str(), run.requests.connections,
              run.requests.fileRequests, run.lastLine.c_str());
  std::printf("             brixolt's requests: %s\n", run.kinds.c_str());
}

// Puts the shop's catalogue and media library back to what it held before.
struct Snapshot {
  std::set<long long> products = Ids(Wc().All("/products", "status=any"));
  std::set<long long> categories = Ids(Wc().All("/products/categories"));
  std::set<long long> media = Ids(Wp().All("/media"));

  std::size_t NewMedia() const {
    std::size_t count = 0;
    for (const long long id : Ids(Wp().All("/media"))) count += media.contains(id) ? 0 : 1;
    return count;
  }
  void CleanUp() const {
    for (const long long id : Ids(Wc().All("/products", "status=any"))) {
      if (!products.contains(id)) Wc().Delete("/products/" + std::to_string(id) + "?force=true");
    }
    auto all = Wc().All("/products/categories");
    std::stable_sort(all.begin(), all.end(),
                     [](const Json& a, const Json& b) { return a.value("parent", 0) > b.value("parent", 0); });
    for (const auto& category : all) {
      const long long id = category.at("id").get<long long>();
      if (!categories.contains(id)) Wc().Delete("/products/categories/" + std::to_string(id) + "?force=true");
    }
    for (const long long id : Ids(Wp().All("/media"))) {
      if (!media.contains(id)) Wp().Delete("/media/" + std::to_string(id) + "?force=true");
    }
  }
};

Article Wine(const std::string& anr, const std::string& main, const std::string& sub) {
  Article a;
  a.pANR = anr;
  a.pname = "Wein " + anr;
  a.pPreis = "12.50";
  a.pHKat = main;
  a.pKat = sub;
  a.HKPOS = "1";
  a.KPOS = "2";
  return a;
}

std::string Numbered(const char* prefix, int n) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%03d", prefix, n);
  return text;
}

// 20 articles whose product pictures are 2 MB media items of the shop,
// uploaded three times.
void ProductPictures() {
  std::printf("product-pictures: 20 articles with 2 MB pictures (shop addresses), catalogue upload 3 times\n");
  const Snapshot before;
  testsupport::TempFolder folder;
  std::vector<Article> articles;
  for (int i = 1; i <= 20; ++i) {
    const std::string name = Numbered("rsbench-", i) + ".jpg";
    const std::string bytes = testsupport::MakeJpeg({1500, 1500, static_cast<unsigned char>(i * 11), true});
    const Answer media = Wp().Upload("/media", name, bytes, "image/jpeg");
    if (media.status != 201) {
      std::printf("  upload of %s refused: %ld %s\n", name.c_str(), media.status, media.body.substr(0, 200).c_str());
      before.CleanUp();
      return;
    }
    testsupport::WriteAll(folder.File(name), bytes);
    Article a = Wine(Numbered("RSB-", i), "Frankreich", "Rotwein");
    a.pic = media.json().at("source_url").get<std::string>();
    a.picPath = folder.File(name) + ">2019-05-03 14:22:10";
    articles.push_back(a);
  }
  std::printf("  (picture size %zu bytes; media items in the shop before the runs: %zu, 20 of them ours)\n",
              testsupport::ReadAll(folder.File("rsbench-001.jpg")).value_or("").size(),
              Wp().All("/media").size());
  for (int run = 1; run <= 3; ++run) {
    const Run result = Catalogue(folder, articles);
    Print(("run " + std::to_string(run)).c_str(), result);
    std::printf("             media items now: %zu (new since the start: %zu)\n", Wp().All("/media").size(),
                before.NewMedia());
  }
  before.CleanUp();
}

// 20 camera pictures, PICSUpl twice, then PICSDelALL.
void Camera() {
  std::printf("camera: 20 pictures 4000 x 3000 (IMG_1001.JPG ...), PICSUpl twice, then PICSDelALL\n");
  const Snapshot before;
  testsupport::TempFolder folder;
  std::string list;
  std::size_t bytes = 0;
  for (int i = 1; i <= 20; ++i) {
    const std::string path = folder.File("IMG_" + std::to_string(1000 + i) + ".JPG");
    const std::string picture = testsupport::MakeJpeg({.width = 4000, .height = 3000, .shade = static_cast<unsigned char>(i), .photo = true});
    bytes += picture.size();
    testsupport::WriteAll(path, picture);
    list += "|" + path + ">2019-05-03 14:22:10\r\n";
  }
  std::printf("  (%zu bytes in all, %zu per picture on average)\n", bytes, bytes / 20);
  for (int run = 1; run <= 2; ++run) {
    const Run result = Pictures(folder, "PICSUpl", list);
    Print(("PICSUpl " + std::to_string(run)).c_str(), result);
    std::printf("             new media items: %zu\n", before.NewMedia());
  }
  const Run removal = Pictures(folder, "PICSDelALL", list);
  Print("PICSDelALL", removal);
  std::printf("             new media items left: %zu\n", before.NewMedia());
  before.CleanUp();
}

// 150 products made by the batch endpoint, named by the job, uploaded twice.
void Batch() {
  std::printf("batch: 150 products made by POST /products/batch (100 + 50: the shop takes 100 at most), "
              "catalogue upload twice\n");
  const Snapshot before;
  testsupport::TempFolder folder;
  std::vector<Article> articles;
  Json create = Json::array();
  for (int i = 1; i <= 150; ++i) {
    Article a = Wine(Numbered("RSB-", i), "Batchland", "Batchwein");
    a.pPreis = "7.50";
    articles.push_back(a);
    create.push_back({{"name", "Import " + a.pANR}, {"sku", a.pANR}, {"regular_price", "5.00"}});
  }
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t from = 0; from < create.size(); from += 100) {
    const Json part(create.begin() + static_cast<long>(from),
                    create.begin() + static_cast<long>(std::min(from + 100, create.size())));
    const Answer made = Wc().Post("/products/batch", {{"create", part}});
    if (!made.ok()) std::printf("  batch refused: %ld %s\n", made.status, made.body.substr(0, 200).c_str());
  }
  std::printf("  batch made in %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  const std::set<long long> made = Ids(Wc().All("/products", "status=any"));
  for (int run = 1; run <= 2; ++run) {
    const Run result = Catalogue(folder, articles);
    Print(("run " + std::to_string(run)).c_str(), result);
    int orphans = 0, missed = 0, products = 0;
    std::map<std::string, Json> bySku;
    for (const auto& p : Wc().All("/products", "status=any")) {
      ++products;
      bySku.emplace(p.value("sku", ""), p);
      if (!made.contains(p.at("id").get<long long>())) ++orphans;
    }
    for (const Article& a : articles) {
      const auto found = bySku.find(a.pANR);
      if (found == bySku.end() || found->second.at("name") != a.pname || found->second.at("regular_price") != a.pPreis)
        ++missed;
    }
    std::printf("             products %d, orphans %d, missed %d\n", products, orphans, missed);
  }
  before.CleanUp();
}

// Sub-categories the shop trims and folds, uploaded twice.
void CleanedNames() {
  std::printf("cleaned-names: sub-categories \"Barolo \" and \"Rosé  Wein\", catalogue upload twice\n");
  const Snapshot before;
  testsupport::TempFolder folder;
  const std::vector<Article> articles = {Wine("RSC-1", "Italien", "Barolo "), Wine("RSC-2", "Frankreich", "Rosé  Wein"),
                                         Wine("RSC-3", "Frankreich", "Rotwein")};
  for (int run = 1; run <= 2; ++run) {
    const Run result = Catalogue(folder, articles);
    Print(("run " + std::to_string(run)).c_str(), result);
    std::map<long long, std::string> names;
    for (const auto& c : Wc().All("/products/categories")) names[c.at("id")] = c.at("name");
    for (const auto& p : Wc().All("/products", "status=any")) {
      std::string in;
      for (const auto& c : p.at("categories")) in += (in.empty() ? "" : ", ") + names[c.at("id").get<long long>()];
      std::printf("             product \"%s\" sku \"%s\" in: %s\n", p.value("name", "").c_str(),
                  p.value("sku", "").c_str(), in.c_str());
    }
  }
  before.CleanUp();
}

// A sub-category whose cleaned slug another category holds: the shop's 500.
void ServerError() {
  std::printf("server-error: sub-category \"Rotwein \" under \" Italien \" while \"Rotwein\" is under \"Frankreich\"\n");
  const Snapshot before;
  testsupport::TempFolder folder;
  const Run result = Catalogue(folder, {Wine("RSE-1", "Frankreich", "Rotwein"), Wine("RSE-2", " Italien ", "Rotwein ")});
  Print("run", result);
  before.CleanUp();
}

// 500 articles as Korvanel writes them (decimal commas, HTML, offers), 20
// with a picture the shop holds: first upload, the same again, 10 prices
// changed in the job, 10 products edited in the shop.
void Reupload() {
  std::printf("reupload: 500 articles (20 with a picture): first upload, unchanged, 10 prices changed in the job, "
              "10 products edited in the shop\n");
  const Snapshot before;
  testsupport::TempFolder folder;
  std::vector<std::string> pictures;
  for (int i = 1; i <= 20; ++i) {
    const Answer media = Wp().Upload("/media", Numbered("rsre-", i) + ".jpg", testsupport::MakeJpeg({64, 48, 90}),
                                     "image/jpeg");
    if (media.status != 201) {
      std::printf("  upload refused: %ld %s\n", media.status, media.body.substr(0, 200).c_str());
      before.CleanUp();
      return;
    }
    pictures.push_back(media.json().at("source_url").get<std::string>());
  }
  std::vector<Article> articles;
  for (int i = 1; i <= 500; ++i) {
    Article a = bench::ReuploadArticle(i, Numbered("RSR-", i), Numbered("RSR-Land ", i % 10 + 1),
                                       Numbered("RSR-Rebsorte ", i % 40 + 1));
    if (i <= 20) {
      a.pic = pictures[static_cast<std::size_t>(i - 1)];
      a.picPath = folder.File(Numbered("rsre-", i) + ".jpg") + ">2019-05-03 14:22:10";
    }
    articles.push_back(a);
  }
  const char* snapshots = std::getenv("REALSHOP_SNAPSHOT_DIR");
  const auto snapshot = [snapshots](int run) {
    if (snapshots == nullptr || *snapshots == '\0') return;
    Json bySku = Json::object();
    for (const auto& p : Wc().All("/products", "status=any&context=edit")) {
      Json kept = Json::object();
      for (const char* member : {"name", "slug", "status", "featured", "description", "short_description", "regular_price",
                                 "sale_price", "date_on_sale_from", "date_on_sale_to", "weight", "dimensions",
                                 "menu_order", "stock_status"}) {
        kept[member] = p.at(member);
      }
      for (const auto& c : p.at("categories")) kept["categories"].push_back(c.at("name"));
      kept["images"] = p.at("images").size();
      bySku[p.value("sku", "")] = kept;
    }
    std::ofstream(std::string(snapshots) + "/run" + std::to_string(run) + ".json") << bySku.dump(1);
  };
  const char* labels[] = {"first", "unchanged", "10 prices", "10 edited"};
  for (int run = 1; run <= 4; ++run) {
    if (run == 3) {
      for (int i = 0; i < 10; ++i) articles[static_cast<std::size_t>(i * 37)].pPreis = "77,70";
    }
    if (run == 4) {
      int edited = 0;
      for (const auto& p : Wc().All("/products", "status=any")) {
        if (edited == 10) break;
        const Json change = edited % 3 == 0   ? Json{{"regular_price", "99.00"}}
                            : edited % 3 == 1 ? Json{{"name", "Anders"}}
                                              : Json{{"description", "Anders."}};
        Wc().Put("/products/" + std::to_string(p.at("id").get<long long>()), change);
        ++edited;
      }
    }
    const Run result = Catalogue(folder, articles);
    Print(labels[run - 1], result);
    snapshot(run);
  }
  before.CleanUp();
}

}  // namespace

int main(int argc, char** argv) {
  std::string missing;
  const auto given = ShopAccess::FromEnvironment(&missing);
  if (!given) {
    std::printf("realshop_bench: no real shop given (missing: %s); see tests/realshop/README.md\n", missing.c_str());
    return 0;
  }
  shop = &*given;
  const std::map<std::string, void (*)()> parts = {{"product-pictures", ProductPictures},
                                                   {"camera", Camera},
                                                   {"batch", Batch},
                                                   {"cleaned-names", CleanedNames},
                                                   {"server-error", ServerError},
                                                   {"reupload", Reupload}};
  std::vector<std::string> wanted(argv + 1, argv + argc);
  if (wanted.empty()) wanted = {"product-pictures", "camera", "batch", "cleaned-names", "server-error"};
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) == 3) std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  for (const auto& part : wanted) {
    const auto found = parts.find(part);
    if (found == parts.end()) {
      std::fprintf(stderr, "unknown part: %s\n", part.c_str());
      return 2;
    }
    found->second();
  }
  return 0;
}
