#include "server/console/Console.h"

#include <nlohmann/json.hpp>

#include "platform/Crypto.h"
#include "platform/Log.h"
#include "server/AdminCommands.h"
#include "server/GameSite.h"
#include "server/Form.h"
#include "server/console/Multipart.h"

namespace anvil::server::console {
namespace {

using json = nlohmann::json;

// The headers of every console page: never cached, never framed, no script, forms posting here only.
void Harden(HttpReply& reply) {
  reply.headers.emplace_back("Cache-Control", "no-store");
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  reply.headers.emplace_back("X-Frame-Options", "DENY");
  reply.headers.emplace_back("Referrer-Policy", "no-referrer");
  reply.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; form-action 'self'; "
                             "frame-ancestors 'none'; base-uri 'none'");
}

HttpReply Html(int status, std::string body) {
  HttpReply reply{status, "text/html; charset=utf-8", {}, std::move(body)};
  Harden(reply);
  return reply;
}

HttpReply SeeOther(const std::string& location) {
  HttpReply reply{303, "text/plain; charset=utf-8", {{"Location", location}}, "see " + location + "\n"};
  Harden(reply);
  return reply;
}

// A refusal page: what went wrong, and a way back.
HttpReply RefusalPage(int status, const std::string& title, const std::string& why, const PageFrame& frame,
                      const std::string& back = "/") {
  return Html(status, Page(title, frame,
                           "<p class=\"notice error\" role=\"alert\">" + Escape(why) + "</p><p><a href=\"" + Escape(back) +
                               "\">Back</a></p>"));
}

// The value of cookie `name` in the request's Cookie headers; empty when absent.
std::string CookieValue(const HttpRequest& request, std::string_view name) {
  for (const auto& [key, value] : request.headers) {
    if (key.size() != 6 || (key[0] != 'C' && key[0] != 'c')) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      const std::size_t end = rest.find(';');
      std::string_view pair = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      const std::size_t eq = pair.find('=');
      if (eq != std::string_view::npos && pair.substr(0, eq) == name) return std::string(pair.substr(eq + 1));
    }
  }
  return {};
}

std::string Cookie(std::string_view name, std::string_view value, std::int64_t maxAge, bool secure) {
  std::string cookie = std::string(name) + "=" + std::string(value) + "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" +
                       std::to_string(maxAge);
  if (secure) cookie += "; Secure";
  return cookie;
}

// The first value of a field; empty when absent.
std::string Field(const NameValues& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return {};
}

// A form's fields, from either encoding; the file of a multipart form as the field "file" with its bytes.
std::optional<NameValues> ReadForm(const HttpRequest& request) {
  const std::string type = request.Header("Content-Type");
  if (type.starts_with("multipart/form-data")) {
    const auto parts = ParseMultipart(type, request.body);
    if (!parts) return std::nullopt;
    NameValues fields;
    for (const FormPart& p : *parts) fields.emplace_back(p.name, p.body);
    return fields;
  }
  return ParseForm(request.body);
}

// How a posted form becomes an operator's command: the command's words, the fields that fill its
// positional words and options, and the page to go back to.
struct FormRoute {
  const char* path;
  std::vector<std::string> words;                            // group and action
  std::vector<const char*> positional;                       // fields, in order
  std::vector<std::pair<const char*, const char*>> options;  // field, option; an empty field is left out
  std::function<std::string(const NameValues&)> back;
};

std::string To(const std::string& page, const char* key, const NameValues& fields, const char* field) {
  return page + "?" + key + "=" + UrlEncode(Field(fields, field));
}

const std::vector<FormRoute>& FormRoutes() {
  static const std::vector<FormRoute> routes = {
      {"/coupons/add", {"coupon", "add"}, {"code"},
       {{"item", "--item"}, {"count", "--count"}, {"limit", "--limit"}, {"starts", "--starts"}, {"ends", "--ends"},
        {"expire_days", "--expire-days"}},
       [](const NameValues&) { return std::string("/coupons"); }},
      {"/coupons/edit", {"coupon", "edit"}, {"code"}, {{"limit", "--limit"}, {"ends", "--ends"}, {"revision", "--revision"}},
       [](const NameValues& f) { return To("/coupon", "code", f, "code"); }},
      {"/coupons/disable", {"coupon", "disable"}, {"code"}, {{"revision", "--revision"}},
       [](const NameValues& f) { return To("/coupon", "code", f, "code"); }},
      {"/postbox/send", {"postbox", "send"}, {},
       {{"player", "--player"}, {"item", "--item"}, {"count", "--count"}, {"message", "--message"},
        {"expire_days", "--expire-days"}},
       [](const NameValues&) { return std::string("/postbox"); }},
      {"/postbox/restore", {"postbox", "restore"}, {}, {{"player", "--player"}, {"since", "--since"}},
       [](const NameValues& f) { return To("/player", "uuid", f, "player"); }},
      {"/players/block", {"player", "block"}, {"uuid"}, {}, [](const NameValues& f) { return To("/player", "uuid", f, "uuid"); }},
      {"/players/unblock", {"player", "unblock"}, {"uuid"}, {},
       [](const NameValues& f) { return To("/player", "uuid", f, "uuid"); }},
      {"/records/restore", {"record", "restore"}, {"key", "version"}, {},
       [](const NameValues& f) { return To("/records", "key", f, "key"); }},
      {"/news/add", {"news", "add"}, {},
       {{"title", "--title"}, {"url", "--url"}, {"language", "--language"}, {"section", "--section"}},
       [](const NameValues&) { return std::string("/news"); }},
      {"/news/remove", {"news", "remove"}, {"id"}, {}, [](const NameValues&) { return std::string("/news"); }},
      {"/service-info", {"service-info", "set"}, {}, {{"json", "--json"}}, [](const NameValues&) { return std::string("/news"); }},
      {"/pictures/add", {"picture", "add"}, {"name"}, {}, [](const NameValues&) { return std::string("/news"); }},
      {"/ranking/create", {"ranking", "create"}, {"uid"}, {{"title", "--title"}},
       [](const NameValues& f) { return To("/ranking", "uid", f, "uid"); }},
      {"/ranking/season", {"ranking", "season"}, {"uid", "season"}, {{"starts", "--starts"}, {"ends", "--ends"}},
       [](const NameValues& f) { return To("/ranking", "uid", f, "uid"); }},
      {"/ranking/end-season", {"ranking", "end-season"}, {"uid", "season"}, {},
       [](const NameValues& f) { return To("/ranking", "uid", f, "uid"); }},
      {"/ranking/remove-record", {"ranking", "remove-record"}, {"uid", "pseudonym"}, {{"season", "--season"}},
       [](const NameValues& f) { return To("/ranking", "uid", f, "uid") + "&season=" + UrlEncode(Field(f, "season")); }},
  };
  return routes;
}

}  // namespace

Console::Console(Storage& storage, Metrics& metrics, Clock clock, ConsoleOptions options)
    : storage_(storage), metrics_(metrics), clock_(std::move(clock)), options_(std::move(options)) {
  const auto decoy = RandomToken();
  const auto hash = decoy ? HashPassword(*decoy) : std::nullopt;
  if (!hash) throw std::runtime_error("cannot hash a password");
  decoyHash_ = *hash;
}

HttpSite Console::Site() {
  HttpSite site;
  site.handle = [this](const HttpRequest& request) { return Handle(request); };
  site.refuse = [](int status, std::string_view code) {
    std::string why = "The request was refused (" + std::string(code) + ").";
    if (status == 413) why = "The request is too large: a picture is at most " + std::to_string(kMaxPicture) + " bytes.";
    return RefusalPage(status, "Refused", why, {});
  };
  return site;
}

HttpReply Console::Handle(const HttpRequest& request) {
  try {
    if (request.method == "GET" && request.path == "/metrics") {
      return {200, "text/plain; version=0.0.4; charset=utf-8", {}, metrics_.PrometheusText()};
    }
    if (request.path == "/sign-in") {
      if (request.method == "POST") return SignIn(request);
      if (request.method == "GET") return SignInPage(request, "", 200);
    }
    if (request.method != "GET" && request.method != "POST") {
      return RefusalPage(405, "Refused", "The console takes GET and POST only.", {});
    }
    if (request.path == "/favicon.ico") return RefusalPage(404, "Not found", "There is no such page.", {});
    const std::string token = CookieValue(request, kCookie);
    const auto session = token.empty() ? std::nullopt : sessions_.Find(token, clock_());
    if (!session) {
      if (request.method == "GET") return SeeOther("/sign-in");
      return RefusalPage(401, "Signed out", "Your session has ended or is not valid; sign in again.", {}, "/sign-in");
    }
    Visit visit{token, *session, {session->operatorName, session->role, session->csrf, session->notice, session->noticeIsError}};
    return request.method == "POST" ? Post(request, visit) : Get(request, visit);
  } catch (const StorageUnavailable&) {
    metrics_.CountStorageError();
    return RefusalPage(503, "Storage unavailable", "The database did not answer; nothing was changed. Try again.", {});
  } catch (const StorageCorrupt&) {
    throw;  // the server stops
  } catch (const std::exception& e) {
    Log::Error(std::string("console: ") + e.what());
    return RefusalPage(500, "Failed", "The console failed on this request; it is in the server's log.", {});
  }
}

HttpReply Console::SignInPage(const HttpRequest& request, const std::string& notice, int status) {
  // The sign-in form's token is a random value kept in a cookie of its own: a form posted from another
  // site carries neither. A browser keeps the one it has, so that two pages of the sign-in open at once
  // (or a fetch of the site's icon that comes here) do not make each other stale.
  std::optional<std::string> csrf = CookieValue(request, kSignInCookie);
  if (csrf->size() != 64 || csrf->find_first_not_of("0123456789abcdef") != std::string::npos) csrf = RandomToken();
  if (!csrf) return RefusalPage(500, "Refused", "No random bytes could be had.", {});
  PageFrame frame;
  frame.csrf = *csrf;
  frame.notice = notice;
  frame.noticeIsError = !notice.empty();
  std::string body =
      "<form method=\"post\" action=\"/sign-in\"><input type=\"hidden\" name=\"csrf\" value=\"" + Escape(*csrf) +
      "\"><fieldset><label>Name <input name=\"name\" autocomplete=\"username\" required></label>"
      "<label>Password <input name=\"password\" type=\"password\" autocomplete=\"current-password\" required></label>"
      "<button>Sign in</button></fieldset></form>";
  HttpReply reply = Html(status, Page("Sign in", frame, body));
  reply.headers.emplace_back("Set-Cookie", Cookie(kSignInCookie, *csrf, 3600, options_.secureCookie));
  return reply;
}

HttpReply Console::SignIn(const HttpRequest& request) {
  const auto fields = ParseForm(request.body);
  if (!fields) return SignInPage(request, "The form did not read; sign in again.", 400);
  const std::string expected = CookieValue(request, kSignInCookie);
  if (expected.empty() || !Crypto::ConstantTimeEquals(expected, Field(*fields, "csrf"))) {
    return SignInPage(request, "The sign-in form was stale or came from elsewhere; sign in again.", 403);
  }
  const auto name = NormalizeOperatorName(Field(*fields, "name"));
  const std::string password = Field(*fields, "password");
  const std::int64_t now = clock_();
  const std::string throttleKey = name.value_or(Field(*fields, "name"));
  if (const std::int64_t wait = throttle_.WaitFor(throttleKey, now); wait > 0) {
    HttpReply reply = SignInPage(request, "Too many failed sign-ins: try again in " + std::to_string(wait) + " s.", 429);
    reply.headers.emplace_back("Retry-After", std::to_string(wait));
    return reply;
  }
  const auto found = name ? storage_.FindOperator(*name) : std::nullopt;
  // An unknown name costs a hash check too, and gets the refusal of a wrong password.
  const bool matches = PasswordMatches(found ? found->passwordHash : decoyHash_, password);
  if (!found || !matches || password.size() > kMaxOperatorPassword) {
    throttle_.Failed(throttleKey, now);
    return SignInPage(request, "The name or the password is wrong.", 401);
  }
  throttle_.Succeeded(throttleKey);
  const auto token = sessions_.Start(found->name, found->role, now);
  if (!token) return RefusalPage(500, "Refused", "No random bytes could be had.", {});
  HttpReply reply = SeeOther("/");
  reply.headers.emplace_back("Set-Cookie", Cookie(kCookie, *token, Sessions::kMaxSeconds, options_.secureCookie));
  reply.headers.emplace_back("Set-Cookie", Cookie(kSignInCookie, "", 0, options_.secureCookie));
  return reply;
}

HttpReply Console::Post(const HttpRequest& request, Visit& visit) {
  // A refusal page shows its own outcome, not the notice of an earlier change.
  visit.frame.notice.clear();
  const auto fields = ReadForm(request);
  if (!fields) return RefusalPage(400, "Refused", "The form did not read; nothing was changed.", visit.frame);
  if (!Crypto::ConstantTimeEquals(Field(*fields, "csrf"), visit.session.csrf)) {
    return RefusalPage(403, "Refused", "The form's CSRF token is missing or stale; reload the page and try again. Nothing was changed.",
                       visit.frame);
  }
  if (request.path == "/sign-out") {
    sessions_.End(visit.token);
    HttpReply reply = SeeOther("/sign-in");
    reply.headers.emplace_back("Set-Cookie", Cookie(kCookie, "", 0, options_.secureCookie));
    return reply;
  }
  if (visit.session.role != kEditorRole) {
    return RefusalPage(403, "Refused", "Viewers cannot change anything; nothing was changed.", visit.frame);
  }
  for (const FormRoute& route : FormRoutes()) {
    if (request.path != route.path) continue;
    AdminCommand command;
    command.positional = route.words;
    for (const char* name : route.positional) command.positional.push_back(Field(*fields, name));
    for (const auto& [field, option] : route.options) {
      const std::string value = Field(*fields, field);
      if (!value.empty()) command.options[option] = value;
    }
    if (request.path == std::string("/postbox/send") && Field(*fields, "target") == "all") {
      command.options.erase("--player");
      command.flags.push_back("--all");
    }
    std::string upload;
    if (request.path == std::string("/pictures/add")) upload = Field(*fields, "file");
    CommandContext context{storage_, clock_(), "console:" + visit.session.operatorName, "", options_.pictures, upload};
    try {
      const json answer = RunAdminCommand(context, command);
      if (!answer.value("ok", false)) {
        return RefusalPage(409, "Refused", answer.value("error", std::string("refused")) + ". Nothing was changed.",
                           visit.frame, route.back(*fields));
      }
      std::string what;
      for (const std::string& word : command.positional) what += (what.empty() ? "" : " ") + word;
      sessions_.SetNotice(visit.token, "Done: " + what + ".", false);
      return SeeOther(route.back(*fields));
    } catch (const CommandError& e) {
      return RefusalPage(400, "Refused", e.what + ". Nothing was changed.", visit.frame, route.back(*fields));
    }
  }
  return RefusalPage(404, "Not found", "There is no such form.", visit.frame);
}

HttpReply Console::Get(const HttpRequest& request, Visit& visit) {
  const NameValues query = ParseForm(request.query).value_or(NameValues{});
  std::string title, body;
  const std::string& path = request.path;
  if (path == "/") {
    title = "Dashboard", body = Dashboard(visit);
  } else if (path == "/players") {
    title = "Players", body = Players(visit, Field(query, "q"));
  } else if (path == "/player") {
    title = "Player", body = Player(visit, Field(query, "uuid"));
  } else if (path == "/records") {
    title = "Cloud record", body = Record(visit, Field(query, "key"));
  } else if (path == "/coupons") {
    title = "Coupons", body = Coupons(visit);
  } else if (path == "/coupon") {
    title = "Coupon", body = Coupon(visit, Field(query, "code"));
  } else if (path == "/postbox") {
    title = "Postbox", body = Postbox(visit);
  } else if (path == "/news") {
    title = "News and service info", body = News(visit);
  } else if (path == "/ranking") {
    title = "Ranking", body = Ranking(visit, Field(query, "uid"), Field(query, "season"));
  } else if (path == "/audit") {
    title = "Audit trail", body = Audit(visit);
  } else {
    return RefusalPage(404, "Not found", "There is no such page.", visit.frame);
  }
  // The notice of the last change is shown once.
  if (!visit.session.notice.empty()) sessions_.ClearNotice(visit.token);
  return Html(200, Page(title, visit.frame, body));
}

}  // namespace anvil::server::console
