/*
 * Drives the operator console in-process: each test builds a request as a browser would send it,
 * hands it to the console's handler and checks the reply together with what storage then holds.
 * The fixture gives every test a fresh SQLite file, one editor, one viewer and one player, on a
 * clock that stands still until the test moves it. A change needs a sign-in first, then a POST
 * carrying both the session cookie and the CSRF token read from a page of that session. Refusals
 * are checked by status, text and unchanged storage, accepted changes also by the newest audit
 * entry. The last test calls the multipart reader on its own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../TestFolder.h"
#include "../TestPng.h"
#include "server/AdminCommands.h"
#include "server/GameSite.h"
#include "server/SqliteStorage.h"
#include "server/console/Console.h"
#include "server/console/Html.h"
#include "server/console/Multipart.h"

namespace anvil::server::console {
namespace {

using json = nlohmann::json;

constexpr std::int64_t kStart = 1'709'294'400;  // 2024-03-01T12:00:00Z
// The password contains spaces, so a form body must carry it encoded, either through UrlEncode or
// written with plus signs.
constexpr const char* kPassword = "a long enough password";

// The console's site called directly, on an SQLite file of its own and a clock the test moves: a browser's
// requests with its cookies, and what the console answers.
class ConsoleSiteTest : public ::testing::Test {
 protected:
  // Make dereferences storage_ and metrics_, so both must exist before it runs. The two operators
  // are added by command and leave the first two audit entries, which later tests include in their
  // counts; the player is written straight to storage and leaves none.
  void SetUp() override {
    folder_ = test::FreshTestFolder("console");
    std::filesystem::create_directories(folder_ / "pictures");
    storage_ = std::make_unique<SqliteStorage>(folder_ / "anvil.db");
    // The clock reads now_ through the captured fixture at each call, so a test moves time by
    // assigning now_, without rebuilding anything.
    metrics_ = std::make_unique<Metrics>([this] { return now_; });
    Make(false);
    AddOperator("eddie", kEditorRole);
    AddOperator("vivian", kViewerRole);
    storage_->UpsertPlayer({"game-1", "Ada", "AOS", "P-game-1", 1, kStart, kStart, false});
  }
  // Replaces the console with a new one over the same storage and metrics. Operators live in
  // storage and carry over, which lets a test switch the secure option and sign in again.
  void Make(bool secure) {
    console_ = std::make_unique<Console>(*storage_, *metrics_, [this] { return now_; },
                                         ConsoleOptions{folder_ / "pictures", secure});
  }
  // Goes through the admin command instead of writing a row, so the password is processed as for a
  // real operator and the addition is audited. A failed ASSERT leaves only this helper; SetUp
  // would carry on.
  void AddOperator(const std::string& name, const char* role) {
    CommandContext context{*storage_, now_, "command line:test", kPassword};
    ASSERT_TRUE(RunAdminCommand(context, {{"operator", "add", name}, {{"--role", role}}, {}})["ok"]);
  }
  // Finds the nth header of that name, counting from 0, with the name compared exactly. A missing
  // header gives the same empty string as an empty one.
  static std::string Header(const HttpReply& reply, const std::string& name, std::size_t nth = 0) {
    for (const auto& [key, value] : reply.headers) {
      // The decrement runs only when the name matches. With nth = 1, the first match compares 1
      // and leaves 0, and the second match is returned.
      if (key == name && nth-- == 0) return value;
    }
    return {};
  }
  // The value a Set-Cookie header gives cookie `name`.
  static std::string CookieSet(const HttpReply& reply, const std::string& name) {
    for (const auto& [key, value] : reply.headers) {
      // For "anvil_console=ab; HttpOnly" the name has 13 characters and the semicolon is at 16, so
      // 16 - 13 - 1 = 2 characters are taken: "ab". Without a semicolon the count stays huge and
      // the rest of the header is taken.
      if (key == "Set-Cookie" && value.starts_with(name + "=")) return value.substr(name.size() + 1, value.find(';') - name.size() - 1);
    }
    return {};
  }
  // Takes the first csrf field on the page and relies on name standing directly before value. A
  // page without such a field gives "", which the console would then be sent as an empty token.
  static std::string Csrf(const std::string& page) {
    std::smatch m;
    return std::regex_search(page, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")) ? m[1].str() : "";
  }
  // Builds the request the way the HTTP listener would hand it over: the target is cut at its
  // first question mark, so "/player?uuid=game-1" becomes path "/player" and query "uuid=game-1".
  // An empty cookie argument means no Cookie header at all, not an empty one.
  HttpReply Send(const std::string& method, const std::string& target, const std::string& cookie, std::string body = {},
                 std::string type = "application/x-www-form-urlencoded") {
    HttpRequest request;
    request.method = method;
    const std::size_t q = target.find('?');
    request.path = target.substr(0, q);
    if (q != std::string::npos) request.query = target.substr(q + 1);
    if (!cookie.empty()) request.headers.emplace_back("Cookie", cookie);
    request.headers.emplace_back("Content-Type", type);
    request.body = std::move(body);
    request.peer = "127.0.0.1";
    return console_->Handle(request);
  }
  // An empty session sends no cookie, which is how the tests ask for a page while signed out.
  HttpReply Get(const std::string& target, const std::string& session) {
    return Send("GET", target, session.empty() ? "" : std::string(Console::kCookie) + "=" + session);
  }
  // The CSRF token is not added here; the caller puts it in the body, so that a test can leave it
  // out or send a wrong one.
  HttpReply Post(const std::string& target, const std::string& session, const std::string& body) {
    return Send("POST", target, std::string(Console::kCookie) + "=" + session, body);
  }
  // Signs in through the form; the sign-in reply.
  HttpReply SignInReply(const std::string& name, const std::string& password) {
    // The form has to be fetched first: its token goes back twice, as the sign-in cookie and as
    // the csrf field, and the console refuses a POST where the two differ. Only the password is
    // encoded, so names passed here must need no encoding.
    const HttpReply form = Send("GET", "/sign-in", "");
    const std::string token = CookieSet(form, Console::kSignInCookie);
    return Send("POST", "/sign-in", std::string(Console::kSignInCookie) + "=" + token,
                "csrf=" + token + "&name=" + name + "&password=" + UrlEncode(password));
  }
  // A signed-in session: its cookie token and the CSRF token of its forms.
  std::pair<std::string, std::string> SignIn(const std::string& name) {
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failed
    // sign-in the pair holds empty or useless tokens, and the caller's own checks fail next.
    const HttpReply reply = SignInReply(name, kPassword);
    EXPECT_EQ(reply.status, 303) << reply.body;
    const std::string session = CookieSet(reply, Console::kCookie);
    // The coupons page is read because it has a form for viewers too, if a disabled one, and so
    // yields a token for either role.
    return {session, Csrf(Get("/coupons", session).body)};
  }

  std::filesystem::path folder_;
  // The metrics and the console read this through their clocks, and AddOperator passes its current
  // value on.
  std::int64_t now_ = kStart;
  // Members are destroyed in reverse order, so the console goes first, then the metrics, then the
  // storage it was built on. Keep the three in this order.
  std::unique_ptr<SqliteStorage> storage_;
  std::unique_ptr<Metrics> metrics_;
  std::unique_ptr<Console> console_;
};

TEST_F(ConsoleSiteTest, SignInSetsASessionCookieThatScriptsAndOtherSitesCannotUse) {
  // Runs both settings, because the Secure attribute must appear exactly when the option is on;
  // over plain HTTP a browser may not keep a cookie marked Secure.
  for (const bool secure : {false, true}) {
    Make(secure);
    const HttpReply reply = SignInReply("eddie", kPassword);
    ASSERT_EQ(reply.status, 303) << reply.body;
    EXPECT_EQ(Header(reply, "Location"), "/");
    const std::string cookie = Header(reply, "Set-Cookie");
    // The session token is 64 lower-case hex digits, anchored at the start of the header so that
    // nothing else can precede it.
    EXPECT_TRUE(std::regex_search(cookie, std::regex("^anvil_console=[0-9a-f]{64}; "))) << cookie;
    EXPECT_NE(cookie.find("; HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("; SameSite=Strict"), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("; Secure") != std::string::npos, secure) << cookie;
    // The cookie just set must open the front page and show the operator's name with the role,
    // which proves the session belongs to the one who signed in.
    const HttpReply page = Get("/", CookieSet(reply, Console::kCookie));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("eddie (editor)"), std::string::npos);
  }
}

TEST_F(ConsoleSiteTest, ABadSignInIsRefusedAlikeForAWrongPasswordAndAnUnknownName) {
  const HttpReply form = Send("GET", "/sign-in", "");
  const std::string token = CookieSet(form, Console::kSignInCookie);
  const std::string cookie = std::string(Console::kSignInCookie) + "=" + token;
  struct Case {
    const char* name;
    std::string cookie, body;
    int status;
    const char* says;
  };
  // The first two cases must agree in status and text, or the reply would tell which operator
  // names exist. The third and fourth send eddie's right password, so the refusal can come only
  // from the token. In the last, "%zz" is not a valid percent escape, so the form cannot be
  // decoded.
  const std::vector<Case> cases = {
      {"a wrong password", cookie, "csrf=" + token + "&name=eddie&password=wrong+password+here", 401, "name or the password is wrong"},
      {"an unknown name", cookie, "csrf=" + token + "&name=nobody&password=a+long+enough+password", 401, "name or the password is wrong"},
      {"no sign-in cookie", "", "csrf=" + token + "&name=eddie&password=a+long+enough+password", 403, "stale or came from elsewhere"},
      {"a token of another form", cookie, "csrf=" + std::string(64, 'a') + "&name=eddie&password=a+long+enough+password", 403,
       "stale or came from elsewhere"},
      {"a form that does not read", cookie, "csrf=%zz", 400, "did not read"},
  };
  for (const Case& c : cases) {
    const HttpReply reply = Send("POST", "/sign-in", c.cookie, c.body);
    EXPECT_EQ(reply.status, c.status) << c.name;
    EXPECT_NE(reply.body.find(c.says), std::string::npos) << c.name << ": " << reply.body;
    // However the sign-in fails, the reply must not hand out a session cookie.
    EXPECT_TRUE(CookieSet(reply, Console::kCookie).empty()) << c.name;
  }
}

// A browser fetches the site's icon beside the sign-in page: neither may make the other's form stale.
TEST_F(ConsoleSiteTest, ASecondViewOfTheSignInKeepsTheFormsTokenAndTheIconIsNoSignInPage) {
  const HttpReply first = Send("GET", "/sign-in", "");
  const std::string token = CookieSet(first, Console::kSignInCookie);
  const std::string cookie = std::string(Console::kSignInCookie) + "=" + token;
  EXPECT_EQ(Send("GET", "/favicon.ico", cookie).status, 404);
  const HttpReply second = Send("GET", "/sign-in", cookie);
  // The second view sends the cookie again with the old value and puts the same value in its form,
  // so a form opened earlier in another tab still matches.
  EXPECT_EQ(CookieSet(second, Console::kSignInCookie), token);
  EXPECT_EQ(Csrf(second.body), token);
  // A token that is not one the console makes is replaced.
  EXPECT_NE(CookieSet(Send("GET", "/sign-in", std::string(Console::kSignInCookie) + "=x\"><b>"), Console::kSignInCookie), "x\"><b>");
  // The form of the first view still signs in after the icon request and the second view.
  EXPECT_EQ(Send("POST", "/sign-in", cookie, "csrf=" + token + "&name=eddie&password=" + UrlEncode(kPassword)).status, 303);
}

TEST_F(ConsoleSiteTest, RepeatedFailedSignInsAreSlowedDownEvenWithTheRightPassword) {
  // Five failures are each answered as plain wrong passwords; the sixth attempt is the first to be
  // held back, and it is refused although its password is right.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SignInReply("eddie", "not the password").status, 401) << i;
  const HttpReply throttled = SignInReply("eddie", kPassword);
  EXPECT_EQ(throttled.status, 429);
  EXPECT_EQ(Header(throttled, "Retry-After"), "1");
  EXPECT_EQ(SignInReply("vivian", kPassword).status, 303);  // another name is not slowed
  // One second is the wait announced, so the next attempt is judged again. It fails, and the wait
  // doubles from 1 to 2 seconds.
  now_ += 1;
  EXPECT_EQ(SignInReply("eddie", "not the password").status, 401);
  EXPECT_EQ(Header(SignInReply("eddie", kPassword), "Retry-After"), "2");  // twice as long after a further failure
  now_ += 2;
  // The attempt turned away with "2" did not lengthen the wait: two seconds after the last judged
  // failure the right password works.
  EXPECT_EQ(SignInReply("eddie", kPassword).status, 303);
}

TEST_F(ConsoleSiteTest, ForgedExpiredAndEndedSessionsAreSignedOut) {
  // Two sessions of the same operator, of which only the second is signed out. The first stays
  // live, so its token with one character added is refused for its length and not for having
  // ended.
  const auto [session, csrf] = SignIn("eddie");
  const auto [other, otherCsrf] = SignIn("eddie");
  Post("/sign-out", other, "csrf=" + otherCsrf);
  struct Case {
    const char* name;
    std::string cookie;
    std::int64_t later;
  };
  // The idle case must stay last, since it moves the clock for good. It moves it by exactly
  // kIdleSeconds, so a session has already ended at the limit itself, not one second later.
  const std::vector<Case> cases = {
      {"a forged cookie", std::string(64, '0'), 0},
      {"a cookie of another length", session + "0", 0},
      {"a signed-out session", other, 0},
      {"an idle session", session, Sessions::kIdleSeconds},
  };
  for (const Case& c : cases) {
    now_ += c.later;
    // A page request without a live session is redirected to the sign-in, while a change is
    // answered 401 and its form dropped. The csrf value sent with the change is a real one from
    // the first session, so it must not help.
    const HttpReply page = Get("/coupons", c.cookie);
    EXPECT_EQ(page.status, 303) << c.name;
    EXPECT_EQ(Header(page, "Location"), "/sign-in") << c.name;
    const HttpReply change = Post("/coupons/add", c.cookie, "csrf=" + csrf + "&code=SPRING&item=GEM");
    EXPECT_EQ(change.status, 401) << c.name;
  }
  EXPECT_TRUE(storage_->ListCoupons().empty());
}

TEST_F(ConsoleSiteTest, AChangeWithoutTheSessionsCsrfTokenOrByAViewerIsRefusedAndNothingChanges) {
  const auto [editor, editorCsrf] = SignIn("eddie");
  const auto [viewer, viewerCsrf] = SignIn("vivian");
  // The leading ampersand lets the fields follow a csrf field directly; the case without a token
  // strips it with substr(1).
  const std::string form = "&code=SPRING&item=GEM&count=5";
  struct Case {
    const char* name;
    std::string session, body;
    const char* says;
  };
  // The viewer sends the right token for the viewer's own session, so the role alone is the reason
  // for that refusal. The second case shows that a token is tied to its session and not merely
  // valid somewhere.
  const std::vector<Case> cases = {
      {"no token", editor, form.substr(1), "CSRF token is missing or stale"},
      {"another session's token", editor, "csrf=" + viewerCsrf + form, "CSRF token is missing or stale"},
      {"a viewer", viewer, "csrf=" + viewerCsrf + form, "Viewers cannot change anything"},
  };
  for (const Case& c : cases) {
    const HttpReply reply = Post("/coupons/add", c.session, c.body);
    EXPECT_EQ(reply.status, 403) << c.name;
    EXPECT_NE(reply.body.find(c.says), std::string::npos) << c.name;
  }
  EXPECT_TRUE(storage_->ListCoupons().empty());
  // The count is still 2 after two sign-ins and three refusals, so neither kind of event is
  // written to the audit.
  EXPECT_TRUE(storage_->ListAudit(10).size() == 2u);  // the two operators added
  // A viewer's forms are shown disabled; the editor's are not.
  EXPECT_NE(Get("/coupons", viewer).body.find("<fieldset disabled"), std::string::npos);
  EXPECT_EQ(Get("/coupons", editor).body.find("<fieldset disabled"), std::string::npos);

  // The same fields now pass with the editor's own token, which shows that the refusals above were
  // not caused by the fields.
  const HttpReply done = Post("/coupons/add", editor, "csrf=" + editorCsrf + form);
  ASSERT_EQ(done.status, 303) << done.body;
  EXPECT_EQ(storage_->FindCoupon("SPRING")->itemCount, 5);
  // ListAudit(1) gives the newest entry. Its actor is the operator's name behind "console:",
  // whereas AddOperator's commands ran as "command line:test".
  EXPECT_EQ(storage_->ListAudit(1).at(0).actor, "console:eddie");
  // The first page fetched after the change shows the notice and uses it up, so no other Get may
  // be put between the POST and this line.
  EXPECT_NE(Get("/coupons", editor).body.find("Done: coupon add SPRING."), std::string::npos);
  EXPECT_EQ(Get("/coupons", editor).body.find("Done:"), std::string::npos);  // shown once
}

TEST_F(ConsoleSiteTest, ARefusedChangeSaysWhyAndAppliesNothing) {
  const auto [session, csrf] = SignIn("eddie");
  ASSERT_EQ(Post("/coupons/add", session, "csrf=" + csrf + "&code=SPRING&item=GEM&limit=5").status, 303);
  // The revision is taken before the edit below. It is good for that one edit and stale
  // afterwards, which the case of the stale view relies on.
  const std::string revision = CouponRevision(*storage_->FindCoupon("SPRING"));
  ASSERT_EQ(Post("/coupons/edit", session, "csrf=" + csrf + "&code=SPRING&limit=6&revision=" + revision).status, 303);
  struct Case {
    const char* name;
    std::string path, form;
    int status;
    const char* says;
  };
  // Bad fields give 400, a conflict with what is stored gives 409 and an unknown form 404. The
  // code "spring" collides with SPRING, so codes are compared without regard to case. The service
  // info decodes to {"service":1}, valid JSON of the wrong shape.
  const std::vector<Case> cases = {
      {"an unknown item", "/coupons/add", "code=AUTUMN&item=DRAGON", 400, "unknown item code"},
      {"a count out of range", "/coupons/add", "code=AUTUMN&item=GEM&count=0", 400, "--count takes"},
      {"a code taken", "/coupons/add", "code=spring&item=GEM", 409, "exists already"},
      {"an edit from a stale view", "/coupons/edit", "code=SPRING&limit=9&revision=" + revision, 409, "changed by someone else"},
      {"a send to nobody", "/postbox/send", "target=one&item=GEM", 400, "--player UUID or --all"},
      {"a news address that is not http", "/news/add", "title=x&url=javascript:alert(1)", 400, "http(s) address"},
      {"a service info that does not read", "/service-info", "json=%7B%22service%22%3A1%7D", 409, "not stored"},
      {"no such form", "/coupons/remove", "code=SPRING", 404, "no such form"},
  };
  for (const Case& c : cases) {
    const HttpReply reply = Post(c.path, session, "csrf=" + csrf + "&" + c.form);
    EXPECT_EQ(reply.status, c.status) << c.name << ": " << reply.body;
    EXPECT_NE(reply.body.find(c.says), std::string::npos) << c.name << ": " << reply.body;
  }
  EXPECT_EQ(storage_->ListCoupons().size(), 1u);
  // The limit is the 6 of the accepted edit, not the 9 sent with the stale revision.
  EXPECT_EQ(storage_->FindCoupon("SPRING")->totalLimit, 6);
  EXPECT_TRUE(storage_->AllPostbox("game-1").empty());
  EXPECT_TRUE(storage_->AllThreads().empty());
  // Refused changes leave no audit entry: 2 operators + 1 coupon + 1 edit = 4.
  EXPECT_EQ(storage_->ListAudit(100).size(), 4u);  // two operators, the coupon and its edit
}

// Each form of the pages reaches its command with its fields, and comes back to its page.
TEST_F(ConsoleSiteTest, EveryFormRunsItsCommandAndReturnsToItsPage) {
  storage_->AddRanking("stage", "Stages", kStart);
  // The season starts ten seconds before the fixture's clock, so it is the running one when the
  // score is recorded and when the form ends it.
  storage_->AddSeason("stage", 1, kStart - 10, kStart + 1000);
  storage_->RecordScore("stage", 1, "game-1", "US", 5, "{}", kStart);
  // Saving twice leaves the older content as a version to go back to. The restore case names that
  // version, and the check after the loop expects "first" again.
  storage_->SaveRecord("u-1", "u-1", false, {{"value", "first"}}, kStart, 5);
  storage_->SaveRecord("u-1", "u-1", false, {{"value", "second"}}, kStart + 1, 5);
  const std::int64_t version = storage_->RecordVersions("u-1").at(0).id;
  // The item is added and then cleared so that the postbox restore has something to bring back.
  storage_->AddPostboxItem({"item-1", "game-1", "GEM", 1, "", "operator", kStart, kStart + 1000, {}, {}});
  storage_->ClearPostbox("game-1", kStart);
  const auto [session, csrf] = SignIn("eddie");
  struct Case {
    std::string path, form, action, back;
  };
  // The order matters, because later forms use what earlier ones made: AUTUMN is added before it
  // is disabled, news 1 before it is removed, and weekly is created before it gets a season. The
  // stage record is removed while its season still runs.
  const std::vector<Case> cases = {
      {"/players/block", "uuid=game-1", "player block", "/player?uuid=game-1"},
      {"/players/unblock", "uuid=game-1", "player unblock", "/player?uuid=game-1"},
      {"/postbox/restore", "player=game-1", "postbox restore", "/player?uuid=game-1"},
      {"/postbox/send", "target=one&player=game-1&item=GOLD&count=3&expire_days=2", "postbox send", "/postbox"},
      {"/records/restore", "key=u-1&version=" + std::to_string(version), "record restore", "/records?key=u-1"},
      {"/coupons/add", "code=AUTUMN&item=GEM&limit=4&ends=2024-04-01T00:00:00Z", "coupon add", "/coupons"},
      {"/coupons/disable", "code=AUTUMN", "coupon disable", "/coupon?code=AUTUMN"},
      {"/news/add", "title=Hello&url=https://example.invalid/&language=ko_KR&section=notice", "news add", "/news"},
      {"/news/remove", "id=1", "news remove", "/news"},
      {"/service-info", "json=%7B%7D", "service-info set", "/news"},
      {"/ranking/create", "uid=weekly&title=Weekly", "ranking create", "/ranking?uid=weekly"},
      {"/ranking/season", "uid=weekly&season=1&starts=2024-03-01T00:00:00Z&ends=2024-03-08T00:00:00Z", "ranking season",
       "/ranking?uid=weekly"},
      {"/ranking/remove-record", "uid=stage&season=1&pseudonym=P-game-1", "ranking remove-record", "/ranking?uid=stage&season=1"},
      {"/ranking/end-season", "uid=stage&season=1", "ranking end-season", "/ranking?uid=stage"},
  };
  for (const Case& c : cases) {
    const HttpReply reply = Post(c.path, session, "csrf=" + csrf + "&" + c.form);
    EXPECT_EQ(reply.status, 303) << c.path << ": " << reply.body;
    EXPECT_EQ(Header(reply, "Location"), c.back) << c.path;
    // The newest entry must carry this form's action, so a form that redirects without running its
    // command fails here.
    EXPECT_EQ(storage_->ListAudit(1).at(0).action, c.action) << c.path;
    // The redirect has to lead to a page that exists, also after its subject was disabled, removed
    // or ended.
    EXPECT_EQ(Get(c.back, session).status, 200) << c.back;
  }
  EXPECT_EQ(storage_->LoadRecord("u-1")->columns, (NameValues{{"value", "first"}}));
  EXPECT_EQ(storage_->FindCoupon("AUTUMN")->totalLimit, 4);
  EXPECT_TRUE(storage_->FindCoupon("AUTUMN")->disabled);
  EXPECT_EQ(storage_->CountOpenPostbox("game-1", kStart), 2);  // the restored item and the one sent
  EXPECT_TRUE(storage_->RankingOrder("stage", 1, "", 10).empty());
  // The season sent by the form runs from 1 to 8 March 2024 and so contains the fixture's clock,
  // noon on 1 March.
  EXPECT_EQ(storage_->CurrentSeason("weekly", kStart)->first, 1);
}

TEST_F(ConsoleSiteTest, TextsOperatorsAndPlayersSetAreShownEscapedOnEveryPage) {
  const std::string script = "<script>alert(1)</script>";
  const std::string escaped = "&lt;script&gt;alert(1)&lt;/script&gt;";
  // The name is written straight to storage, as players set it through the game and not through
  // the console.
  storage_->UpsertPlayer({"game-2", script, "AOS", "P-game-2", 1, kStart, kStart, false});
  storage_->AddRanking("stage", script, kStart);
  storage_->RecordScore("stage", 0, "game-2", "US", 5, "{}", kStart);
  const auto [session, csrf] = SignIn("eddie");
  // A failed ASSERT inside the lambda ends only the lambda, not the test.
  auto post = [&](const std::string& path, const std::string& form) {
    const HttpReply reply = Post(path, session, "csrf=" + csrf + "&" + form);
    ASSERT_EQ(reply.status, 303) << path << ": " << reply.body;
  };
  const std::string encoded = UrlEncode(script);
  // The address holds an encoded quote and angle bracket before the script, which would end an
  // attribute and its tag if the page wrote them raw.
  post("/news/add", "title=" + encoded + "&url=https://example.invalid/%22%3E" + encoded);
  post("/postbox/send", "target=one&player=game-2&item=GEM&message=" + encoded);
  // The title begins by closing a textarea, because the news page shows the service info inside
  // one for editing.
  post("/service-info", "json=" + UrlEncode(R"({"banner":{"en_US":[{"title":"</textarea><script>alert(1)</script>","url":"u","image":"i","image_width":"1","image_height":"1"}]}})"));
  for (const std::string& page : std::vector<std::string>{"/players?q=" + encoded, "/player?uuid=game-2", "/news", "/ranking?uid=stage", "/audit"}) {
    const HttpReply reply = Get(page, session);
    ASSERT_EQ(reply.status, 200) << page;
    // Both checks are needed: the first fails if the text appears raw, the second if the page
    // drops it instead of showing it escaped.
    EXPECT_EQ(reply.body.find("<script>"), std::string::npos) << page;
    EXPECT_NE(reply.body.find(escaped), std::string::npos) << page;
  }
  EXPECT_EQ(Get("/news", session).body.find("</textarea><script>"), std::string::npos);
  // The pages carry no script and say so.
  EXPECT_NE(Header(Get("/news", session), "Content-Security-Policy").find("default-src 'none'"), std::string::npos);
}

TEST_F(ConsoleSiteTest, ABannerPictureIsStoredOnlyWhenItIsAPngOfAllowedSizeAndName) {
  const auto [session, csrf] = SignIn("eddie");
  // Writes the multipart body by hand, with the CSRF token as its first part. The uploaded
  // filename is always x.png, so the stored name can come only from the name field.
  auto upload = [&](const std::string& name, const std::string& bytes) {
    const std::string boundary = "----b0undary";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"csrf\"\r\n\r\n" + csrf + "\r\n--" +
                       boundary + "\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\n" + name + "\r\n--" + boundary +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"x.png\"\r\nContent-Type: image/png\r\n\r\n" +
                       bytes + "\r\n--" + boundary + "--\r\n";
    return Send("POST", "/pictures/add", std::string(Console::kCookie) + "=" + session, body,
                "multipart/form-data; boundary=" + boundary);
  };
  struct Case {
    const char* what;
    std::string name, bytes;
    int status;
  };
  // Each case breaks one rule and keeps the rest valid. The last has a proper PNG start followed
  // by kMaxPicture zero bytes, so it is over the limit by the length of that start.
  const std::vector<Case> cases = {
      {"not a PNG", "spring", "GIF89a" + std::string(100, 'x'), 400},
      {"a name with a path", "../spring", test::PngStart(320, 100), 400},
      {"over 2 MiB", "spring", test::PngStart(320, 100) + std::string(kMaxPicture, '\0'), 400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(upload(c.name, c.bytes).status, c.status) << c.what;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder_ / "pictures"));
  const std::string png = test::PngStart(320, 100);
  ASSERT_EQ(upload("spring-banner", png).status, 303);
  std::ifstream in(folder_ / "pictures" / "spring-banner.png", std::ios::binary);
  // The file must hold the uploaded bytes unchanged, which also shows that the line break before
  // the closing boundary was not counted as part of the picture.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), png);
  // The form sends no dimensions, so the 320 and 100 in the audit entry were read from the picture
  // itself.
  const json after = json::parse(storage_->ListAudit(1).at(0).after);
  EXPECT_EQ(after["width"], 320);
  EXPECT_EQ(after["height"], 100);
  EXPECT_NE(Get("/news", session).body.find("/pictures/spring-banner.png"), std::string::npos);
}

TEST_F(ConsoleSiteTest, MetricsAreWrittenInThePrometheusTextFormatAndTheDashboardShowsTheLastHour) {
  HttpSite game;
  game.handle = [](const HttpRequest& r) { return HttpReply{r.body == "fail" ? 503 : 200, "application/json", {}, r.body == "fail" ? R"({"error":{"http_code":503,"message_code":"STORAGE_UNAVAILABLE"}})" : "{}"}; };
  game.refuse = [](int status, std::string_view) { return HttpReply{status, "application/json", {}, "{}"}; };
  // The wrapper does the counting, so calls must go through measured; calling game directly would
  // leave the metrics untouched.
  HttpSite measured = MeasuredSite(game, *metrics_);
  auto call = [&](const std::string& path, const std::string& body) {
    HttpRequest r;
    r.method = "POST";
    r.path = path;
    r.body = body;
    measured.handle(r);
  };
  call("/v20180501/coupon/code_use", "");
  call("/v20180501/coupon/code_use", "fail");
  // A path that is no known endpoint is counted as "other", so made-up paths cannot add label
  // values without end.
  call("/no/such/path/" + std::string(10, 'x'), "");
  // The metrics are read without a session, as a scraper has none.
  const std::string text = Get("/metrics", "").body;
  for (const char* line : {
           "# TYPE anvil_requests_total counter\n",
           "anvil_requests_total{endpoint=\"/v20180501/coupon/code_use\",status=\"200\"} 1\n",
           "anvil_requests_total{endpoint=\"/v20180501/coupon/code_use\",status=\"503\"} 1\n",
           "anvil_requests_total{endpoint=\"other\",status=\"200\"} 1\n",
           "# TYPE anvil_request_duration_seconds histogram\n",
           "anvil_request_duration_seconds_bucket{endpoint=\"/v20180501/coupon/code_use\",le=\"+Inf\"} 2\n",
           "anvil_request_duration_seconds_count{endpoint=\"/v20180501/coupon/code_use\"} 2\n",
           "anvil_storage_errors_total 1\n",
           "anvil_requests_in_flight 0\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nin:\n" << text;
  }
  // Every sample line is a name, optional labels and a number; buckets only grow.
  std::int64_t previous = -1;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("#")) continue;
    EXPECT_TRUE(std::regex_match(line, std::regex(R"([a-z_]+(\{[a-z]+="[^"]*"(,[a-z]+="[^"]*")*\})? [0-9.e+-]+)"))) << line;
    if (line.find("_bucket{endpoint=\"other\"") != std::string::npos) {
      // The sample's value is what follows the last space on the line.
      const std::int64_t count = std::stoll(line.substr(line.rfind(' ') + 1));
      EXPECT_GE(count, previous) << line;
      previous = count;
    }
  }
  const auto [session, csrf] = SignIn("vivian");
  const std::string dashboard = Get("/", session).body;
  // The row shows 2 for the two calls of this endpoint and 1 for the one answered 503.
  EXPECT_NE(dashboard.find("<td>/v20180501/coupon/code_use</td><td class=\"num\">2</td><td class=\"num\">0</td><td class=\"num\">1</td>"),
            std::string::npos)
      << dashboard;
  now_ += 3600;  // an hour later the dashboard's table is empty; the totals stay
  // Signs in anew, so that the check does not depend on the earlier session lasting through the
  // hour.
  EXPECT_NE(Get("/", SignIn("vivian").first).body.find("No requests in the last hour."), std::string::npos);
  EXPECT_NE(Get("/metrics", "").body.find("status=\"503\"} 1"), std::string::npos);
}

TEST(ConsoleMultipart, PartsAreReadAndBrokenBodiesRefused) {
  const std::string type = "multipart/form-data; boundary=XyZ";
  // The second body starts with a line break and "--X", the beginning of a boundary but not the
  // whole "--XyZ", so it must stay in the body. The line break directly before the real boundary
  // belongs to the boundary: the body ends after the X.
  const auto parts = ParseMultipart(type, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\none\r\n--XyZ\r\n"
                                          "Content-Disposition: form-data; name=\"f\"; filename=\"p.png\"\r\n"
                                          "Content-Type: image/png\r\n\r\n\r\n--X\r\n--XyZ--\r\n");
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 2u);
  EXPECT_EQ((*parts)[0].name, "a");
  EXPECT_EQ((*parts)[0].body, "one");
  EXPECT_EQ((*parts)[1].filename, "p.png");
  EXPECT_EQ((*parts)[1].body, "\r\n--X");
  struct Case {
    const char* name;
    std::string type, body;
  };
  // A broken body is refused as a whole: the case without a closing boundary has a complete first
  // part, and still no parts are returned.
  for (const Case& c : std::vector<Case>{
           {"another type", "text/plain", "--XyZ--"},
           {"no boundary", "multipart/form-data", "--XyZ--"},
           {"no closing boundary", type, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\none"},
           {"a part without headers' end", type, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n"},
           {"a part without a name", type, "--XyZ\r\nContent-Type: text/plain\r\n\r\none\r\n--XyZ--"},
           {"another boundary", type, "--Other\r\n"},
       }) {
    EXPECT_FALSE(ParseMultipart(c.type, c.body)) << c.name;
  }
}

}  // namespace
}  // namespace anvil::server::console
