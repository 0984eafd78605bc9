#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "server/HttpMessage.h"
#include "server/Metrics.h"
#include "server/PasswordHash.h"
#include "server/Storage.h"
#include "server/console/Html.h"
#include "server/console/Sessions.h"

namespace anvil::server {
struct AdminCommand;
}

namespace anvil::server::console {

// How the console is served.
struct ConsoleOptions {
  // The folder of the pictures the game server serves (serve --pictures); empty: no banner uploads.
  std::filesystem::path pictures;
  // The session cookie carries Secure (set when the console is reached over TLS, through a proxy).
  bool secureCookie = false;
};

// The live-operations console: server-rendered pages with forms on the admin listener, over the same
// storage and the same operator's commands as `anvil-server admin`. An operator signs in with a name and
// password (the Argon2id hash of `admin operator add`); the session cookie is HttpOnly and SameSite=Strict;
// every form carries the session's CSRF token; a viewer sees everything and changes nothing; failed
// sign-ins slow a name down. GET /metrics answers the game server's figures in the Prometheus text
// format without a sign-in (the admin listener is for the operators' network only).
class Console {
 public:
  using Clock = std::function<std::int64_t()>;  // seconds since 1970 UTC

  Console(Storage& storage, Metrics& metrics, Clock clock, ConsoleOptions options);

  HttpReply Handle(const HttpRequest& request);
  // The site to serve on the admin listener.
  HttpSite Site();

  static constexpr const char* kCookie = "anvil_console";
  static constexpr const char* kSignInCookie = "anvil_console_sign_in";

 private:
  // One request of a signed-in operator: the cookie's token, the session and the page frame it shows.
  struct Visit {
    std::string token;
    Session session;
    PageFrame frame;
  };
  HttpReply SignInPage(const HttpRequest& request, const std::string& notice, int status);
  HttpReply SignIn(const HttpRequest& request);
  HttpReply Post(const HttpRequest& request, Visit& visit);
  HttpReply Get(const HttpRequest& request, Visit& visit);
  // Runs one change as the signed-in operator; the reply sends the browser to `back` with the outcome as
  // the next page's notice, or shows a refusal page.
  HttpReply Change(Visit& visit, const AdminCommand& command, const std::string& back);

  std::string Dashboard(Visit& visit);
  std::string Players(Visit& visit, const std::string& query);
  std::string Player(Visit& visit, const std::string& uuid);
  std::string Record(Visit& visit, const std::string& key);
  std::string Coupons(Visit& visit);
  std::string Coupon(Visit& visit, const std::string& code);
  std::string Postbox(Visit& visit);
  std::string News(Visit& visit);
  std::string Ranking(Visit& visit, const std::string& uid, const std::string& season);
  std::string Audit(Visit& visit);

  Storage& storage_;
  Metrics& metrics_;
  Clock clock_;
  ConsoleOptions options_;
  Sessions sessions_;
  SignInThrottle throttle_;
  std::string decoyHash_;  // checked for an unknown name, so that it takes as long as a wrong password
};

}  // namespace anvil::server::console
