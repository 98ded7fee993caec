// An in-memory stand-in for a WooCommerce 7.8 shop on WordPress 6.1, for the
// end-to-end tests, the demo and the benchmarks.
//
//   testshop::TestShop shop;            // default credentials, see Options
//   shop.Seed(json);                    // optional: categories, products, ...
//   shop.Start();                       // 127.0.0.1 on a free port, own thread
//   ... point the program at shop.WcBase() ...
//   shop.Log();                         // every request as it arrived
//
// It answers below /wp-json/wc/v3 (orders, products/categories, products,
// settings/email/woocommerce_email_footer_text) and /wp-json/wp/v2 (pages,
// media) with the status codes, error objects and members of the real shop,
// written as PHP writes JSON. Uploaded files are served again below
// /wp-content/uploads/.
//
// Seed format (every section optional; a section given replaces the shop's):
//   {"categories":[{"id":16,"name":"Wein","parent":0,"menu_order":0}, ...],
//    "products":[{"id":10,"name":"Riesling","sku":"1001","regular_price":"12.90",
//                 "categories":[{"id":17}],"date_created":"2026-12-12T14:39:25"}],
//    "orders":[ order objects as the shop answers them; missing members get
//               the shop's defaults ],
//    "pages":[{"id":2,"title":"AGB","content":"<p>...</p>","slug":"agb"}],
//    "media":[{"id":4,"file":"2026/12/4711.jpg","modified":"2026-12-12T14:38:17",
//              "width":120,"height":80,"filesize":668,"data_base64":"..."}],
//    "email_footer":"Danke", "next_post_id":100, "next_term_id":40}
// Times in seeds are local shop time. Without a seed the shop is a fresh
// installation: the category "Unkategorisiert" (15), the pages 2, 5-8 and the
// placeholder picture (4).
//
// All members are thread-safe. The request log is filled before the shop
// looks at a request, so it also holds requests that a fault answered.
#pragma once

#include "testshop/php_json.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testshop {

struct Options {
  // WooCommerce REST key pair (wc/v3 only).
  std::string consumerKey = "ck_0123456789abcdef0123456789abcdef01234567";
  std::string consumerSecret = "cs_0123456789abcdef0123456789abcdef01234567";
  // WordPress user with an application password (wc/v3 and wp/v2). Blanks in
  // the password do not count, as in WordPress.
  std::string wpUser = "shopadmin";
  std::string applicationPassword = "abcd EFGH ijkl MNOP qrst UVWX";
  // Both set: the shop serves HTTPS with this PEM certificate and key.
  std::string certificateFile;
  std::string keyFile;
  int port = 0;                 // 0: a free port
  int utcOffsetMinutes = 60;    // the shop's time zone
  // The shop's clock; empty: the system clock.
  std::function<std::chrono::system_clock::time_point()> clock;
  // How long the shop waits for a product picture it fetches from an address.
  std::chrono::milliseconds imageFetchTimeout{3000};
  // Lists in the default order (by date) give products and pictures of the
  // same second in an order that changes from one request to the next, as
  // the real shop's database does. Off: the id decides among them.
  bool unstableDateOrder = false;
};

// A request as it arrived. The request line and the header lines are taken
// from the bytes before cpp-httplib parses them (it would percent-decode
// header values and sort the lines by name): all lines in arrival order,
// values as sent, only the blanks around a value dropped.
struct LoggedRequest {
  std::string method;
  std::string target;  // path and query exactly as in the request line
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;    // raw bytes

  // Values of all lines of that name (case-insensitive), in arrival order.
  std::vector<std::string> Header(const std::string& name) const;
};

// What a fault rule does instead of (or before) the normal answer.
struct Fault {
  enum class Kind {
    CloseWithoutAnswer,  // the connection is closed, nothing is sent
    CloseMidAnswer,      // headers and half of the normal body, then closed
    Html500,             // 500 with the shop's HTML error page
    NotJson,             // 200, JSON content type, a body that is no JSON
    ErrorObject,         // an error object (e.g. where a list is expected)
    Redirect,            // 302 (or the status given) to another path of the shop, or to an address
    Slow,                // the normal answer, held back
    Huge,                // 200 with a valid JSON list of the given size
    Endless,             // 200, chunked, a JSON list that never closes
  };
  Kind kind = Kind::Html500;
  int status = 0;                  // ErrorObject: status code
  std::string body;                // Html500 / NotJson / ErrorObject: body to send
  std::string location;            // Redirect: path (and query) on the shop, or a whole address
  std::chrono::milliseconds delay{0};
  std::size_t size = 0;            // Huge: bytes; Endless: the bytes after which the shop gives up and
                                   // closes, so that a client that never stops cannot hold a test forever

  static Fault CloseWithoutAnswer();
  static Fault CloseMidAnswer();
  static Fault Html500();
  static Fault NotJson(std::string body = "<br />\n<b>Warning</b>:  Undefined array key \"id\" in "
                                          "/var/www/html/wp-content/plugins/x.php on line 12<br />\n[]");
  static Fault ErrorObject(int status = 401,
                           std::string body = "{\"code\":\"woocommerce_rest_cannot_view\",\"message\":"
                                              "\"Entschuldigung, es k\\u00f6nnen keine Ressourcen aufgelistet "
                                              "werden.\",\"data\":{\"status\":401}}");
  static Fault Redirect(std::string location, int status = 302);
  static Fault Slow(std::chrono::milliseconds delay);
  static Fault Huge(std::size_t bytes = 50u * 1024u * 1024u);
  static Fault Endless(std::size_t giveUpAfter = std::size_t{1} << 30);
};

struct FaultRule {
  std::string method;      // empty: any method
  std::string pathPrefix;  // compared with the decoded path, e.g. "/wp-json/wc/v3/orders"
  Fault fault;
  int onlyMatch = 0;       // 1-based: fire only on that matching request; 0: from the first
  int times = -1;          // fire at most this often; -1: always
};

// The TLS handshakes a shop over HTTPS has completed.
struct TlsHandshakes {
  int completed = 0;  // resumed ones included
  int resumed = 0;    // an earlier session taken up again: no certificate sent
};

class TestShop {
 public:
  explicit TestShop(Options options = {});
  ~TestShop();
  TestShop(const TestShop&) = delete;
  TestShop& operator=(const TestShop&) = delete;

  void Start();  // throws std::runtime_error when the port cannot be bound
  void Stop();

  int Port() const;
  std::string BaseUrl() const;  // http://127.0.0.1:P (https:// with TLS)
  std::string WcBase() const;   // BaseUrl() + "/wp-json/wc/v3"
  std::string WpBase() const;   // BaseUrl() + "/wp-json/wp/v2"
  const Options& GetOptions() const;

  void Seed(const Json& data);
  void SeedFromFile(const std::string& path);  // throws std::runtime_error

  std::vector<LoggedRequest> Log() const;
  void ClearLog();

  TlsHandshakes Handshakes() const;

  void InjectFault(FaultRule rule);  // rules are tried in the order given
  void ClearFaults();

  // The merchant completes orders in the admin while a client reads the
  // list page by page: once the `afterList`-th list of orders (counted from
  // now) has been answered, the first `count` orders of that answer are
  // completed, their modification time moved.
  void CompleteOrdersBetweenPages(int afterList, int count);

  // The shop's state for assertions, as the shop would answer a GET (edit
  // context, no links), every item, in storage order.
  Json Orders() const;
  Json Categories() const;
  Json Products() const;
  Json Pages() const;
  Json Media() const;
  std::string EmailFooter() const;
  // Bytes of an uploaded file by its path below uploads ("2026/12/4711.jpg").
  std::string UploadedFile(const std::string& file) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testshop
