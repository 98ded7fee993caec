// A front on 127.0.0.1 before the real shop, as hosting puts one there: it
// passes each request on to the shop and the shop's answer back, and can do
// what a host or the merchant does between two runs:
// - answer requests below /alt/ with a redirect to the same target without
//   "/alt" (the shop moved; on this front, or on "localhost", another host
//   name for the same front),
// - drop the Authorization header, as a host running PHP as CGI does,
// - let a test act on the shop after an answer was taken from it and before
//   it is handed back (the merchant completing orders between two pages).
// cpp-httplib hands the front header values percent-decoded, so a request
// whose header lines carry percent signs (the catalogue's second
// Content-Type) does not pass unchanged.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace realshop {

class ShopFront {
 public:
  explicit ShopFront(std::string shopUrl);  // listens on a free port until destroyed
  ~ShopFront();
  ShopFront(const ShopFront&) = delete;
  ShopFront& operator=(const ShopFront&) = delete;

  std::string Url() const;       // http://127.0.0.1:PORT
  std::string OtherHost() const;  // http://localhost:PORT

  // 0: no redirect; else the status for requests below /alt/.
  void RedirectMoved(int status, bool toOtherHost = false);
  void DropAuthorization(bool drop);
  // Called with the request's method and target and the shop's answer body.
  void AfterAnswer(std::function<void(const std::string& method, const std::string& target, const std::string& body)>
                       hook);

  // "METHOD target -> status" of every request, in arrival order.
  std::vector<std::string> Log() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace realshop
