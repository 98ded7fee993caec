// The fault matrix: each way a shop or download server can fail, against
// each command that talks to one, through the real programs. One table says
// how every cell must end: the file the job leaves (the earlier outcome or
// order list untouched, or the new one), the exit code, the cause on
// standard error, whether the shop took the change, no signal, and no
// secret of the job in anything the program wrote or printed, its journal
// included.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "job_writer.h"
#include "support/process.h"
#include "testshop/testshop.h"

namespace {

using testing::AllOf;
using testing::EndsWith;
using testing::Eq;
using testing::HasSubstr;
using testing::Matcher;
using testing::Not;
using testing::StartsWith;
using testshop::Json;

// ------------------------------------------------------------------ faults

enum class FaultKind { Refused, Closed, Cut, Html500, NotJson, ErrorObject, Redirect, Huge, Endless, Slow };

constexpr std::array<FaultKind, 10> kFaults = {FaultKind::Refused,  FaultKind::Closed,      FaultKind::Cut,
                                               FaultKind::Html500,  FaultKind::NotJson,     FaultKind::ErrorObject,
                                               FaultKind::Redirect, FaultKind::Huge,        FaultKind::Endless,
                                               FaultKind::Slow};

const char* FaultName(FaultKind fault) {
  switch (fault) {
    case FaultKind::Refused: return "connection refused (closed port, strikes the first request)";
    case FaultKind::Closed: return "closed before any answer";
    case FaultKind::Cut: return "closed in the middle of the answer";
    case FaultKind::Html500: return "HTTP 500 with an HTML page";
    case FaultKind::NotJson: return "an answer that is not JSON";
    case FaultKind::ErrorObject: return "an error object (wrong credentials)";
    case FaultKind::Redirect: return "a 302 redirect to another path";
    case FaultKind::Huge: return "a 50 MB answer";
    case FaultKind::Endless: return "an endless answer";
    case FaultKind::Slow: return "the answer held back past the time-out";
  }
  return "?";
}

constexpr std::size_t kHugeBytes = 50u * 1024u * 1024u;
// Twice the programs' bound: where nothing bounds the answer, the shop
// gives up here and the program sees a cut answer instead of running on.
constexpr std::size_t kEndlessGivesUpAfter = 128u * 1024u * 1024u;
// Far beyond the 2 s of the short time-out programs, far below the
// product's 30 s: a program that kept the long time-out would get the
// answer and end otherwise than the table says.
constexpr std::chrono::seconds kHoldBack{10};

// The shop's own answers to wrong credentials.
const char* const kWrongSecret = R"({"code":"woocommerce_rest_authentication_error",)"
                                 R"("message":"Consumer Secret ist ung\u00fcltig.","data":{"status":401}})";
const char* const kWrongPassword = R"({"code":"incorrect_password",)"
                                   R"("message":"The provided password is an invalid application password.",)"
                                   R"("data":{"status":401}})";

// ---------------------------------------------------------------- the jobs

enum class Job { GetOrders, CompleteOrder, Catalogue, Terms, Footer, Upload, DeleteAll, Installer };

// Secrets that no text of the program may show.
constexpr const char* kConsumerSecret = "cs_GEHEIM7fa17c0n5umer5ecret0matrix0000000";
constexpr const char* kWpUser = "shopadmin";
constexpr const char* kApplicationPassword = "GEHE IMpa ssw0 rtMa trix 0815";

constexpr const char* kEarlierOutcome = "Ergebnis eines fr\xC3\xBChreren Auftrags\r\n";
constexpr const char* kEarlierInstaller = "#!/bin/sh\nexit 0\n# aus einem fr\xC3\xBChreren Lauf\n";
constexpr const char* kOrderListHead = "\xEF\xBB\xBF***Woo-Version ab 3.0.1**2019*Bestellliste WP-Shop REST\r\n";
constexpr const char* kNoFile = "(keine Datei)";
constexpr const char* kPage = "<p>Neue AGB</p>";
constexpr const char* kFooter = "Danke f\xC3\xBCr Ihren Einkauf";

// The shop before each cell: an order, the categories and the product of
// the article job (which changes the price), the terms page, the footer and
// two copies of a picture.
const char* const kSeed = R"json({
  "orders":[{"id":501,"status":"processing","date_created":"2026-12-12T14:40:04",
             "billing":{"first_name":"Erika","last_name":"Muster"},
             "line_items":[{"sku":"4711","quantity":2,"total":"25.00"}],"total":"25.00"}],
  "categories":[{"id":15,"name":"Unkategorisiert","slug":"unkategorisiert","parent":0},
                {"id":16,"name":"Frankreich","slug":"Frankreich","parent":0,"menu_order":1},
                {"id":17,"name":"Rotwein","slug":"Rotwein","parent":16,"menu_order":2}],
  "products":[{"id":120,"name":"Wein 4711","sku":"4711","regular_price":"9.90","categories":[{"id":17}]}],
  "pages":[{"id":2,"title":"Beispiel-Seite","content":"<p>Beispiel</p>"},
           {"id":22,"title":"AGB","content":"<p>alt</p>"}],
  "email_footer":"Danke",
  "media":[{"id":30,"file":"2026/12/4711.jpg","modified":"2019-05-03T14:22:10","width":16,"height":16},
           {"id":31,"file":"2026/12/4711-1.jpg","modified":"2019-05-03T14:22:10","width":16,"height":16}]
})json";

// The smallest picture the picture box shows: a 2 x 2 BMP.
std::string Bitmap() {
  std::string bytes = "BM";
  auto u32 = [&bytes](unsigned value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  };
  auto u16 = [&bytes](unsigned value) {
    bytes.push_back(static_cast<char>(value & 0xFF));
    bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
  };
  for (unsigned value : {70u, 0u, 54u}) u32(value);  // file size, reserved, pixel offset
  for (unsigned value : {40u, 2u, 2u}) u32(value);   // header size, width, height
  u16(1);                                             // planes
  u16(24);                                            // bits per pixel
  for (unsigned value : {0u, 16u, 2835u, 2835u, 0u, 0u}) u32(value);  // no compression, pixel bytes, ...
  bytes += std::string("\x10\x20\x30\x40\x50\x60\0\0\x70\x80\x90\xA0\xB0\xC0\0\0", 16);
  return bytes;
}

// ---------------------------------------------------------------- the ends

// What a cell leaves behind. The file is the outcome file or order list
// (Brixolt) or the saved installer (Pavento), summarised when large.
struct End {
  int exitCode;
  Matcher<const std::string&> file;
  std::string cause;           // on standard error
  std::optional<bool> done;    // the shop (or the installer) took the change; unset: not asserted
};

// An error ended the job before the final block: nothing written, the
// earlier file as it was, the window open.
End Kept(std::string cause, std::optional<bool> done = false) {
  return {1, Eq(kEarlierOutcome), std::move(cause), done};
}
End Outcome(const char* line, int exitCode, std::string cause, std::optional<bool> done) {
  return {exitCode, Eq(std::string(line) + "\r\n"), std::move(cause), done};
}
End OrderList(const std::string& order) {
  return {0,
          AllOf(StartsWith(kOrderListHead), HasSubstr("\r\nBestellung " + order + "\r\n"), EndsWith("\r\nENDE \r\n")),
          "", std::nullopt};
}
// Pavento deletes an earlier installer before it downloads.
End NotSaved(std::string cause) { return {1, Eq(kNoFile), std::move(cause), false}; }
End Saved(Matcher<const std::string&> file, bool started) {
  return {0, std::move(file), "Update gespeichert", started};
}

// Causes as the programs name them.
// A refused, an unanswered and a cut connection read alike: the transports
// name the kind of failure, not the library's wording.
const std::string kConnection = "Keine Verbindung möglich, oder sie wurde unterbrochen.";
const std::string kRefused = "REST-Anforderung fehlgeschlagen: " + kConnection;
const std::string kNoAnswer = kRefused;
const std::string kCut = kRefused;
const std::string kStatus500 = "Der Shop antwortet mit HTTP-Status 500 (Internal Server Error).";
const std::string kNotJson = "Die Antwort des Shops ist kein JSON: <br />";
const std::string kTimeout =
    "REST-Anforderung fehlgeschlagen: Zeitüberschreitung: innerhalb von 2 Sekunden kam keine Antwort.";
const std::string kListRefused = "ERROR {\"code\":\"woocommerce_rest_authentication_error\"";
const std::string kWpRefused = "ERROR {\"code\":\"incorrect_password\"";
const std::string kNoList = "Der Shop hat keine JSON-Liste geliefert, sondern: {\"code\":\"";
const std::string kNoObject = "Der Shop hat kein JSON-Objekt geliefert, sondern: [{\"id\":1,\"name\":\"xxxx";
const std::string kPictureFailed = "Fehler bei : attachment; filename=4711.bmp\n";
const std::string kDownload = "Fehler: Der Download ist fehlgeschlagen: ";
const std::string kTooLarge = "REST-Anforderung fehlgeschlagen: Die Antwort ist größer als 64 MB";

// ---------------------------------------------------------------- the table

struct Row {
  const char* name;
  Job job;
  // The request the faults strike (all but Refused, which strikes the
  // first request of the job), and where its redirect points: the same
  // resource under another path.
  const char* method;
  const char* path;
  const char* redirectTo;
  std::array<End, 10> ends;  // in the order of kFaults
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Columns, as in kFaults: refused, closed, cut, 500, not JSON, error object,
// redirect, 50 MB, endless, held back. An endless answer ends every Brixolt
// command at the bound, before anything more is sent.
std::vector<Row> Rows() {
  return {
      {"GetBestellungen", Job::GetOrders, "GET", "/wp-json/wc/v3/orders",
       "/wp-json/wc/v3/orders/?status=on-hold,pending,processing,cancelled",
       {Kept(kRefused), Kept(kNoAnswer), Kept(kCut), Kept(kStatus500), Kept(kNotJson),
        Kept(kNoList + "woocommerce_rest_authentication_error"),
        OrderList("501"),
        // One "order" with an id and nothing else the list reads.
        OrderList("1"),
        Kept(kTooLarge),
        Kept(kTimeout)}},

      {"SetBestellungen", Job::CompleteOrder, "PUT", "/wp-json/wc/v3/orders/501", "/wp-json/wc/v3/orders/501/",
       {Kept(kRefused), Kept(kNoAnswer),
        // The shop completed the order; only its answer was lost.
        Kept(kCut, true), Kept(kStatus500), Kept(kNotJson),
        // The refusal stays on the status line: "ERROR", not "OK".
        Outcome("ERROR", 1, kListRefused, false),
        Outcome("OK", 0, "", true),
        // The answer is not examined beyond the response check, which
        // accepts a list that opens with an id.
        Outcome("OK", 0, "", false),
        Kept(kTooLarge),
        Kept(kTimeout, std::nullopt)}},

      {"PRODAnl at the category read", Job::Catalogue, "GET", "/wp-json/wc/v3/products/categories",
       "/wp-json/wc/v3/products/categories/?per_page=100",
       {Kept(kRefused), Kept(kNoAnswer), Kept(kCut), Kept(kStatus500), Kept(kNotJson),
        // Categories unreadable: the upload stops before the final block.
        Kept(kListRefused),
        Outcome("OK", 0, "", true),
        // A category nobody asked for: the article's categories are found
        // again through the shop's "term_exists", and the job completes.
        Outcome("OK", 0, "", true),
        Kept(kTooLarge),
        Kept(kTimeout)}},

      {"PRODAnl at a product update", Job::Catalogue, "PUT", "/wp-json/wc/v3/products/120",
       "/wp-json/wc/v3/products/120/",
       {Kept(kRefused), Kept(kNoAnswer), Kept(kCut, true), Kept(kStatus500), Kept(kNotJson),
        // A refused product stops the product pass and the dispatcher.
        Kept(kListRefused),
        Outcome("OK", 0, "", true),
        Kept(kNoObject),
        Kept(kTooLarge),
        Kept(kTimeout, std::nullopt)}},

      {"SetAGB at the page read", Job::Terms, "GET", "/wp-json/wp/v2/pages", "/wp-json/wp/v2/pages/?per_page=100",
       {Kept(kRefused), Kept(kNoAnswer), Kept(kCut), Kept(kStatus500), Kept(kNotJson),
        Kept(kNoList + "incorrect_password"),
        Outcome("OK", 0, "", true),
        Kept("Der Shop hat eine Seite ohne \xE2\x80\x9Eslug\xE2\x80\x9C geliefert: {\"id\":1,\"name\":\"xxxx"),
        Kept(kTooLarge),
        Kept(kTimeout)}},

      {"SetAGB at the page update", Job::Terms, "PUT", "/wp-json/wp/v2/pages/22", "/wp-json/wp/v2/pages/22/",
       {Kept(kRefused), Kept(kNoAnswer), Kept(kCut, true), Kept(kStatus500), Kept(kNotJson),
        // A refused update stops the page branch before the final block.
        Kept(kWpRefused),
        Outcome("OK", 0, "", true),
        Kept(kNoObject),
        Kept(kTooLarge),
        Kept(kTimeout, std::nullopt)}},

      {"TVMAIL", Job::Footer, "PUT", "/wp-json/wc/v3/settings/email/woocommerce_email_footer_text",
       "/wp-json/wc/v3/settings/email/woocommerce_email_footer_text/",
       {Kept(kRefused), Kept(kNoAnswer), Kept(kCut, true), Kept(kStatus500), Kept(kNotJson),
        Outcome("ERROR", 1, kListRefused, false),
        Outcome("OK", 0, "", true),
        Kept(kNoObject),
        Kept(kTooLarge),
        Kept(kTimeout, std::nullopt)}},

      // Every failure of the upload itself is caught for its picture: the
      // run goes on and "Fehler bei" does not make the outcome an error.
      {"PICSUpl at the upload", Job::Upload, "POST", "/wp-json/wp/v2/media", "/wp-json/wp/v2/media/",
       {Kept(kRefused),
        Outcome("OK", 0, kPictureFailed, false),
        Outcome("OK", 0, kPictureFailed, true),
        Outcome("OK", 0, kPictureFailed, false),
        Outcome("OK", 0, kPictureFailed, false),
        // A refusal shown by the response check stays on the status line.
        Outcome("ERROR", 1, kWpRefused, false),
        // The redirected POST goes on as the same POST, the picture with it.
        Outcome("OK", 0, "", true),
        Outcome("OK", 0, kPictureFailed, false),
        // Except an answer beyond the bound: it ends the job.
        Kept(kTooLarge),
        Outcome("OK", 0, kPictureFailed, std::nullopt)}},

      {"PICSDelALL at the media read", Job::DeleteAll, "GET", "/wp-json/wp/v2/media",
       "/wp-json/wp/v2/media/?per_page=100&page=1",
       {Kept(kRefused), Kept(kNoAnswer), Kept(kCut), Kept(kStatus500), Kept(kNotJson),
        // Without the shop's list a deletion would delete nothing and say "OK".
        Outcome("ERROR", 1, kWpRefused, false),
        Outcome("OK", 0, "", true),
        // A list without the picture: nothing to delete.
        Outcome("OK", 0, "", false),
        Kept(kTooLarge),
        Kept(kTimeout)}},

      // A refused deletion makes the outcome an error; the run goes on.
      {"PICSDelALL at a deletion", Job::DeleteAll, "DELETE", "/wp-json/wp/v2/media/30",
       "/wp-json/wp/v2/media/30/?force=true",
       {Kept(kRefused), Kept(kNoAnswer), Kept(kCut, true), Kept(kStatus500), Kept(kNotJson),
        Outcome("ERROR", 1, "ERROR Der Shop hat 1 von 2 Löschungen abgelehnt, zuletzt bei 4711.jpg: "
                            "{\"code\":\"incorrect_password\"", false),
        Outcome("OK", 0, "", true),
        Outcome("OK", 0, "", false),
        Kept(kTooLarge),
        Kept(kTimeout, std::nullopt)}},

      // Pavento takes any answer of status 200 as the installer: "not JSON"
      // is a script that runs; the 50 MB answer is saved but cannot be
      // started, which ends the program all the same. Redirects are not
      // followed.
      {"Pavento download", Job::Installer, "GET", "/dnldat/MSA/2007/AccessRuntime.exe",
       "/dnldat/MSA/2007/neu/AccessRuntime.exe",
       {NotSaved(kDownload + kConnection),
        NotSaved(kDownload + kConnection),
        NotSaved(kDownload + kConnection),
        NotSaved(kDownload + "Der Download-Server antwortet mit HTTP 500 Internal Server Error."),
        Saved(AllOf(StartsWith("#!/bin/sh\n"), HasSubstr("printf ja")), true),
        NotSaved(kDownload + "Der Download-Server antwortet mit HTTP 401 Unauthorized."),
        NotSaved(kDownload + "Der Download-Server leitet auf eine andere Adresse um (HTTP 302 Found)."),
        Saved(StartsWith("(52428800 Bytes) [{\"id\":1,\"name\":\"xxxx"), false),
        // The installer is no shop answer and has no bound of its own here:
        // it runs until the shop gives up.
        NotSaved(kDownload + kConnection),
        NotSaved(kDownload + "Zeitüberschreitung: innerhalb von 2 Sekunden kam keine Antwort.")}},
  };
}

// --------------------------------------------------------------- machinery

// A port on which nothing listens: bound, never listening, held for the cell.
class ClosedPort {
 public:
  ClosedPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no port to keep closed");
    }
    port_ = ntohs(address.sin_port);
  }
  ~ClosedPort() { close(fd_); }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// A file's bytes for a comparison; a large one as its size and ends, so
// that a failure message stays readable.
std::string Summary(const std::optional<std::string>& bytes) {
  if (!bytes) return kNoFile;
  if (bytes->size() <= 4096) return *bytes;
  return "(" + std::to_string(bytes->size()) + " Bytes) " + bytes->substr(0, 32) + " ... " +
         bytes->substr(bytes->size() - 8);
}

// The page and picture commands talk to WordPress itself, with a WordPress
// user and its application password.
bool IsWordPress(const Row& row) { return std::string(row.path).starts_with("/wp-json/wp/"); }

testshop::Fault MakeFault(FaultKind kind, const Row& row, const std::string& installer) {
  switch (kind) {
    case FaultKind::Refused: break;
    case FaultKind::Closed: return testshop::Fault::CloseWithoutAnswer();
    case FaultKind::Cut: return testshop::Fault::CloseMidAnswer();
    case FaultKind::Html500: return testshop::Fault::Html500();
    case FaultKind::NotJson:
      return row.job == Job::Installer ? testshop::Fault::NotJson(installer) : testshop::Fault::NotJson();
    case FaultKind::ErrorObject:
      return testshop::Fault::ErrorObject(401, IsWordPress(row) ? kWrongPassword : kWrongSecret);
    case FaultKind::Redirect: return testshop::Fault::Redirect(row.redirectTo);
    case FaultKind::Huge: return testshop::Fault::Huge(kHugeBytes);
    case FaultKind::Endless: return testshop::Fault::Endless(kEndlessGivesUpAfter);
    case FaultKind::Slow: return testshop::Fault::Slow(kHoldBack);
  }
  throw std::logic_error("no fault to inject");
}

testshop::Options ShopOptions() {
  testshop::Options options;
  options.consumerSecret = kConsumerSecret;
  options.wpUser = kWpUser;
  options.applicationPassword = kApplicationPassword;
  return options;
}

std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

std::string Base64(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

// Whether any request of the log went to that method and path.
bool Arrived(const std::vector<testshop::LoggedRequest>& log, const std::string& method, const std::string& path) {
  for (const auto& request : log) {
    if (request.method == method && request.target.starts_with(path)) return true;
  }
  return false;
}

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  return files;
}

class FaultMatrix : public testing::TestWithParam<Row> {
 protected:
  // One cell: a fresh shop, fresh folders, one run of the program.
  void RunCell(FaultKind kind, const End& end) {
    const Row& row = GetParam();
    testshop::TestShop shop(ShopOptions());
    shop.Seed(Json::parse(kSeed));
    std::optional<ClosedPort> closed;
    std::string site;
    if (kind == FaultKind::Refused) {
      closed.emplace();
      site = "http://127.0.0.1:" + std::to_string(closed->port());
    } else {
      shop.Start();
      site = shop.BaseUrl();
    }
    testsupport::TempFolder jobFolder;  // holds the secret; not searched
    testsupport::TempFolder work;       // everything the program may write
    testsupport::TempFolder journals;   // the run's journal, searched like the rest
    const std::string marker = work.File("gestartet");
    if (kind != FaultKind::Refused) {
      const std::string installer = "#!/bin/sh\nprintf ja > '" + marker + "'\n";
      shop.InjectFault({row.method, row.path, MakeFault(kind, row, installer), 0, 1});
    }

    const bool slow = kind == FaultKind::Slow;
    testsupport::ProgramRun run;
    run.workingFolder = work.path();
    std::string target;  // the file the table speaks of
    std::string user, secret;
    if (row.job == Job::Installer) {
      std::filesystem::create_directory(work.File("Ziel"));
      target = work.File("Ziel/ACCESSRuntime.exe");
      testsupport::WriteAll(target, kEarlierInstaller);
      run.program = testsupport::BinaryPath(slow ? "pavento_short_timeout" : "pavento");
      run.arguments = {work.File("Ziel")};
      run.environment = {{"PAVENTO_DOWNLOAD_HOST", site.substr(std::string("http://").size())}};
      run.standardInput = "herunterladen und installieren\n";
    } else {
      target = work.File("ergebnis.txt");
      testsupport::WriteAll(target, kEarlierOutcome);
      user = IsWordPress(row) ? kWpUser : shop.GetOptions().consumerKey;
      secret = IsWordPress(row) ? kApplicationPassword : kConsumerSecret;
      run.program = testsupport::BinaryPath(slow ? "brixolt_short_timeout" : "brixolt");
      run.arguments = {"-fn:=" + WriteJob(row.job, site, user, secret, jobFolder, work, target)};
    }

    run.environment.emplace_back(testsupport::kStateVariable, journals.path());
    const auto result = testsupport::Run(run);
    const std::string& err = result.standardError;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, end.exitCode) << err;
    EXPECT_THAT(Summary(testsupport::ReadAll(target)), end.file) << err;
    EXPECT_THAT(err, HasSubstr(end.cause));
    if (row.job != Job::Installer) {
      // A completed job, and only that, ends with "fertig".
      EXPECT_EQ(err.ends_with("\nfertig\n"), end.exitCode == 0) << err;
    }
    if (end.done) {
      EXPECT_EQ(Done(row.job, shop, marker), *end.done) << "the shop's state or the installer's run";
    }
    // Nothing half-written stays behind.
    static const std::set<std::string> kKnown = {"ergebnis.txt", "4711.bmp", "ACCESSRuntime.exe", "gestartet"};
    for (const std::string& file : FilesBelow(work.path())) {
      EXPECT_TRUE(kKnown.contains(std::filesystem::path(file).filename().string())) << file;
    }

    const auto log = shop.Log();
    if (kind != FaultKind::Refused) {
      EXPECT_TRUE(Arrived(log, row.method, row.path)) << "the fault never struck";
    }
    if (kind == FaultKind::Endless && row.job != Job::Installer && !log.empty()) {
      EXPECT_EQ(log.back().method, row.method) << "nothing is sent after the endless answer";
      EXPECT_TRUE(log.back().target.starts_with(row.path)) << log.back().target;
    }
    if (kind == FaultKind::Redirect) {
      const std::string to = std::string(row.redirectTo).substr(0, std::string(row.redirectTo).find('?'));
      // Brixolt sends the same method again, a POST too; Pavento stays.
      EXPECT_EQ(Arrived(log, row.method, to), row.job != Job::Installer) << "the redirect followed, or not";
    }
    if (row.job != Job::Installer) {
      // Whatever went wrong, the run left its journal.
      EXPECT_EQ(FilesBelow(journals.path()).size(), 1u);
    }
    if (!secret.empty()) ExpectNoSecret(user, secret, err, log, {work.path(), journals.path()});
  }

  // The secret travels in the Authorization header and nowhere else.
  static void ExpectNoSecret(const std::string& user, const std::string& secret, const std::string& err,
                             const std::vector<testshop::LoggedRequest>& log,
                             const std::vector<std::string>& folders) {
    for (const std::string& leak : {secret, WithoutBlanks(secret), Base64(user + ":" + secret)}) {
      EXPECT_THAT(err, Not(HasSubstr(leak)));
      for (const std::string& folder : folders) {
        for (const std::string& file : FilesBelow(folder)) {
          EXPECT_THAT(testsupport::ReadAll(file).value_or(""), Not(HasSubstr(leak))) << file;
        }
      }
    }
    for (const auto& request : log) {
      EXPECT_THAT(request.target + request.body, Not(HasSubstr(secret)));
      for (const auto& [name, value] : request.headers) {
        if (name != "Authorization") {
          EXPECT_THAT(value, Not(HasSubstr(secret))) << name;
        }
      }
    }
  }

  static std::string WriteJob(Job job, const std::string& site, const std::string& user, const std::string& secret,
                              const testsupport::TempFolder& jobFolder, const testsupport::TempFolder& work,
                              const std::string& outcome) {
    const std::string wc = site + "/wp-json/wc/v3";
    const std::string wp = site + "/wp-json/wp/v2";
    auto text = [&](const std::string& host, const std::string& what, const std::string& rest) {
      const std::string path = jobFolder.File("auftrag.txt");
      testsupport::WriteAll(path, std::string(jobwriter::kUtf8Bom) +
                                      jobwriter::KeyLinesText({host, user, secret, what, outcome}) + rest);
      return path;
    };
    auto block = [](const std::string& content) { return jobwriter::TextBlock(content); };
    switch (job) {
      case Job::GetOrders: return text(wc, "GetBestellungen", "");
      case Job::CompleteOrder: return text(wc, "SetBestellungen 501", "");
      case Job::Catalogue: {
        jobwriter::Article article;
        article.pANR = "4711";
        article.pname = "Wein 4711";
        article.pPreis = "12.50";
        article.pHKat = "Frankreich";
        article.pKat = "Rotwein";
        article.HKPOS = "1";
        article.KPOS = "2";
        testsupport::WriteAll(jobFolder.File("artikel1.txt"),
                              std::string(jobwriter::kUtf8Bom) +
                                  jobwriter::KeyLinesText({wc, user, secret, "PRODAnl", outcome}) +
                                  jobwriter::ArticleBlocks({article}));
        return jobFolder.File("artikel|||.txt");
      }
      case Job::Terms: return text(wp, "SetAGB", block(kPage));
      // The footer's path has no leading slash; the base address brings it.
      case Job::Footer: return text(wc + "/", "TVMAIL", block(kFooter));
      case Job::Upload: {
        std::filesystem::create_directory(work.File("bilder"));
        testsupport::WriteAll(work.File("bilder/4711.bmp"), Bitmap());
        return text(wp, "PICSUpl", block("|" + work.File("bilder/4711.bmp") + ">2026-12-24 10:00:00\r\n"));
      }
      case Job::DeleteAll:
        return text(wp, "PICSDelALL", block("|" + work.File("bilder/4711.jpg") + ">2026-12-24 10:00:00\r\n"));
      case Job::Installer: break;
    }
    throw std::logic_error("no job file for the installer");
  }

  // Whether the command's change reached the shop (Pavento: whether the
  // saved installer ran).
  static bool Done(Job job, const testshop::TestShop& shop, const std::string& marker) {
    switch (job) {
      case Job::GetOrders: return false;
      case Job::CompleteOrder:
        for (const auto& order : shop.Orders()) {
          if (order.at("id") == 501) return order.at("status") == "completed";
        }
        return false;
      case Job::Catalogue:
        for (const auto& product : shop.Products()) {
          if (product.at("id") == 120) return product.at("regular_price") == "12.50";
        }
        return false;
      case Job::Terms:
        for (const auto& page : shop.Pages()) {
          if (page.at("id") == 22) return page.at("content").at("raw") == kPage;
        }
        return false;
      case Job::Footer: return shop.EmailFooter() == kFooter;
      case Job::Upload:
        for (const auto& media : shop.Media()) {
          if (media.at("source_url").get<std::string>().ends_with("/4711.bmp")) return true;
        }
        return false;
      case Job::DeleteAll:
        for (const auto& media : shop.Media()) {
          if (media.at("id") == 30) return false;
        }
        return true;
      case Job::Installer: return testsupport::ReadAll(marker).has_value();
    }
    return false;
  }
};

TEST_P(FaultMatrix, EachFaultEndsAsDefined) {
  const Row& row = GetParam();
  for (std::size_t i = 0; i < kFaults.size(); ++i) {
    SCOPED_TRACE(std::string(row.name) + " / " + FaultName(kFaults[i]));
    RunCell(kFaults[i], row.ends[i]);
  }
}

// "PRODAnl at the category read" becomes PRODAnlAtTheCategoryRead.
std::string RowName(const testing::TestParamInfo<Row>& info) {
  std::string name;
  bool wordStart = true;
  for (const char c : std::string(info.param.name)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    }
    wordStart = c == ' ';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrix, testing::ValuesIn(Rows()), RowName);

}  // namespace
