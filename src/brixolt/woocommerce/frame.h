// The request frame: every exchange with the shop is described here and
// turned into exactly the bytes the shop sees. Nothing is kept between
// operations.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "brixolt/woocommerce/types.h"
#include "platform/http.h"
#include "platform/json.h"

namespace brixolt {

// What every shop operation needs besides the job record: the wire. What
// the shop answered travels back up as the operation's result.
struct ShopAccess {
  platform::Transport& transport;
};

// The shop is read 100 items a request, page after page while each page is
// full; beyond kMaxListPages pages the job is refused before anything is
// changed.
inline constexpr int kListPageSize = 100;
inline constexpr int kMaxListPages = 100;

// No shop answer is read beyond this: a server that sends without end must
// not take the merchant's computer down.
constexpr std::uint64_t kMaxAnswerBytes = std::uint64_t{64} << 20;

// A failure that ends the job even where a failed exchange is otherwise
// taken in stride (a picture's upload): every later request would fail alike.
class JobStop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An answer beyond kMaxAnswerBytes.
class AnswerTooLarge : public JobStop {
 public:
  using JobStop::JobStop;
};

// A redirect the frame does not follow: to another host, from HTTPS to HTTP,
// a write answered by 303, or too many hops. Its message names the new address.
class ShopMoved : public JobStop {
 public:
  using JobStop::JobStop;
};

// Redirects followed for one request at most; the next one ends the job.
constexpr int kMaxRedirects = 10;

enum class Method { GET, POST, PUT, DELETE };
enum class ParamKind { GetOrPost, UrlSegment, Header, Body };

struct RestParam {
  std::string name;
  std::string value;  // for a body: its text or bytes
  ParamKind kind = ParamKind::GetOrPost;
  bool doNotEncode = false;
  std::string contentType;  // bodies only
};

struct RestAnswer {
  int status = 0;
  std::string text;                      // the body, decoded; kept only when it is no JSON
  std::optional<platform::JsonValue> json;  // none for an empty or non-JSON body

  // The JSON value; an answer without one fails the operation.
  const platform::JsonValue& Json() const;
};

// The whole request as the shop will see it.
platform::HttpRequest BuildRequest(const std::string& baseAddress, Method method,
                                   const std::vector<RestParam>& params, const std::string& user,
                                   const std::string& pw);

class RestFrame {
 public:
  RestFrame(ShopAccess& access, const TShopGes& ShopGes) : access_(access), shop_(ShopGes) {}

  void SetResource(std::string_view path) { baseAddress_ = shop_.host + std::string(path); }
  void SetMethod(Method method) { method_ = method; }
  void AddParameter(std::string name, std::string value, ParamKind kind = ParamKind::GetOrPost,
                    bool doNotEncode = false);
  void AddBody(std::string text, std::string contentType);
  void ClearParameters() { params_.clear(); }
  // One page of 100 of a list in id order, "asc" or "desc": an order that
  // stays put between pages (the shop's default, by date, mixes the items
  // of one second differently on every request).
  void AddListPage(int page, std::string_view order);
  // Replaces the first parameter of that name and kind, or adds it.
  void SetParameter(std::string name, std::string value, ParamKind kind, bool doNotEncode = false);

  // Throws for a failed exchange or a status of 500 and above. A redirect
  // on the shop's own host is followed with the same method, body and
  // credentials; any other throws ShopMoved.
  RestAnswer Execute();

 private:
  platform::HttpResponse Send(const platform::HttpRequest& request);
  void FollowRedirect(platform::HttpRequest& request, const std::string& asked, int status,
                      const std::string& location, int hop) const;

  ShopAccess& access_;
  const TShopGes& shop_;
  std::string baseAddress_;
  Method method_ = Method::GET;
  std::vector<RestParam> params_;
};

// Every character but A-Z a-z 0-9 - . _ ~ as %XX of its UTF-16 code unit.
std::string EncodeParameter(std::string_view text);
std::string Base64(std::string_view bytes);
std::string NormaliseAddress(std::string_view address);
// The address a Location header names, read against the address that was
// asked (absolute, "//host/...", "/path" or relative); without a fragment,
// and with the characters that may not stand in a URL encoded.
std::string ResolveLocation(std::string_view asked, std::string_view location);

}  // namespace brixolt
