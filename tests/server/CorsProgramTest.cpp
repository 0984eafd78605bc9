/*
 * Checks, over real HTTP against started server programs, which web pages a browser is allowed to
 * let read the replies. Each row of a table is one request with its expected status and CORS
 * headers, and a shared checker sends it and derives the remaining headers from those
 * expectations. The game server takes its list of origins from the settings file, the identity
 * role from its command line. A server without a list, and one whose list does not parse, are
 * covered as well.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include "../ServerProcess.h"
#include "../TestFolder.h"
#include "tests/DevelopmentIdentity.h"
#include "tests/server/ServerClient.h"

namespace anvil {
namespace {

// The second origin in the game server's list below and the only one given to the identity role.
constexpr const char* kPage = "http://127.0.0.1:8080";
// Compared as a whole string, so the server must send these names in this order and spelling,
// whatever the preflight asked for.
constexpr const char* kGameHeaders =
    "Authorization, Content-Type, X-Playorvik-Device, X-Playorvik-Id, X-Playorvik-Identity, X-Playorvik-Key";

// One request a browser may send, and what the server must answer.
struct CorsCase {
  const char* what;
  const char* method;  // OPTIONS, GET or POST
  const char* path;
  httplib::Headers headers;
  int status;
  const char* allowOrigin;   // the Access-Control-Allow-Origin expected; "" none
  const char* allowHeaders;  // the Access-Control-Allow-Headers expected; "" none
};

// Sends one case and checks its reply. Vary, the preflight headers and the refusal text are not in
// the table, because they follow from the expected origin and the status.
void Check(int port, const CorsCase& c) {
  SCOPED_TRACE(c.what);
  httplib::Client http("127.0.0.1", port);
  http.set_read_timeout(20, 0);
  const std::string method = c.method;
  // A POST carries a small form that no endpoint here accepts; the cases look at the headers of
  // the refusal, not at a success.
  auto result = method == "OPTIONS" ? http.Options(c.path, c.headers)
                : method == "GET"   ? http.Get(c.path, c.headers)
                                    : http.Post(c.path, c.headers, "a=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(result) << httplib::to_string(result.error());
  EXPECT_EQ(result->status, c.status) << result->body;
  // The client gives "" for a header that is absent, so an expected "" means that the header was
  // not sent.
  EXPECT_EQ(result->get_header_value("Access-Control-Allow-Origin"), c.allowOrigin);
  EXPECT_EQ(result->get_header_value("Access-Control-Allow-Headers"), c.allowHeaders);
  const bool allowed = *c.allowOrigin != '\0';
  // The reply differs by origin, so it must say so, or a cache could give one page the reply
  // marked for another.
  EXPECT_EQ(result->get_header_value("Vary"), allowed ? "Origin" : "");
  // In these tables 204 stands only for an accepted preflight, which has no body and tells the
  // browser to remember the answer for 600 seconds.
  if (result->status == 204) {
    EXPECT_EQ(result->get_header_value("Access-Control-Allow-Methods"), "POST, GET");
    EXPECT_EQ(result->get_header_value("Access-Control-Max-Age"), "600");
    EXPECT_EQ(result->body, "");
  }
  // Other replies, even those marked for a listed page, must not carry the headers that belong to
  // a preflight.
  if (result->status != 204) {
    EXPECT_FALSE(result->has_header("Access-Control-Allow-Methods"));
    EXPECT_FALSE(result->has_header("Access-Control-Max-Age"));
  }
  if (result->status == 403) {
    EXPECT_NE(result->body.find("CORS_REFUSED"), std::string::npos) << result->body;
  }
}

// Builds the headers a browser sends before the real request. An empty headers argument leaves
// Access-Control-Request-Headers out, as for a request with no special headers.
httplib::Headers Preflight(const char* origin, const char* method, const char* headers) {
  httplib::Headers out{{"Origin", origin}, {"Access-Control-Request-Method", method}};
  if (*headers) out.emplace("Access-Control-Request-Headers", headers);
  return out;
}

class CorsProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ServerClient::ResetTs();
    folder_ = test::FreshTestFolder("cors");
  }
  // Starts the game server with extra lines in its settings file. Port 0 lets the system choose a
  // free one, so the caller must ask Port(), which gives 0 when the start failed.
  std::unique_ptr<test::ServerProcess> Serve(const std::vector<std::string>& extra) {
    const auto settings = test::WriteServerSettings(folder_, extra);
    return std::make_unique<test::ServerProcess>(
        ANVIL_SERVER_PATH,
        std::vector<std::string>{"serve", "--db", (folder_ / "game.db").string(), "--settings", settings.string(), "--port",
                                 "0", "--now", test::kServerStartText, "--still-clock", "--dev"},
        folder_ / "game.err");
  }
  std::filesystem::path folder_;
};

TEST_F(CorsProgramTest, TheApiAnswersThePreflightOfListedPagesOnlyAndMarksTheirReplies) {
  // The space after the comma is deliberate: the second origin must still be recognised without
  // it.
  auto server = Serve({"CORS_ORIGINS=https://play.example, http://127.0.0.1:8080"});
  ASSERT_GT(server->Port(), 0) << server->ErrorOutput();
  // Origins are compared exactly, so the listed page with a trailing slash is refused. Requested
  // header names may come in another case and order, but one unknown name refuses the whole
  // preflight. An OPTIONS without a requested method is no preflight and gets the usual 404. A GET
  // from an unlisted page is still answered 200, only without the header that would let the page
  // read it.
  const CorsCase cases[] = {
      {"a listed page's preflight for the game's own headers", "OPTIONS", "/storage/v20180501/save",
       Preflight(kPage, "POST", "content-type,x-playorvik-key,x-playorvik-device,x-playorvik-id,x-playorvik-identity,authorization"),
       204, kPage, kGameHeaders},
      {"a preflight with no request headers", "OPTIONS", "/v20180501/init", Preflight(kPage, "POST", ""), 204, kPage,
       kGameHeaders},
      {"another listed page, for GET", "OPTIONS", "/health", Preflight("https://play.example", "GET", ""), 204,
       "https://play.example", kGameHeaders},
      {"a page not listed", "OPTIONS", "/v20180501/init", Preflight("http://127.0.0.1:9999", "POST", "content-type"), 403,
       "", ""},
      {"a listed origin's spelling with a path", "OPTIONS", "/v20180501/init",
       Preflight("http://127.0.0.1:8080/", "POST", "content-type"), 403, "", ""},
      {"a header the game never sends", "OPTIONS", "/v20180501/init", Preflight(kPage, "POST", "content-type, x-other"),
       403, "", ""},
      {"a method the game never uses", "OPTIONS", "/v20180501/init", Preflight(kPage, "DELETE", ""), 403, "", ""},
      {"an OPTIONS that is no preflight", "OPTIONS", "/v20180501/init", {{"Origin", kPage}}, 404, kPage, ""},
      {"a listed page's GET", "GET", "/health", {{"Origin", kPage}}, 200, kPage, ""},
      {"a listed page's POST, refused by the service, still readable", "POST", "/v20180501/nothing", {{"Origin", kPage}},
       404, kPage, ""},
      {"another page's GET", "GET", "/health", {{"Origin", "http://evil.example"}}, 200, "", ""},
      {"no origin", "GET", "/health", {}, 200, "", ""},
      {"no origin, OPTIONS", "OPTIONS", "/health", {{"Access-Control-Request-Method", "GET"}}, 404, "", ""},
  };
  for (const CorsCase& c : cases) Check(server->Port(), c);
}

TEST_F(CorsProgramTest, WithoutTheSettingNoPageIsAnswered) {
  auto server = Serve({});
  ASSERT_GT(server->Port(), 0) << server->ErrorOutput();
  // Without a list the preflight gets the plain 404 of an unknown request and not the 403 of a
  // refused origin, and the GET works as before, unmarked.
  Check(server->Port(), {"a preflight", "OPTIONS", "/v20180501/init", Preflight(kPage, "POST", "content-type"), 404, "", ""});
  Check(server->Port(), {"a GET with an origin", "GET", "/health", {{"Origin", kPage}}, 200, "", ""});
}

TEST_F(CorsProgramTest, AnOriginThatIsNoOriginStopsTheStart) {
  // A wildcard, an origin with a path, one without a scheme and one whose port is not a number.
  // Each must be turned down at the start instead of never matching a page later.
  for (const char* origins : {"*", "http://127.0.0.1:8080/play", "127.0.0.1:8080", "http://127.0.0.1:80a"}) {
    SCOPED_TRACE(origins);
    auto server = Serve({std::string("CORS_ORIGINS=") + origins});
    // The server ends without announcing a port, exits with status 1 and names the setting in its
    // error output.
    EXPECT_EQ(server->Port(), 0);
    EXPECT_EQ(server->Wait(), 1);
    EXPECT_NE(server->ErrorOutput().find("CORS_ORIGINS"), std::string::npos) << server->ErrorOutput();
  }
}

TEST_F(CorsProgramTest, TheIdentityRoleAnswersTheSignInPagesItIsGiven) {
  test::WritePrivateFile(folder_ / "identity.key", "b7e0c41d9a2f6358e1d4c7a0f39b26e58c1d4a7f0e3b6c9d2a5f8e1b4c7d0a36\n");
  test::ServerProcess identity(ANVIL_SERVER_PATH,
                               {"identity", "--db", (folder_ / "accounts.db").string(), "--signing-key",
                                (folder_ / "identity.key").string(), "--audience", "anvil", "--port", "0", "--now",
                                test::kServerStartText, "--still-clock", "--cors-origins", kPage},
                               folder_ / "identity.err");
  ASSERT_GT(identity.Port(), 0) << identity.ErrorOutput();
  // The identity role allows Content-Type alone, so a preflight that also asks for one of the
  // game's headers is refused. The POST without usable fields gets 400, and that reply is marked
  // for the listed page so its script can read the reason.
  const CorsCase cases[] = {
      {"the sign-in page's preflight", "OPTIONS", "/identity/sign_in_device", Preflight(kPage, "POST", "Content-Type"), 204,
       kPage, "Content-Type"},
      {"the game server's headers are not the identity role's", "OPTIONS", "/identity/sign_in_device",
       Preflight(kPage, "POST", "content-type, x-playorvik-key"), 403, "", ""},
      {"another page", "OPTIONS", "/identity/sign_in_device", Preflight("http://127.0.0.2:8080", "POST", ""), 403, "", ""},
      {"the page's sign-in, refused for its form, still readable", "POST", "/identity/sign_in_device", {{"Origin", kPage}},
       400, kPage, ""},
      {"a sign-in without an origin", "POST", "/identity/sign_in_device", {}, 400, "", ""},
  };
  for (const CorsCase& c : cases) Check(identity.Port(), c);
}

}  // namespace
}  // namespace anvil
