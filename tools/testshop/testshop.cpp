#include "testshop/testshop.h"

#include "testshop/auth.h"
#include "testshop/connection_abort.h"
#include "testshop/faults.h"
#include "testshop/media_store.h"
#include "testshop/raw_tap.h"
#include "testshop/resources.h"
#include "testshop/router.h"
#include "testshop/seed.h"
#include "testshop/shop_state.h"
#include "testshop/wp_text.h"

#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testshop {

std::vector<std::string> LoggedRequest::Header(const std::string& name) const {
  std::vector<std::string> values;
  for (const auto& [key, value] : headers) {
    if (ToLowerAscii(key) == ToLowerAscii(name)) values.push_back(value);
  }
  return values;
}

struct TestShop::Impl {
  Options options;
  Router router = BuildShopRouter();

  mutable std::mutex mutex;  // guards everything below
  ShopState state;
  std::vector<LoggedRequest> log;
  FaultBook faults;
  bool stopping = false;
  std::condition_variable stopSignal;

  std::unique_ptr<httplib::Server> server;
  std::unique_ptr<RawTap> tap;
  std::thread thread;
  int port = 0;

  explicit Impl(Options o) : options(std::move(o)) { state = ShopState::Fresh(Now()); }

  EpochSeconds Now() const {
    const auto point = options.clock ? options.clock() : std::chrono::system_clock::now();
    return std::chrono::duration_cast<std::chrono::seconds>(point.time_since_epoch()).count();
  }

  bool Tls() const { return !options.certificateFile.empty() && !options.keyFile.empty(); }

  std::string Site() const { return std::string(Tls() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port); }

  RequestHead HeadOf(const httplib::Request& request) const;
  void Handle(const httplib::Request& request, httplib::Response& response);
  void Answer(const httplib::Request& request, const RequestHead& head, httplib::Response& response);
  void AnswerRest(const httplib::Request& request, const RequestHead& head, httplib::Response& response);
  void AnswerFile(const httplib::Request& request, httplib::Response& response);
};

namespace {

std::vector<std::string> HeaderValues(const RequestHead& head, const std::string& name) {
  std::vector<std::string> values;
  for (const auto& [key, value] : head.headers) {
    if (ToLowerAscii(key) == ToLowerAscii(name)) values.push_back(value);
  }
  return values;
}

// Same-name lines reach PHP as one value joined by ", ".
std::string JoinedHeader(const RequestHead& head, const std::string& name) {
  std::string joined;
  for (const auto& value : HeaderValues(head, name)) joined += (joined.empty() ? "" : ", ") + value;
  return joined;
}

// parse_str(): the members of a query string or a form body.
void ParseFormText(const std::string& text, Json& into) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    const std::string pair = text.substr(start, end - start);
    start = end + 1;
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    const std::string key = UrlDecode(pair.substr(0, equals), true);
    const std::string value = equals == std::string::npos ? "" : UrlDecode(pair.substr(equals + 1), true);
    if (!key.empty()) into[key] = value;
  }
}

bool IsJsonMediaType(const std::string& contentType) {
  static const std::regex json(R"((^|\s|,)application/([\w!#\$&\-\^\.\+]+\+)?json(\+oembed)?($|\s|;|,))",
                               std::regex::ECMAScript | std::regex::icase);
  const std::string value = contentType.substr(0, contentType.find(';'));
  return std::regex_search(value, json);
}

void SetJsonAnswer(httplib::Response& response, const RestResponse& answer, const std::string& site,
                   bool authenticated) {
  response.status = answer.status;
  response.set_header("X-Robots-Tag", "noindex");
  response.set_header("Link", "<" + site + "/wp-json/>; rel=\"https://api.w.org/\"");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Access-Control-Expose-Headers", "X-WP-Total, X-WP-TotalPages, Link");
  response.set_header("Access-Control-Allow-Headers",
                      "Authorization, X-WP-Nonce, Content-Disposition, Content-MD5, Content-Type");
  if (authenticated) {
    response.set_header("Expires", "Wed, 11 Jan 1984 05:00:00 GMT");
    response.set_header("Cache-Control", "no-cache, must-revalidate, max-age=0");
  }
  for (const auto& [name, value] : answer.headers) response.set_header(name, value);
  response.set_content(PhpJsonText(answer.body), "application/json; charset=UTF-8");
}

}  // namespace

RequestHead TestShop::Impl::HeadOf(const httplib::Request& request) const {
  if (tap) {
    if (const auto raw = tap->Head(request.remote_port)) return SplitRequestHead(*raw);
  }
  RequestHead head;
  head.method = request.method;
  head.target = request.target;
  for (const auto& [name, value] : request.headers) {
    // cpp-httplib adds these itself.
    if (name == "LOCAL_ADDR" || name == "LOCAL_PORT" || name == "REMOTE_ADDR" || name == "REMOTE_PORT") continue;
    head.headers.emplace_back(name, value);
  }
  return head;
}

void TestShop::Impl::Handle(const httplib::Request& request, httplib::Response& response) {
  const RequestHead head = HeadOf(request);
  std::optional<Fault> fault;
  {
    std::lock_guard<std::mutex> guard(mutex);
    LoggedRequest entry;
    entry.method = head.method;
    entry.target = head.target;
    entry.headers = head.headers;
    entry.body = request.body;
    log.push_back(std::move(entry));
    fault = faults.Match(request.method, request.path);
  }
  if (!fault) {
    Answer(request, head, response);
    return;
  }
  switch (fault->kind) {
    case Fault::Kind::CloseWithoutAnswer:
      AbortConnection(request.local_port, request.remote_addr, request.remote_port);
      response.status = 500;
      return;
    case Fault::Kind::CloseMidAnswer: {
      Answer(request, head, response);
      auto body = std::make_shared<std::string>(response.body);
      const std::string type = response.get_header_value("Content-Type");
      response.body.clear();
      response.set_content_provider(body->size(), type, [body](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write(body->data(), body->size() / 2);
        return false;
      });
      return;
    }
    case Fault::Kind::Html500:
      response.status = fault->status;
      response.set_content(fault->body, "text/html; charset=UTF-8");
      return;
    case Fault::Kind::NotJson:
    case Fault::Kind::ErrorObject:
      response.status = fault->status;
      response.set_content(fault->body, "application/json; charset=UTF-8");
      return;
    case Fault::Kind::Redirect:
      response.status = fault->status;
      response.set_header("Location", fault->location.starts_with("/") ? Site() + fault->location : fault->location);
      response.set_content("", "text/html; charset=UTF-8");
      return;
    case Fault::Kind::Slow: {
      std::unique_lock<std::mutex> lock(mutex);
      stopSignal.wait_for(lock, fault->delay, [this] { return stopping; });
      lock.unlock();
      Answer(request, head, response);
      return;
    }
    case Fault::Kind::Huge: {
      const std::size_t total = std::max<std::size_t>(fault->size, 20);
      response.status = 200;
      response.set_content_provider(total, "application/json; charset=UTF-8",
                                    [total](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      const std::string piece =
                                          HugeJsonList(offset, std::min<std::size_t>(length, 1 << 16), total);
                                      return sink.write(piece.data(), piece.size());
                                    });
      return;
    }
    case Fault::Kind::Endless: {
      const std::size_t giveUpAfter = fault->size;
      response.status = 200;
      response.set_chunked_content_provider(
          "application/json; charset=UTF-8", [giveUpAfter](std::size_t offset, httplib::DataSink& sink) {
            // Ended without the closing chunk: the client sees a cut answer.
            if (offset >= giveUpAfter) return false;
            static const std::string kHead = "[{\"id\":1,\"name\":\"";
            std::string piece = offset == 0 ? kHead : std::string();
            piece.resize(1 << 16, 'x');
            return sink.write(piece.data(), piece.size());
          });
      return;
    }
  }
}

void TestShop::Impl::Answer(const httplib::Request& request, const RequestHead& head, httplib::Response& response) {
  const std::string& path = request.path;
  if (path == "/wp-json" || path.rfind("/wp-json/", 0) == 0) {
    AnswerRest(request, head, response);
  } else if (path.rfind("/wp-content/uploads/", 0) == 0 && (request.method == "GET" || request.method == "HEAD")) {
    AnswerFile(request, response);
  } else {
    response.status = 404;
    response.set_content("<!DOCTYPE html>\n<html lang=\"de-DE\"><head><title>Seite nicht gefunden</title></head>"
                         "<body><h1>Hoppla! Diese Seite konnte nicht gefunden werden.</h1></body></html>\n",
                         "text/html; charset=UTF-8");
  }
}

void TestShop::Impl::AnswerFile(const httplib::Request& request, httplib::Response& response) {
  const std::string file = request.path.substr(std::string("/wp-content/uploads/").size());
  std::lock_guard<std::mutex> guard(mutex);
  for (const auto& item : state.media) {
    if (HoldsFile(item, file) && !item.bytes.empty()) {
      response.set_content(item.bytes, item.mimeType.c_str());
      return;
    }
  }
  response.status = 404;
  response.set_content("<!DOCTYPE html>\n<html><head><title>Seite nicht gefunden</title></head><body></body></html>\n",
                       "text/html; charset=UTF-8");
}

void TestShop::Impl::AnswerRest(const httplib::Request& request, const RequestHead& head,
                                httplib::Response& response) {
  RestRequest rest;
  rest.method = request.method == "HEAD" ? "GET" : request.method;
  rest.route = request.path.substr(std::string("/wp-json").size());
  while (!rest.route.empty() && rest.route.back() == '/') rest.route.pop_back();
  if (rest.route.empty()) rest.route = "/";
  const bool wcRoute = ToLowerAscii(rest.route).rfind("/wc/", 0) == 0;

  const auto authorization = HeaderValues(head, "Authorization");
  const AuthOutcome auth = Authenticate(authorization.empty() ? "" : authorization.front(), wcRoute, options);
  std::unique_lock<std::mutex> lock(mutex);
  ShopContext context{state, options, Site(), Now(), lock};
  if (auth.refusal) {
    SetJsonAnswer(response, *auth.refusal, context.site, false);
    return;
  }
  rest.authenticated = auth.authenticated;
  rest.body = request.body;
  rest.contentType = JoinedHeader(head, "Content-Type");
  rest.contentDisposition = HeaderValues(head, "Content-Disposition");

  // Query, then form body, then JSON body: later ones win, as in the REST server.
  const std::size_t question = head.target.find('?');
  if (question != std::string::npos) ParseFormText(head.target.substr(question + 1), rest.params);
  const std::string firstType = ToLowerAscii(Trim(rest.contentType.substr(0, rest.contentType.find_first_of(";, "))));
  const std::string wpType = ToLowerAscii(Trim(rest.contentType.substr(0, rest.contentType.find(';'))));
  const bool phpForm = rest.method == "POST" && firstType == "application/x-www-form-urlencoded";
  const bool restForm = rest.method != "POST" && !rest.body.empty() &&
                        (wpType == "application/x-www-form-urlencoded" || wpType.find('/') == std::string::npos);
  if (phpForm || restForm) ParseFormText(rest.body, rest.params);
  if (IsJsonMediaType(rest.contentType) && !rest.body.empty()) {
    const PhpJsonParse parsed = ParsePhpJson(rest.body);
    if (parsed.errorCode != 0) {
      rest.jsonError = parsed.errorCode;
      rest.jsonErrorMessage = parsed.errorMessage;
    } else if (parsed.value.is_object()) {
      for (auto it = parsed.value.begin(); it != parsed.value.end(); ++it) rest.params[it.key()] = it.value();
    }
  }

  RestResponse answer;
  if (rest.route == "/wc/v3" || rest.route == "/wp/v2") {
    answer.body = Json{{"namespace", rest.route.substr(1)}, {"routes", Json::object()}};
  } else {
    answer = router.Dispatch(rest, context);
  }
  SetJsonAnswer(response, answer, context.site, rest.authenticated);
}

TestShop::TestShop(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

TestShop::~TestShop() { Stop(); }

void TestShop::Start() {
  if (impl_->server) return;
  auto server = std::make_unique<httplib::Server>();
  // The real shop closes every connection after its answer.
  server->set_keep_alive_max_count(1);
  const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
    impl_->Handle(request, response);
  };
  server->Get(".*", handler);
  server->Post(".*", handler);
  server->Put(".*", handler);
  server->Patch(".*", handler);
  server->Delete(".*", handler);
  // cpp-httplib serves behind the tap, which holds the public port (and TLS).
  const int backendPort = server->bind_to_any_port("127.0.0.1");
  auto tap = std::make_unique<RawTap>();
  const int port = backendPort > 0 ? tap->Start(impl_->options.port, backendPort,
                                                impl_->Tls() ? impl_->options.certificateFile : "",
                                                impl_->Tls() ? impl_->options.keyFile : "")
                                   : -1;
  if (port <= 0) {
    throw std::runtime_error(impl_->Tls() ? "Testshop: Port, Zertifikat oder Schl\xC3\xBCssel unbrauchbar"
                                          : "Testshop: Port nicht verf\xC3\xBCgbar");
  }
  {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->stopping = false;
  }
  impl_->port = port;
  impl_->tap = std::move(tap);
  impl_->server = std::move(server);
  impl_->thread = std::thread([this] { impl_->server->listen_after_bind(); });
  while (!impl_->server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestShop::Stop() {
  if (!impl_->server) return;
  {
    std::lock_guard<std::mutex> guard(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->stopSignal.notify_all();
  if (impl_->tap) impl_->tap->Stop();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->server.reset();
  impl_->tap.reset();
}

int TestShop::Port() const { return impl_->port; }
std::string TestShop::BaseUrl() const { return impl_->Site(); }
std::string TestShop::WcBase() const { return BaseUrl() + "/wp-json/wc/v3"; }
std::string TestShop::WpBase() const { return BaseUrl() + "/wp-json/wp/v2"; }
const Options& TestShop::GetOptions() const { return impl_->options; }

void TestShop::Seed(const Json& data) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  ShopContext context{impl_->state, impl_->options, impl_->Site(), impl_->Now(), lock};
  ApplySeed(data, context);
}

void TestShop::SeedFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("Seed-Datei nicht lesbar: " + path);
  std::stringstream text;
  text << file.rdbuf();
  Json data;
  try {
    data = Json::parse(text.str());
  } catch (const Json::parse_error& error) {
    throw std::runtime_error("Seed-Datei ist kein JSON: " + path + ": " + error.what());
  }
  Seed(data);
}

std::vector<LoggedRequest> TestShop::Log() const {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  return impl_->log;
}

void TestShop::ClearLog() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  impl_->log.clear();
}

TlsHandshakes TestShop::Handshakes() const { return impl_->tap ? impl_->tap->Handshakes() : TlsHandshakes{}; }

void TestShop::InjectFault(FaultRule rule) {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  impl_->faults.Add(std::move(rule));
}

void TestShop::ClearFaults() {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  impl_->faults.Clear();
}

void TestShop::CompleteOrdersBetweenPages(int afterList, int count) {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  impl_->state.orderListRequests = 0;
  impl_->state.completeAfterList = afterList;
  impl_->state.completeCount = count;
}

Json TestShop::Orders() const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  ShopContext context{impl_->state, impl_->options, impl_->Site(), impl_->Now(), lock};
  Json out = Json::array();
  for (const auto& order : impl_->state.orders) {
    Json rendered = RenderOrder(order, context);
    rendered.erase("_links");
    out.push_back(rendered);
  }
  return out;
}

Json TestShop::Categories() const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  ShopContext context{impl_->state, impl_->options, impl_->Site(), impl_->Now(), lock};
  Json out = Json::array();
  for (const auto& category : impl_->state.categories) out.push_back(RenderCategory(category, context, false));
  return out;
}

Json TestShop::Products() const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  ShopContext context{impl_->state, impl_->options, impl_->Site(), impl_->Now(), lock};
  Json out = Json::array();
  for (const auto& product : impl_->state.products) out.push_back(RenderProduct(product, context, View::Edit, false));
  return out;
}

Json TestShop::Pages() const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  ShopContext context{impl_->state, impl_->options, impl_->Site(), impl_->Now(), lock};
  Json out = Json::array();
  for (const auto& page : impl_->state.pages) out.push_back(RenderPage(page, context, View::Edit, false));
  return out;
}

Json TestShop::Media() const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  ShopContext context{impl_->state, impl_->options, impl_->Site(), impl_->Now(), lock};
  Json out = Json::array();
  for (const auto& item : impl_->state.media) out.push_back(RenderMedia(item, context, View::Edit, false));
  return out;
}

std::string TestShop::EmailFooter() const {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  return impl_->state.emailFooter;
}

std::string TestShop::UploadedFile(const std::string& file) const {
  std::lock_guard<std::mutex> guard(impl_->mutex);
  for (const auto& item : impl_->state.media) {
    if (item.file == file) return item.bytes;
  }
  return {};
}

}  // namespace testshop
