// brixolt.exe under Wine against the test shop on 127.0.0.1: what Korvanel
// and the merchant see (outcome file, window, error box), and that WinHTTP
// puts the same requests on the wire as the Linux build's libcurl.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "job_writer.h"
#include "resources.h"
#include "support/jpeg.h"
#include "support/process.h"
#include "testshop/testshop.h"
#include "testshop/tls_cert.h"
#include "wine_session.h"
#include "wire.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using testsupport::ProgramResult;
using testsupport::ReadAll;
using testsupport::WriteAll;
using winetest::WinPath;

constexpr int kEurl = BRIXOLT_EURL, kLHinw = BRIXOLT_LHINW, kPic = BRIXOLT_PIC, kPbar = BRIXOLT_PBAR, kButton2 = BRIXOLT_BUTTON2;
constexpr char kForm[] = "TForm17";
constexpr char kCaption[] = "KORVANEL-REST Client";

const char* kOrders = R"({"orders":[
  {"id":17,"status":"processing","date_created":"2026-12-12T14:40:04","customer_note":"Bitte klingeln",
   "billing":{"first_name":"Max","last_name":"M\u00fcller","address_1":"Hauptstra\u00dfe 1","postcode":"50667",
              "city":"K\u00f6ln","email":"max@example.test","phone":"0221 123456"},
   "line_items":[{"sku":"1002","quantity":6,"total":"93.00"}],
   "total":"93.00","shipping_total":"0.00","payment_method_title":"Nachnahme"},
  {"id":18,"status":"completed","date_created":"2026-12-12T15:00:00"},
  {"id":19,"status":"on-hold","date_created":"2026-12-12T16:00:00","total":"12.50"}]})";

std::string Jpeg(unsigned char shade) { return testsupport::MakeJpeg({48, 64, shade, true}); }

// One job as Korvanel writes it. In `rest`, {DIR} stands for the job's
// folder as the program's platform writes paths.
struct Job {
  Job(std::string command, std::string text = "", bool articleJob = false, bool wordpress = false,
      std::string address = "")
      : what(std::move(command)), rest(std::move(text)), article(articleJob), wordpressUser(wordpress),
        host(std::move(address)) {}

  std::string what;
  std::string rest;
  bool article;         // artikel1.txt, passed as artikel|||.txt
  bool wordpressUser;   // the pages and media need the WordPress user
  std::string host;     // empty: the shop's own base address
};

struct Outcome {
  ProgramResult run;
  std::optional<std::string> file;
  std::vector<winetest::WireRequest> wire;
};

class BrixoltUnderWine : public ::testing::Test {
 protected:
  // A shop in its seeded state, on the same port and with the same clock
  // for every run, so both programs get the very same answers.
  std::unique_ptr<testshop::TestShop> OpenShop(const std::vector<testshop::FaultRule>& extraFaults = {}) {
    testshop::Options options;
    options.port = port_;
    options.clock = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1796998800)); };
    auto shop = std::make_unique<testshop::TestShop>(options);
    if (!seed_.is_null()) shop->Seed(seed_);
    for (const auto& rule : faults_) shop->InjectFault(rule);
    for (const auto& rule : extraFaults) shop->InjectFault(rule);
    shop->Start();
    port_ = shop->Port();
    return shop;
  }

  std::string JobText(const testshop::TestShop& shop, const Job& job, const std::string& folder, bool windows) const {
    const auto& o = shop.GetOptions();
    const std::string host = !job.host.empty() ? job.host : job.wordpressUser ? shop.WpBase() : shop.WcBase();
    const std::string user = job.wordpressUser ? o.wpUser : o.consumerKey;
    const std::string pw = job.wordpressUser ? o.applicationPassword : o.consumerSecret;
    const std::string dir = windows ? WinPath(folder) : folder;
    std::string rest = job.rest;
    for (auto at = rest.find("{DIR}"); at != std::string::npos; at = rest.find("{DIR}")) rest.replace(at, 5, dir);
    const std::string outcome = folder + "/ergebnis.txt";
    return std::string(jobwriter::kUtf8Bom) +
           jobwriter::KeyLinesText({host, user, pw, job.what, windows ? WinPath(outcome) : outcome}) + rest;
  }

  // Writes the job into the folder and gives the program's first argument.
  std::string WriteJob(const testshop::TestShop& shop, const Job& job, const std::string& folder, bool windows) {
    WriteAll(folder + (job.article ? "/artikel1.txt" : "/auftrag.txt"), JobText(shop, job, folder, windows));
    const std::string argument = folder + (job.article ? "/artikel|||.txt" : "/auftrag.txt");
    return "-fn:=" + (windows ? WinPath(argument) : argument);
  }

  Outcome RunLinux(const Job& job) {
    const auto shop = OpenShop();
    Outcome outcome;
    outcome.run = testsupport::Run({testsupport::BinaryPath("brixolt"), {WriteJob(*shop, job, linuxFolder.path(), false)}});
    outcome.file = ReadAll(linuxFolder.File("ergebnis.txt"));
    outcome.wire = winetest::OnTheWire(shop->Log());
    return outcome;
  }

  std::future<ProgramResult> StartWine(const testshop::TestShop& shop, const Job& job) {
    winetest::WineRun run{winetest::WindowsProgram("brixolt"), {WriteJob(shop, job, wineFolder.path(), true)}};
    return std::async(std::launch::async, [run] { return winetest::RunWine(run); });
  }

  Outcome RunWine(const Job& job) {
    const auto shop = OpenShop();
    Outcome outcome;
    outcome.run = StartWine(*shop, job).get();
    outcome.file = ReadAll(wineFolder.File("ergebnis.txt"));
    outcome.wire = winetest::OnTheWire(shop->Log());
    return outcome;
  }

  std::optional<std::string> WineOutcome() const { return ReadAll(wineFolder.File("ergebnis.txt")); }

  // Waits for a file the program writes or a request it sends; false when
  // the time is up. The limit only guards against a hang.
  static bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 1200; ++i) {
      if (condition()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static bool Logged(const testshop::TestShop& shop, const std::string& method, const std::string& targetStart) {
    for (const auto& request : shop.Log()) {
      if (request.method == method && request.target.starts_with(targetStart)) return true;
    }
    return false;
  }

  static void ExpectSameWire(const Outcome& linux, const Outcome& wine) {
    EXPECT_EQ(winetest::FirstDifference(linux.wire, wine.wire), "");
  }

  testshop::Json seed_;
  std::vector<testshop::FaultRule> faults_;
  int port_ = 0;
  testsupport::TempFolder linuxFolder;
  testsupport::TempFolder wineFolder;
};

TEST_F(BrixoltUnderWine, CommandsWithoutRequestsEndWithOk) {
  for (const std::string what : {"Unbekannt", "SetEinstellungen", ""}) {
    WriteAll(wineFolder.File("ergebnis.txt"), "ERROR abgebrochen\r\nund noch mehr\r\n");
    const Outcome wine = RunWine({what});
    EXPECT_EQ(wine.run.exitCode, 0) << what << wine.run.standardError;
    EXPECT_FALSE(wine.run.timedOut);
    EXPECT_EQ(wine.file, "OK\r\n") << what;
    EXPECT_TRUE(wine.wire.empty());
  }
}

// The journal goes where Windows keeps a user's local program data.
TEST_F(BrixoltUnderWine, EachRunLeavesAJournalInTheLocalAppDataFolder) {
  const Outcome wine = RunWine({"SetEinstellungen"});
  ASSERT_EQ(wine.run.exitCode, 0);
  std::vector<std::filesystem::path> journals;
  const std::filesystem::path users = std::filesystem::path(std::getenv("WINEPREFIX")) / "drive_c" / "users";
  for (const auto& user : std::filesystem::directory_iterator(users)) {
    const auto folder = user.path() / "AppData" / "Local" / "Brixolt" / "Protokolle";
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
      if (file.path().filename().string().ends_with("_SetEinstellungen.txt")) journals.push_back(file.path());
    }
  }
  ASSERT_FALSE(journals.empty());
  std::sort(journals.begin(), journals.end());
  const std::string journal = ReadAll(journals.back()).value_or("");
  EXPECT_THAT(journal, StartsWith("\xEF\xBB\xBF" "Brixolt 1.0.0\r\nBeginn:  "));
  EXPECT_THAT(journal, HasSubstr("  Befehl: SetEinstellungen\r\n"));
  EXPECT_THAT(journal, HasSubstr("/settings/advanced\r\n"));
  EXPECT_THAT(journal, HasSubstr("  Ergebnisdatei geschrieben: OK\r\n"));
  EXPECT_THAT(journal, testing::EndsWith("\r\nExitcode: 0\r\n"));
}

TEST_F(BrixoltUnderWine, PathsWithBlanksAndUmlautsReachTheJobAndItsOutcome) {
  // Korvanel quotes the whole argument; Windows hands it over in UTF-16.
  const std::string folder = wineFolder.File("Aufträge für Köln");
  std::filesystem::create_directory(folder);
  WriteAll(folder + "/Auftrag Nr 1.txt",
           std::string(jobwriter::kUtf8Bom) +
               jobwriter::KeyLinesText({"http://127.0.0.1:9/wp-json/wc/v3", "u", "p", "x",
                                        WinPath(folder + "/Ergebnis für Köln.txt")}));
  winetest::WineRun run{winetest::WindowsProgram("brixolt"), {"-fn:=" + WinPath(folder + "/Auftrag Nr 1.txt")}};
  const auto result = winetest::RunWine(run);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(ReadAll(folder + "/Ergebnis für Köln.txt"), "OK\r\n");
}

TEST_F(BrixoltUnderWine, GetBestellungenWritesTheSameOrderListAsLinux) {
  seed_ = testshop::Json::parse(kOrders);
  const Outcome linux = RunLinux({"GetBestellungen"});
  const Outcome wine = RunWine({"GetBestellungen"});
  ASSERT_EQ(linux.run.exitCode, 0) << linux.run.standardError;
  EXPECT_EQ(wine.run.exitCode, 0);
  ASSERT_TRUE(linux.file.has_value());
  EXPECT_THAT(*linux.file, StartsWith("\xEF\xBB\xBF***Woo-Version"));
  EXPECT_THAT(*linux.file, HasSubstr("Name Müller\r\n"));
  EXPECT_EQ(wine.file, linux.file);
  ASSERT_EQ(wine.wire.size(), 2u) << "the open orders, the cancelled ones";
  ExpectSameWire(linux, wine);
}

TEST_F(BrixoltUnderWine, ARedirectedReadIsFollowedWithTheSameRequest) {
  seed_ = testshop::Json::parse(kOrders);
  faults_.push_back({"GET", "/wp-json/wc/v3/orders",
                     testshop::Fault::Redirect("/wp-json/wc/v3/orders?status=on-hold%2Cpending%2Cprocessing%2Ccancelled"),
                     0, 1});
  const Outcome linux = RunLinux({"GetBestellungen"});
  const Outcome wine = RunWine({"GetBestellungen"});
  ASSERT_EQ(linux.wire.size(), 3u) << linux.run.standardError;
  EXPECT_EQ(wine.file, linux.file);
  ExpectSameWire(linux, wine);
}

// WinHTTP would send a redirected POST on as a GET without its body; the
// request frame sends it again itself, as on Linux.
TEST_F(BrixoltUnderWine, ARedirectedUploadGoesOnWithTheSamePicture) {
  const std::string picture = Jpeg(120);
  WriteAll(linuxFolder.File("4711.jpg"), picture);
  WriteAll(wineFolder.File("4711.jpg"), picture);
  for (const int status : {301, 302}) {
    SCOPED_TRACE(status);
    seed_ = testshop::Json::parse(R"({"media":[]})");
    faults_ = {{"POST", "/wp-json/wp/v2/media", testshop::Fault::Redirect("/wp-json/wp/v2/media/", status), 0, 1}};
    const Outcome linux = RunLinux({"PICSUpl", jobwriter::TextBlock("|{DIR}/4711.jpg>2019-05-03 14:22:11\r\n"), false, true});
    const Outcome wine = RunWine({"PICSUpl", jobwriter::TextBlock("|{DIR}\\4711.jpg>2019-05-03 14:22:11\r\n"), false, true});
    ASSERT_EQ(linux.file, "OK\r\n") << linux.run.standardError;
    EXPECT_EQ(wine.file, "OK\r\n");
    ASSERT_EQ(wine.wire.size(), 3u) << "the media list, the upload, the upload again";
    EXPECT_EQ(wine.wire[2].method, "POST");
    EXPECT_EQ(wine.wire[2].body, picture);
    ExpectSameWire(linux, wine);
  }
}

TEST_F(BrixoltUnderWine, CatalogueUploadSendsTheSameRequests) {
  seed_ = testshop::Json::parse(R"({"categories":[{"id":30,"name":"Alt","parent":0}],
                                    "products":[{"id":40,"name":"Alt","sku":"9999"}]})");
  std::vector<jobwriter::Article> articles;
  for (const auto& [anr, name, main, sub] : {std::array<std::string, 4>{"1001", "Riesling Spätlese", "Frankreich", "Weißwein"},
                                             std::array<std::string, 4>{"1002", "Grüner Veltliner", "Österreich", "Weißwein"},
                                             std::array<std::string, 4>{"1003", "Barolo", "Italien", "Rotwein"}}) {
    jobwriter::Article a;
    a.pANR = anr;
    a.pname = name;
    a.pbesch = "Ein Wein, \"trocken\".";
    a.pKbesch = "kurz";
    a.pgew = "0.75";
    a.pPreis = "12.50";
    a.HKPOS = "1";
    a.pHKat = main;
    a.pKat = sub;
    a.KPOS = "2";
    articles.push_back(a);
  }
  const Job job{"PRODAnl", jobwriter::ArticleBlocks(articles), true};
  const Outcome linux = RunLinux(job);
  const Outcome wine = RunWine(job);
  ASSERT_EQ(linux.file, "OK\r\n") << linux.run.standardError;
  EXPECT_EQ(wine.file, "OK\r\n");
  EXPECT_EQ(wine.run.exitCode, 0);
  EXPECT_GT(linux.wire.size(), 10u);
  ExpectSameWire(linux, wine);
}

TEST_F(BrixoltUnderWine, SetAgbSendsTheSamePage) {
  seed_ = testshop::Json::parse(R"({"pages":[{"id":2,"title":"Beispiel-Seite","content":"<p>Beispiel</p>"},
                                             {"id":22,"title":"Unsere AGB","content":"<p>alt</p>"}]})");
  const Job job{"SetAGB", jobwriter::TextBlock("\r\n<h2>\xC2\xA7 1 Geltung</h2>\r\n<p>Gr\xC3\xBC\xC3\x9F\x65 \"aus\" K\xC3\xB6ln \xE2\x82\xAC</p>\r\n"),
                false, true};
  const Outcome linux = RunLinux(job);
  const Outcome wine = RunWine(job);
  ASSERT_EQ(linux.file, "OK\r\n") << linux.run.standardError;
  EXPECT_EQ(wine.file, "OK\r\n");
  ASSERT_EQ(wine.wire.size(), 2u);
  ExpectSameWire(linux, wine);
}

TEST_F(BrixoltUnderWine, PictureUploadShowsThePictureAndSendsTheSameBytes) {
  seed_ = testshop::Json::parse(R"({"media":[{"id":30,"file":"2026/12/4711.jpg","modified":"2019-05-03T14:22:10",
                                              "width":16,"height":16}]})");
  const std::string picture = Jpeg(200);
  WriteAll(linuxFolder.File("4711.jpg"), picture);
  WriteAll(wineFolder.File("4711.jpg"), picture);
  const Job job{"PICSUpl", jobwriter::TextBlock("|{DIR}/4711.jpg>2019-05-03 14:22:11\r\n"), false, true};
  const Outcome linux = RunLinux(job);
  ASSERT_EQ(linux.file, "OK\r\n") << linux.run.standardError;

  // The upload is held back a moment, long enough to look at the window.
  const auto shop = OpenShop({{"POST", "/wp-json/wp/v2/media", testshop::Fault::Slow(std::chrono::seconds(3))}});
  Job wineJob = job;
  for (auto at = wineJob.rest.find("/4711"); at != std::string::npos; at = std::string::npos) wineJob.rest.replace(at, 1, "\\");
  auto running = StartWine(*shop, wineJob);
  if (WaitFor([&] { return Logged(*shop, "POST", "/wp-json/wp/v2/media"); })) {
    EXPECT_NE(winetest::Screenshot(kCaption, "brixolt-bild"), "");
    const auto view = winetest::LookAt(kForm);
    ASSERT_NE(view.ById(kPbar), nullptr);
    EXPECT_TRUE(view.ById(kPbar)->visible);
  }
  const ProgramResult run = running.get();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(WineOutcome(), "OK\r\n");
  Outcome wine;
  wine.wire = winetest::OnTheWire(shop->Log());
  ExpectSameWire(linux, wine);
  ASSERT_FALSE(wine.wire.empty());
  EXPECT_EQ(wine.wire.back().body, picture);
}

TEST_F(BrixoltUnderWine, AShopErrorLeavesTheWindowOpenUntilItIsClosed) {
  seed_ = testshop::Json::parse(kOrders);
  faults_.push_back({"PUT", "/wp-json/wc/v3/orders/17",
                     testshop::Fault::ErrorObject(403, R"({"code":"woocommerce_rest_cannot_edit","message":)"
                                                       R"("Keine Berechtigung.","data":{"status":403}})")});
  const Outcome linux = RunLinux({"SetBestellungen 17"});
  ASSERT_EQ(linux.file, "ERROR\r\n") << linux.run.standardError;

  const auto shop = OpenShop();
  auto running = StartWine(*shop, {"SetBestellungen 17"});
  ASSERT_TRUE(WaitFor([&] { return WineOutcome().has_value(); }));
  EXPECT_EQ(WineOutcome(), "ERROR\r\n");
  EXPECT_EQ(running.wait_for(std::chrono::seconds(3)), std::future_status::timeout) << "the window stays open";

  const auto view = winetest::LookAt(kForm);
  EXPECT_EQ(view.caption, kCaption);
  EXPECT_EQ(view.clientWidth, 613);
  EXPECT_EQ(view.clientHeight, 99);
  EXPECT_TRUE(view.taskbarButton);
  ASSERT_EQ(view.controls.size(), 7u);
  const auto* eurl = view.ById(kEurl);
  const auto* status = view.ById(kLHinw);
  const auto* pic = view.ById(kPic);
  const auto* pbar = view.ById(kPbar);
  const auto* button = view.ById(kButton2);
  ASSERT_TRUE(eurl && status && pic && pbar && button);
  EXPECT_EQ(eurl->width, 430);
  EXPECT_EQ(eurl->text, shop->WcBase());
  EXPECT_EQ(status->width, 452);
  EXPECT_EQ(status->height, 40);
  EXPECT_THAT(status->text, StartsWith("ERROR {\"code\":\"woocommerce_rest_cannot_edit\""));
  EXPECT_EQ(pic->width, 66);
  EXPECT_EQ(pic->height, 97);
  EXPECT_EQ(pic->left + pic->width, 613);
  EXPECT_EQ(pbar->width, 463);
  EXPECT_FALSE(pbar->visible);
  EXPECT_EQ(button->text, "abbrechen");
  std::vector<int> tabOrder;
  for (const auto& control : view.controls) {
    if (control.tabStop) tabOrder.push_back(control.id);
  }
  EXPECT_EQ(tabOrder, (std::vector<int>{kEurl, kButton2}));
  EXPECT_NE(winetest::Screenshot(kCaption, "brixolt-fehler"), "");

  EXPECT_EQ(winetest::Probe({"close", kForm}).exitCode, 0);
  const ProgramResult run = running.get();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.timedOut);
  Outcome wine;
  wine.wire = winetest::OnTheWire(shop->Log());
  ExpectSameWire(linux, wine);
}

TEST_F(BrixoltUnderWine, AbbrechenWhileTheShopIsReadEndsTheProgram) {
  jobwriter::Article article;
  article.pANR = "1001";
  article.pname = "Riesling";
  article.pPreis = "9.90";
  article.HKPOS = "1";
  article.pHKat = "Wein";
  article.pKat = "Weißwein";
  article.KPOS = "1";
  const std::string blocks = jobwriter::ArticleBlocks({article});
  const auto shop = OpenShop(
      {{"GET", "/wp-json/wc/v3/products/categories", testshop::Fault::Slow(std::chrono::seconds(5)), 0, 1}});
  auto running = StartWine(*shop, {"PRODAnl", blocks, true});
  ASSERT_TRUE(WaitFor([&] { return Logged(*shop, "GET", "/wp-json/wc/v3/products/categories"); }));
  EXPECT_NE(winetest::Screenshot(kCaption, "brixolt-laeuft"), "");
  // As the button's own click reaches the form: WM_COMMAND from Button2.
  EXPECT_EQ(winetest::Probe({"command", kForm, std::to_string(kButton2)}).exitCode, 0);
  const ProgramResult run = running.get();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(WineOutcome(), "ERROR abgebrochen\r\n");
  for (const auto& request : shop->Log()) EXPECT_EQ(request.method, "GET") << request.target;
}

TEST_F(BrixoltUnderWine, AFailedExchangeShowsAnErrorBoxAndKeepsTheWindow) {
  WriteAll(wineFolder.File("ergebnis.txt"), "frühere Liste");
  const auto shop = OpenShop({{"GET", "/wp-json/wc/v3/orders", testshop::Fault::CloseWithoutAnswer()}});
  auto running = StartWine(*shop, {"GetBestellungen"});
  const auto box = winetest::Probe({"errorbox", "60000"});
  ASSERT_EQ(box.exitCode, 0) << "no error box";
  EXPECT_THAT(box.standardOutput, StartsWith("Brixolt\nREST-Anforderung fehlgeschlagen: "));
  EXPECT_THAT(box.standardOutput, Not(HasSubstr("cs_")));
  EXPECT_EQ(winetest::LookAt(kForm).caption, kCaption) << "the window stays after the box";
  EXPECT_EQ(winetest::Probe({"close", kForm}).exitCode, 0);
  EXPECT_EQ(running.get().exitCode, 0);
  EXPECT_EQ(WineOutcome(), "frühere Liste");
}

TEST_F(BrixoltUnderWine, AnEndlessAnswerEndsAtTheBound) {
  WriteAll(wineFolder.File("ergebnis.txt"), "frühere Liste");
  const auto shop = OpenShop({{"GET", "/wp-json/wc/v3/orders", testshop::Fault::Endless(std::size_t{256} << 20)}});
  auto running = StartWine(*shop, {"GetBestellungen"});
  const auto box = winetest::Probe({"errorbox", "60000"});
  ASSERT_EQ(box.exitCode, 0) << "no error box";
  EXPECT_THAT(box.standardOutput, HasSubstr("REST-Anforderung fehlgeschlagen: Die Antwort ist größer als 64 MB"));
  EXPECT_EQ(winetest::Probe({"close", kForm}).exitCode, 0);
  EXPECT_EQ(running.get().exitCode, 0);
  EXPECT_EQ(shop->Log().size(), 1u) << "nothing more is sent";
  EXPECT_EQ(WineOutcome(), "frühere Liste");
}

TEST_F(BrixoltUnderWine, AnOutcomeFileHeldOpenByKorvanelGivesAClearMessage) {
  const std::string outcome = wineFolder.File("ergebnis.txt");
  WriteAll(outcome, "OK\r\n");
  auto holder = std::async(std::launch::async, [&] {
    return winetest::Probe({"hold", WinPath(outcome), "25000"});
  });
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(outcome + ".offen"); }));
  const auto shop = OpenShop();
  auto running = StartWine(*shop, {"Unbekannt"});
  const auto box = winetest::Probe({"errorbox", "60000"});
  ASSERT_EQ(box.exitCode, 0) << "no error box";
  EXPECT_THAT(box.standardOutput, HasSubstr("noch von einem anderen Programm (etwa KORVANEL) geöffnet"));
  EXPECT_EQ(winetest::Probe({"close", kForm}).exitCode, 0);
  EXPECT_EQ(running.get().exitCode, 0);
  WriteAll(outcome + ".frei", "");
  EXPECT_EQ(holder.get().exitCode, 0);
  EXPECT_EQ(ReadAll(outcome), "OK\r\n");
  // Nothing of the attempt is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(wineFolder.path()), {}), 2);
}

TEST_F(BrixoltUnderWine, AJobFileWithoutMarkIsReadInTheSystemsAnsiCodePage) {
  // Wine takes the ANSI code page from the locale: 1252 for C, 1251 for Russian.
  const std::vector<std::pair<std::string, std::string>> cases{{"C.UTF-8", "Ä"}, {"ru_RU.UTF-8", "Д"}};
  for (const auto& [locale, shown] : cases) {
    // No outcome file named: the job ends in the error box, the window stays.
    WriteAll(wineFolder.File("auftrag.txt"), jobwriter::KeyLinesText({"http://127.0.0.1:9/\xC4", "u", "p", "x", ""}));
    winetest::WineRun run{winetest::WindowsProgram("brixolt"), {"-fn:=" + WinPath(wineFolder.File("auftrag.txt"))}};
    run.environment = {{"LANG", locale}, {"LC_ALL", locale}};
    auto running = std::async(std::launch::async, [run] { return winetest::RunWine(run); });
    const auto box = winetest::Probe({"errorbox", "60000"});
    EXPECT_THAT(box.standardOutput, HasSubstr("Ergebnisdatei")) << locale;
    const auto view = winetest::LookAt(kForm);
    ASSERT_NE(view.ById(kEurl), nullptr) << locale;
    EXPECT_EQ(view.ById(kEurl)->text, "http://127.0.0.1:9/" + shown) << locale;
    EXPECT_EQ(winetest::Probe({"close", kForm}).exitCode, 0);
    EXPECT_EQ(running.get().exitCode, 0);
  }
}

TEST_F(BrixoltUnderWine, AShopWhoseCertificateTheSystemDoesNotTrustIsRefused) {
  testsupport::TempFolder certificates;
  const auto files = testshop::WriteSelfSignedCertificate(certificates.path());
  testshop::Options options;
  options.certificateFile = files.certificateFile;
  options.keyFile = files.keyFile;
  testshop::TestShop shop(options);
  shop.Start();
  auto running = StartWine(shop, {"GetBestellungen"});
  const auto box = winetest::Probe({"errorbox", "60000"});
  ASSERT_EQ(box.exitCode, 0) << "no error box";
  EXPECT_THAT(box.standardOutput, HasSubstr("REST-Anforderung fehlgeschlagen: Die sichere Verbindung ist fehlgeschlagen"));
  EXPECT_EQ(winetest::Probe({"close", kForm}).exitCode, 0);
  EXPECT_EQ(running.get().exitCode, 0);
  EXPECT_TRUE(shop.Log().empty()) << "no request may reach an untrusted shop";
  EXPECT_FALSE(WineOutcome().has_value());
}

TEST_F(BrixoltUnderWine, AShopThatHoldsItsAnswerBackTimesOut) {
  // Built with a 2 s exchange time-out; the shop would answer after 20 s.
  const auto shop = OpenShop({{"GET", "/wp-json/wc/v3/orders", testshop::Fault::Slow(std::chrono::seconds(20))}});
  winetest::WineRun run{winetest::WindowsHelper("brixolt_short_timeout"),
                        {WriteJob(*shop, {"GetBestellungen"}, wineFolder.path(), true)}};
  auto running = std::async(std::launch::async, [run] { return winetest::RunWine(run); });
  const auto box = winetest::Probe({"errorbox", "15000"});
  ASSERT_EQ(box.exitCode, 0) << "no error box before the shop answered";
  EXPECT_THAT(box.standardOutput, HasSubstr("REST-Anforderung fehlgeschlagen: Zeitüberschreitung"));
  EXPECT_EQ(winetest::Probe({"close", kForm}).exitCode, 0);
  EXPECT_EQ(running.get().exitCode, 0);
  EXPECT_FALSE(WineOutcome().has_value());
}

}  // namespace
